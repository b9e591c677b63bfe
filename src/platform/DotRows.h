#pragma once
// What SDL's software blitter does to a row of 32-bit dots when it copies or
// blends ARGB texels at their own size without modulation, or adds them
// (modulated or not), done here
// several dots a step straight into the target's memory: SDL does each of
// these a dot at a time (and through its command queue, one call a sprite),
// which made whole-screen copies and the many small blended tiles of a
// window's frame the largest part of its cost. The results are SDL's, dot for
// dot. Private to src/platform; no SDL in here.
//
// The target is ARGB or XRGB (keepAlpha false): an XRGB target's top byte is
// written as SDL writes it.

#include <cstdint>

namespace plat::detail {

// Asks for the first of n dots (at most a kilobyte of them) to be brought
// into the cache, ahead of their use: the rows of a frame's target and of a
// large texture lie far apart in memory, so each row's start would otherwise
// wait for memory.
void PrefetchDots(const uint32_t* dots, int n);

// An opaque copy: the texels as they are onto an ARGB target; onto an XRGB
// one with the top byte 0.
void CopyRow(uint32_t* dst, const uint32_t* src, int n, bool keepAlpha);

// Normal blending of texels with straight alpha: a texel without alpha
// leaves the dot, an opaque one replaces it (its alpha byte too), and the
// others weigh each byte b of the dot and s of the texel, alpha a, as
// (s * a >> 8) + (b * (255 - a) >> 8), with 255 in place of a for the alpha
// byte's own s.
void BlendRow(uint32_t* dst, const uint32_t* src, int n);

// Additive blending of texels whose colour bytes are what they add (alpha
// ignored): each colour byte saturates; the target's alpha stays on an ARGB
// target and is 0 on an XRGB one.
void AddRow(uint32_t* dst, const uint32_t* src, int n, bool keepAlpha);

// Additive blending of texels with straight alpha modulated by colour
// (ARGB): each colour byte of a texel is scaled by the colour's and then by
// the modulated alpha (x * y / 255 rounded down, each time) and added as
// AddRow adds.
void AddModulatedRow(uint32_t* dst, const uint32_t* src, int n, uint32_t colour, bool keepAlpha);

} // namespace plat::detail
