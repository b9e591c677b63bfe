// The game panel kinds over a small interface tree: the level-end window's
// star layout, score count-up, glitter, sparks and ticks; the chapter strip's
// picture presses, arrows, eased scroll and locked pictures; a level's task
// icons and stars; the character band's steps. Drawing is checked on the
// software renderer through the colours of the fixture's modules.

#include "InterfaceFixture.h"

#include "core/TickBank.h"
#include "media/ParticleIndices.h"
#include "media/ParticlesManager.h"
#include "media/SoundIndices.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"
#include "ui/GamePanelControls.h"
#include "ui/InterfaceIds.h"

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

using namespace ui_fixture;

namespace {

// Modules of the fixture image: 16 by 16 squares of three colours.
enum Colour { WHITE = 0, RED = 1, GREEN = 2 };
// The index is the fixture's colour number throughout: Colour values, the sheet's ModuleIdx and
// ColourAt's result all use it, so the order here must match the module order in SheetXml. Alpha
// is full because ColourAt forces full alpha before it compares.
constexpr uint32_t kColours[3] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u};

// One module of a frame, placed relative to the frame's origin. The colour is written out as the
// module index.
struct Piece {
    Colour colour;
    int ox, oy;
};
// The box and the pieces are independent. The box is what layout reads, the pieces are what
// appears, so a frame can be 100 units tall for placement and still show one 16 by 16 square.
struct Frame {
    Box bbox;
    std::vector<Piece> pieces;
};
using Sheet = std::map<int, std::vector<Frame>>;

// The box equals the drawn square, so the centre of the box is also the centre of the colour: at
// (-8, -8) the square is centred on the frame's origin.
Frame Square(Colour c, int ox, int oy) { return {{ox, oy, 16, 16}, {{c, ox, oy}}}; }
// A frame that exists but shows nothing, used where a kind may ask for a frame that must not cover
// the dots a test samples.
Frame Empty() { return {{0, 0, 0, 0}, {}}; }

// Every animation position up to 36; the ones the kinds draw hold pieces
// whose colour and place tell which frame was drawn where.
Sheet PanelSheet() {
    Sheet s;
    // Filling each index first leaves no gap in the map. SheetXml writes the animations in key
    // order, so with a gap the later ones would land at a lower position than their key.
    for (int a = 0; a <= UI_ANIM_TASK_ICONS; ++a) s[a] = {Square(WHITE, 0, 0)};
    s[UI_ANIM_PICLIST_BOX] = std::vector<Frame>(9, Empty());
    s[UI_ANIM_TARGET_BOX] = std::vector<Frame>(9, Empty());
    // The three stars sit 40 units apart in their own frames, as in the game's art.
    s[UI_ANIM_LEVEL_END_STAR] = {Square(WHITE, -48, -8), Square(RED, -8, -8), Square(GREEN, 32, -8)};
    s[UI_ANIM_LEVEL_END_GLOW] = {Empty(), Empty(), Empty()};
    // Three red pieces come first, then three green ones on the same places 20 apart. Drawn whole,
    // the green would cover the red, so a red dot proves that modules were picked one by one.
    s[UI_ANIM_LEVEL_STARS] = {{{0, 0, 56, 16},
                              {{RED, 0, 0}, {RED, 20, 0}, {RED, 40, 0}, {GREEN, 0, 0}, {GREEN, 20, 0}, {GREEN, 40, 0}}}};
    // The box runs from -50 to 50 but only the middle 16 units are painted, so a white dot marks
    // the band's centre line and not just some part of the band.
    s[UI_ANIM_BAND] = {{{-8, -50, 16, 100}, {{WHITE, -8, -8}}}};
    s[UI_ANIM_CHARACTER] = {Square(WHITE, -8, -8), Empty(), Empty(), Square(RED, -8, -8), Square(GREEN, -8, -8)};
    // The painted squares centre 12 units outside their origin: -20 + 8 = -12 and 4 + 8 = 12. With
    // the strip's edges at -200 and 200 that gives -212 and 212, the points the arrow tests press.
    s[UI_ANIM_LIST_ARROWS] = {Empty(), Empty(), Square(WHITE, -20, -8), Square(WHITE, 4, -8)};
    std::vector<Frame> pictures;
    // Pictures are 100 wide, with a 16 unit square at the left of their middle row. Frame 8 is the
    // red one; the strip test expects it in place of a locked chapter's picture.
    for (int i = 0; i < 9; ++i) pictures.push_back({{0, -50, 100, 100}, {{i == 8 ? RED : WHITE, 0, -8}}});
    s[UI_ANIM_CHAPTER_PICTURES] = pictures;
    s[UI_ANIM_SCROLL_TRACK] = {Empty(), Empty(), Empty()};
    s[UI_ANIM_SCROLL_KNOB] = {Empty(), Empty(), Empty()};
    std::vector<Frame> icons;
    // Kinds 1 and 2 get their own colours, so three tasks of kinds 0, 1 and 2 must show white, red
    // and green in that order.
    for (int k = 0; k < 10; ++k) icons.push_back(Square(k == 1 ? RED : (k == 2 ? GREEN : WHITE), -8, -8));
    s[UI_ANIM_TASK_ICONS] = icons;
    return s;
}

// Writes the four tables of the sheet in one pass. They refer to one another by running index: a
// frame lists its frame modules and an animation lists its steps. Each frame gets exactly one
// step, so the same number serves for both.
std::string SheetXml(const Sheet& sheet) {
    std::ostringstream fms, frames, steps, anims;
    int fm = 0, frame = 0;
    for (const auto& [index, list] : sheet) {
        anims << "<A ID=\"anim" << index << "\">";
        for (const Frame& f : list) {
            frames << "<F BBoxX=\"" << f.bbox.x << "\" BBoxY=\"" << f.bbox.y << "\" BBoxW=\"" << f.bbox.w
                   << "\" BBoxH=\"" << f.bbox.h << "\"><FModules>";
            for (const Piece& p : f.pieces) {
                fms << "<F ModuleIdx=\"" << p.colour << "\" OX=\"" << p.ox << "\" OY=\"" << p.oy << "\"/>";
                // The index must count in the order the entries were added to fms. A frame with
                // six pieces takes six consecutive numbers, and the next frame goes on from there.
                frames << "<I Idx=\"" << fm++ << "\"/>";
            }
            frames << "</FModules></F>";
            steps << "<A FrameIdx=\"" << frame << "\"/>";
            anims << "<S Idx=\"" << frame << "\"/>";
            ++frame;
        }
        anims << "</A>";
    }
    // The three modules start at x 0, 16 and 32 in the order of Colour, matching the columns SetUp
    // paints into panel.png.
    return "<SpriteCollection Version=\"2\"><Image>panel.png</Image><Modules>"
           "<M X=\"0\" Y=\"0\" W=\"16\" H=\"16\"/><M X=\"16\" Y=\"0\" W=\"16\" H=\"16\"/>"
           "<M X=\"32\" Y=\"0\" W=\"16\" H=\"16\"/></Modules><FrameModules>" +
           fms.str() + "</FrameModules><Frames>" + frames.str() + "</Frames><AnimationFrames>" + steps.str() +
           "</AnimationFrames><Animations>" + anims.str() + "</Animations></SpriteCollection>";
}

// The digits serve the scores and targets. FontXml makes one glyph for each character here, and
// SetUp writes the same string as the texts' alphabet, so the two cannot drift apart.
constexpr char kAlphabet[] = "0123456789AB";

// Two fonts whose every glyph is a 4 by 8 white block.
std::string FontXml(const char* id) {
    std::ostringstream s;
    s << "<SpriteCollection Version=\"2\"><FontData ID=\"" << id << "\" RowSpacing=\"2\" RowHeight=\"10\"/>"
      << "<Image>glyphs.png</Image><Modules><M X=\"0\" Y=\"0\" W=\"4\" H=\"8\"/></Modules><FrameModules>";
    // sizeof counts the terminating zero, hence the minus one: 12 glyphs for 12 characters.
    const int n = static_cast<int>(sizeof(kAlphabet)) - 1;
    for (int i = 0; i < n; ++i) s << "<F ModuleIdx=\"0\" OY=\"-8\"/>";
    s << "</FrameModules><Frames>";
    for (int i = 0; i < n; ++i) s << "<F BBoxW=\"5\"><FModules><I Idx=\"" << i << "\"/></FModules></F>";
    s << "</Frames></SpriteCollection>";
    return s.str();
}

// Layer coordinates are relative to the screen centre (512, 384) set in SetUp, so WIN_STARS covers
// screen x 412 to 612 and the bottom edge of TASKS, at -100 + 100, lies on y 384. BAND moves its
// origin by (-512, -384) to the top-left corner instead.
const char* kPanels = R"(<Interfaces Version="1" SpriteCollection="panel.bsx">
<Layer ID="WIN" isAnimated="false">
  <C Type="WindowLevelEnd" ID="WIN_STARS" X="-100" Y="0" W="200" H="100"/>
</Layer>
<Layer ID="STRIP" isAnimated="false">
  <C Type="PictureList" ID="PICS" X="-200" Y="-50" W="400" H="100" animID="anim33" maxScroll="2"/>
</Layer>
<Layer ID="DETAILS" isAnimated="false">
  <C Type="TasksList" ID="TASKS" X="-200" Y="-100" W="400" H="100"/>
  <C Type="LevelStars" ID="STARS" X="-28" Y="100"/>
</Layer>
<Layer ID="BAND" X="-512" Y="-384" isAnimated="false">
  <C Type="CharacterBand" ID="BAND_CTRL" state="0" fVal="0"/>
</Layer>
</Interfaces>)";

// The answers the fixture's sources give. They are read at the time of the call, so a test may
// change them after SetUp, and SetUp puts them back for the next test.
int g_progress = 0;
GamePanelTasks g_tasks;
bool g_haveTasks = true;
// The level number last passed to the task source, or -1 while nobody has asked.
int g_askedLevel = -1;

// Writes a sheet, texts and fonts to the test folder, loads kPanels against them and draws into an
// off-screen picture. Tests show one layer, drive it with values, presses and time, then read
// properties, sounds, particles or pixels.
class GamePanelTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        plat::Image img;
        img.width = 48;
        img.height = 16;
        img.pixels.resize(48 * 16);
        // x / 16 picks the column's colour: 0 to 15 white, 16 to 31 red, 32 to 47 green.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 48; ++x) img.pixels[static_cast<size_t>(y * 48 + x)] = kColours[x / 16];
        ASSERT_TRUE(plat::SavePng(folder.File("panel.png"), img));
        std::ofstream(folder.File("panel.bsx")) << SheetXml(PanelSheet());

        std::ostringstream texts;
        texts << "<TFTexts Version=\"1\"><Alphabet>" << kAlphabet << "</Alphabet><Texts Lang=\"en\">";
        // The window writes its running scores into texts by number, so those entries have to
        // exist beforehand. Single digits keep the contents within the alphabet.
        for (int i = 0; i < 120; ++i) texts << "<S ID=\"S" << i << "\">" << (i % 10) << "</S>";
        texts << "</Texts></TFTexts>";
        std::ofstream(folder.File("panel_strings.xml")) << texts.str();
        ASSERT_EQ(strings.LoadStringsXML(folder.WideFile(L"panel_strings.xml").c_str()), S_OK);
        for (const char* id : {"FONTID_M_V2", "FONTID_S_V1"}) {
            const std::string file = std::string(id) + ".bsx";
            std::ofstream(folder.File(file)) << FontXml(id);
            ASSERT_EQ(fonts.AddFontXML(folder.WideFile(std::wstring(file.begin(), file.end())).c_str(), nullptr),
                      S_OK);
        }

        m.Init(&strings, &fonts);
        const plat::DeviceParams params{1024, 768, true, false};
        ASSERT_EQ(m.OnCreateDevice(&screen.Device(), &params), S_OK);
        ASSERT_EQ(fonts.OnCreateDevice(&screen.Device(), &params), S_OK);
        ASSERT_EQ(m.LoadInterfacesXML(WriteInterfaces(kPanels).c_str()), S_OK);
        // Puts layer point (0, 0) at the middle of the 1024 by 768 picture; the screen positions
        // in the tests are counted from here.
        m.SetScreenCenter(512.0f, 384.0f);
        // Point sampling keeps the module colours exact. Blended edges would match none of the
        // fixture colours and ColourAt would report 3.
        screen.Device().SetFilter(0, plat::TextureFilter::Point);
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        // The kinds draw through this global pointer, but the fixture keeps ownership, so TearDown
        // has to clear it before the batch is destroyed.
        g_pSprite = batch.get();

        InstallGamePanelControls();
        g_progress = 0;
        g_tasks = GamePanelTasks{};
        g_haveTasks = true;
        g_askedLevel = -1;
        GamePanelSources sources;
        sources.progress = [] { return g_progress; };
        // Notes the level even when it then answers false, and in that case leaves the caller's
        // structure untouched, as for a level without known tasks.
        sources.levelTasks = [](int level, GamePanelTasks* out) {
            g_askedLevel = level;
            if (g_haveTasks) *out = g_tasks;
            return g_haveTasks;
        };
        SetGamePanelSources(sources);
        // The window's bursts need a pool; the sheet is the game's (its
        // textures are never made here, so particles draw nothing).
        ASSERT_EQ(g_ParticlesManager.Init(L"Data/particles.bsx", PARTICLES_DEFAULT_CAPACITY), S_OK);
        // Tests count particles in the shared pool, so leftovers from an earlier test must be
        // gone.
        g_ParticlesManager.Reset();
    }
    void TearDown() override {
        // Sources, hooks, particle pool and sprite pointer are global and would outlive the
        // fixture. They are cleared first, while the device and the batch still exist.
        SetGamePanelSources({});
        SetGamePanelControlHooks({});
        g_ParticlesManager.Release();
        g_pSprite = nullptr;
        fonts.OnDestroyDevice();
        m.OnDestroyDevice();
        InterfaceTest::TearDown();
    }
    // Closes what is open and runs an update of zero length before showing the layer, so that a
    // table-driven test can show the same layer afresh for each row without moving its clock.
    CLayer* Show(const char* id) {
        m.CloseAllLayers(true);
        m.Update(0.0f);
        EXPECT_GE(m.ShowLayer(id, 1.0f, 0, 0), 0);
        return m.GetTopLayer();
    }
    void Draw() {
        screen.ResetState();
        // Opaque black is the background that ColourAt reports as -1, so what an earlier draw left
        // behind cannot count as lit.
        screen.Device().Clear(0xFF000000u);
        ASSERT_TRUE(batch->Begin());
        m.Render();
        batch->End();
    }
    // The colour of a dot: the fixture colour it shows, or -1 for black.
    int ColourAt(int x, int y) const {
        // Compares colour without alpha. A dot that is neither black nor one of the three colours
        // gives 3, which the tests that count lit dots with >= 0 still include.
        const uint32_t p = screen.Pixel(x, y) | 0xFF000000u;
        for (int i = 0; i < 3; ++i)
            if (p == kColours[i]) return i;
        return p == 0xFF000000u ? -1 : 3;
    }
    // A press and release of the left button at a point of the top layer.
    void Press(int lx, int ly) {
        PointAt(m.GetTopLayer(), lx, ly);
        // State 1 is the press, 3 the release and 0 the idle frame after it. A whole press
        // therefore also advances the controls by 0.03 s.
        Frame(m, 0.01f, 1);
        Frame(m, 0.01f, 3);
        Frame(m, 0.01f, 0);
    }

    // Members are destroyed in reverse order, so the manager and the batch go before the screen
    // whose device they use. Keep the screen first.
    HeadlessRenderer screen{1024, 768};
    std::unique_ptr<plat::SpriteBatch> batch;
    CControlsManager m;
};

TEST_F(GamePanelTest, LevelEndStarsTakeTheirPlaceAndFrameByCount) {
    // Screen x of each star's square centre: the window's centre is x 512,
    // frame 0 sits 40 left of its origin, frame 2 40 right.
    const struct {
        int stars;
        std::vector<std::pair<int, Colour>> shown;
    } cases[] = {
        {1, {{512, RED}}},
        {2, {{512 + 50 - 40, WHITE}, {512 - 50 + 40, GREEN}}},
        {3, {{512 - 40, WHITE}, {512, RED}, {512 + 40, GREEN}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        CLayer* l = Show("WIN");
        l->SetControlValue("WIN_STARS", CTRLVAL_NUMSTARS, c.stars, 0);
        for (int i = 0; i < 8; ++i) m.Update(0.125f);  // 1 s: three stars a second
        Draw();
        for (const auto& [x, colour] : c.shown) EXPECT_EQ(ColourAt(x, 384), colour) << x;
        // Samples every fourth dot across the window. A 16 wide square catches exactly four of
        // them wherever it starts, and the squares do not overlap, so the total also reveals an
        // extra star at an unexpected place.
        int lit = 0;
        for (int x = 412; x < 612; x += 4) lit += ColourAt(x, 384) >= 0;
        EXPECT_EQ(lit, 4 * static_cast<int>(c.shown.size())) << "only the counted stars are drawn";
    }
}

TEST_F(GamePanelTest, LevelEndScoresCountUpOverTwoSeconds) {
    const struct {
        float seconds;
        const wchar_t* level;
        // The count is linear: after 0.5 s of 2 s a quarter is shown, 250 of 1000 and 750 of 3000.
        // The row at 3 s checks that it stops at the target.
        const wchar_t* total;
    } timeline[] = {{0.5f, L"250", L"750"}, {1.0f, L"500", L"1500"}, {2.0f, L"1000", L"3000"},
                    {3.0f, L"1000", L"3000"}};
    CLayer* l = Show("WIN");
    l->SetControlValue("WIN_STARS", CTRLVAL_LEVELSCORES, 1000, 3000);
    // The clock runs on from row to row, so the rows must stay in ascending time.
    float t = 0.0f;
    for (const auto& step : timeline) {
        while (t < step.seconds) {
            m.Update(0.125f);  // exact in binary: the clock lands on the whole steps
            t += 0.125f;
        }
        EXPECT_STREQ(strings.GetText(UI_STRING_LEVEL_SCORE_SHOWN), step.level) << step.seconds;
        EXPECT_STREQ(strings.GetText(UI_STRING_TOTAL_SCORE_SHOWN), step.total) << step.seconds;
    }
}

TEST_F(GamePanelTest, LevelEndGlittersOncePerStarWhenItIsReached) {
    CLayer* l = Show("WIN");
    l->SetControlValue("WIN_STARS", CTRLVAL_NUMSTARS, 3, 0);
    CControl* w = l->FindControl("WIN_STARS");
    struct Burst {
        int update;
        int wholeStars;
        float x, y;
    };
    std::vector<Burst> bursts;
    // 45 updates make 1.5 s, half a second more than three stars need, so a repeated burst after
    // the last star would be seen too.
    for (int u = 0; u < 45; ++u) {
        m.Update(1.0f / 30.0f);
        // Read after the update, so a burst is paired with the timer value of the very update that
        // caused it.
        const int whole = static_cast<int>(std::floor(w->GetFloatProp(L"fStarsTimer", 0.0f)));
        // A glow lives longer than one update and stays in the list. Taking only particles no
        // older than one step, with a little room for rounding, counts each burst once.
        for (const Particle* p = g_ParticlesManager.FirstInLayer(9); p; p = g_ParticlesManager.NextInLayer(9, p))
            if (p->anim.iAnim == PANIM_GLOW_SOFT && p->age <= 1.0f / 30.0f + 1e-4f)
                bursts.push_back({u, whole, p->x, p->y});
    }
    // The centres of the three stars in layer space: the window's centre is
    // x 0, each frame's box says where its star is.
    const float xs[3] = {-40.0f, 0.0f, 40.0f};
    ASSERT_EQ(bursts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bursts[static_cast<size_t>(i)].wholeStars, i + 1) << "in the update that reaches star " << i;
        EXPECT_FLOAT_EQ(bursts[static_cast<size_t>(i)].x, xs[i]);
        EXPECT_FLOAT_EQ(bursts[static_cast<size_t>(i)].y, 0.0f);
    }
    EXPECT_EQ(bursts[0].update, 9);  // 10 updates of 1/30 s reach 1 star
}

TEST_F(GamePanelTest, LevelEndSparksFlyUpAndTicksStopWithTheCount) {
    CLayer* l = Show("WIN");
    l->SetControlValue("WIN_STARS", CTRLVAL_NUMSTARS, 2, 0);
    l->SetControlValue("WIN_STARS", CTRLVAL_LEVELSCORES, 500, 900);
    int sparks = 0, sparkles = 0, sparklesOutside = 0;
    // 90 updates are 3 s: 2 s in which the scores count and a further second that has to stay
    // without ticks.
    for (int u = 0; u < 90; ++u) {
        // The tick bank has its own clock, which the manager's update is not relied on to move, so
        // it gets the same step first.
        g_TickBank.Update(1.0f / 30.0f);
        m.Update(1.0f / 30.0f);
        for (const Particle* p = g_ParticlesManager.FirstInLayer(8); p; p = g_ParticlesManager.NextInLayer(8, p)) {
            if (p->anim.iAnim != PANIM_SPARK_LONG || p->age > 1.0f / 30.0f + 1e-4f) continue;
            ++sparks;
            // Screen y grows downward, so a negative speed means upward.
            EXPECT_LT(p->vy, 0.0f) << "sparks leave upward";
        }
        for (const Particle* p = g_ParticlesManager.FirstInLayer(9); p; p = g_ParticlesManager.NextInLayer(9, p)) {
            if (p->anim.iAnim != PANIM_STAR_SPARKLE || p->age > 1.0f / 30.0f + 1e-4f) continue;
            ++sparkles;
            // On star 0 (x 10 +- 8) or star 1 (x -10 +- 8), both at y 0 +- 8.
            const bool onStar = std::fabs(p->y) <= 8.0f && (std::fabs(p->x - 10.0f) <= 8.0f || std::fabs(p->x + 10.0f) <= 8.0f);
            sparklesOutside += !onStar;
        }
    }
    // Loose lower bounds: the test asks for a steady stream and not for an exact number.
    EXPECT_GT(sparks, 30);
    EXPECT_GT(sparkles, 4);
    EXPECT_EQ(sparklesOutside, 0);
    // A tick every 100 ms while the scores count (2 s), none after.
    int ticks = 0;
    for (int s : Sounds()) ticks += s == SND_CLICK;
    // Three updates of 1/30 s make one 100 ms tick, so 2 s hold at most 20. Rounding of the step
    // and the bank's phase at the start may cost one or two.
    EXPECT_GE(ticks, 18);
    EXPECT_LE(ticks, 20);
}

TEST_F(GamePanelTest, PicturePressesSelectOnlyUnlockedChapters) {
    const struct {
        int progress;
        int x;  // from the strip's left edge
        int picked;  // -1: no selection
    } cases[] = {
        {59, 350, -1},  // picture 3 with chapters 0-2 open
        {60, 350, 3},
        {0, 50, 0},
        {0, 150, -1},
        {160, 400, 3},  // the right edge belongs to the last whole picture shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        SCOPED_TRACE(c.x);
        g_progress = c.progress;
        Show("STRIP");
        // Cleared after the layer is shown, so that just the events of the press are looked at.
        Recorder().events.clear();
        Press(-200 + c.x, 0);
        int selections = 0;
        for (const auto& e : Recorder().events) {
            if (e.name != CONTROLS_SELECTION_CHANGED.hash) continue;
            ++selections;
            EXPECT_EQ(e.ctrlID, Hash("PICS"));
            EXPECT_EQ(e.layerID, Hash("STRIP"));
            EXPECT_EQ(e.last.GetInt(), c.picked);
        }
        EXPECT_EQ(selections, c.picked < 0 ? 0 : 1);
    }
}

TEST_F(GamePanelTest, ArrowsScrollOnePictureAndAreInertAtTheirEnds) {
    CLayer* l = Show("STRIP");
    CControl* pics = l->FindControl("PICS");
    const int left = -212, right = 212;
    const struct {
        int x;
        int scrollIdx;
        bool sound;
    } presses[] = {
        {left, 0, false},  // already at the first picture
        {right, 1, true},
        {right, 2, true},
        {right, 2, false},  // maxScroll 2 reached
        {left, 1, true},
    };
    for (const auto& p : presses) {
        Sounds().clear();
        Press(p.x, 0);
        EXPECT_EQ(pics->GetIntProp(L"scrollIdx", -1), p.scrollIdx) << p.x;
        EXPECT_EQ(!Sounds().empty(), p.sound) << p.x;
        // A full second passes before the next press. A press that comes while the arrow is still
        // animating is ignored, and the following row would fail.
        for (int i = 0; i < 60; ++i) m.Update(1.0f / 60.0f);  // the press animation ends
    }
}

TEST_F(GamePanelTest, ASecondPressDuringThePressAnimationIsIgnored) {
    CLayer* l = Show("STRIP");
    CControl* pics = l->FindControl("PICS");
    Press(212, 0);
    Press(212, 0);
    EXPECT_EQ(pics->GetIntProp(L"scrollIdx", -1), 1);
    // The two presses took 0.06 s together, so the right arrow's animation is still near its
    // start; that is the state in which the second press was dropped.
    EXPECT_GT(pics->GetFloatProp(L"butFloatR", 0.0f), 0.8f);
}

TEST_F(GamePanelTest, ScrollEasesToThePictureAndSnapsWithinAUnit) {
    CLayer* l = Show("STRIP");
    CControl* pics = l->FindControl("PICS");
    Press(212, 0);  // three updates of 0.01 s after the press
    // The press itself has already moved the strip a little. Going back to 0 gives the next step a
    // known distance, from 0 to picture 1 at 100.
    pics->properties->SetFloat(L"scroll", 0.0f);
    m.Update(0.1f);
    EXPECT_FLOAT_EQ(pics->GetFloatProp(L"scroll", -1.0f), 40.0f);  // 4 x 0.1 x 100
    float last = 40.0f;
    // A step of 0.02 s covers 4 x 0.02 = 8 percent of the remaining way, so 40 becomes 44.8. Such
    // steps come ever closer without arriving; about 50 of them bring the strip within one unit,
    // and 200 leave ample room.
    for (int i = 0; i < 200; ++i) {
        m.Update(0.02f);
        const float s = pics->GetFloatProp(L"scroll", -1.0f);
        EXPECT_GE(s, last);
        EXPECT_LE(s, 100.0f);
        last = s;
    }
    // Exact equality is intended: easing alone would stop just short of 100, so this holds only
    // through the snap.
    EXPECT_EQ(last, 100.0f);
}

TEST_F(GamePanelTest, StripDrawsLockedPicturesMarksAndGreyArrows) {
    g_progress = 20;  // chapters 0 and 1 open, 1 the current one
    CLayer* l = Show("STRIP");
    m.Update(0.0f);
    Draw();
    // Picture i's square is at x 312 + 100 i, its centre row 384.
    const Colour pictures[4] = {WHITE, WHITE, RED, RED};
    // The extra 8 moves from the left edge of the 16 wide square to its centre. Chapters 2 and 3
    // are locked at progress 20 and show the red frame.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ColourAt(312 + 100 * i + 8, 384), pictures[i]) << i;
    EXPECT_EQ(ColourAt(412 + 45, 384 + 25), RED) << "left mark of the current chapter";
    EXPECT_EQ(ColourAt(412 + 145, 384 + 25), GREEN) << "right mark";
    EXPECT_EQ(ColourAt(312 + 45, 384 + 25), -1) << "no marks on other chapters";

    const struct {
        int scrollIdx;
        uint32_t left, right;
    } ends[] = {{0, 0xB2u, 0xFFu}, {1, 0xFFu, 0xFFu}, {2, 0xFFu, 0xB2u}};
    for (const auto& e : ends) {
        // The index is set without an update, so the pictures stay where they are and just the
        // arrows' shade follows.
        l->FindControl("PICS")->properties->SetInt(L"scrollIdx", e.scrollIdx);
        Draw();
        // The arrow square is white, so one colour byte is enough to tell its shade: 0xFF at full
        // brightness, 0xB2 (178 of 255, about 70 percent) at the end of the list.
        EXPECT_EQ(screen.Pixel(312 - 12, 384) & 0xFF, e.left) << e.scrollIdx;
        EXPECT_EQ(screen.Pixel(712 + 12, 384) & 0xFF, e.right) << e.scrollIdx;
    }
}

TEST_F(GamePanelTest, TasksAreCentredOneHundredTwentyApartWithTheirTargets) {
    g_tasks.count = 3;
    for (int i = 0; i < 3; ++i) {
        // Kind i selects icon frame i, whose colour identifies it, and the targets 10 to 12 all
        // have two digits, so the written text is equally wide under each icon.
        g_tasks.kind[i] = i;
        g_tasks.target[i] = 10 + i;
    }
    CLayer* l = Show("DETAILS");
    l->SetControlValue("TASKS", CTRLVAL_LEVEL, 42, 0);
    Draw();
    EXPECT_EQ(g_askedLevel, 42);
    // Icons on the control's bottom edge (y 384), about its centre x 512.
    EXPECT_EQ(ColourAt(512 - 120, 384), WHITE);
    EXPECT_EQ(ColourAt(512, 384), RED);
    EXPECT_EQ(ColourAt(512 + 120, 384), GREEN);
    // The two-digit target is written around (x - 50, bottom - 20).
    for (int x : {512 - 120, 512, 512 + 120}) {
        int lit = 0;
        // Two glyphs 4 wide can light at most 8 of these 17 dots. More than 3 proves that text is
        // there without fixing its exact position.
        for (int dx = -8; dx <= 8; ++dx) lit += ColourAt(x - 50 + dx, 384 - 22) == WHITE;
        EXPECT_GT(lit, 3) << x;
    }
}

TEST_F(GamePanelTest, NoTasksDrawNothing) {
    const struct {
        bool known;
        // In the second row the source leaves its answer unfilled and returns false, so the count
        // of 3 must have no effect.
        int count;
    } cases[] = {{true, 0}, {false, 3}};
    for (const auto& c : cases) {
        g_haveTasks = c.known;
        g_tasks.count = c.count;
        Show("DETAILS");
        Draw();
        int lit = 0;
        for (int x = 300; x < 724; x += 2) lit += ColourAt(x, 384) >= 0;
        EXPECT_EQ(lit, 0) << c.known;
    }
}

TEST_F(GamePanelTest, LevelStarsFillFromTheLeft) {
    const struct {
        int filled;
        Colour stars[3];
    } cases[] = {{0, {RED, RED, RED}}, {1, {GREEN, RED, RED}}, {3, {GREEN, GREEN, GREEN}}, {7, {GREEN, GREEN, GREEN}}};
    for (const auto& c : cases) {
        CLayer* l = Show("DETAILS");
        l->SetControlValue("STARS", CTRLVAL_FILLEDSTARS, c.filled, 0);
        Draw();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ColourAt(512 - 28 + 20 * k + 8, 384 + 100 + 8), c.stars[k]) << c.filled;
    }
}

TEST_F(GamePanelTest, CharacterBandEntersHoldsAndLeaves) {
    CLayer* l = Show("BAND");
    CControl* band = l->FindControl("BAND_CTRL");
    const struct {
        float seconds;
        int press;
        int state;
    } timeline[] = {{0.5f, 0, 0}, {1.0f, 0, 1}, {1.5f, 0, 1}, {2.0f, 0, 2}, {5.0f, 0, 2}};
    float t = 0.0f;
    for (const auto& step : timeline) {
        // 0.0625 is a sixteenth and exact in binary, so the clock meets the row times without
        // rounding. The rows show the change to the hold at 1 s, to leaving at 2 s, and that state
        // 2 is the last.
        while (t < step.seconds) {
            Frame(m, 0.0625f, 0);
            t += 0.0625f;
        }
        EXPECT_EQ(band->GetIntProp(L"state", -1), step.state) << step.seconds;
    }
    // A press anywhere ends the hold at once.
    band->SetIntText(L"state", 1);
    band->SetFloatText(L"fVal", 0.25f);
    // The hold is a quarter done when the button goes down. The same update changes the state and
    // restarts fVal at 0, without adding its own time to it.
    Frame(m, 0.0625f, 1);
    EXPECT_EQ(band->GetIntProp(L"state", -1), 2);
    EXPECT_FLOAT_EQ(band->GetFloatProp(L"fVal", -1.0f), 0.0f);
}

TEST_F(GamePanelTest, CharacterBandRisesToTheMiddleAndTheCharacterFadesIn) {
    const struct {
        int state;
        float fVal;
        bool bandInMiddle;
        bool character;
    } cases[] = {{0, 0.0f, false, false}, {1, 0.0f, true, true}, {2, 1.0f, false, false}};
    for (const auto& c : cases) {
        CLayer* l = Show("BAND");
        CControl* band = l->FindControl("BAND_CTRL");
        band->SetIntText(L"state", c.state);
        band->SetFloatText(L"fVal", c.fVal);
        Draw();
        // The layer's origin is the screen's top-left corner: the band's
        // middle is at (683, 384), the character at 1.5 times that x.
        EXPECT_EQ(ColourAt(683, 384) == WHITE, c.bandInMiddle) << c.state;
        // 1.5 x 683 is about 1024, the right border of the picture, so just the left half of the
        // character's square is visible. x 1020 lies inside that half.
        EXPECT_EQ(ColourAt(1020, 384) == WHITE, c.character) << c.state;
    }
}

} // namespace
