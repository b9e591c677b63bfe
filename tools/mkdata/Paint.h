#pragma once
// The drawing helpers the painted parts of the data tree share: colours and
// gradient stops, rounded rectangles, star paths and soft round glows.

#include <cairo.h>

namespace mkdata {

inline constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb FromHex(unsigned v);  // 0xRRGGBB
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double t);
Rgb Darker(Rgb c, double t);
void Source(cairo_t* cr, Rgb c, double a = 1.0);
void Stop(cairo_pattern_t* p, double at, Rgb c, double a = 1.0);

// A closed sub-path; the corner radius is kept within half the shorter side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// A soft round glow of radius r: alpha at the centre, alpha * midShare at
// midAt of the radius, nothing at the rim.
void RadialGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha, double midAt, double midShare);

// Fills the current path with the gradient, which it then releases.
void FillWith(cairo_t* cr, cairo_pattern_t* gradient);

// Fills the current path with the gradient, which it then releases, and
// strokes the same path in the outline colour.
void FillAndOutline(cairo_t* cr, cairo_pattern_t* gradient, Rgb outline, double alpha, double width);
// Fills the current path in one colour and strokes the same path in the
// outline colour.
void FillAndOutline(cairo_t* cr, Rgb fill, double fillAlpha, Rgb outline, double outlineAlpha, double width);

// Strokes the current path twice: a wide halo, then a narrow core over it.
void StrokeHaloAndCore(cairo_t* cr, Rgb halo, double haloAlpha, double haloWidth, Rgb core, double coreAlpha,
                       double coreWidth);

// A glossy pill (a button's face) of w by h with a drop shadow and a rim,
// its vertical gradient uniform along x, so the middle of it tiles.
void PaintPill(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, Rgb rim, double gloss);

} // namespace mkdata
