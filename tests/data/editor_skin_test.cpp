// The interface editor's generated skin: found where the editor looks for it,
// read by the texture loader, and every element its kit cuts out is drawn in
// the image: box elements with an opaque rim, flat elements of one colour
// over their inner part, the handle white inside a dark border.

#include "platform/Texture.h"
#include "ui/GuiSkinLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

class EditorSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(plat::LoadImageFile(GUI_SKIN_RELATIVE_PATH, image, &error)) << error;
    }
    uint32_t At(int x, int y) const { return image.pixels[static_cast<size_t>(y) * image.width + x]; }
    plat::Image image;
};

TEST_F(EditorSkinTest, ImageHasTheSizeTheKitCutsFrom) {
    EXPECT_EQ(image.width, GUI_SKIN_WIDTH);
    EXPECT_EQ(image.height, GUI_SKIN_HEIGHT);
}

TEST_F(EditorSkinTest, EveryElementIsDrawnWhereTheKitTakesIt) {
    const struct {
        const char* name;
        GuiSkinElement e;
        bool stretched;  // drawn stretched by the kit (the handle is drawn 1:1)
    } elements[] = {
        {"panel", GUI_SKIN_PANEL, true},  {"caption", GUI_SKIN_CAPTION, true},
        {"edit", GUI_SKIN_EDIT, true},    {"edit focus", GUI_SKIN_EDIT_FOCUS, true},
        {"list", GUI_SKIN_LIST, true},    {"row", GUI_SKIN_ROW_SELECTED, true},
        {"solid", GUI_SKIN_SOLID, true},  {"handle", GUI_SKIN_HANDLE, false},
    };
    for (const auto& el : elements) {
        const GuiSkinElement& e = el.e;
        ASSERT_GE(e.x, 0) << el.name;
        ASSERT_GE(e.y, 0) << el.name;
        ASSERT_LE(e.x + e.w, image.width) << el.name;
        ASSERT_LE(e.y + e.h, image.height) << el.name;
        if (e.border > 0) {
            ASSERT_LT(2 * e.border, std::min(e.w, e.h) + 1) << el.name;
            // The rim at the middle of each edge and the inside are opaque
            // enough to read over any layer.
            EXPECT_GT(Alpha(At(e.x + e.w / 2, e.y)), 0xC0u) << el.name;
            EXPECT_GT(Alpha(At(e.x, e.y + e.h / 2)), 0xC0u) << el.name;
            EXPECT_GT(Alpha(At(e.x + e.w / 2, e.y + e.h / 2)), 0xC0u) << el.name;
        } else if (el.stretched) {
            const int i = GUI_SKIN_FLAT_INSET;
            const uint32_t first = At(e.x + i, e.y + i);
            EXPECT_GT(Alpha(first), 0xC0u) << el.name;
            for (int y = e.y; y < e.y + e.h; ++y)
                for (int x = e.x; x < e.x + e.w; ++x) ASSERT_EQ(At(x, y), first) << el.name << " " << x << "," << y;
        }
    }
    EXPECT_EQ(At(GUI_SKIN_SOLID.x + 4, GUI_SKIN_SOLID.y + 4), 0xFFFFFFFFu);
    const GuiSkinElement& h = GUI_SKIN_HANDLE;
    EXPECT_EQ(At(h.x + h.w / 2, h.y + h.h / 2), 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(At(h.x, h.y)), 0xFFu);
    EXPECT_LT(At(h.x, h.y) & 0xFF, 0x40u);
    // The image keeps empty dots between the elements, so filtering one never
    // picks up another: the dot right of the panel is clear.
    EXPECT_EQ(Alpha(At(GUI_SKIN_PANEL.x + GUI_SKIN_PANEL.w + 1, GUI_SKIN_PANEL.y + 5)), 0u);
}

} // namespace
