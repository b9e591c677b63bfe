/*
 * Small cairo helpers that mix colours, build paths and paint them. Colours travel as Rgb
 * fractions and reach cairo through Source and Stop, while the fill and stroke helpers act on the
 * path the caller has already built and use it up. Those that take a gradient also release it, so
 * a gradient serves one call. None of them saves the context, so the source and line width they
 * set remain afterwards.
 */
#include "Paint.h"

#include <algorithm>

namespace mkdata {

// Bits above the low 24 are ignored: 0xFF004D gives 1, 0 and 77 / 255, about 0.3.
Rgb FromHex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
// t is not clamped; 0 gives a, 1 gives b, and values outside that range overshoot.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Lighter(Rgb c, double t) { return Mix(c, {1, 1, 1}, t); }
Rgb Darker(Rgb c, double t) { return Mix(c, {0, 0, 0}, t); }
void Source(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
void Stop(cairo_pattern_t* p, double at, Rgb c, double a) { cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, a); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    // Starts afresh without a line from the previous point, yet keeps earlier sub-paths.
    cairo_new_sub_path(cr);
    // cairo joins each arc to the last with a line, which draws the straight sides.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void RadialGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha, double midAt, double midShare) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    Stop(p, 0, c, alpha);
    Stop(p, midAt, c, alpha * midShare);
    Stop(p, 1, c, 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    FillWith(cr, p);
}

void FillWith(cairo_t* cr, cairo_pattern_t* gradient) {
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // The context holds its own reference to its source, so dropping the caller's is fine here.
    cairo_pattern_destroy(gradient);
}

void FillAndOutline(cairo_t* cr, cairo_pattern_t* gradient, Rgb outline, double alpha, double width) {
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    Source(cr, outline, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void FillAndOutline(cairo_t* cr, Rgb fill, double fillAlpha, Rgb outline, double outlineAlpha, double width) {
    Source(cr, fill, fillAlpha);
    cairo_fill_preserve(cr);
    Source(cr, outline, outlineAlpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void StrokeHaloAndCore(cairo_t* cr, Rgb halo, double haloAlpha, double haloWidth, Rgb core, double coreAlpha,
                       double coreWidth) {
    Source(cr, halo, haloAlpha);
    cairo_set_line_width(cr, haloWidth);
    // Preserving keeps the path for the core stroke.
    cairo_stroke_preserve(cr);
    Source(cr, core, coreAlpha);
    cairo_set_line_width(cr, coreWidth);
    cairo_stroke(cr);
}

// Draws from the origin, so callers translate first. With h at 60 the shadow ends at 59, the rim
// at 56.5 and the face at 54, each layer leaving a strip of the one beneath.
void PaintPill(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, Rgb rim, double gloss) {
    RoundedRect(cr, 1, 2, w - 2, h - 3, h * 0.42);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.35);
    cairo_fill(cr);
    RoundedRect(cr, 1, 0.5, w - 2, h - 4, h * 0.42);
    Source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 3, 0, h - 6);
    Stop(g, 0, top);
    Stop(g, 1, bottom);
    RoundedRect(cr, 3.5, 3, w - 7, h - 9, h * 0.36);
    FillWith(cr, g);
    if (gloss > 0) {
        RoundedRect(cr, 8, 5, w - 16, (h - 9) * 0.42, h * 0.2);
        cairo_set_source_rgba(cr, 1, 1, 1, gloss);
        cairo_fill(cr);
    }
}

} // namespace mkdata
