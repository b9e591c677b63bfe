// The device copies, blends and adds rows of texels into the target itself
// where SDL's blitter would: each row must come out as SDL's own blit of the
// same texels onto the same dots, byte for byte, on both kinds of target (an
// in-memory ARGB surface and a window's XRGB one).

#include "platform/DotRows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 37; // not a whole number of four-dot steps
constexpr int kHeight = 6;

// Texels of every kind a blit meets: empty (some with colour), opaque, and
// alpha in between, in an order that mixes them within each four-dot step.
std::vector<uint32_t> MixedTexels(std::mt19937& random) {
    std::vector<uint32_t> t(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < t.size(); ++i) {
        const uint32_t rgb = random() & 0x00FFFFFFu;
        switch (random() % 5) {
        case 0: t[i] = 0; break;
        case 1: t[i] = rgb; break; // no alpha, colour left over
        case 2: t[i] = 0xFF000000u | rgb; break;
        case 3: t[i] = 0x01000000u | rgb; break;
        default: t[i] = (uint32_t(random() % 254 + 1) << 24) | rgb; break;
        }
    }
    return t;
}

// What the accumulator of summed additive sprites holds: dots that add
// nothing (0) or add their colour bytes (alpha 255).
std::vector<uint32_t> SummedTexels(std::mt19937& random) {
    std::vector<uint32_t> t(size_t(kWidth) * kHeight);
    for (uint32_t& p : t) p = random() % 4 == 0 ? 0u : 0xFF000000u | (random() & 0x00FFFFFFu);
    return t;
}

enum class Op { Copy, Blend, Add, AddModulated };

TEST(DotRows, RowsComeOutAsSdlsBlitOfTheSameTexels) {
    const struct {
        const char* name;
        Op op;
        SDL_BlendMode sdl;
        uint32_t colour;
    } ops[] = {
        {"opaque copy", Op::Copy, SDL_BLENDMODE_NONE, 0xFFFFFFFF},
        {"normal blend", Op::Blend, SDL_BLENDMODE_BLEND, 0xFFFFFFFF},
        {"additive, summed dots", Op::Add, SDL_BLENDMODE_ADD, 0xFFFFFFFF},
        {"additive, straight alpha", Op::AddModulated, SDL_BLENDMODE_ADD, 0xFFFFFFFF},
        {"additive, tinted and faded", Op::AddModulated, SDL_BLENDMODE_ADD, 0x9DFFC040},
        {"additive, nearly gone", Op::AddModulated, SDL_BLENDMODE_ADD, 0x05FFFFFF},
    };
    std::mt19937 random(20261219);
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
        for (const auto& op : ops) {
            SCOPED_TRACE(SDL_GetPixelFormatName(format));
            SCOPED_TRACE(op.name);
            std::vector<uint32_t> texels = op.op == Op::Add ? SummedTexels(random) : MixedTexels(random);
            std::vector<uint32_t> dots(texels.size());
            // Whatever the target holds, its top byte included.
            for (uint32_t& p : dots) p = random();
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kWidth, kHeight, 32, kWidth * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
            ASSERT_TRUE(src && dst) << SDL_GetError();
            for (int y = 0; y < kHeight; ++y)
                std::copy(dots.begin() + y * kWidth, dots.begin() + (y + 1) * kWidth,
                          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch));
            SDL_SetSurfaceBlendMode(src, op.sdl);
            SDL_SetSurfaceColorMod(src, Uint8(op.colour >> 16), Uint8(op.colour >> 8), Uint8(op.colour));
            SDL_SetSurfaceAlphaMod(src, Uint8(op.colour >> 24));
            ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, nullptr), 0) << SDL_GetError();

            const bool keepAlpha = format == SDL_PIXELFORMAT_ARGB8888;
            int differ = 0;
            for (int y = 0; y < kHeight; ++y) {
                uint32_t* row = dots.data() + y * kWidth;
                const uint32_t* from = texels.data() + y * kWidth;
                switch (op.op) {
                case Op::Copy: plat::detail::CopyRow(row, from, kWidth, keepAlpha); break;
                case Op::Blend: plat::detail::BlendRow(row, from, kWidth); break;
                case Op::Add: plat::detail::AddRow(row, from, kWidth, keepAlpha); break;
                case Op::AddModulated: plat::detail::AddModulatedRow(row, from, kWidth, op.colour, keepAlpha); break;
                }
                const auto* sdl = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch);
                for (int x = 0; x < kWidth; ++x)
                    if (row[x] != sdl[x] && ++differ <= 3)
                        ADD_FAILURE() << "dot " << x << "," << y << " texel " << std::hex << from[x] << ": ours "
                                      << row[x] << ", SDL's " << sdl[x];
            }
            EXPECT_EQ(differ, 0);
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
        }
}

} // namespace
