#pragma once
// Small helpers without policy: clamps, point-in-rectangle tests (edges
// included on all four sides), easing curves, wobble, angles and time text.

#include <cstdint>

// Rectangles are position and size, not two corners.
struct IntRect {
    int32_t x, y, w, h;
};
struct FloatRect {
    float x, y, w, h;
};
// A pair of int32: a point, or a text extent (x = width, y = height).
struct IntPair {
    int32_t x, y;
};

// *v below lo becomes lo; else above hi becomes hi.
void ClampInPlace(int* v, int lo, int hi);

bool IsPointInRect(int x, int y, int rx, int ry, int rw, int rh);
bool IsPointInRect(int x, int y, const IntRect* rect);
bool IsPointInRect(const IntPair* point, const IntRect* rect);
bool IsPointInRectF(float x, float y, float rx, float ry, float rw, float rh);
bool IsPointInRectF(float x, float y, const FloatRect* rect);

// The last mouse position, written by the frame callbacks (defined in
// MousePosition.cpp, alone, so a test may define its own).
extern int g_iMouseX;
extern int g_iMouseY;
inline bool IsMouseInRect(int rx, int ry, int rw, int rh) { return IsPointInRect(g_iMouseX, g_iMouseY, rx, ry, rw, rh); }
inline bool IsMouseInRect(const IntRect* rect) { return IsPointInRect(g_iMouseX, g_iMouseY, rect); }

// 11.4t^4 - 5.7t^5 - 1.7t^3 - 9t^2 + 6t: 0 at 0, overshoots to about 1.087
// near 0.42, dips to about 0.971 near 0.8, exactly 1 at 1.
float EaseOutOvershoot(float t);
// 3s^2 - 2s^3.
float SmoothStep(float s);
// a = 1 + 0.2 t sin(2 pi t), b = 1 + 0.3 t sin(4 pi t); callers drive t from 1 to 0.
void GetWobbleScale(float t, float* a, float* b);

// Angle of the direction from point 1 to point 2 in radians, in
// -pi/2 .. 3pi/2; 0 for identical points.
float GetDirectionAngle(float x1, float y1, float x2, float y2);
// The same for a vector (dx, dy); any 2-D vector type with x and y members.
inline float GetVectorAngle(float dx, float dy) { return GetDirectionAngle(0.0f, 0.0f, dx, dy); }
template <typename Vec2>
float GetVectorAngle(const Vec2* v) {
    return GetVectorAngle(static_cast<float>(v->x), static_cast<float>(v->y));
}

// "m:ss" below one hour, else "h:mm:ss", of the whole seconds (floor). A
// result that does not fit capacity leaves the buffer empty.
void FormatTime(wchar_t* buffer, int capacity, float seconds);

// Pixel values read from sheets and fonts (positions, sizes, offsets,
// spacing) must lie within +-SANE_PIXEL_RANGE; a file with a value beyond is
// refused, so sums of a few of them stay far inside 32 bits.
inline constexpr int32_t SANE_PIXEL_RANGE = 65536;
inline bool IsSanePixel(int64_t v) { return v >= -SANE_PIXEL_RANGE && v <= SANE_PIXEL_RANGE; }
// A sum taken in 64 bits, brought back into 32 bits without wrapping.
inline int32_t SaturateInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}
// A drawing position in whole pixels; NaN gives 0, and far positions stop at
// +-2^30 so offsets from a sheet can still be added.
inline int32_t PixelOf(float v) {
    constexpr float kFar = 1073741824.0f;
    if (!(v == v)) return 0;
    return static_cast<int32_t>(v > kFar ? kFar : (v < -kFar ? -kFar : v));
}
