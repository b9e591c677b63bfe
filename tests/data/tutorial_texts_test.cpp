// Texts of the generated string table, measured with the fonts that draw
// them. The tutorial texts: every wrapped line fits the box's width (the
// wrapping never moves a text's last word to a line of its own, so a long
// last line would spill out of the box on both sides), and the box of the
// longest text still fits its half of the screen. The chapter names: each
// fits the caption plate of its chapter picture. The message box texts: no
// line is wrapped in the box's label.

#include "game/GameFrame.h"
#include "game/Tutorial.h"
#include "media/StringsManager.h"
#include "media/TextLayout.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"
#include "ui/InterfaceIds.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

constexpr int kHalfScreen = 384;
constexpr int kBoxRim = 26;  // the box's frame reaches this far beyond its text

// The generated string table and fonts, loaded as the game loads them.
struct GameTexts : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        const std::string data = std::string(ZOBBO_BINARY_DIR) + "/Data";
        const std::wstring dataFolder(data.begin(), data.end());
        ASSERT_EQ(strings.LoadStringsXML((dataFolder + L"/strings.xml").c_str()), S_OK);
        g_TexturedFontsManager.OnCreateDevice(&screen.Device());
        ASSERT_EQ(LoadGameFonts(&strings, dataFolder.c_str()), S_OK);
    }
    void TearDown() override {
        g_TexturedFontsManager.OnDestroyDevice();
        g_TexturedFontsManager.Destroy();
        g_pStringsManager = nullptr;
    }
    TempFolder folder;
    HeadlessRenderer screen{64, 64};
    CStringsManager strings;
};

TEST_F(GameTexts, EveryTutorialLineFitsTheBoxAndEveryBoxItsHalfOfTheScreen) {
    const CTexturedFont* font = g_pFonts[FONT_M_V2];
    ASSERT_NE(font, nullptr);
    for (int s = TUT_STRING_FIRST; s <= TUT_STRING_LAST; ++s) {
        const StringEntry* text = strings.GetEntry(s);
        ASSERT_NE(text, nullptr) << s;
        EXPECT_GT(text->length, 0) << "string " << s << " is empty";
        TextLine line;
        int lines = 0;
        for (int32_t start = 0; NextWrappedLine(*font, text->glyphs, text->length, start, TUT_BOX_WIDTH, &line);
             start = line.next) {
            ++lines;
            EXPECT_LE(line.width, TUT_BOX_WIDTH) << "string " << s << " line " << lines << " is " << line.width
                                                 << " wide: " << std::wstring(text->text).c_str();
        }
        IntPair size{};
        font->MeasureStringWrapped(&size, s, TUT_BOX_WIDTH);
        EXPECT_LE(size.y + 2 * kBoxRim, kHalfScreen) << "string " << s << " is too long for half the screen";
    }
}

// The chapter overview writes each chapter's name across the pale caption
// plate of its picture, 166 units wide, without shrinking it.
TEST_F(GameTexts, EveryChapterNameFitsItsCaptionPlate) {
    constexpr int kPlateWidth = 166, kPlateMargin = 6, kChapters = 8;
    const CTexturedFont* font = g_pFonts[FONT_M_V2];
    ASSERT_NE(font, nullptr);
    for (int c = 0; c < kChapters; ++c) {
        const int s = UI_STRING_CHAPTER_TITLE + c;
        const StringEntry* text = strings.GetEntry(s);
        ASSERT_NE(text, nullptr) << s;
        IntPair size{};
        font->MeasureString(&size, s);
        EXPECT_GT(size.x, 0) << "chapter " << c + 1 << " has no name";
        EXPECT_LE(size.x, kPlateWidth - 2 * kPlateMargin)
            << "chapter " << c + 1 << ": " << std::wstring(text->text).c_str() << " is " << size.x << " wide";
    }
}

// The message box's label justifies the lines it wraps, so a sentence wider
// than the label shows its first line stretched with wide gaps and its last
// word alone below. Each line of a message must fit the label as it stands.
TEST_F(GameTexts, EveryMessageBoxLineFitsTheLabelUnwrapped) {
    pugi::xml_document doc;
    const std::string xml = std::string(ZOBBO_BINARY_DIR) + "/Data/interfaces/interfaces.xml";
    ASSERT_TRUE(doc.load_file(xml.c_str())) << xml;
    pugi::xml_node label;
    for (pugi::xml_node layer : doc.child("Interfaces").children())
        if (std::string(layer.attribute("ID").value()) == LAYER_ID_MESSAGEBOX_OK)
            for (pugi::xml_node c : layer.children())
                if (std::string(c.attribute("ID").value()) == CTRL_ID_MESSAGEBOX_TEXT) label = c;
    ASSERT_TRUE(label) << "no message box text label";
    ASSERT_STREQ(label.attribute("FontID").value(), "FONTID_M_V1");
    const int width = label.attribute("W").as_int();
    ASSERT_GT(width, 0);
    const CTexturedFont* font = g_pFonts[FONT_M_V1];
    ASSERT_NE(font, nullptr);
    // The profile dialogs' messages: the only player, a name taken, a name too short.
    for (const wchar_t* id : {L"MSG_ONLY_PLAYER", L"MSG_NAME_EXISTS", L"MSG_NAME_SHORT"}) {
        const int s = strings.getStrIdx(id);
        const StringEntry* text = strings.GetEntry(s);
        ASSERT_NE(text, nullptr) << std::wstring(id).c_str();
        const int32_t ownLines = CountWrappedLines(*font, text->glyphs, text->length, 1 << 20);
        EXPECT_EQ(CountWrappedLines(*font, text->glyphs, text->length, width), ownLines)
            << std::wstring(text->text).c_str() << " wraps in the " << width << " units of the label";
    }
}

} // namespace
