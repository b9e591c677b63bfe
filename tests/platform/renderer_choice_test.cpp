/*
 * Checks by table that software OpenGL renderers are told from hardware ones by the renderer
 * string alone.
 */
#include "platform/RendererChoice.h"

#include <gtest/gtest.h>

using plat::detail::IsSoftwareOpenGl;

// Finding LLVM in the string is not enough: the AMD row mentions it too and must still count as
// hardware.
TEST(RendererChoice, KnowsASoftwareOpenGlByItsRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(IsSoftwareOpenGl(c.renderer), c.software);
    }
}
