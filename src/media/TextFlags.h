#pragma once
// Placement flags of every text drawing call: horizontal alignment, vertical
// alignment, and the box behaviours (wrap, clip, justify). Where both are set,
// RIGHT wins over CENTER except on wrapped lines (CENTER wins there), and
// BOTTOM always wins over CENTER.

#include <cstdint>

inline constexpr uint32_t TEXT_ALIGN_LEFT = 0x1;
inline constexpr uint32_t TEXT_ALIGN_CENTER = 0x2;
inline constexpr uint32_t TEXT_ALIGN_RIGHT = 0x4;
inline constexpr uint32_t TEXT_VALIGN_TOP = 0x8;
inline constexpr uint32_t TEXT_VALIGN_BOTTOM = 0x10;
inline constexpr uint32_t TEXT_VALIGN_CENTER = 0x20;
inline constexpr uint32_t TEXT_WRAP = 0x40;
inline constexpr uint32_t TEXT_CLIP = 0x80;
inline constexpr uint32_t TEXT_JUSTIFY = 0x100;
