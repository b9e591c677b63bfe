// Bitmap fonts on a three-glyph fixture: loading and its refusals, the
// manager's indices and lookups, measuring, the line breaker, and every
// drawing operation drawn by the software renderer and read back.
//
// Fixture glyphs (alphabet "ABC"), solid colours so a dot tells its glyph:
//   A red   4 x 8,  OX 0, OY -8, box width 5 -> advance 6 (LetterSpacing 1)
//   B green 6 x 10, OX 1, OY -6, box width 0 (takes W 6) -> advance 7
//   C blue  3 x 12, OX 0, OY -9, box width 4 -> advance 5
// RowHeight 10, RowSpacing 4, SpaceSize 3.

#include "media/TexturedFont.h"

#include "media/StringsManager.h"
#include "media/TextLayout.h"
#include "media/TexturedFontsManager.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "media/SpriteDraw.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Alpha is full so a drawn texel replaces the black background completely. At() drops the alpha
// byte, so a comparison with its result needs the low 24 bits only; Bounds() masks its argument
// for that reason.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// RowHeight 10 plus RowSpacing 4 gives the 14 units between baselines that the wrapping and box
// tests count with.
const char* kFontData = R"(<FontData ID="FIXTURE" LetterSpacing="1" RowSpacing="4" RowHeight="10" SpaceSize="3"/>)";
// The three modules lie side by side in the image: A at x 0 to 3, B at 4 to 9, C at 10 to 12. An
// advance is the box width plus LetterSpacing, so A gives 5 + 1 = 6. OY runs from the baseline up
// to the glyph's top: with the baseline at 50, A starts at 42. The empty second frame is there on
// purpose, to make B fall back to its module width.
const char* kGlyphs = R"(<Image>glyphs.png</Image><Image>ignored.png</Image>
<Modules><M X="0" Y="0" W="4" H="8"/><M X="4" Y="0" W="6" H="10"/><M X="10" Y="0" W="3" H="12"/></Modules>
<FrameModules><F ModuleIdx="0" OY="-8"/><F ModuleIdx="1" OX="1" OY="-6"/><F ModuleIdx="2" OY="-9"/></FrameModules>
<Frames><F BBoxW="5"/><F/><F BBoxW="4"/></Frames>)";

// Binary mode keeps the "\r\n" inside logged messages as written. A file that does not exist reads
// as an empty string, so a test that logged nothing and one that never created the log look the
// same.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Base for the tests that need no drawing: a private folder holds the image, the string table and
// the fonts each test writes. Members are destroyed in reverse order, so the font manager goes
// before the strings manager it was given a pointer to, and the folder goes last.
class FontTest : public ::testing::Test {
protected:
    // Everything a font load refers to must exist first: the image on disk, then the alphabet,
    // then the strings manager handed to the font manager. AddFontXML fails without that last
    // step.
    void SetUp() override {
        plat::Image img;
        img.width = img.height = 16;
        // Zero is fully transparent, so the texels around the glyphs leave no dots that Bounds()
        // could take for ink.
        img.pixels.assign(256, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // These rectangles must match the module rectangles in kGlyphs; a glyph cut from
                // the wrong place would show a second colour or a hole.
                if (x < 4 && y < 8) img.pixels[y * 16 + x] = kRed;
                if (x >= 4 && x < 10 && y < 10) img.pixels[y * 16 + x] = kGreen;
                if (x >= 10 && x < 13 && y < 12) img.pixels[y * 16 + x] = kBlue;
            }
        ASSERT_TRUE(plat::SavePng(folder.File("glyphs.png"), img));
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before LoadStringsXML opens it. The alphabet order sets the glyph numbers (A 0, B 1, C
        // 2), and the text order sets the string indices: 0 is "AB" and 1 is "A B".
        std::ofstream(folder.File("strings.xml"))
            << "<TFTexts Version=\"1\"><Alphabet>ABC</Alphabet><Texts Lang=\"en\">"
               "<S ID=\"ab\">AB</S><S ID=\"spaced\">A B</S></Texts></TFTexts>";
        ASSERT_EQ(strings.LoadStringsXML(folder.WideFile(L"strings.xml").c_str()), S_OK);
        fonts.SetManagersPtr(&strings);
    }
    // The globals outlive the test. They are cleared while the fixture's objects still exist, so
    // the next test cannot pick up a pointer to a destroyed one.
    void TearDown() override {
        g_pSprite = nullptr;
        g_pStringsManager = nullptr;
        g_pFontDevice = nullptr;
    }

    // Puts a font file together from its parts, so that a case can swap just the metrics, the
    // glyph tables or the version. The name is widened one char at a time, which holds for ASCII
    // names only. Writing the same name twice replaces the file.
    std::wstring WriteFont(const std::string& name, const std::string& fontData = kFontData,
                           const std::string& body = kGlyphs, const char* version = "2") {
        std::ofstream(folder.File(name)) << "<SpriteCollection Version=\"" << version << "\">" << fontData << body
                                         << "</SpriteCollection>";
        return folder.WideFile(std::wstring(name.begin(), name.end()));
    }
    // Uses EXPECT because ASSERT cannot return from a function with a result. When the load fails,
    // index is -1 and GetFontByIdx gives null, so callers that go on to use the font check for
    // null first.
    CTexturedFont* AddFixture() {
        int index = -1;
        EXPECT_EQ(fonts.AddFontXML(WriteFont("fixture.bsx").c_str(), &index), S_OK);
        return fonts.GetFontByIdx(index);
    }
    // Makes a text outside the string table, with its characters already turned into glyph
    // numbers, which is what measuring and drawing read. A character outside the alphabet is
    // allowed: the x in "AxB" counts as a space.
    std::unique_ptr<StringEntry> Text(const wchar_t* text) {
        auto e = std::make_unique<StringEntry>();
        e->SetText(text);
        strings.TextToIndices(e.get());
        return e;
    }
    // Reads the log anew on each call, so a test can look at it between two loads.
    std::string Log() const { return ReadAll(folder.File("error.log")); }

    TempFolder folder;
    CStringsManager strings;
    CTexturedFontsManager fonts;
};

TEST_F(FontTest, ReadsGlyphTablesAndMetrics) {
    const CTexturedFont* f = AddFixture();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->glyphCount, 3);
    EXPECT_EQ(f->box[1].w, 6) << "BBoxW 0 takes the module's width";
    EXPECT_EQ(f->box[1].h, 10);
    EXPECT_EQ(f->box[0].w, 5);
    EXPECT_EQ(f->OX[1], 1);
    EXPECT_EQ(f->OY[2], -9);
    // Source rectangles hold edges, not sizes, and the right and bottom ones are exclusive: X 4
    // with W 6 ends at 10.
    EXPECT_EQ(f->source[1].left, 4);
    EXPECT_EQ(f->source[1].right, 10);
    EXPECT_EQ(f->source[2].bottom, 12);
    EXPECT_EQ(f->LetterSpacing, 1);
    EXPECT_EQ(f->RowSpacing, 4);
    EXPECT_EQ(f->RowHeight, 10);
    EXPECT_EQ(f->SpaceSize, 3);
    // The file says "FIXTURE" and the hash is taken of "fixture": hashing ignores letter case, and
    // the lookups by id rely on that.
    EXPECT_EQ(f->GetIDHash(), GetStringHash(L"fixture"));
    EXPECT_EQ(std::wstring(f->imagePath), folder.WideFile(L"glyphs.png")) << "only the first image";
    EXPECT_EQ(fonts.textureManager.GetCount(), 1);
    EXPECT_TRUE(Log().empty()) << Log();
}

// An absent attribute and a zero are different things: without RowSpacing the font gets 15, with
// RowSpacing="0" it gets 0. The defaults are 0, 15, 20 and 5 for letter spacing, row spacing, row
// height and space.
TEST_F(FontTest, AbsentMetricsKeepTheirDefaults) {
    const struct {
        const char* fontData;
        int32_t letter, rowSpacing, rowHeight, space;
    } cases[] = {
        {R"(<FontData ID="F0"/>)", 0, 15, 20, 5},
        {R"(<FontData ID="F1" RowSpacing="0"/>)", 0, 0, 20, 5},
        {R"(<FontData ID="F2" RowHeight="30" SpaceSize="9"/>)", 0, 15, 30, 9},
        {R"(<FontData ID="F3" LetterSpacing="-2"/>)", -2, 15, 20, 5},
    };
    // Each case needs its own ID as well as its own file, because the manager refuses a second
    // font with an ID it already holds.
    int n = 0;
    for (const auto& c : cases) {
        int index = -1;
        ASSERT_EQ(fonts.AddFontXML(WriteFont("m" + std::to_string(n++) + ".bsx", c.fontData).c_str(), &index), S_OK)
            << c.fontData;
        const CTexturedFont* f = fonts.GetFontByIdx(index);
        EXPECT_EQ(f->LetterSpacing, c.letter) << c.fontData;
        EXPECT_EQ(f->RowSpacing, c.rowSpacing) << c.fontData;
        EXPECT_EQ(f->RowHeight, c.rowHeight) << c.fontData;
        EXPECT_EQ(f->SpaceSize, c.space) << c.fontData;
    }
}

// Two glyphs but one frame. The first takes its box from the frame (x 2, width 7 instead of the
// module's 4); the second has none and gets the whole module, 4 by 8 from x 0.
TEST_F(FontTest, MissingFrameGivesTheModuleBox) {
    const std::string body = R"(<Image>glyphs.png</Image><Modules><M X="0" Y="0" W="4" H="8"/></Modules>
<FrameModules><F ModuleIdx="0" OY="-8"/><F ModuleIdx="0"/></FrameModules><Frames><F BBoxX="2" BBoxW="7"/></Frames>)";
    int index = -1;
    ASSERT_EQ(fonts.AddFontXML(WriteFont("short.bsx", kFontData, body).c_str(), &index), S_OK);
    const CTexturedFont* f = fonts.GetFontByIdx(index);
    ASSERT_EQ(f->glyphCount, 2);
    EXPECT_EQ(f->box[0].x, 2);
    EXPECT_EQ(f->box[0].w, 7);
    EXPECT_EQ(f->box[1].x, 0);
    EXPECT_EQ(f->box[1].w, 4);
    EXPECT_EQ(f->box[1].h, 8);
}

// A refused font must still use up an index, since callers address fonts by their place in the
// load order. Each case breaks one rule of the reader and names the log text that identifies it.
TEST_F(FontTest, RefusedFilesLogAndKeepTheirSlot) {
    const struct {
        const char* name;
        std::string fontData, body;
        const char* version;
        const char* log;
    } cases[] = {
        {"v1.bsx", kFontData, kGlyphs, "1", "SpriteCollection XML wrong version:"},
        {"dup.bsx", kFontData, kGlyphs, "2", "CTexturedFont::LoadFontXML -> Font already loaded! "},
        {"dupcase.bsx", R"(<FontData ID="fixture"/>)", kGlyphs, "2", "Font already loaded!"},
        {"badmodule.bsx", R"(<FontData ID="BAD"/>)",
         R"(<Image>glyphs.png</Image><Modules><M W="4" H="4"/></Modules><FrameModules><F ModuleIdx="3"/></FrameModules>)",
         "2", "ModuleIdx 3 out of range"},
        {"noimage.bsx", R"(<FontData ID="NOIMG"/>)", R"(<Modules/><FrameModules/>)", "2",
         "CTexturedFont::LoadFontXML -> Could not load texture!"},
        // Values whose sums overflowed 32 bits in the measures and the reader.
        {"spacing.bsx", R"(<FontData ID="SPACING" LetterSpacing="2147483647"/>)", kGlyphs, "2",
         "LetterSpacing 2147483647 out of range"},
        {"rows.bsx", R"(<FontData ID="ROWS" RowHeight="-70000"/>)", kGlyphs, "2", "RowHeight -70000 out of range"},
        {"wide.bsx", R"(<FontData ID="WIDE"/>)",
         R"(<Image>glyphs.png</Image><Modules><M X="2147483000" W="4000" H="4"/></Modules><FrameModules><F ModuleIdx="0"/></FrameModules>)",
         "2", "module rectangle value 2147483000 out of range"},
        {"offset.bsx", R"(<FontData ID="OFFSET"/>)",
         R"(<Image>glyphs.png</Image><Modules><M W="4" H="4"/></Modules><FrameModules><F ModuleIdx="0" OX="-65537"/></FrameModules>)",
         "2", "glyph offset -65537 out of range"},
    };
    // Takes index 0, and its ID is what makes the two duplicate cases fail.
    ASSERT_NE(AddFixture(), nullptr);
    for (const auto& c : cases) {
        const int before = fonts.GetFontCount();
        // A value that is neither -1 nor a likely index, so the check below proves that the
        // failing call wrote -1.
        int index = 7;
        EXPECT_TRUE(FAILED(fonts.AddFontXML(WriteFont(c.name, c.fontData, c.body, c.version).c_str(), &index)))
            << c.name;
        EXPECT_EQ(index, -1) << c.name;
        // The count grows by one and the new slot holds null, so code walking the fonts by index
        // has to expect null entries.
        EXPECT_EQ(fonts.GetFontCount(), before + 1) << c.name << ": the failed font keeps its index";
        EXPECT_EQ(fonts.GetFontByIdx(before), nullptr) << c.name;
        EXPECT_NE(Log().find(c.log), std::string::npos) << c.name << "\n" << Log();
    }
    int index = -1;
    ASSERT_EQ(fonts.AddFontXML(WriteFont("late.bsx", R"(<FontData ID="LATE"/>)").c_str(), &index), S_OK);
    // The fixture holds index 0 and the nine refused files hold 1 to 9, so this font gets 10.
    EXPECT_EQ(index, 1 + static_cast<int>(std::size(cases))) << "later fonts do not shift";
    EXPECT_EQ(fonts.GetFontIdx("late"), index);
    // A file that cannot be opened is reported with a message of its own, apart from those for
    // files that were read and refused.
    int missing = 7;
    EXPECT_EQ(fonts.AddFontXML(folder.WideFile(L"absent.bsx").c_str(), &missing), E_FAIL);
    EXPECT_NE(Log().find("Unable to load Font XML:"), std::string::npos);
}

// The widest glyphs and spacing the reader lets through, over a text long
// enough that a 32-bit sum would wrap: the measures stop at the largest width
// instead of going negative.
TEST_F(FontTest, MeasuresOfLongWideTextsDoNotWrap) {
    // With no frame the box takes the module width, so one glyph advances 65536 + 65536 = 131072.
    // Twenty thousand of them come to 2,621,440,000, past the 32-bit limit of 2,147,483,647. 65536
    // itself is accepted by the reader; the refused cases above lie beyond it.
    int index = -1;
    ASSERT_EQ(fonts.AddFontXML(WriteFont("widest.bsx", R"(<FontData ID="WIDEST" LetterSpacing="65536"/>)",
                                         R"(<Image>glyphs.png</Image><Modules><M W="65536" H="4"/></Modules>
                                            <FrameModules><F ModuleIdx="0"/></FrameModules>)")
                                   .c_str(),
                               &index),
              S_OK)
        << Log();
    const CTexturedFont* font = fonts.GetFontByIdx(index);
    // Filled with glyph number 0 directly, so no string of that length has to go through the
    // alphabet lookup.
    std::vector<uint16_t> glyphs(20000, 0);
    StringEntry text;
    // The entry only borrows the vector's buffer here.
    text.glyphs = glyphs.data();
    text.length = static_cast<int32_t>(glyphs.size());
    IntPair size{};
    font->MeasureText(&size, &text);
    EXPECT_EQ(size.x, INT32_MAX);
    TextLine line;
    // A text without a space or line feed has no break, so it comes back as one line although the
    // box is 100 wide, and its width is held at the limit too.
    ASSERT_TRUE(NextWrappedLine(*font, text.glyphs, text.length, 0, 100, &line));
    EXPECT_EQ(line.width, INT32_MAX);
    // Take the borrowed buffer back before the entry is destroyed; an entry frees the glyph array
    // it holds, and this one belongs to the vector.
    text.glyphs = nullptr;
    text.length = 0;
}

// Here the call stops before a slot is made, so the count stays 0, unlike a refused file, which
// keeps its index. The out index is still set to -1.
TEST_F(FontTest, AddingWithoutStringsManagerFails) {
    CTexturedFontsManager bare;
    int index = 3;
    EXPECT_EQ(bare.AddFontXML(WriteFont("fixture.bsx").c_str(), &index), E_FAIL);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(bare.GetFontCount(), 0);
    EXPECT_NE(Log().find("global strings manager pointer not set!\r\nCall SetManagersPtr(strMgr) first!"),
              std::string::npos);
}

// A missing ID is a warning and not a refusal. The font gets hash 0, and is reached by its index.
TEST_F(FontTest, NamelessFontLoadsWithAWarning) {
    int index = -1;
    ASSERT_EQ(fonts.AddFontXML(WriteFont("noname.bsx", "<FontData/>").c_str(), &index), S_OK);
    EXPECT_EQ(fonts.GetFontByIdx(index)->GetIDHash(), 0u);
    EXPECT_NE(Log().find("CTexturedFont::LoadFontXML -> Nameless font!"), std::string::npos);
}

// Wide and narrow lookups must agree. "FIXTURES" and "FIXTUR" show that the whole id has to match
// and not just a beginning; an empty id finds nothing.
TEST_F(FontTest, FindsFontsByIdInAnyLetterCase) {
    AddFixture();
    const struct {
        const wchar_t* wide;
        const char* narrow;
        int want;
    } cases[] = {{L"FIXTURE", "FIXTURE", 0}, {L"fixture", "fixture", 0}, {L"FiXtUrE", "fIxTuRe", 0},
                 {L"FIXTURES", "FIXTUR", -1}, {L"", "", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(fonts.GetFontIdxW(c.wide), c.want) << c.narrow;
        EXPECT_EQ(fonts.GetFontIdx(c.narrow), c.want) << c.narrow;
        EXPECT_EQ(fonts.GetFont(c.narrow), c.want < 0 ? nullptr : fonts.GetFontByIdx(0)) << c.narrow;
    }
    // One past the end and a negative index both give null instead of reading outside the list,
    // which lets a caller pass on the -1 of a failed lookup.
    EXPECT_EQ(fonts.GetFontByIdx(1), nullptr);
    EXPECT_EQ(fonts.GetFontByIdx(-1), nullptr);
}

// The font has two glyphs for three characters and still loads. C has glyph number 2, which is not
// below the glyph count, so it measures as SpaceSize. A is 5 here and not 6, because without
// frames its box is the module's 4.
TEST_F(FontTest, ShortFontWarnsAndMeasuresMissingGlyphsAsSpaces) {
    const std::string body = R"(<Image>glyphs.png</Image><Modules><M W="4" H="8"/><M X="4" W="6" H="10"/></Modules>
<FrameModules><F ModuleIdx="0" OY="-8"/><F ModuleIdx="1"/></FrameModules>)";
    int index = -1;
    ASSERT_EQ(fonts.AddFontXML(WriteFont("two.bsx", kFontData, body).c_str(), &index), S_OK);
    EXPECT_NE(Log().find("2 glyphs for an alphabet of 3 characters"), std::string::npos) << Log();
    IntPair size{};
    fonts.GetFontByIdx(index)->MeasureText(&size, Text(L"ACB").get());
    EXPECT_EQ(size.x, 5 + 3 + 7) << "C is beyond the font: a space";
}

// A line feed adds a row to the height and nothing to the width, and the width is the sum over all
// rows, not the widest one: "A\nB" is 6 + 7 = 13 wide and 10 + 14 = 24 high. An empty text keeps
// the height of one row.
TEST_F(FontTest, MeasuresOneLine) {
    const CTexturedFont* f = AddFixture();
    const struct {
        const wchar_t* text;
        int32_t width, height;
    } cases[] = {
        {L"A", 6, 10},         {L"AB", 13, 10},       {L"A B", 16, 10},      {L"ABC", 18, 10},
        {L"A\nB", 13, 24},     {L"\n\n", 0, 38},      {L"AxB", 16, 10},      {L"", 0, 10},
    };
    for (const auto& c : cases) {
        IntPair size{};
        f->MeasureText(&size, Text(c.text).get());
        EXPECT_EQ(size.x, c.width) << "width of [" << c.text << "]";
        EXPECT_EQ(size.y, c.height) << "height of [" << c.text << "]";
    }
    IntPair s{};
    // String 1 is "A B": 6 + 3 + 7.
    f->MeasureString(&s, 1);
    EXPECT_EQ(s.x, 16);
    // The table id is "ab"; the upper-case hash finds it all the same.
    f->MeasureStringByHash(&s, GetStringHash(L"AB"));
    EXPECT_EQ(s.x, 13);
    EXPECT_EQ(s.y, 10);
    auto feed = Text(L"A\nB");
    strings.SetString(0, L"A\nB");
    // Measuring by hash treats the text as a single line: the feed costs a space, 6 + 3 + 7 = 16,
    // and the height stays 10, where MeasureText gives 13 by 24 for the same characters.
    f->MeasureStringByHash(&s, GetStringHash(L"ab"));
    EXPECT_EQ(s.x, 16) << "line feed counted as a space";
    EXPECT_EQ(s.y, 10);
}

// The steps form one sequence and each starts from the state the last one left. A lost device
// takes away only the shine device and keeps the texture; destroying the device drops both.
TEST_F(FontTest, DeviceEventsFollowTheFontTextures) {
    HeadlessRenderer screen{16, 16};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    plat::RenderDevice* device = &screen.Device();
    CTexturedFontsManager empty;
    empty.OnCreateDevice(device);
    EXPECT_EQ(g_pFontDevice, nullptr) << "a manager without fonts leaves the shine device alone";

    const CTexturedFont* f = AddFixture();
    ASSERT_NE(f, nullptr);
    // The font itself loads without a device; its texture is made when a device arrives.
    EXPECT_EQ(fonts.textureManager.GetTexture(f->textureIdx), nullptr) << "no device yet";
    const struct {
        const char* event;
        bool texture;
        bool shineDevice;
    } steps[] = {{"create", true, true}, {"lost", true, false}, {"reset", true, true}, {"destroy", false, false}};
    for (const auto& s : steps) {
        const std::string e = s.event;
        HRESULT hr = E_FAIL;
        if (e == "create") hr = fonts.OnCreateDevice(device);
        if (e == "lost") hr = fonts.OnLostDevice();
        if (e == "reset") hr = fonts.OnResetDevice(device);
        if (e == "destroy") hr = fonts.OnDestroyDevice();
        EXPECT_EQ(hr, S_OK) << e;
        EXPECT_EQ(fonts.textureManager.GetTexture(f->textureIdx) != nullptr, s.texture) << e;
        EXPECT_EQ(g_pFontDevice, s.shineDevice ? device : nullptr) << e;
    }
    // The index pointer may be null when the caller does not need the index.
    ASSERT_EQ(fonts.AddFontXML(WriteFont("after.bsx", R"(<FontData ID="AFTER"/>)").c_str(), nullptr), S_OK);
    EXPECT_EQ(g_pFontDevice, nullptr) << "a font added after the device went does not bring it back";
}

// Widths: A 6, B 7, space 3; line distance 14.
TEST_F(FontTest, WrapsLinesAtTheLatestBreak) {
    // Traced for "AA BB A" in 20: AA is 12, and with the space and BB it reaches 29, so the line
    // ends at the space. The next line, BB A, is 14 + 3 + 6 = 23 and also too wide, but the last
    // word of a text stays on its line, so no third line appears.
    const CTexturedFont* f = AddFixture();
    const struct {
        const wchar_t* text;
        int32_t box;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"AAA", 10, {L"AAA"}},                                   // one word wider than the box
        {L"AA BB", 15, {L"AA BB"}},                               // the last word stays on its line
        {L"AA BB A", 20, {L"AA", L"BB A"}},                       // second line; the last word stays
        {L"A AAAAAA A", 10, {L"A", L"AAAAAA", L"A"}},             // over-wide word alone in the middle
        {L"AAAAAA AAAAAA A", 10, {L"AAAAAA", L"AAAAAA", L"A"}},   // over-wide words in a row
        {L"A\nB", 100, {L"A", L"B"}},                             // a line feed ends the line
        {L"\nA", 100, {L"", L"A"}},                               // leading line feed: empty first line
        {L"A\n\nB", 100, {L"A", L"", L"B"}},
        {L"A  A A", 9, {L"A ", L"A A"}},                          // ends at the latest of two spaces
        {L"A\n", 100, {L"A\n"}},                                  // the end of the text is the break
    };
    for (const auto& c : cases) {
        auto e = Text(c.text);
        std::vector<std::wstring> lines;
        TextLine line;
        // Stops a breaker that no longer advances from hanging the whole test run.
        int guard = 0;
        // Walks the text the way the drawing code's caller must: each line starts at the next of
        // the line before, and a false result means that the text is used up.
        for (int32_t start = 0; NextWrappedLine(*f, e->glyphs, e->length, start, c.box, &line) && guard < 50;
             start = line.next, ++guard) {
            ASSERT_GT(line.next, start) << "the breaker must advance on [" << c.text << "]";
            // The line is the half-open range from start to end. The space or line feed it broke
            // at lies between end and next, and so belongs to neither line.
            lines.push_back(std::wstring(e->text + line.start, e->text + line.end));
        }
        EXPECT_EQ(lines, c.lines) << "[" << c.text << "] in " << c.box;
        IntPair size{};
        f->MeasureTextWrapped(&size, e.get(), c.box);
        // The wrapped measure reports the box width it was given, even if the lines are narrower
        // or one word is wider.
        EXPECT_EQ(size.x, c.box);
        // Every row counts a full 14, the last one too, so one wrapped line is 14 high where
        // MeasureText says 10.
        EXPECT_EQ(size.y, static_cast<int32_t>(c.lines.size()) * 14) << c.text;
    }
}

// "A A" is 15 wide and a third A would make it 24, over the 20 of the box, so the line ends at
// index 3. The spaces at 1 and 3 are both counted, so a justified line has one gap fewer than its
// count.
TEST_F(FontTest, WrappedLineKeepsWidthAndSpaceCount) {
    const CTexturedFont* f = AddFixture();
    auto e = Text(L"A A A AAAA");
    TextLine line;
    ASSERT_TRUE(NextWrappedLine(*f, e->glyphs, e->length, 0, 20, &line));
    EXPECT_EQ(line.end, 3);
    EXPECT_EQ(line.next, 4);
    EXPECT_EQ(line.width, 6 + 3 + 6);
    EXPECT_EQ(line.spaces, 2) << "the break space included";
    ASSERT_TRUE(NextWrappedLine(*f, e->glyphs, e->length, line.next, 20, &line));
    // The rest, "A AAAA", holds a space but reports 0, which fits with the last line of a text not
    // being stretched.
    EXPECT_EQ(line.spaces, 0) << "the last line";
    EXPECT_FALSE(NextWrappedLine(*f, e->glyphs, e->length, line.next, 20, &line));
}

// Drawing: the fixture drawn on a 160 by 80 software surface.
class FontDrawTest : public FontTest {
protected:
    // The device reaches the font manager before the font is added, so the texture exists as soon
    // as the load returns. The batch is begun here, ready for a test's first draw.
    void SetUp() override {
        FontTest::SetUp();
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        fonts.OnCreateDevice(&screen.Device());
        font = AddFixture();
        ASSERT_NE(font, nullptr);
        ASSERT_NE(fonts.textureManager.GetTexture(font->textureIdx), nullptr);
        // Point sampling copies texels without blending neighbours, so each dot keeps the exact
        // colour that names its glyph.
        screen.Device().SetFilter(0, plat::TextureFilter::Point);
        // Black is what At() and Bounds() count as unlit, so the background must be cleared to it
        // before each picture.
        screen.Device().Clear(0xFF000000);
        // The records let the shine tests check the blend mode of each draw call, which the final
        // picture cannot show.
        screen.Device().SetDrawCallObserver([this](const plat::DrawCallRecord& r) { calls.push_back(r); });
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        g_pSprite = batch.get();
        ASSERT_TRUE(batch->Begin());
    }
    // The renderer is a member of this derived class and is destroyed before the base's font
    // manager, so letting go of the textures cannot wait for the manager's destructor.
    void TearDown() override {
        fonts.OnDestroyDevice();  // the textures go before the device
        FontTest::TearDown();
    }
    // Sprites are queued until End, so the capture has to follow it. Afterwards the batch is
    // closed, and a test that draws again must call Begin first.
    void Finish() {
        batch->End();
        frame = screen.Capture();
    }
    // A position outside the frame reads as unlit, so RunStarts can ask for x - 1 at the left edge
    // without a check.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return 0;
        return frame.pixels[size_t(y) * frame.width + x] & 0x00FFFFFFu;
    }
    // Bounding box of the dots whose colour matches (any when rgb is 0).
    IntRect Bounds(uint32_t rgb = 0) const {
        // The minimums start beyond any frame and the maximums at -1, so x1 still negative after
        // the scan means that no dot matched.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint32_t c = At(x, y);
                if (!c || (rgb && c != (rgb & 0x00FFFFFFu))) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        // No match gives an empty rectangle at the origin; a test for "nothing drawn" has to look
        // at the width, since x and y are valid positions.
        if (x1 < 0) return {0, 0, 0, 0};
        // The maximums are the last lit dots themselves, hence the + 1 for the sizes.
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // Left ends of the lit runs on row y.
    std::vector<int> RunStarts(int y) const {
        // A is 4 wide and advances by 6, so two dark dots part neighbouring A's and each makes a
        // run of its own. Glyphs that touch would merge into one run.
        std::vector<int> starts;
        for (int x = 0; x < frame.width; ++x)
            if (At(x, y) && !At(x - 1, y)) starts.push_back(x);
        return starts;
    }

    // Declared before the batch that draws on it, so it is destroyed after the batch.
    HeadlessRenderer screen{160, 80};
    std::unique_ptr<plat::SpriteBatch> batch;
    std::vector<plat::DrawCallRecord> calls;
    plat::Image frame;
    // Owned by the font manager; null until SetUp has added the fixture.
    const CTexturedFont* font = nullptr;
};

// "AB" is 13 wide with an ascent of 8 (RowHeight 10); A's image is 4 by 8.
TEST_F(FontDrawTest, OneLineFlagsPlaceTheFirstGlyph) {
    // The vertical flags choose the baseline. Without them it is y + RowHeight = 50, so A's top is
    // at 42; BOTTOM puts it on y itself (top 32), and CENTER half the ascent below y, at 44 (top
    // 36). Where the text was measured, the ascent of 8 replaces RowHeight: baseline 48, top 40.
    // RIGHT starts the text its full 13 to the left, at 37.
    const struct {
        uint32_t flags;
        bool byIndex;
        int x, y;  // top-left of A for a call at (50, 40)
    } cases[] = {
        {0, false, 50, 42},
        {TEXT_VALIGN_TOP, false, 50, 42},  // DrawText does not measure for TOP: RowHeight
        {TEXT_VALIGN_BOTTOM, false, 50, 32},
        {TEXT_VALIGN_CENTER, false, 50, 36},
        {TEXT_VALIGN_CENTER | TEXT_VALIGN_BOTTOM, false, 50, 32},
        {TEXT_ALIGN_CENTER, false, 44, 40},  // measured: ascent 8
        {TEXT_ALIGN_RIGHT, false, 37, 40},
        {TEXT_ALIGN_RIGHT | TEXT_ALIGN_CENTER, false, 37, 40},
        {TEXT_ALIGN_LEFT, false, 50, 42},
        {0, true, 50, 42},
        {TEXT_VALIGN_TOP, true, 50, 40},  // the string forms measure for TOP: ascent
        {TEXT_VALIGN_BOTTOM, true, 50, 32},
        {TEXT_VALIGN_CENTER, true, 50, 36},
        {TEXT_ALIGN_CENTER | TEXT_VALIGN_TOP, true, 44, 40},
    };
    auto ab = Text(L"AB");
    for (const auto& c : cases) {
        screen.Device().Clear(0xFF000000);
        // SetUp has begun the batch for the first case; after that, each Finish has closed it.
        if (!batch->IsBegun()) {
            ASSERT_TRUE(batch->Begin());
        }
        // String 0 holds "AB" as well, so both calls draw the same text and differ only in the
        // function under test.
        const int32_t w = c.byIndex ? font->DrawString(0, 50.0f, 40.0f, c.flags, 0xFFFFFFFF)
                                    : font->DrawText(ab.get(), 50.0f, 40.0f, c.flags, 0xFFFFFFFF);
        Finish();
        const IntRect a = Bounds(kRed);
        EXPECT_EQ(a.x, c.x) << "flags " << c.flags << (c.byIndex ? " DrawString" : " DrawText");
        EXPECT_EQ(a.y, c.y) << "flags " << c.flags << (c.byIndex ? " DrawString" : " DrawText");
        EXPECT_EQ(a.w, 4);
        // B's pen is 6 to the right of A's and its OX adds 1.
        EXPECT_EQ(Bounds(kGreen).x, c.x + 7) << "B one advance on, plus its OX";
        EXPECT_EQ(w, 13);
    }
}

// Callers place the next piece of text by the returned width, so it must equal the measure for
// spaces, unknown characters and leading or trailing blanks alike, and must not change with the
// alignment.
TEST_F(FontDrawTest, ReturnedWidthEqualsMeasuredWidth) {
    const wchar_t* texts[] = {L"A", L"AB", L"A B", L"CAB  BA", L"AxC", L" A "};
    for (const wchar_t* t : texts) {
        auto e = Text(t);
        IntPair size{};
        font->MeasureText(&size, e.get());
        EXPECT_EQ(font->DrawText(e.get(), 3.0f, 30.0f, 0, 0xFFFFFFFF), size.x) << t;
        EXPECT_EQ(font->DrawText(e.get(), 3.0f, 30.0f, TEXT_ALIGN_RIGHT, 0xFFFFFFFF), size.x) << t;
    }
    // A line feed drawn on one line advances by SpaceSize; the measure adds none.
    auto feed = Text(L"A\nB");
    IntPair size{};
    font->MeasureText(&size, feed.get());
    // The measure gives 13, the drawing 16.
    EXPECT_EQ(font->DrawText(feed.get(), 0.0f, 30.0f, 0, 0xFFFFFFFF), size.x + 3);
    auto empty = Text(L"");
    EXPECT_EQ(font->DrawText(empty.get(), 0.0f, 30.0f, TEXT_ALIGN_CENTER, 0xFFFFFFFF), 0);
    Finish();
}

TEST_F(FontDrawTest, GlyphBeyondTheFontDrawsAsSpace) {
    StringEntry e;
    e.SetText(L"A?B");
    // Glyph numbers are set by hand: 7 lies outside the three-glyph font, a value the alphabet
    // lookup could not produce here. The entry takes over the array and frees it.
    e.glyphs = new uint16_t[3]{0, 7, 1};
    EXPECT_EQ(font->DrawText(&e, 10.0f, 10.0f, 0, 0xFFFFFFFF), 6 + 3 + 7);
    Finish();
    // B's pen is at 10 + 6 + 3 and its OX adds the last dot.
    EXPECT_EQ(Bounds(kGreen).x, 10 + 9 + 1);
    EXPECT_EQ(Bounds(kRed).x, 10);
}

TEST_F(FontDrawTest, ClippedStringIsTrimmedOnAllSides) {
    // The single red glyph has known edges, so each side's cut can be read off: one dot on the
    // left, one at the top, one on the right and three at the bottom.
    strings.SetString(0, L"A");
    // A at (10, 12)-(14, 20); the clip (11, 13) 2 by 4.
    font->DrawStringClipped(0, 10.0f, 10.0f, 11, 13, 2, 4, 0, 0xFFFFFFFF);
    Finish();
    const IntRect r = Bounds();
    EXPECT_EQ(r.x, 11);
    EXPECT_EQ(r.y, 13);
    EXPECT_EQ(r.w, 2);
    EXPECT_EQ(r.h, 4);
}

TEST_F(FontDrawTest, OneLineBoxFlagsPlaceTheFirstGlyph) {
    // Unwrapped text is placed with RowHeight 10: BOTTOM puts the baseline on the lower edge at
    // 30, and CENTER puts it at 10 + (20 - 10) / 2 + 10 = 25, so A starts at 17. Wrapped text is
    // placed with rows of 14: CENTER gives 10 + (20 - 14) / 2 + 10 = 23 and a top of 15.
    // Horizontally, the free 30 - 13 = 17 is halved to 8 for CENTER and used whole for RIGHT.
    const struct {
        uint32_t flags;
        int x, y;  // top-left of A in the box (20, 10) 30 by 20, "AB" 13 wide
    } cases[] = {
        {0, 20, 12},
        {TEXT_VALIGN_BOTTOM, 20, 22},
        {TEXT_VALIGN_CENTER, 20, 17},
        {TEXT_VALIGN_CENTER | TEXT_VALIGN_BOTTOM, 20, 22},
        {TEXT_ALIGN_CENTER, 28, 12},
        {TEXT_ALIGN_RIGHT, 37, 12},
        {TEXT_ALIGN_RIGHT | TEXT_ALIGN_CENTER, 37, 12},
        {TEXT_ALIGN_RIGHT | TEXT_ALIGN_CENTER | TEXT_WRAP, 28, 12},  // wrapped lines: CENTER wins
        {TEXT_WRAP | TEXT_VALIGN_BOTTOM, 20, 18},                    // one row of 14 at the bottom
        {TEXT_WRAP | TEXT_VALIGN_CENTER, 20, 15},
    };
    auto ab = Text(L"AB");
    for (const auto& c : cases) {
        screen.Device().Clear(0xFF000000);
        if (!batch->IsBegun()) {
            ASSERT_TRUE(batch->Begin());
        }
        font->DrawTextBox(ab.get(), 20, 10, 30, 20, c.flags, 0xFFFFFFFF);
        Finish();
        const IntRect a = Bounds(kRed);
        EXPECT_EQ(a.x, c.x) << "flags " << c.flags;
        EXPECT_EQ(a.y, c.y) << "flags " << c.flags;
    }
}

TEST_F(FontDrawTest, CentredTextWiderThanItsBoxClipsToTheBox) {
    // Six A (36 wide) centred in a box 20 wide at x 100 start at 92.
    auto text = Text(L"AAAAAA");
    // The offset (20 - 36) / 2 = -8 is negative, so the text sticks out on both sides of the box
    // unless TEXT_CLIP is given. Unclipped, the last A has its pen at 92 + 30 = 122 and ends at
    // 125.
    const struct {
        uint32_t flags;
        int left, right;
    } cases[] = {{TEXT_ALIGN_CENTER, 92, 125}, {TEXT_ALIGN_CENTER | TEXT_CLIP, 100, 118}};
    for (const auto& c : cases) {
        screen.Device().Clear(0xFF000000);
        if (!batch->IsBegun()) {
            ASSERT_TRUE(batch->Begin());
        }
        font->DrawTextBox(text.get(), 100, 10, 20, 20, c.flags, 0xFFFFFFFF);
        Finish();
        const IntRect r = Bounds();
        EXPECT_EQ(r.x, c.left) << c.flags;
        EXPECT_EQ(r.x + r.w - 1, c.right) << c.flags;
    }
}

TEST_F(FontDrawTest, WrappedClipTrimsTheBottomOnly) {
    // Lines at baselines 20, 34, 48 in a box 20 high from y 10: the second
    // line is cut at 30, the third is below the box.
    auto text = Text(L"AA AA AA AA");
    // Only two words get a line of their own. The third line is "AA AA", because the last word
    // never wraps; it is 27 wide, so an ink width of just 10 also proves that this line was not
    // drawn.
    font->DrawTextBox(text.get(), 0, 10, 14, 20, TEXT_WRAP | TEXT_CLIP, 0xFFFFFFFF);
    Finish();
    const IntRect r = Bounds();
    EXPECT_EQ(r.y, 12);
    EXPECT_EQ(r.y + r.h, 30);
    EXPECT_EQ(r.w, 10);
}

TEST_F(FontDrawTest, JustifiedLinesReachTheRightEdge) {
    // The spare width is shared among the gaps between words, one fewer than the spaces counted.
    // In the first case each step becomes 6 + 3 + 2 = 11; the division leaves a rest of 1, so the
    // line ends one unit short. In the second the gap is capped at 9, giving 28 = 10 + 6 + 3 + 9.
    // Last lines keep the plain step of 9.
    const struct {
        const wchar_t* text;
        int32_t box;
        std::vector<int> line1, line2;  // left ends of the glyphs of each line, from x 10
    } cases[] = {
        // "A A A A" is 33 wide with 4 spaces met: gaps of (40 - 33) / 3 = 2.
        {L"A A A A A A A A", 40, {10, 21, 32, 43}, {10, 19, 28, 37}},
        // gap 25 capped at 3 x SpaceSize; the over-wide word alone stays left.
        {L"A A AAAAAAAA A", 40, {10, 28}, {10, 16, 22, 28, 34, 40, 46, 52}},
        // a line ended by a line feed is not justified
        {L"A A\nA A", 40, {10, 19}, {10, 19}},
    };
    for (const auto& c : cases) {
        screen.Device().Clear(0xFF000000);
        if (!batch->IsBegun()) {
            ASSERT_TRUE(batch->Begin());
        }
        font->DrawTextBox(Text(c.text).get(), 10, 0, c.box, 60, TEXT_WRAP | TEXT_JUSTIFY, 0xFFFFFFFF);
        Finish();
        // Row 5 crosses the glyphs of the first line and row 19, 14 lower, the same part of those
        // on the second.
        EXPECT_EQ(RunStarts(5), c.line1) << c.text;   // baseline 10, A from 2 to 9
        EXPECT_EQ(RunStarts(19), c.line2) << c.text;  // baseline 24
    }
}

TEST_F(FontDrawTest, LeadingLineFeedLeavesAnEmptyFirstLine) {
    // The empty line takes up a full row: the first baseline is 10 + 10, the second 14 lower, and
    // A's top 8 above that.
    font->DrawTextBox(Text(L"\nA").get(), 5, 10, 50, 50, TEXT_WRAP, 0xFFFFFFFF);
    Finish();
    EXPECT_EQ(Bounds(kRed).y, 10 + 10 + 14 - 8);
}

TEST_F(FontDrawTest, FitShrinksWideTextAndReturnsTheWidthUsed) {
    // Ten A: 60 wide, ink 58 wide and 8 high from (0, 2) at scale 1.
    const struct {
        // The scale is maxWidth / 60 but never above 1, so 100 leaves the text as it is and
        // returns its own 60, while 30 halves it. The ink is 9 advances of 6 plus the 4 dots of
        // the last A.
        int32_t maxWidth, want;
        int inkW, inkH;
    } cases[] = {{100, 60, 58, 8}, {60, 60, 58, 8}, {30, 30, 29, 4}};
    auto text = Text(L"AAAAAAAAAA");
    for (const auto& c : cases) {
        screen.Device().Clear(0xFF000000);
        if (!batch->IsBegun()) {
            ASSERT_TRUE(batch->Begin());
        }
        EXPECT_EQ(font->DrawTextFit(text.get(), 20, 30, c.maxWidth, 0, 0xFFFFFFFF), c.want) << c.maxWidth;
        Finish();
        const IntRect r = Bounds();
        // The text shrinks towards its starting point, so its left edge must not move with the
        // scale.
        EXPECT_EQ(r.x, 20) << c.maxWidth;
        // One dot of tolerance, because scaled edges can fall between dots.
        EXPECT_NEAR(r.w, c.inkW, 1) << c.maxWidth;
        EXPECT_NEAR(r.h, c.inkH, 1) << c.maxWidth;
        // The scale is set through the batch's transform; if it stayed there, everything drawn
        // afterwards would shrink as well.
        EXPECT_TRUE(plat::MatrixIsIdentity(batch->GetTransform()));
    }
}

TEST_F(FontDrawTest, BoxFitCentresTheShrunkText) {
    strings.SetString(0, L"AAAAAAAAAA");  // 60 wide in a box 30 wide: half scale
    // A text that has to shrink is centred in the box and its alignment flag is not followed. The
    // return value is the width used, 30.
    EXPECT_EQ(font->DrawStringBoxFit(0, 40, 20, 30, 20, TEXT_ALIGN_LEFT, 0xFFFFFFFF), 30);
    EXPECT_TRUE(plat::MatrixIsIdentity(batch->GetTransform()));
    Finish();
    const IntRect shrunk = Bounds();
    EXPECT_NEAR(shrunk.x, 40, 1) << "centred on 55 at half scale: 30 wide";
    EXPECT_NEAR(shrunk.x + shrunk.w, 69, 1);
    EXPECT_NEAR(shrunk.h, 4, 1);
    screen.Device().Clear(0xFF000000);
    ASSERT_TRUE(batch->Begin());
    strings.SetString(1, L"AA");
    // A text that already fits returns 0 and not its width of 12, unlike DrawTextFit, so 0 here
    // means that no shrinking took place.
    EXPECT_EQ(font->DrawStringBoxFit(1, 100, 20, 30, 20, TEXT_ALIGN_LEFT, 0xFFFFFFFF), 0);
    Finish();
    EXPECT_EQ(RunStarts(25), (std::vector<int>{100, 106})) << "the unshrunk text keeps its left alignment";
}

TEST_F(FontDrawTest, ShineBrightensGlyphsNearItsCentre) {
    // Ten A at pens 0, 6 .. 54 from x 10, tinted to a dark red 32; the shine
    // centre at 30 with width 12 adds the red texels again with alpha
    // 255 x (1 - |30 - p| / 12) on the glyphs at 24, 30 and 36.
    auto text = Text(L"AAAAAAAAAA");
    // Position 0.5 is a fraction of the text width: 0.5 x 60 = 30. The glyph at 24 is 6 away, so
    // its strength is 1 - 6 / 12 = 0.5 and its alpha 127; those at 18 and 42 are exactly 12 away
    // and get none.
    font->DrawTextShine(text.get(), 10, 20, 0.5f, 12.0f, 0, 0xFF200000u);
    Finish();
    // The additive mode must not leak out, or the next sprites would be added to the picture
    // instead of drawn over it.
    EXPECT_EQ(screen.Device().GetBlendMode(), plat::BlendMode::Normal);
    // Values of the red channel: the dark tint of 32 plus the highlight. At the centre, 32 + 255
    // is held at 255.
    const int want[] = {32, 32, 32, 32, 32 + 127, 255, 32 + 127, 32, 32, 32};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(static_cast<int>(At(10 + 6 * i + 1, 25) >> 16), want[i], 2) << "glyph " << i;
    bool additive = false;
    // Brightness alone could come from a lighter tint, so the recorded calls must also show an
    // additive one.
    for (const auto& call : calls) additive = additive || call.blend == plat::BlendMode::Additive;
    EXPECT_TRUE(additive);
}

TEST_F(FontDrawTest, ShineOutsideTheTextDrawsNoHighlight) {
    auto text = Text(L"AAAAAAAAAA");
    // In units of the text these are -12, 72, -60 and 180. The first is the edge case: it lies
    // exactly one shine width from the first glyph, where the strength reaches 0. The second is 18
    // past the last pen at 54.
    const float positions[] = {-0.2f, 1.2f, -1.0f, 3.0f};
    for (float p : positions) font->DrawTextShine(text.get(), 10, 20, p, 12.0f, 0, kRed);
    Finish();
    for (const auto& call : calls) EXPECT_EQ(call.blend, plat::BlendMode::Normal);
    // The text itself is still drawn when the highlight is left out.
    EXPECT_EQ(At(11, 25), kRed & 0x00FFFFFFu);
}

// The widest spacing the reader lets through over texts long enough that a
// 32-bit pen or baseline would wrap round: A advances by 65,539 and each row
// by 65,539, so glyph (or line) 65,533 would come back 9 units before the
// first one and show on the screen. Only the first A may be drawn, at its
// place, and the widths stop at the largest value.
TEST_F(FontDrawTest, LongTextsOfWideGlyphsNeverWrapBackOntoTheScreen) {
    // The advance is 3 + 65536 and the row 10 + 65529, both 65539. Then 65533 x 65539 is (65536 -
    // 3) x (65536 + 3), or 2 to the 32nd minus 9, which 32 bits would read as -9.
    int index = -1;
    ASSERT_EQ(fonts.AddFontXML(WriteFont("wide.bsx",
                                         R"(<FontData ID="WIDE" LetterSpacing="65536" RowHeight="10"
                                                      RowSpacing="65529" SpaceSize="3"/>)",
                                         R"(<Image>glyphs.png</Image><Modules><M X="0" Y="0" W="4" H="8"/></Modules>
                                            <FrameModules><F ModuleIdx="0" OY="-8"/></FrameModules>
                                            <Frames><F BBoxW="3"/></Frames>)")
                                   .c_str(),
                               &index),
              S_OK)
        << Log();
    const CTexturedFont* wide = fonts.GetFontByIdx(index);
    ASSERT_NE(wide, nullptr);
    // One more letter than 65533, so that the last one has exactly the index that would wrap back.
    const std::wstring word(65534, L'A');
    std::wstring lines;
    // Each A is far wider than the box of 140, so every word takes a line and the baselines, not
    // the pens, run up to the limit.
    for (int i = 0; i < 65534; ++i) lines += L"A ";
    // Longer than a table text may be set to: the entry takes it directly.
    StringEntry* tableWord = strings.GetEntry(0);
    ASSERT_NE(tableWord, nullptr);
    tableWord->SetText(word);
    // SetText changes the characters only; the glyph numbers have to be made again before the
    // string is drawn.
    strings.TextToIndices(tableWord);
    auto oneWord = Text(word.c_str());
    auto manyLines = Text(lines.c_str());

    // Void draws end in a comma and -1 to fit the common signature, and the width check below
    // skips them. The shine is centred on the first glyph, where adding red to full red still
    // gives full red, so Bounds(kRed) finds it there too.
    const struct {
        const char* name;
        std::function<int32_t()> draw;  // the width it returns, or -1 when it returns none
        int top;                        // of the first A: the baseline is RowHeight, or the ascent 8, below y
    } cases[] = {
        {"box", [&] { return wide->DrawTextBox(oneWord.get(), 10, 20, 140, 50, 0, kRed), -1; }, 22},
        {"clipped box", [&] { return wide->DrawTextBox(oneWord.get(), 10, 20, 140, 50, TEXT_CLIP, kRed), -1; }, 22},
        {"wrapped box, one long word", [&] { return wide->DrawTextBox(oneWord.get(), 10, 20, 140, 50, TEXT_WRAP, kRed), -1; }, 22},
        {"wrapped box, a line per word",
         [&] { return wide->DrawTextBox(manyLines.get(), 10, 20, 140, 50, TEXT_WRAP | TEXT_CLIP, kRed), -1; }, 22},
        {"wrapped box, a line per word, unclipped",
         [&] { return wide->DrawTextBox(manyLines.get(), 10, 20, 140, 50, TEXT_WRAP, kRed), -1; }, 22},
        {"clipped string", [&] { return wide->DrawStringClipped(0, 10.0f, 20.0f, 0, 0, 160, 80, 0, kRed); }, 22},
        {"text", [&] { return wide->DrawText(oneWord.get(), 10.0f, 20.0f, 0, kRed); }, 22},
        {"shine", [&] { return wide->DrawTextShine(oneWord.get(), 10, 20, 0.0f, 2.0f, 0, kRed), -1; }, 20},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the checks below are the same for all of
        // them.
        SCOPED_TRACE(c.name);
        screen.Device().Clear(0xFF000000);
        if (!batch->IsBegun()) {
            ASSERT_TRUE(batch->Begin());
        }
        const int32_t width = c.draw();
        Finish();
        if (width != -1) {
            EXPECT_EQ(width, INT32_MAX);
        }
        // One exact 4 by 8 rectangle proves both halves: the first A is there, and no later one
        // has come back, as that would widen or heighten the bounds.
        const IntRect a = Bounds(kRed);
        EXPECT_EQ(a.x, 10);
        EXPECT_EQ(a.y, c.top);
        EXPECT_EQ(a.w, 4);
        EXPECT_EQ(a.h, 8);
    }
    IntPair size{};
    wide->MeasureText(&size, oneWord.get());
    EXPECT_EQ(size.x, INT32_MAX);
}

TEST_F(FontDrawTest, EmptyTextsDrawNothing) {
    auto empty = Text(L"");
    EXPECT_EQ(font->DrawText(empty.get(), 5.0f, 5.0f, TEXT_ALIGN_CENTER, 0xFFFFFFFF), 0);
    // A null entry and a string index outside the table are both accepted and return a width of 0,
    // just as an empty text does.
    EXPECT_EQ(font->DrawText(nullptr, 5.0f, 5.0f, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(font->DrawString(99, 5.0f, 5.0f, 0, 0xFFFFFFFF), 0);
    font->DrawTextBox(empty.get(), 0, 0, 50, 50, TEXT_WRAP | TEXT_VALIGN_CENTER, 0xFFFFFFFF);
    font->DrawTextShine(empty.get(), 0, 0, 0.5f, 10.0f, 0, 0xFFFFFFFF);
    // Checked before Finish, while anything drawn would still be waiting in the queue. It catches
    // even a sprite that would leave no visible dot.
    EXPECT_EQ(batch->QueuedCount(), 0u);
    Finish();
    EXPECT_EQ(Bounds().w, 0);
}

} // namespace
