// The generated front screens: the main-menu scene as the menu draws it and
// the maker's picture of the start-up.

#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"
#include "support/SheetOnScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int kHillsAnim = 1; // after the sky

// Topmost row of column x whose dot is more than faintly covered, or -1.
int TopOfColumn(const plat::Image& image, int x) {
    for (int y = 0; y < image.height; ++y)
        if ((image.pixels[y * image.width + x] >> 24) > 128) return y;
    return -1;
}

// Each band of hills spans the whole screen at its own wavy height: its right
// edge must not fall away to the bottom corner, which let the sky show as a
// notch at the screen's right border.
TEST(FrontSheets, HillBandsReachTheRightEdgeAtTheirOwnHeight) {
    SpriteCollection sheet;
    ASSERT_EQ(sheet.loadSpriteXML(L"Data/mainmenu/mainmenu.bsx"), S_OK);
    ASSERT_GT(sheet.GetFramesCount(kHillsAnim), 0);
    SpriteRect largest{};
    for (int k = 0; k < sheet.GetFramesCount(kHillsAnim); ++k) {
        SpriteRect r;
        sheet.GetFrameBounds(&r, kHillsAnim, k);
        if (r.w * r.h > largest.w * largest.h) largest = r;
    }
    HeadlessRenderer screen{largest.w, largest.h};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    ASSERT_EQ(sheet.OnCreateDevice(&screen.Device()), S_OK);
    plat::SpriteBatch batch(screen.Device());
    g_pSprite = &batch;
    for (int k = 0; k < sheet.GetFramesCount(kHillsAnim); ++k) {
        SCOPED_TRACE("hill band " + std::to_string(k));
        SpriteRect r;
        sheet.GetFrameBounds(&r, kHillsAnim, k);
        screen.ResetState();
        screen.Device().Clear(0x00000000u);
        batch.Begin();
        sheet.DrawFrame(static_cast<float>(-r.x), static_cast<float>(-r.y), kHillsAnim, k, 0xFFFFFFFFu);
        batch.End();
        const plat::Image image = screen.Capture();
        const int last = r.w - 1;
        const int edge = TopOfColumn(image, last);
        const int inside = TopOfColumn(image, last - 12);
        ASSERT_GE(inside, 0);
        ASSERT_GE(edge, 0);
        // The wave climbs at most a few dots over a dozen columns.
        EXPECT_LE(std::abs(edge - inside), 6) << "top at the edge " << edge << ", a little inside " << inside;
    }
    g_pSprite = nullptr;
    sheet.OnDestroyDevice();
}

int Brightness(uint32_t argb) { return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)); }

// The welcome line and the "not you" line below it are written over the
// menu's sky at the top middle of the screen; a star there reads as a stray
// full stop in the text ("Not you?. Click"). The sky is a gradient from top
// to bottom, so a row of the band holds one colour unless a star is in it.
TEST(FrontSheets, MenuSkyHasNoStarBehindTheWelcomeLines) {
    SheetOnScreen on(L"Data/mainmenu/mainmenu.bsx", 1366, 80);
    ASSERT_TRUE(on.Ok());
    const plat::Image sky = on.DrawFrame(0.0f, 0.0f, 0, 0, 0xFF000000u); // the sky
    for (int y = 2; y < 62; ++y) {
        int low = 765, high = 0, highX = -1;
        for (int x = 683 - 220; x < 683 + 220; ++x) { // clear of the moon's glow
            const int b = Brightness(sky.pixels[static_cast<size_t>(y) * sky.width + x]);
            low = std::min(low, b);
            if (b > high) high = b, highX = x;
        }
        EXPECT_LE(high - low, 12) << "a star at (" << highX << ", " << y << ")";
    }
}

// The maker's picture is drawn in the middle of a black screen at its own
// size: where its edges are not black the picture shows as a square. Inside,
// the mark (the anvil and its spark) and the maker's name below it are lit.
TEST(FrontSheets, MakerPictureFadesToBlackAtItsEdges) {
    plat::Image image;
    std::string error;
    ASSERT_TRUE(plat::LoadImageFile("Data/tforge.png", image, &error)) << error;
    ASSERT_GT(image.width, 64);
    ASSERT_GT(image.height, 64);
    constexpr int kRim = 8;
    int lit = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool rim = x < kRim || y < kRim || x >= image.width - kRim || y >= image.height - kRim;
            const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            if (rim && ((p >> 24) != 0xFF || Brightness(p) > 6) && lit++ == 0) firstX = x, firstY = y;
        }
    EXPECT_EQ(lit, 0) << "first at (" << firstX << ", " << firstY << ")";
    // the brightest dot of a band of rows, across the whole width
    const auto brightest = [&](double from, double to) {
        int best = 0;
        for (int y = static_cast<int>(from * image.height); y < static_cast<int>(to * image.height); ++y)
            for (int x = 0; x < image.width; ++x)
                best = std::max(best, Brightness(image.pixels[static_cast<size_t>(y) * image.width + x]));
        return best;
    };
    EXPECT_GT(brightest(0.2, 0.7), 600) << "the mark";
    EXPECT_GT(brightest(0.72, 0.9), 450) << "the name";
}

} // namespace
