// The menu bar drawn with the generated interface sheet on the software
// renderer: while the bar grows, each inner button shrinks about its own
// centre instead of sliding towards the display's origin.

#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"
#include "ui/ControlsManager.h"
#include "ui/CustomButton.h"
#include "ui/FrameState.h"
#include "ui/MenuBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The box of the lit dots inside r; w or h 0 when none is lit.
IntRect LitBox(const plat::Image& frame, const IntRect& r) {
    // The box starts inside out, with the low corner past the right and bottom edges and the high
    // corner just before the left and top ones. The first lit dot therefore sets all four values,
    // and x1 stays below x0 when no dot was lit.
    int x0 = r.x + r.w, y0 = r.y + r.h, x1 = r.x - 1, y1 = r.y - 1;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, frame.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, frame.width); ++x) {
            const uint32_t p = frame.pixels[static_cast<size_t>(y) * frame.width + x];
            // Red, green and blue are summed and alpha is ignored, so 20, 20, 20 just counts as
            // lit and 20, 20, 19 does not.
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 60) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (x1 < x0) return {r.x, r.y, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(MenuBarRender, InnerButtonsKeepTheirCentresWhileTheBarScales) {
    HeadlessRenderer screen(1024, 768);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    SpriteCollection* ui = g_ControlsManager.GetUISprites();
    ASSERT_EQ(ui->loadSpriteXML(L"Data/interfaces/interfaces.bsx"), S_OK);
    ASSERT_EQ(ui->OnCreateDevice(&screen.Device()), S_OK);
    auto batch = std::make_unique<plat::SpriteBatch>(screen.Device());
    g_pSprite = batch.get();

    CMenuBar bar;
    const char* inner[] = {"UI_BUT_SOUNDS", "UI_BUT_MUSIC", "UI_BUT_OPTIONS", "UI_BUT_EXIT"};
    for (float progress : {1.0f, 0.5f}) {
        SCOPED_TRACE(progress);
        bar.direction = -1;  // closing: a plain scale, no wobble
        bar.openProgress = 0.0f;
        bar.buttonProgress = progress;
        g_HudOriginX = 0;
        // An origin far from the top of the display makes sliding visible. A button shrunk to half
        // about (0, 0) would move up by about 350 dots, out of the box searched below.
        g_HudOriginY = 700;
        screen.ResetState();
        screen.Device().Clear(0xFF000000u);
        ASSERT_TRUE(batch->Begin());
        bar.Render();
        batch->End();
        const plat::Image frame = screen.Capture();
        for (const char* id : inner) {
            SCOPED_TRACE(id);
            const CCustomButton* b = FindCustomButton(bar.buttons, id);
            ASSERT_NE(b, nullptr);
            SpriteRect box;
            ui->GetFrameBBox(&box, b->animation, b->step);
            const IntRect full{g_HudOriginX + box.x, g_HudOriginY + box.y, box.w, box.h};
            const IntRect lit = LitBox(frame, full);
            ASSERT_GT(lit.w, 0) << "the button is drawn inside its own place";
            EXPECT_NEAR(lit.x + lit.w / 2.0, full.x + full.w / 2.0, 2.0);
            EXPECT_NEAR(lit.y + lit.h / 2.0, full.y + full.h / 2.0, 2.0);
            // LitBox looks only inside the full box, so this limit matters at 0.5. For a button 40
            // wide, the lit width must then lie between 12 and 22; the lower bound leaves room for
            // art that does not reach its box's edges.
            EXPECT_LE(lit.w, static_cast<int>(full.w * progress) + 2);
            EXPECT_GE(lit.w, static_cast<int>(full.w * progress * 0.6f));
        }
    }
    bar.Release();
    // The global pointer is cleared while the batch it points to still exists.
    g_pSprite = nullptr;
    ui->OnDestroyDevice();
}

} // namespace
