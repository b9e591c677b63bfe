/*
 * Stateless helpers; the pointer forms of the rectangle tests answer false on null and pass the
 * rest to the forms taking plain numbers.
 */
#include "core/Utils.h"

#include "core/WideFormat.h"

#include <cmath>
#include <numbers>

// With lo above hi, a value below lo ends at lo, as hi is then not tested.
void ClampInPlace(int* v, int lo, int hi) {
    if (!v) return;
    if (*v < lo)
        *v = lo;
    else if (*v > hi)
        *v = hi;
}

bool IsPointInRect(int x, int y, int rx, int ry, int rw, int rh) {
    // 64-bit sums: a rectangle near the int range must not wrap.
    return rx <= x && static_cast<long long>(x) <= static_cast<long long>(rx) + rw && ry <= y &&
           static_cast<long long>(y) <= static_cast<long long>(ry) + rh;
}

bool IsPointInRect(int x, int y, const IntRect* rect) {
    return rect && IsPointInRect(x, y, rect->x, rect->y, rect->w, rect->h);
}

bool IsPointInRect(const IntPair* point, const IntRect* rect) {
    return point && IsPointInRect(point->x, point->y, rect);
}

bool IsPointInRectF(float x, float y, float rx, float ry, float rw, float rh) {
    return rx <= x && x <= rx + rw && ry <= y && y <= ry + rh;
}

bool IsPointInRectF(float x, float y, const FloatRect* rect) {
    return rect && IsPointInRectF(x, y, rect->x, rect->y, rect->w, rect->h);
}

float EaseOutOvershoot(float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float t4 = t3 * t;
    const float t5 = t4 * t;
    return 11.4f * t4 - 5.7f * t5 - 1.7f * t3 - 9.0f * t2 + 6.0f * t;
}

float SmoothStep(float s) {
    return 3.0f * s * s - 2.0f * s * s * s;
}

void GetWobbleScale(float t, float* a, float* b) {
    constexpr float pi = std::numbers::pi_v<float>;
    if (a) *a = 1.0f + 0.2f * t * std::sin(2.0f * pi * t);
    if (b) *b = 1.0f + 0.3f * t * std::sin(4.0f * pi * t);
}

float GetDirectionAngle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Written as a negated test so that NaN also gives 0.
    if (!(dx * dx + dy * dy > 0.0f)) return 0.0f;
    // atan2 with dx first measures from the +y axis; taking it from pi/2 gives the angle from +x.
    // Straight along +y: atan2(0, 1) = 0, so pi/2.
    return std::numbers::pi_v<float> / 2.0f - std::atan2(dx, dy);
}

void FormatTime(wchar_t* buffer, int capacity, float seconds) {
    if (!buffer || capacity <= 0) return;
    const double whole = std::floor(static_cast<double>(seconds));
    // Out-of-range times (and NaN) are held to what an int can count.
    int s = 0;
    // Casting a double beyond the int range is undefined, so the ends are compared first; NaN
    // fails all three tests and stays 0.
    if (whole >= 2147483647.0)
        s = 2147483647;
    else if (whole <= -2147483648.0)
        s = -2147483647 - 1;
    else if (whole == whole)
        s = static_cast<int>(whole);
    // 3725.9 s becomes 3725: 3725 / 3600 = 1, 62 % 60 = 2, 3725 % 60 = 5, so 1:02:05.
    if (s / 3600 == 0 || s < 0)
        WFormatBuf(buffer, static_cast<size_t>(capacity), L"%d:%02d", (s / 60) % 60, s % 60);
    else
        WFormatBuf(buffer, static_cast<size_t>(capacity), L"%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
}
