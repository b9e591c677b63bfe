// The generated main-menu scene as the menu draws it.

#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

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

} // namespace
