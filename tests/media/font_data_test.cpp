// The seven generated fonts of the data tree: each loads without a warning,
// covers the alphabet of Data/strings.xml with one glyph per character in one
// image, and draws the game's own texts through the real layout into
// fonts_sample.png in the build folder, for a person to look at.

#include "media/StringsManager.h"
#include "media/SpriteDraw.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GameFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        const std::string data = std::string(ZOBBO_BINARY_DIR) + "/Data";
        dataFolder.assign(data.begin(), data.end());
        ASSERT_EQ(strings.LoadStringsXML((dataFolder + L"/strings.xml").c_str()), S_OK);
        g_TexturedFontsManager.OnCreateDevice(&screen.Device());
        loadResult = LoadGameFonts(&strings, dataFolder.c_str());
    }
    void TearDown() override {
        g_pSprite = nullptr;
        g_TexturedFontsManager.OnDestroyDevice();
        g_TexturedFontsManager.Destroy();
        g_pStringsManager = nullptr;
    }
    std::string Log() const { return ReadAll(folder.File("error.log")); }

    TempFolder folder;
    HeadlessRenderer screen{1024, 768};
    CStringsManager strings;
    std::wstring dataFolder;
    HRESULT loadResult = E_FAIL;
};

TEST_F(GameFontsTest, SevenFontsLoadInOrderAndCoverTheAlphabet) {
    EXPECT_EQ(loadResult, S_OK);
    EXPECT_TRUE(Log().empty()) << Log();
    ASSERT_EQ(g_TexturedFontsManager.GetFontCount(), GAME_FONT_COUNT);
    std::set<int> textures;
    for (int i = 0; i < GAME_FONT_COUNT; ++i) {
        const CTexturedFont* f = g_pFonts[i];
        ASSERT_NE(f, nullptr) << GAME_FONT_FILES[i].id;
        EXPECT_EQ(g_TexturedFontsManager.GetFontByIdx(i), f) << "slot and index agree";
        EXPECT_EQ(g_TexturedFontsManager.GetFontIdx(GAME_FONT_FILES[i].id), i);
        EXPECT_EQ(f->glyphCount, strings.GetAlphabetLength()) << GAME_FONT_FILES[i].id;
        EXPECT_NE(g_TexturedFontsManager.textureManager.GetTexture(f->textureIdx), nullptr);
        textures.insert(f->textureIdx);
        // Every glyph has ink inside its image and a forward advance.
        for (int g = 0; g < f->glyphCount; ++g) {
            EXPECT_GT(f->box[g].w, 0) << GAME_FONT_FILES[i].id << " glyph " << g;
            EXPECT_GT(f->W[g], 1) << GAME_FONT_FILES[i].id << " glyph " << g;
            EXPECT_LT(f->OY[g], f->RowHeight) << GAME_FONT_FILES[i].id << " glyph " << g;
        }
        EXPECT_GT(f->SpaceSize, 0);
        EXPECT_GT(f->RowHeight, 0);
        EXPECT_GE(f->RowSpacing, 0);
    }
    EXPECT_EQ(textures.size(), static_cast<size_t>(GAME_FONT_COUNT)) << "one image per font";
}

// Sizes the screens rely on: a larger font is taller, and the one-line
// heights sit near 56, 36, 26 and 18 dots of type on the 768-unit screen.
TEST_F(GameFontsTest, SizesStepDownFromExtraLargeToSmall) {
    ASSERT_EQ(loadResult, S_OK);
    const struct {
        int slot;
        int minRow, maxRow;
    } cases[] = {{0, 38, 50}, {1, 24, 32}, {2, 24, 32}, {3, 17, 24}, {4, 17, 24}, {5, 12, 17}, {6, 12, 17}};
    for (const auto& c : cases) {
        EXPECT_GE(g_pFonts[c.slot]->RowHeight, c.minRow) << GAME_FONT_FILES[c.slot].id;
        EXPECT_LE(g_pFonts[c.slot]->RowHeight, c.maxRow) << GAME_FONT_FILES[c.slot].id;
    }
    StringEntry* title = strings.GetEntry(STR_WINDOW_TITLE);
    IntPair l{}, s{};
    g_pFonts[1]->MeasureText(&l, title);
    g_pFonts[5]->MeasureText(&s, title);
    EXPECT_GT(l.x, s.x);
}

TEST_F(GameFontsTest, DrawsTheGameTextsIntoASamplePicture) {
    ASSERT_EQ(loadResult, S_OK);
    plat::RenderDevice& device = screen.Device();
    device.Clear(0xFF101018);
    plat::SpriteBatch batch(device);
    g_pSprite = &batch;
    ASSERT_TRUE(batch.Begin());

    // A busy backdrop: dark, saturated and light bands, so the outline and
    // shadow can be judged where the game puts text.
    const uint32_t bands[] = {0xFF1B2440, 0xFF5A2A6E, 0xFFC8742A, 0xFF8FC9E8, 0xFF2E7D4F, 0xFFE8E0C8, 0xFF7A1F2B,
                              0xFF30343A};
    std::vector<std::unique_ptr<plat::Texture>> keep;
    for (int i = 0; i < 8; ++i) {
        keep.push_back(screen.SolidTexture(128, 768, bands[i]));
        const plat::Vector3 pos{128.0f * i, 0.0f, 0.0f};
        batch.Draw(keep.back().get(), nullptr, nullptr, &pos, 0xFFFFFFFF);
    }

    auto idx = [&](const wchar_t* id) { return strings.getStrIdx(id); };
    int y = 8;
    const struct {
        int slot;
        const wchar_t* ids[3];
    } rows[] = {
        {0, {L"PAUSED", L"LEVEL_COMPLETE_TITLE", nullptr}},
        {1, {L"WINDOW_TITLE", L"HUD_SCORE", L"TRY_AGAIN"}},
        {2, {L"TOTAL_SCORE_LABEL", L"BEST_SCORE_LABEL", nullptr}},
        {3, {L"NOT_YOU", nullptr, nullptr}},
        {4, {L"QUIT_LEVEL_TITLE", L"OUT_OF_MOVES", nullptr}},
        {5, {L"OPT_SOUNDS", L"OPT_MUSIC", L"OPT_FULLSCREEN"}},
        {6, {L"MOVES_LABEL", L"GOALS_LABEL", L"CHAPTERS"}},
    };
    for (const auto& r : rows) {
        const CTexturedFont* f = g_pFonts[r.slot];
        float x = 16.0f;
        for (const wchar_t* id : r.ids) {
            if (!id) continue;
            x += static_cast<float>(f->DrawString(idx(id), x, static_cast<float>(y), TEXT_VALIGN_TOP, 0xFFFFFFFF));
            x += static_cast<float>(3 * f->SpaceSize);
        }
        y += f->RowHeight + f->RowSpacing;
    }

    // Every glyph of every font below S: the alphabet broken into lines.
    std::wstring alphabet = strings.GetAlphabet();
    // (the last word of a text never wraps, so no chunk may be the longest)
    for (size_t i = 16; i < alphabet.size(); i += 17) alphabet.insert(i, 1, L' ');
    alphabet += L" .";
    StringEntry all;
    strings.FormatString(&all, L"%s", alphabet.c_str());
    for (int slot : {3, 6}) {
        const CTexturedFont* f = g_pFonts[slot];
        IntPair size{};
        f->MeasureTextWrapped(&size, &all, 990);
        f->DrawTextBox(&all, 16, y, 990, size.y, TEXT_WRAP, slot == 6 ? 0xFFFFE8A0 : 0xFFFFFFFF);
        y += size.y + 4;
    }

    // The tutorial box style (M v2, wrapped, centred) and a justified paragraph.
    const int box = 380;
    for (const wchar_t* id : {L"TUT_COLLECTABLE", L"TUT_THORN_ROOTS"}) {
        IntPair size{};
        g_pFonts[4]->MeasureStringWrapped(&size, idx(id), box);
        g_pFonts[4]->DrawStringBox(idx(id), 16, y, box, size.y, TEXT_WRAP | TEXT_VALIGN_TOP | TEXT_ALIGN_CENTER,
                                   0xFFFFFFFF);
        g_pFonts[3]->DrawStringBox(idx(id), 16 + box + 40, y, box, size.y, TEXT_WRAP | TEXT_JUSTIFY, 0xFFFFFFFF);
        y += size.y + 8;
    }
    g_pFonts[1]->DrawStringShine(idx(L"LEVEL_COMPLETE_TITLE"), 16, y, 0.4f, 60.0f, TEXT_VALIGN_TOP, 0xFFFFC040);
    g_pFonts[3]->DrawString(idx(L"WELCOME_NAME"), 700.0f, static_cast<float>(y), TEXT_VALIGN_TOP | TEXT_ALIGN_CENTER,
                            0xFFA0A0A0);
    batch.End();

    EXPECT_TRUE(Log().empty()) << Log();
    EXPECT_LT(y + g_pFonts[1]->RowHeight + g_pFonts[1]->RowSpacing, 768) << "the sample fits the screen";
    ASSERT_TRUE(screen.SaveFrame(std::string(ZOBBO_BINARY_DIR) + "/fonts_sample.png"));
}

} // namespace
