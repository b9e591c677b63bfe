// The board's token gems.

#include "Gems.h"

#include "Paint.h"

#include <cmath>
#include <utility>
#include <vector>

namespace mkdata {
namespace {

// A white point of light.
void Highlight(cairo_t* cr, double cx, double cy, double r, double a) {
    // The alpha drops from a at the centre to 0.45 of it halfway out, then to zero at r: an a of
    // 0.9 is about 0.4 at r / 2.
    RadialGlow(cr, cx, cy, r, {1, 1, 1}, a, 0.5, 0.45);
}

} // namespace

// Drops whatever path was pending, so the polygon stands alone. An empty list leaves an empty
// path, and later fills or strokes draw nothing.
void PolygonPath(cairo_t* cr, double cx, double cy, const std::vector<std::pair<double, double>>& pts) {
    cairo_new_path(cr);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) cairo_move_to(cr, cx + pts[i].first, cy + pts[i].second);
        else cairo_line_to(cr, cx + pts[i].first, cy + pts[i].second);
    }
    cairo_close_path(cr);
}

// Only builds the path, so callers can fill, stroke or clip it. Each case replaces the old path,
// and its points go through the transform in force at the time of the call.
void GemPath(cairo_t* cr, GemShape s, double cx, double cy, double r) {
    std::vector<std::pair<double, double>> pts;
    switch (s) {
    case GemShape::Diamond:
        pts = {{0, -r}, {r * 0.82, 0}, {0, r}, {-r * 0.82, 0}};
        PolygonPath(cr, cx, cy, pts);
        break;
    case GemShape::Heart:
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy + r * 0.95);
        // From the bottom tip up the left side to the notch at cy - 0.45r; the next curve mirrors
        // it about cx back to the tip.
        cairo_curve_to(cr, cx - r * 1.25, cy + r * 0.05, cx - r * 0.85, cy - r * 1.05, cx, cy - r * 0.45);
        cairo_curve_to(cr, cx + r * 0.85, cy - r * 1.05, cx + r * 1.25, cy + r * 0.05, cx, cy + r * 0.95);
        cairo_close_path(cr);
        break;
    case GemShape::Triangle:
        for (int i = 0; i < 3; ++i) {
            // Since y grows downward, -kPi / 2 points up. The 0.14r shift balances the triangle:
            // its apex lies at -0.94r and its base at 0.68r.
            const double a = -kPi / 2 + i * 2 * kPi / 3;
            pts.push_back({std::cos(a) * r * 1.08, std::sin(a) * r * 1.08 + r * 0.14});
        }
        PolygonPath(cr, cx, cy, pts);
        break;
    case GemShape::Circle:
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r * 0.86, 0, 2 * kPi);
        break;
    case GemShape::Star:
        for (int i = 0; i < 10; ++i) {
            const double a = -kPi / 2 + i * kPi / 5;
            // Even corners are tips and odd ones the notches at half the radius, so ten corners
            // make five points.
            const double rr = (i % 2 == 0) ? r : r * 0.5;
            pts.push_back({std::cos(a) * rr, std::sin(a) * rr + r * 0.06});
        }
        PolygonPath(cr, cx, cy, pts);
        break;
    case GemShape::Hexagon:
        for (int i = 0; i < 6; ++i) {
            // Starting at angle 0 puts corners at the left and right, with flat edges above and
            // below.
            const double a = i * kPi / 3;
            pts.push_back({std::cos(a) * r * 0.92, std::sin(a) * r * 0.92});
        }
        PolygonPath(cr, cx, cy, pts);
        break;
    }
}

// Paints back to front, rebuilding the outline at r, 0.78r and 0.9r. Line widths are fixed and
// don't scale with r. The round join, the line width and the source stay changed for the caller.
void PaintGem(cairo_t* cr, GemShape s, unsigned colour, double cx, double cy, double r) {
    const Rgb c = FromHex(colour);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // soft shadow below
    cairo_save(cr);
    // The shift must precede GemPath, because cairo transforms points as they are added.
    cairo_translate(cr, 1.5, 3);
    GemPath(cr, s, cx, cy, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_set_line_width(cr, 5);
    // The stroke reaches 2.5 beyond the shape. Its inner half overlaps the fill, where the alpha
    // builds to 1 - 0.72 * 0.72, about 0.48.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    // body
    GemPath(cr, s, cx, cy, r);
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.45, r * 0.1, cx, cy, r * 1.25);
    Stop(body, 0, Lighter(c, 0.55));
    Stop(body, 0.45, c);
    Stop(body, 1, Darker(c, 0.45));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    // outline
    Source(cr, Darker(c, 0.6), 0.95);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke(cr);
    // inner rim light
    cairo_save(cr);
    GemPath(cr, s, cx, cy, r * 0.78);
    Source(cr, Lighter(c, 0.7), 0.35);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_restore(cr);
    // gloss: the upper part of the shape washed with white
    cairo_save(cr);
    GemPath(cr, s, cx, cy, r * 0.9);
    // Clipping can only shrink the drawable area, so the surrounding save and restore are what
    // lift it again.
    cairo_clip(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, cy - r, 0, cy + r * 0.1);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
    // Set before the translate and scale below, since cairo fixes a pattern to the transform in
    // force here; set later, the gradient would be stretched with the ellipse.
    cairo_set_source(cr, gloss);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.12, cy - r * 0.42);
    cairo_scale(cr, r * 0.75, r * 0.48);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The unit circle is already stored as an ellipse of 0.75r by 0.48r, so the scale can go
    // before the fill.
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
    // sparkle
    Highlight(cr, cx - r * 0.38, cy - r * 0.42, r * 0.22, 0.9);
}

void PaintTokenGem(cairo_t* cr, int kind, double cx, double cy, double r) {
    // Guards the six-entry shape and colour tables; other kinds paint nothing.
    if (kind < 0 || kind >= 6) return;
    PaintGem(cr, kTokenShapes[kind], kTokenColours[kind], cx, cy, r);
}

void PaintTreasure(cairo_t* cr, double cx, double cy, double r, bool silver) {
    const double k = r / 24.0;  // the coin was drawn at radius 24 in a 64 by 64 token
    // An arc joins on to an open path, so the context must arrive without one.
    cairo_arc(cr, cx, cy + 2 * k, r, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 8 * k, cy - 10 * k, 2 * k, cx, cy, 26 * k);
    if (silver) {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.97, 0.98, 1.0);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.52, 0.66);
    } else {
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.6);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.8, 0.5, 0.05);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    if (silver) cairo_set_source_rgba(cr, 0.22, 0.26, 0.38, 1);
    else cairo_set_source_rgba(cr, 0.5, 0.3, 0.02, 1);
    cairo_set_line_width(cr, 3 * k);
    cairo_stroke(cr);
    // Raising the star by k offsets the 0.84k that GemPath moves a star of radius 14k down,
    // leaving it nearly centred.
    GemPath(cr, GemShape::Star, cx, cy - k, 14 * k);
    if (silver) cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    else cairo_set_source_rgba(cr, 1, 1, 0.85, 0.95);
    cairo_fill(cr);
    Highlight(cr, cx - 8 * k, cy - 10 * k, 7 * k, 0.7);
}

} // namespace mkdata
