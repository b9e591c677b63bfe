// The generated interface layers: interfaces.xml is signed, every layer and
// control the game drives is where the code looks for it, every font, string
// and animation the file names exists, and the interface sheet holds every
// animation the controls, game panels, menu bar, tutorial and banner draw by
// position with the frames they need.

#include "core/FileHelpers.h"
#include "core/HashedString.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "media/SpriteDraw.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the interface data from two sides. Most tests read the XML with pugixml and compare it
// with the sprite sheet that the shared fixture loads; the two loader tests pass the same file
// through the game's controls manager, and the last of them also draws it. The table of required
// controls serves both sides, so a new row is tested against the raw file and the loaded result.
// Tests that compare drawings extend the fixture with a software device and must call Open first,
// because drawing needs the global sprite batch it sets. Paths are relative, so the working folder
// must contain Data.
const char kXmlPath[] = "Data/interfaces/interfaces.xml";
const wchar_t kXmlPathW[] = L"Data/interfaces/interfaces.xml";

// Binary mode keeps every byte, line endings included, which hashing and comparing need. A file
// that can't be opened gives an empty vector, not an error, which is why the signature test
// asserts that there are bytes before it hashes them.
std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a newly loaded file and sheet. The sheet is loaded without a device here: frame
// counts and boxes can be measured that way, and only tests that draw attach one.
struct InterfacesFile : ::testing::Test {
    void SetUp() override {
        // Fatal assertions are used because a fatal failure in SetUp makes the framework skip the
        // test body, so no test walks an empty document.
        ASSERT_TRUE(doc.load_file(kXmlPath)) << kXmlPath;
        root = doc.child("Interfaces");
        ASSERT_TRUE(root);
        // The root names its sheet relative to the interfaces folder. Widening character by
        // character is enough only while the name is plain ASCII.
        const std::string sheetPath = std::string("Data/interfaces/") + root.attribute("SpriteCollection").value();
        const std::wstring wide(sheetPath.begin(), sheetPath.end());
        ASSERT_EQ(sprites.loadSpriteXML(wide.c_str()), S_OK) << sheetPath;
    }
    // Returns the first layer with this ID in file order, or a null node. A null node tests false
    // and has no children or attributes, so callers can assert on it directly.
    pugi::xml_node Layer(const std::string& id) const {
        for (pugi::xml_node l : root.children())
            if (id == l.attribute("ID").value()) return l;
        return {};
    }
    // Turns an animation name into its index in the sheet. Callers take a negative result as a
    // name the sheet doesn't have and check for it before they use the index.
    int Anim(const char* name) const {
        const std::string n(name);
        const std::wstring w(n.begin(), n.end());
        return sprites.GetAnimIdx(w.c_str());
    }
    pugi::xml_document doc;
    // A handle into doc, not a copy, so it is valid only while doc lives and isn't loaded again.
    pugi::xml_node root;
    SpriteCollection sprites;
};

// The signature is four raw bytes, lowest first: 78 56 34 12 in the file stands for 0x12345678.
// The stored value is compared with a hash computed here, and then the game's own check is run on
// the same file.
TEST(InterfacesSignature, HashFileHoldsTheStringHashOfEveryByteLittleEndian) {
    const std::vector<char> bytes = ReadBytes(kXmlPath);
    const std::vector<char> sig = ReadBytes(std::string(kXmlPath) + ".hash");
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(sig.size(), 4u);
    const uint32_t hash = GetStringHashA(bytes.data(), static_cast<int>(bytes.size()));
    // Each byte passes through uint8_t first because char may be signed: 0x80 would otherwise
    // widen to 0xFFFFFF80 and its set upper bits would spoil the OR with the other bytes.
    const uint32_t stored = static_cast<uint32_t>(static_cast<uint8_t>(sig[0])) |
                            static_cast<uint32_t>(static_cast<uint8_t>(sig[1])) << 8 |
                            static_cast<uint32_t>(static_cast<uint8_t>(sig[2])) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(sig[3])) << 24;
    EXPECT_EQ(stored, hash);
    EXPECT_EQ(CheckFileHash(kXmlPathW), S_OK);
}

// The comparison is byte for byte, so even a changed line ending in the copy makes it fail.
TEST(InterfacesSignature, CopiedUnchangedFromTheContentFolder) {
    const std::string source = ZOBBO_SOURCE_DIR;
    EXPECT_EQ(ReadBytes(kXmlPath), ReadBytes(source + "/content/interfaces/interfaces.xml"));
}

TEST_F(InterfacesFile, RootIsVersionOneWithASheetBesideIt) {
    // A missing attribute reads as 0, so this fails for an absent version as well as for a
    // different one.
    EXPECT_EQ(root.attribute("Version").as_float(), 1.0f);
    EXPECT_TRUE(sprites.IsLoaded());
    std::set<std::string> ids;
    for (pugi::xml_node l : root.children()) {
        SCOPED_TRACE(l.attribute("ID").value());
        ASSERT_TRUE(l.attribute("ID")) << "a layer without an ID can never be shown";
        // The insert reports false when the ID is already in the set, which is how a duplicate is
        // caught.
        EXPECT_TRUE(ids.insert(l.attribute("ID").value()).second) << "a second definition is never found";
    }
}

// Every layer and control the game opens, closes, sets or tests, with the kind
// the code expects; the code finds the first control of that ID in layer order.
struct Required {
    // The control is looked up inside this layer only, since IDs such as BUT_CLOSE occur in many
    // layers.
    const char* layer;
    const char* control;
    // Compared as text with the file's Type attribute, and in the loader test widened and turned
    // into the game's kind index.
    const char* type;
};
const Required kRequired[] = {
    {"LAYER_ID_MESSAGEBOX_OK", "WINDOW", "Window"},
    {"LAYER_ID_MESSAGEBOX_OK", "TEXT_LABEL", "Label"},
    {"LAYER_ID_MESSAGEBOX_OK", "BUT_CLOSE", "Button"},
    {"LAYER_ID_MAINMENU", "BUT_MM_PLAY", "Button"},
    {"LAYER_ID_MAINMENU", "BUT_MM_OPTIONS", "Button"},
    {"LAYER_ID_MAINMENU", "BUT_MM_EXIT", "Button"},
    {"LAYER_ID_DIALOG_EXIT_GAME", "CTRL_BUT_OK", "Button"},
    {"LAYER_ID_DIALOG_EXIT_GAME", "BUT_CLOSE", "Button"},
    {"LAYER_ID_OPTIONSMM", "CTRL_SLIDER_SOUNDVOL", "Slider"},
    {"LAYER_ID_OPTIONSMM", "CTRL_SLIDER_MUSICVOL", "Slider"},
    {"LAYER_ID_OPTIONSMM", "CTRL_CHECK_FULLSCREEN", "Checkbox"},
    {"LAYER_ID_OPTIONSMM", "CTRL_CHECK_CUSTOMCURSOR", "Checkbox"},
    {"LAYER_ID_OPTIONSMM", "BUT_CLOSE", "Button"},
    {"LAYER_ID_USERNAME_FIRSTTIME", "IB_USERNAME", "Inputbox"},
    {"LAYER_ID_USERNAME_FIRSTTIME", "BUT_NEW_USER", "Button"},
    {"LAYER_ID_USERNAME", "IB_USERNAME", "Inputbox"},
    {"LAYER_ID_USERNAME", "BUT_NEW_USER", "Button"},
    {"LAYER_ID_USERNAME", "BUT_CLOSE", "Button"},
    {"LAYER_ID_USERNAME_LIST", "CTRL_USERNAME_LIST", "Listbox"},
    {"LAYER_ID_USERNAME_LIST", "BUT_SWITCH_USER", "Button"},
    {"LAYER_ID_USERNAME_LIST", "BUT_CREATE_USER", "Button"},
    {"LAYER_ID_USERNAME_LIST", "BUT_DELETE_USER", "Button"},
    {"LAYER_ID_USERNAME_LIST", "BUT_CLOSE", "Button"},
    {"LAYER_ID_DELETE_USER_SURE", "BUT_DELETE_USER_SURE", "Button"},
    {"LAYER_ID_DELETE_USER_SURE", "BUT_CLOSE", "Button"},
    {"LAYER_ID_CHAPTERS", "PICLIST_CHAPTERS", "PictureList"},
    {"LAYER_ID_CHAPTERS", "BUT_CLOSE", "Button"},
    {"LAYER_ID_LEVEL_STATS", "CTRL_LEVELSTARS", "LevelStars"},
    {"LAYER_ID_LEVEL_STATS", "CTRL_LEVELTASKS", "TasksList"},
    {"LAYER_ID_LEVEL_STATS", "BUT_PLAY", "Button"},
    {"LAYER_ID_LEVEL_STATS_NEVERPLAYED", "CTRL_LEVELSTARS", "LevelStars"},
    {"LAYER_ID_LEVEL_STATS_NEVERPLAYED", "CTRL_LEVELTASKS", "TasksList"},
    {"LAYER_ID_LEVEL_STATS_NEVERPLAYED", "BUT_PLAY", "Button"},
    {"LAYER_ID_LEVEL_WIN", "CTRL_LEVELFINISHED_WINDOW", "WindowLevelEnd"},
    {"LAYER_ID_LEVEL_WIN", "BUT_REPLAY", "Button"},
    {"LAYER_ID_LEVEL_WIN", "BUT_NEXT", "Button"},
    {"LAYER_ID_LEVELFAILED", "CTRL_LEVELTASKS", "TasksList"},
    {"LAYER_ID_LEVELFAILED", "BUT_REPLAY", "Button"},
    {"LAYER_ID_LEVELFAILED_SKIP", "CTRL_LEVELTASKS", "TasksList"},
    {"LAYER_ID_LEVELFAILED_SKIP", "CTRL_BUT_SKIP_LEVEL", "Button"},
    {"LAYER_ID_DIALOG_SKIP_SURE", "CTRL_BUT_SKIP_LEVEL_SURE", "Button"},
    {"LAYER_ID_DIALOG_SKIP_SURE", "BUT_CLOSE", "Button"},
    {"LAYER_ID_NO_MOVES", "BUT_REPLAY", "Button"},
    {"LAYER_ID_POWERUP_LOCKED", "BUT_CLOSE", "Button"},
    {"LAYER_ID_LEVELQUIT", "BUT_GIVEUP_TO_MAP", "Button"},
    {"LAYER_ID_LEVELQUIT", "BUT_RESTART_LEVEL", "Button"},
    {"LAYER_ID_LEVELQUIT", "BUT_CLOSE", "Button"},
};

// Takes the first control with the ID, then compares its kind. A control of another kind placed
// earlier under the same ID therefore fails the test, even if the right one follows it.
TEST_F(InterfacesFile, EveryDrivenLayerAndControlHasTheExpectedKind) {
    for (const Required& r : kRequired) {
        SCOPED_TRACE(std::string(r.layer) + " / " + r.control);
        const pugi::xml_node layer = Layer(r.layer);
        ASSERT_TRUE(layer) << "layer missing";
        pugi::xml_node first;
        for (pugi::xml_node c : layer.children())
            if (std::string(r.control) == c.attribute("ID").value()) {
                first = c;
                break;
            }
        ASSERT_TRUE(first) << "control missing";
        EXPECT_STREQ(first.attribute("Type").value(), r.type);
    }
}

TEST_F(InterfacesFile, DialogsOverTheMapAndBoardBlockAndDarken) {
    for (pugi::xml_node l : root.children()) {
        const std::string id = l.attribute("ID").value();
        SCOPED_TRACE(id);
        // The main menu is the one exception: it must not darken, and whether it blocks or takes
        // input is left open.
        if (id == "LAYER_ID_MAINMENU") {
            EXPECT_FALSE(l.attribute("isDarkening").as_bool(false));
            continue;
        }
        // The default is false, so a layer that leaves the attribute out fails just like one that
        // sets it to false.
        EXPECT_TRUE(l.attribute("isBlocking").as_bool(false));
        EXPECT_TRUE(l.attribute("isDarkening").as_bool(false));
        // The flag has to match in both directions: a layer with an input box must ask for input,
        // and a layer without one must not.
        bool hasInput = false;
        for (pugi::xml_node c : l.children()) hasInput |= std::string(c.attribute("Type").value()) == "Inputbox";
        EXPECT_EQ(l.attribute("getsInput").as_bool(false), hasInput) << "typed text reaches only layers with an input box";
    }
}

TEST_F(InterfacesFile, FontsStringsAndAnimationsNamedByTheFileExist) {
    // These seven names pair with the seven font files that the loader tests add. A font added to
    // the interfaces has to be entered here and in both of those lists.
    const std::set<std::string> fonts = {"FONTID_XL_V1", "FONTID_L_V1", "FONTID_L_V2", "FONTID_M_V1",
                                         "FONTID_M_V2",  "FONTID_S_V1", "FONTID_S_V2"};
    pugi::xml_document strings;
    ASSERT_TRUE(strings.load_file("Data/strings.xml"));
    std::set<std::string> stringIds;
    for (pugi::xml_node s : strings.child("TFTexts").child("Texts").children("S"))
        stringIds.insert(s.attribute("ID").value());
    // With no IDs gathered, each string name below would be reported as missing; stopping here
    // points at the strings file instead.
    ASSERT_FALSE(stringIds.empty());
    for (pugi::xml_node l : root.children())
        for (pugi::xml_node c : l.children()) {
            SCOPED_TRACE(std::string(l.attribute("ID").value()) + " / " + c.attribute("Type").value() + " " +
                         c.attribute("ID").value());
            // The attribute is tested for presence first, so a control may leave out its font,
            // string or animation. One that is present must resolve, even if its value is empty.
            if (pugi::xml_attribute f = c.attribute("FontID")) { EXPECT_EQ(fonts.count(f.value()), 1u) << f.value(); }
            if (pugi::xml_attribute s = c.attribute("stringID")) { EXPECT_EQ(stringIds.count(s.value()), 1u) << s.value(); }
            if (pugi::xml_attribute a = c.attribute("animID")) { EXPECT_GE(Anim(a.value()), 0) << a.value(); }
            const std::string icon = c.attribute("iconAnimID").value();
            // Unlike the names above, an icon name may be present but empty, which means no icon.
            // Otherwise the icon must exist before its frame index can be compared with the frame
            // count.
            if (!icon.empty()) {
                const int i = Anim(icon.c_str());
                ASSERT_GE(i, 0) << icon;
                EXPECT_LT(c.attribute("iconFrameIdx").as_int(-1), sprites.GetFramesCount(i));
            }
        }
}

// Frames each kind draws from its animID (boxes use 9 slices, bars 3).
int FramesNeeded(const std::string& type, const pugi::xml_node& c) {
    // Only kinds with a fixed number of frames are listed. Kinds whose count depends on the
    // control's own attributes are worked out below.
    static const std::map<std::string, int> table = {
        {"Window", 9},   {"Frame", 9},        {"Button", 3},      {"Checkbox", 2},    {"Slider", 7},
        {"Inputbox", 9}, {"Listbox", 9},      {"ProgressBar", 9}, {"PictureList", 9},
    };
    // The index counts from 0, so drawing frame 4 takes at least 5 frames.
    if (type == "PaintedButton") return c.attribute("frameIdx").as_int(0) + 1;
    // Without setFrame the default of -1 gives 0, and no frame count is asked for.
    if (type == "Animation") return c.attribute("setFrame").as_int(-1) + 1;
    const auto it = table.find(type);
    // A kind that isn't in the table needs 0 frames, which makes the caller skip the animation
    // check, so a Label passes without an animID.
    return it == table.end() ? 0 : it->second;
}

// The frame count is checked for each control that draws slices or steps; the properties are then
// checked kind by kind. Presence is tested apart from value where any value will do.
TEST_F(InterfacesFile, EveryControlHasTheFramesAndPropertiesItsKindReads) {
    for (pugi::xml_node l : root.children())
        for (pugi::xml_node c : l.children()) {
            const std::string type = c.attribute("Type").value();
            SCOPED_TRACE(std::string(l.attribute("ID").value()) + " / " + type + " " + c.attribute("ID").value());
            const int need = FramesNeeded(type, c);
            if (need > 0) {
                const int anim = Anim(c.attribute("animID").value());
                ASSERT_GE(anim, 0);
                EXPECT_GE(sprites.GetFramesCount(anim), need);
            }
            if (type == "Slider") { EXPECT_TRUE(c.attribute("HasArrows")); }
            if (type == "Inputbox") {
                EXPECT_GT(c.attribute("maxLen").as_int(0), 1);
                // The length is stored beside the text and must equal its byte count. The default
                // of -1 matches no length, so even an empty text needs an explicit textLen of 0.
                EXPECT_EQ(c.attribute("textLen").as_int(-1),
                          static_cast<int>(std::string(c.attribute("inputText").value()).size()));
            }
            if (type == "Button") {
                // A button has to carry all three icon attributes even when it shows no icon; the
                // name may then be empty.
                for (const char* a : {"iconAnimID", "iconFrameIdx", "iconScale"}) {
                    EXPECT_TRUE(c.attribute(a)) << a;
                }
            }
            if (type == "PictureList") {
                EXPECT_EQ(Anim(c.attribute("animID").value()), 33) << "the strip measures its animID, draws 33";
                EXPECT_GT(c.attribute("maxScroll").as_int(0), 0) << "the scroll bar divides by it";
            }
            if (type == "Vignette") { EXPECT_TRUE(c.attribute("opacity")); }
            if (type == "CharacterBand") { EXPECT_TRUE(c.attribute("state") && c.attribute("fVal")); }
            // Layout names change textAlignFlags, which only a Label has by default.
            bool flags = type == "Label";
            // Attributes are visited in file order, so order matters here: on anything but a
            // Label, textAlignFlags must stand before align, valign or wrapText. Written after
            // them, it would set the flag too late and the test would fail.
            for (pugi::xml_attribute a : c.attributes()) {
                const std::string n = a.name();
                if (n == "textAlignFlags") flags = true;
                if (n == "align" || n == "valign" || n == "wrapText") { EXPECT_TRUE(flags) << n; }
            }
        }
}

// Frames 5 and 6 are the left and right arrows, measured from the animation's origin. As both
// boxes come from one sheet, the equation has a single solution for W, so all sliders with arrows
// must share one width.
TEST_F(InterfacesFile, SliderArrowsFramTheTrackWidthTheLayersUse) {
    const int anim = Anim("SLIDER");
    ASSERT_GE(anim, 0);
    SpriteRect left, right;
    sprites.GetFrameBBox(&left, anim, 5);
    sprites.GetFrameBBox(&right, anim, 6);
    for (pugi::xml_node l : root.children())
        for (pugi::xml_node c : l.children()) {
            if (std::string(c.attribute("Type").value()) != "Slider" || !c.attribute("HasArrows").as_int(0)) continue;
            SCOPED_TRACE(c.attribute("ID").value());
            EXPECT_EQ(std::string(c.attribute("animID").value()), "SLIDER");
            // the right arrow stands as far past the track's end as the left one before its start
            EXPECT_EQ(right.x - c.attribute("W").as_int(), -(left.x + left.w));
        }
}

TEST_F(InterfacesFile, WindowsAndTheirTitlesStayInsideAFourByThreeScreen) {
    // Positions are measured from the screen's centre, so half of 1024 by 768 is the limit on each
    // side. With the border on both sides a control can be at most 976 wide, and a window, with
    // its title above and border below, at most 673 high.
    constexpr int kHalfW = 512, kHalfH = 384, kBorder = 24, kTitle = 71;
    for (pugi::xml_node l : root.children())
        for (pugi::xml_node c : l.children()) {
            const std::string type = c.attribute("Type").value();
            if (type != "Window" && type != "Frame" && type != "Button" && type != "Label") continue;
            SCOPED_TRACE(std::string(l.attribute("ID").value()) + " / " + type);
            // A control's position is an offset from its layer's, so the two are added before
            // comparing with the screen.
            const int x = l.attribute("X").as_int() + c.attribute("X").as_int();
            const int y = l.attribute("Y").as_int() + c.attribute("Y").as_int();
            const int w = c.attribute("W").as_int(), h = c.attribute("H").as_int();
            // The part that reaches above the rectangle depends on the kind. A window at y = -313
            // just fits, since -313 - 71 = -384.
            const int top = type == "Window" ? kTitle : type == "Frame" ? kBorder : type == "Button" ? 2 : 0;
            EXPECT_GE(x - kBorder, -kHalfW);
            EXPECT_LE(x + w + kBorder, kHalfW);
            EXPECT_GE(y - top, -kHalfH);
            EXPECT_LE(y + h + kBorder, kHalfH);
        }
}

// Animations the code draws by position, with the frames (steps) it uses.
struct FixedAnim {
    int index;
    // A minimum, not an exact count: the animation may hold more frames than the code uses.
    int frames;
    const char* use;
};
// The indices are positions in the sheet, so inserting, removing or reordering animations there
// shifts what the code draws. New animations go after the existing ones unless the drawing code
// and this table change together.
const FixedAnim kFixed[] = {
    {7, 9, "chapter strip box"},      {9, 9, "task target box"},        {12, 9, "tutorial text box"},
    {15, 3, "level-end stars"},       {16, 3, "level-end star glows"},  {18, 1, "level stars"},
    {20, 1, "banner band"},           {21, 6, "portraits, marks, icon"}, {22, 1, "menu bar panel"},
    {23, 2, "menu button"},           {24, 2, "sounds button"},         {25, 2, "music button"},
    {26, 2, "options button"},        {27, 2, "exit button"},           {28, 2, "selection and caret"},
    {29, 4, "strip arrows"},          {30, 1, "darkening"},             {31, 3, "title plate"},
    {33, 9, "chapter pictures"},      {34, 3, "scroll track"},          {35, 3, "scroll knob"},
    {36, 50, "task icons by kind"},   {37, 1, "tutorial pointer"},      {38, 1, "continue mark"},
};

TEST_F(InterfacesFile, SheetHoldsEveryAnimationDrawnByPosition) {
    for (const FixedAnim& f : kFixed) {
        SCOPED_TRACE(f.use);
        // Fatal, because the calls that follow need an index inside the sheet.
        ASSERT_LT(f.index, sprites.GetAnimCount());
        EXPECT_GE(sprites.GetFramesCount(f.index), f.frames);
        // Bounded by the frames that exist, so a short animation is reported once by its count and
        // no box is asked for beyond its end.
        for (int step = 0; step < std::min(f.frames, sprites.GetFramesCount(f.index)); ++step) {
            SpriteRect box;
            sprites.GetFrameBBox(&box, f.index, step);
            EXPECT_GT(box.w, 0) << "step " << step;
            EXPECT_GT(box.h, 0) << "step " << step;
        }
    }
    // All the stars are modules of one frame, so the frame count of 1 in the table can't show that
    // some are missing.
    EXPECT_EQ(sprites.GetAnimFrame(18, 0).frameModuleCount, 6) << "three empty and three filled stars";
}

// A step of an animation drawn scaled about its origin at the middle of a
// 128 by 128 surface cleared to transparent black, dot by dot.
std::vector<uint32_t> Drawn(HeadlessRenderer& screen, plat::SpriteBatch& batch, const SpriteCollection& sheet,
                            int anim, int step, float scale) {
    // State and surface are reset for each drawing, so nothing from the previous picture leaks
    // into the comparison.
    screen.ResetState();
    screen.Device().Clear(0x00000000u);
    batch.Begin();
    // Scaling comes before the shift, so the sprite's origin stays at 64, 64 for any scale. In the
    // other order a scale of 0.5 would move it to 32, 32.
    batch.SetTransform(plat::MatrixScaling(scale, scale, 1.0f) * plat::MatrixTranslation(64.0f, 64.0f, 0.0f));
    // The batch isn't passed to the sheet; it is reached through g_pSprite, which must already
    // point at this batch.
    sheet.DrawFrame(0.0f, 0.0f, anim, step, 0xFFFFFFFFu);
    batch.End();
    return screen.Capture().pixels;
}

// The outline: the dots at least half opaque.
std::vector<bool> Silhouette(HeadlessRenderer& screen, plat::SpriteBatch& batch, const SpriteCollection& sheet,
                             int anim, int step, float scale) {
    const std::vector<uint32_t> dots = Drawn(screen, batch, sheet, anim, step, scale);
    std::vector<bool> mask(dots.size());
    // Alpha is the top byte of a dot. The surface was cleared to alpha 0, so dots that nothing was
    // drawn on stay outside the mask.
    for (size_t i = 0; i < dots.size(); ++i) mask[i] = (dots[i] >> 24) >= 128;
    return mask;
}

// How far apart two drawings are: the mean difference of their channels
// over the dots either covers (or only those the first covers), 0 to 255.
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool withinFirst = false) {
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool inA = (a[i] >> 24) >= 128, inB = (b[i] >> 24) >= 128;
        // With withinFirst a dot counts only if the first picture covers it; otherwise it is left
        // out only when neither does. Both vectors must have the same size, as captures of one
        // screen do.
        if (withinFirst ? !inA : !inA && !inB) continue;
        for (int shift = 0; shift < 32; shift += 8)
            sum += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
        // The loop above adds four channels per dot, alpha included, so the count grows by four.
        // One dot with differences 10, 20, 30 and 0 gives 60 / 4 = 15.
        count += 4;
    }
    // If no dot counted, the largest possible difference is returned, so two blank pictures fail
    // the tests instead of passing as equal.
    return count ? sum / count : 255.0;
}

// Shared dots divided by dots in either mask: 80 shared out of 100 gives 0.8, identical outlines
// give 1. Two empty masks give 0, so a blank picture never counts as a match.
double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<double>(both) / either : 0.0;
}

// The interface sheet beside one other sheet of the data tree, both drawn
// on a small software surface.
struct GoalPictures : InterfacesFile {
    static constexpr int kGoalIcons = 36;  // the interface sheet's goal pictures by task kind
    // Attaches both sheets to the same device and publishes the batch. It must run before any
    // drawing, and the path picks the sheet to compare with.
    void Open(const wchar_t* otherSheet) {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        ASSERT_EQ(other.loadSpriteXML(otherSheet), S_OK);
        ASSERT_EQ(other.OnCreateDevice(&screen.Device()), S_OK);
        ASSERT_EQ(sprites.OnCreateDevice(&screen.Device()), S_OK);
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        // A borrowed pointer: the fixture owns the batch, and TearDown clears the global before
        // the batch is destroyed.
        g_pSprite = batch.get();
    }
    void TearDown() override {
        g_pSprite = nullptr;
        // Both sheets let go of the device while it still exists. The interface sheet belongs to
        // the base class and is destroyed after the screen, so its destructor would be too late
        // for this.
        other.OnDestroyDevice();
        sprites.OnDestroyDevice();
    }
    // Declared before the batch, which is built on its device, because members are destroyed in
    // reverse order and the batch has to go first.
    HeadlessRenderer screen{128, 128};
    SpriteCollection other;
    std::unique_ptr<plat::SpriteBatch> batch;
};

// A goal to remove tokens of one colour is pictured by that token's gem: its
// outline matches the board's token of that colour better than any other.
TEST_F(GoalPictures, GoalIconOfATokenColourHasTheShapeOfThatToken) {
    Open(L"Data/levels/tiles.bsx");
    constexpr float kGoalGemToToken = 22.0f / 26.0f;  // the goal's gem is a little smaller than the board's
    // The six token outlines are drawn once, already shrunk to the goal's size, and each goal icon
    // is then compared with all of them.
    std::vector<std::vector<bool>> tokens;
    for (int kind = 0; kind < 6; ++kind)
        tokens.push_back(Silhouette(screen, *batch, other, kind, 0, kGoalGemToToken));
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE("token kind " + std::to_string(kind));
        const std::vector<bool> goal = Silhouette(screen, *batch, sprites, kGoalIcons, kind, 1.0f);
        int best = -1;
        double bestOverlap = 0.0;
        for (int k = 0; k < 6; ++k) {
            const double o = Overlap(goal, tokens[k]);
            // Strictly greater, so on a tie the lower kind stays, and best remains -1 if nothing
            // overlaps at all.
            if (o > bestOverlap) {
                bestOverlap = o;
                best = k;
            }
        }
        EXPECT_EQ(best, kind) << "overlap " << bestOverlap;
        // Being the closest of six isn't enough, as a poor drawing could still win; the match must
        // also be close in itself.
        EXPECT_GT(Overlap(goal, tokens[kind]), 0.9);
    }
}

// A goal to bring treasures down pictures the board's treasure: within the
// gold coin the board draws, the goal's coin is the same picture.
TEST_F(GoalPictures, TreasureGoalShowsTheTreasureOfTheBoard) {
    Open(L"Data/levels/tiles.bsx");
    constexpr int kTreasures = 11, kTreasureGoal = 7;
    constexpr float kGoalCoinToBoard = 24.0f / 15.0f;  // the goal's coin sits smaller on its medallion
    const std::vector<uint32_t> board = Drawn(screen, *batch, other, kTreasures, 0, 1.0f);
    // The goal is enlarged by 24 / 15 = 1.6 to bring its coin to the board's size. The medallion
    // around it then falls outside the board's coin, and comparing only within the first picture
    // leaves it out.
    const std::vector<uint32_t> goal = Drawn(screen, *batch, sprites, kGoalIcons, kTreasureGoal, kGoalCoinToBoard);
    EXPECT_LT(MeanDifference(board, goal, true), 24.0);
}

// The in-game display pictures the level's goal as the level windows did
// before the level: the same art at the display's smaller size.
TEST_F(GoalPictures, InGameGoalIconIsTheLevelWindowsPictureOfThatGoal) {
    Open(L"Data/interfaces/igm_int.bsx");
    constexpr int kHudGoalIcons = 8, kTaskKinds = 50;
    ASSERT_GE(other.GetFramesCount(kHudGoalIcons), kTaskKinds);
    SpriteRect window, display;
    sprites.GetFrameBBox(&window, kGoalIcons, 0);
    other.GetFrameBBox(&display, kHudGoalIcons, 0);
    ASSERT_GT(window.w, 0);
    // One factor taken from frame 0 serves all kinds: a display icon 32 wide against a window icon
    // 64 wide gives 0.5. The assertion above keeps the divisor from being 0.
    const float toDisplay = static_cast<float>(display.w) / static_cast<float>(window.w);
    // Kinds 0 to 5 are the board's gems, matched to the tokens above.
    for (int kind = 6; kind < kTaskKinds; ++kind) {
        SCOPED_TRACE("task kind " + std::to_string(kind));
        const std::vector<uint32_t> before = Drawn(screen, *batch, sprites, kGoalIcons, kind, toDisplay);
        const std::vector<uint32_t> during = Drawn(screen, *batch, other, kHudGoalIcons, kind, 1.0f);
        EXPECT_LT(MeanDifference(before, during), 24.0);
    }
}

// Pieces are placed by their own boxes, so the offsets must agree with the slicing. In a box the
// slices run row by row: 0 is the top left corner, 4 the centre and 8 the bottom right corner.
TEST_F(InterfacesFile, SlicedPiecesSitWhereTheDrawingPutsThem) {
    struct Case {
        int anim;
        bool box;
    };
    const Case cases[] = {{Anim("WINDOW"), true}, {7, true}, {9, true}, {12, true}, {Anim("BUTTON"), false}, {31, false},
                          {34, false},           {35, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anim);
        ASSERT_GE(c.anim, 0);
        SpriteRect r[9];
        for (int i = 0; i < (c.box ? 9 : 3); ++i) sprites.GetFrameBBox(&r[i], c.anim, i);
        if (c.box) {
            // corners and edges outside the rectangle, the centre at its origin
            EXPECT_EQ(r[0].x + r[0].w, 0);
            EXPECT_EQ(r[0].y + r[0].h, 0);
            EXPECT_EQ(r[4].x, 0);
            EXPECT_EQ(r[4].y, 0);
            EXPECT_EQ(r[8].x, 0);
            EXPECT_EQ(r[8].y, 0);
            EXPECT_EQ(r[1].w, r[4].w) << "edge and centre tiles repeat at one pitch";
            EXPECT_EQ(r[3].h, r[4].h);
        } else {
            // caps outside the span, every piece centred on the bar's y
            EXPECT_EQ(r[0].x + r[0].w, 0);
            EXPECT_EQ(r[2].x, 0);
            // Integer division fixes the rounding: a piece 41 high must start at y = -20, not -21.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i].y, -(r[i].h / 2));
        }
    }
}

// The game's own loader takes the file: every definition keeps its ID, the
// driven controls resolve their animations and fonts, no warning is logged.
TEST(InterfacesLoader, GameLoaderResolvesEveryNameWithoutAWarning) {
    // Created before anything is loaded, since the test later looks in this folder for the log.
    TempFolder folder;
    CStringsManager strings;
    ASSERT_EQ(strings.LoadStringsXML(L"Data/strings.xml"), S_OK);
    CTexturedFontsManager fonts;
    // The strings are handed over before any font is added, and all fonts are in place before the
    // interfaces that name them are loaded.
    fonts.SetManagersPtr(&strings);
    for (const wchar_t* f : {L"Data/fonts/font_XL_v1.bsx", L"Data/fonts/font_L_v1.bsx", L"Data/fonts/font_L_v2.bsx",
                             L"Data/fonts/font_M_v1.bsx", L"Data/fonts/font_M_v2.bsx", L"Data/fonts/font_S_v1.bsx",
                             L"Data/fonts/font_S_v2.bsx"})
        ASSERT_EQ(fonts.AddFontXML(f, nullptr), S_OK);
    auto manager = std::make_unique<CControlsManager>();
    manager->Init(&strings, &fonts);
    ASSERT_EQ(manager->LoadInterfacesXML(kXmlPathW), S_OK);
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(folder.File("error.log"), ec)) << "the load logged a warning";
    for (const Required& r : kRequired) {
        SCOPED_TRACE(std::string(r.layer) + " / " + r.control);
        const uint32_t hash = GetStringHashA(r.layer, static_cast<int>(std::strlen(r.layer)));
        // The first definition with the hash wins, as the loop stops once a layer is found.
        const CLayer* layer = nullptr;
        for (int i = 0; i < manager->GetDefinitionCount() && !layer; ++i)
            if (manager->GetDefinition(i)->IDHash == hash) layer = manager->GetDefinition(i);
        ASSERT_NE(layer, nullptr);
        const CControl* control = layer->FindControl(r.control);
        ASSERT_NE(control, nullptr);
        std::wstring type(r.type, r.type + std::strlen(r.type));
        EXPECT_EQ(control->kind, GetControlTypeIndex(type.c_str()));
        // After loading, the name in the file has become a number, and a negative one means the
        // name wasn't resolved. Controls without the property are passed over.
        if (control->FindProperty(L"animID")) { EXPECT_GE(control->GetIntProp(L"animID", -1), 0); }
        if (control->FindProperty(L"FontID")) { EXPECT_GE(control->GetIntProp(L"FontID", -1), 0); }
    }
}

// Every layer shown by the game's manager and drawn on the software renderer:
// the first window or frame of each layer covers its own rectangle on screen
// (the dots inside it are no longer the clear colour). Each frame is kept as
// interfaces_<layer>.png in the build folder for a look at the layout.
TEST(InterfacesLoader, EveryLayerDrawsItsWindowWhereTheFilePutsIt) {
    TempFolder folder;
    HeadlessRenderer screen{1024, 768};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    CStringsManager strings;
    ASSERT_EQ(strings.LoadStringsXML(L"Data/strings.xml"), S_OK);
    CTexturedFontsManager fonts;
    fonts.SetManagersPtr(&strings);
    for (const wchar_t* f : {L"Data/fonts/font_XL_v1.bsx", L"Data/fonts/font_L_v1.bsx", L"Data/fonts/font_L_v2.bsx",
                             L"Data/fonts/font_M_v1.bsx", L"Data/fonts/font_M_v2.bsx", L"Data/fonts/font_S_v1.bsx",
                             L"Data/fonts/font_S_v2.bsx"})
        ASSERT_EQ(fonts.AddFontXML(f, nullptr), S_OK);
    ASSERT_EQ(fonts.OnCreateDevice(&screen.Device()), S_OK);
    auto manager = std::make_unique<CControlsManager>();
    manager->Init(&strings, &fonts);
    ASSERT_EQ(manager->LoadInterfacesXML(kXmlPathW), S_OK);
    const plat::DeviceParams params{1024, 768, true, false};
    ASSERT_EQ(manager->OnCreateDevice(&screen.Device(), &params), S_OK);
    // The file measures from the centre, so this shift must match the 512 and 384 added to the
    // expected positions below.
    manager->SetScreenCenter(512.0f, 384.0f);
    auto batch = std::make_unique<plat::SpriteBatch>(screen.Device());
    g_pSprite = batch.get();

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(kXmlPath));
    // An opaque colour that windows aren't expected to show at the tested dots; a dot still
    // holding it counts as not drawn.
    constexpr uint32_t kClear = 0xFF207020u;
    for (pugi::xml_node l : doc.child("Interfaces").children()) {
        const std::string id = l.attribute("ID").value();
        SCOPED_TRACE(id);
        ASSERT_GE(manager->ShowLayer(id.c_str(), 1.0f, 0, 0), 0);
        for (int i = 0; i < 3; ++i) manager->Update(0.01f);
        screen.ResetState();
        screen.Device().Clear(kClear);
        ASSERT_TRUE(batch->Begin());
        manager->Render();
        batch->End();
        screen.SaveFrame("interfaces_" + id + ".png");
        for (pugi::xml_node c : l.children()) {
            const std::string type = c.attribute("Type").value();
            if (type != "Window" && type != "Frame") continue;
            const int x = 512 + l.attribute("X").as_int() + c.attribute("X").as_int();
            const int y = 384 + l.attribute("Y").as_int() + c.attribute("Y").as_int();
            const int w = c.attribute("W").as_int(), h = c.attribute("H").as_int();
            // Two dots just inside the rectangle, one at the left edge and one near the bottom
            // right corner, catch a wrong position or size. For x = 200, y = 100, w = 400, h = 300
            // they are 204, 250 and 596, 396. Alpha is masked out, so only colour decides.
            for (const auto& [px, py] : {std::pair{x + 4, y + h / 2}, std::pair{x + w - 4, y + h - 4}})
                EXPECT_NE(screen.Pixel(px, py) & 0xFFFFFFu, kClear & 0xFFFFFFu) << px << "," << py;
            break;
        }
        // Each layer is closed before the next is shown, so no picture contains two. The updates
        // that follow let the manager finish, and the check then proves that nothing is left open.
        manager->CloseAllLayers(true);
        for (int i = 0; i < 2; ++i) manager->Update(0.01f);
        EXPECT_EQ(manager->GetTopLayer(), nullptr);
    }
    // The global is cleared while the batch still exists, then the manager and fonts release the
    // device before the screen that owns it goes away.
    g_pSprite = nullptr;
    manager->OnDestroyDevice();
    fonts.OnDestroyDevice();
}

} // namespace
