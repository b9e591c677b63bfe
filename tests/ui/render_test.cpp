// Layers drawn on the software renderer: control order, the vignette, the
// scale-in of animated layers, the darkening sprite and the disabled look.

#include "InterfaceFixture.h"

#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"

#include <memory>

using namespace ui_fixture;

namespace {

// Positions count from the screen centre, which SetUp puts at (512, 384). The first ORDER control,
// at (-300, -200), thus covers 212 to 227 across and 184 to 199 down, and the tests sample dots
// inside or just outside such boxes.
const char* kDrawLayers = R"(<Interfaces Version="1" SpriteCollection="ui.bsx">
<Layer ID="ORDER" isAnimated="false">
  <C Type="Animation" X="-300" Y="-200" W="16" H="16" animID="bar" setFrame="0"/>
  <C Type="Vignette" ID="VIG" opacity="1"/>
  <C Type="Animation" X="200" Y="100" W="16" H="16" animID="bar" setFrame="0"/>
</Layer>
<Layer ID="BUTTON" isAnimated="false">
  <C Type="Button" ID="B" X="0" Y="0" W="100" H="40" animID="bar"/>
</Layer>
<Layer ID="SCALED"><C Type="Animation" X="100" Y="0" W="16" H="16" animID="bar" setFrame="0"/></Layer>
<Layer ID="UNSCALED" isAnimated="false"><C Type="Animation" X="100" Y="0" W="16" H="16" animID="bar" setFrame="0"/></Layer>
<Layer ID="DARK" isDarkening="true" isAnimated="false"/>
<Layer ID="SHRUNK" isAnimated="false">
  <C Type="Animation" X="-300" Y="0" W="8" H="8" animID="bar" setFrame="0"/>
  <C Type="Animation" ID="NOFRAME" X="-200" Y="0" W="16" H="16" animID="bar"/>
</Layer>
</Interfaces>)";

// Members are destroyed in reverse order, so the manager and the batch go before the screen whose
// device they use.
class RenderTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        m.Init(&strings, &fonts);
        const plat::DeviceParams params{1024, 768, true, false};
        ASSERT_EQ(m.OnCreateDevice(&screen.Device(), &params), S_OK);
        ASSERT_EQ(m.LoadInterfacesXML(WriteInterfaces(kDrawLayers).c_str()), S_OK);
        m.SetScreenCenter(512.0f, 384.0f);
        // Point sampling keeps texels unblended, which lets the tests compare exact grey values at
        // the edges of scaled frames.
        screen.Device().SetFilter(0, plat::TextureFilter::Point);
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        g_pSprite = batch.get();
    }
    void TearDown() override {
        // The global is cleared first because the batch lives on until the fixture itself is
        // destroyed.
        g_pSprite = nullptr;
        m.OnDestroyDevice();
        InterfaceTest::TearDown();
    }
    void Draw() {
        screen.ResetState();
        screen.Device().Clear(0xFF000000u);
        ASSERT_TRUE(batch->Begin());
        m.Render();
        batch->End();
    }
    // Reads the lowest byte, the blue channel. That stands for the whole dot only as long as the
    // art is grey.
    uint32_t Grey(int x, int y) const { return screen.Pixel(x, y) & 0xFF; }

    HeadlessRenderer screen{1024, 768};
    std::unique_ptr<plat::SpriteBatch> batch;
    CControlsManager m;
};

TEST_F(RenderTest, ControlsDrawInLayerOrder) {
    // The vignette covers what came before it; what follows stays on top.
    const struct {
        const wchar_t* opacity;
        uint32_t first, last;
    } cases[] = {{L"1", 0x00, 0xFF}, {L"0", 0xFF, 0xFF}, {L"0.5", 0x7F, 0xFF}};
    // The opacity dims only the first bar: at 0.5, white 255 becomes 127.5, hence 0x7F with a
    // tolerance of 1. The last bar must stay at 0xFF whatever the opacity is.
    for (const auto& c : cases) {
        m.ShowLayer("ORDER", 1.0f, 0, 0);
        m.GetTopLayer()->FindControl("VIG")->SetText(L"opacity", c.opacity);
        Draw();
        EXPECT_NEAR(static_cast<int>(Grey(220, 190)), static_cast<int>(c.first), 1) << c.opacity;
        EXPECT_EQ(Grey(720, 490), c.last) << c.opacity;
        EXPECT_EQ(Grey(100, 600), 0u);
        m.CloseAllLayers(true);
        m.Update(0.01f);
    }
}

TEST_F(RenderTest, DisabledButtonIsDrawnGrey) {
    const struct {
        const wchar_t* disable;
        // An enabled button is expected at 0xB2, or 178, about 70 % of white, and a fully disabled
        // one at 0xFF.
        uint32_t grey;
    } cases[] = {{L"1", 0xFF}, {L"0", 0xB2}};
    for (const auto& c : cases) {
        m.ShowLayer("BUTTON", 1.0f, 0, 0);
        m.GetTopLayer()->FindControl("B")->SetText(L"disablePercent", c.disable);
        Draw();
        // The bar's middle spans the button's width at its vertical centre.
        EXPECT_EQ(Grey(562, 410), c.grey) << c.disable;
        // The button covers 512 to 611 across and 384 to 423 down. This is its last column, and
        // the sample at y 440 lies below it.
        EXPECT_EQ(Grey(611, 410), c.grey) << c.disable;
        EXPECT_EQ(Grey(562, 440), 0u) << c.disable;
        m.CloseAllLayers(true);
        m.Update(0.01f);
    }
}

TEST_F(RenderTest, AnimatedLayersGrowAboutTheirOriginWhileFading) {
    // Half faded, an animated layer is drawn at 95 %: its frame at x 100
    // moves to 95 and shrinks; an unanimated one stays at full size.
    const struct {
        const char* layer;
        bool at608, at625;
    } cases[] = {{"SCALED", true, false}, {"UNSCALED", false, true}};
    // At 95 % the frame runs from 607 to about 622, so 608 is lit and 625 is not. At full size it
    // runs from 612 to 627, which swaps the two results. The check is for any light at all, since
    // a half faded frame is not full white.
    for (const auto& c : cases) {
        m.ShowLayer(c.layer, 0.5f, 0, 0);
        Draw();
        EXPECT_EQ(Grey(608, 392) != 0, c.at608) << c.layer;
        EXPECT_EQ(Grey(625, 392) != 0, c.at625) << c.layer;
        m.CloseAllLayers(true);
        m.Update(0.01f);
    }
}

TEST_F(RenderTest, DarkeningSpriteIsScaledOverTheCentre) {
    m.ShowLayer("DARK", 1.0f, 0, 0);
    m.Update(0.01f);  // the camera's visible rectangle comes from its update
    Draw();
    // The sprite covers 160 dots each way, from (512, 384) to (672, 544). The next two samples lie
    // just before its top-left corner and just past its bottom-right one.
    EXPECT_EQ(Grey(600, 500), 0xFFu);  // a 16-unit frame scaled by ten from the centre
    EXPECT_EQ(Grey(500, 380), 0u);
    EXPECT_EQ(Grey(680, 550), 0u);
}

TEST_F(RenderTest, AnimationFramesAreOnlyShrunkAndNeedAFrame) {
    m.ShowLayer("SHRUNK", 1.0f, 0, 0);
    Draw();
    EXPECT_EQ(Grey(212 + 7, 384 + 7), 0xFFu);  // 16 by 16 into 8 by 8: half size
    // This dot would be lit if the 16 by 16 frame were drawn at its own size, so it proves the
    // shrinking.
    EXPECT_EQ(Grey(212 + 9, 384 + 3), 0u);
    EXPECT_EQ(Grey(312 + 5, 384 + 5), 0u);  // setFrame -1 draws nothing
}

TEST_F(RenderTest, InvisibleControlsAreNotDrawnButStillUpdate) {
    m.ShowLayer("BUTTON", 1.0f, 0, 0);
    CLayer* l = m.GetTopLayer();
    l->SetControlValue("B", CTRLVAL_VISIBLE, 0, 0);
    // The pointer is inside the button's box, 512 to 611 by 384 to 423. The hidden button must
    // still react to it: sound 11 is recorded once and butFloat rises above 0.9, while nothing is
    // drawn.
    g_iMouseX = 530;
    g_iMouseY = 400;
    Frame(m, 0.02f, 1);
    Draw();
    EXPECT_EQ(Grey(562, 410), 0u);
    EXPECT_EQ(Sounds(), std::vector<int>{11});
    EXPECT_GT(l->FindControl("B")->GetFloatProp(L"butFloat", 0.0f), 0.9f);
}

} // namespace
