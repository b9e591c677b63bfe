// The board's sprite sheets: Data/levels/tiles.bsx (cells, tokens, borders,
// signs and boosters) and Data/interfaces/igm_int.bsx (the in-game display
// panel and the booster cursor). Animation positions are the contract with the
// board's drawing code, so the animations are added strictly in index order.
//
// Board units are 70 per cell. Tokens, locks and badges have their origin at
// the token centre; tiles, borders, conveyors and exit arrows at the cell's
// top-left corner.

#include "Bsx.h"
#include "Gems.h"
#include "Generator.h"
#include "GoalIcon.h"
#include "Paint.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace mkdata {
namespace {

constexpr int kCell = 70;
constexpr int kToken = 64; // token picture size (a little margin inside the cell)

// A soft round glow (for shadows, halos and additive sparks).
void Glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double a) { RadialGlow(cr, cx, cy, r, c, a, 0.5, 0.45); }

// A small four-pointed sparkle.
void Sparkle(cairo_t* cr, double cx, double cy, double r, Rgb c, double a) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    Source(cr, c, a);
    cairo_fill(cr);
}

// An arrow pointing along (dx, dy) centred at (cx, cy), length len.
void Arrow(cairo_t* cr, double cx, double cy, double dx, double dy, double len, Rgb fill, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, std::atan2(dy, dx));
    cairo_new_path(cr);
    const double h = len / 2;
    cairo_move_to(cr, h, 0);
    cairo_line_to(cr, 0, -h * 0.85);
    cairo_line_to(cr, 0, -h * 0.35);
    cairo_line_to(cr, -h, -h * 0.35);
    cairo_line_to(cr, -h, h * 0.35);
    cairo_line_to(cr, 0, h * 0.35);
    cairo_line_to(cr, 0, h * 0.85);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45 * alpha);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -h, 0, h);
    Stop(p, 0, Lighter(fill, 0.5), alpha);
    Stop(p, 1, fill, alpha);
    FillWith(cr, p);
    cairo_restore(cr);
}

// A chevron (for the line-power marks, drawn additively).
void Chevron(cairo_t* cr, double cx, double cy, double dx, double dy) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, std::atan2(dy, dx));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_move_to(cr, -5, -9);
        cairo_line_to(cr, 4, 0);
        cairo_line_to(cr, -5, 9);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 1, 0.85, 0.4, 0.55);
            cairo_set_line_width(cr, 9);
        } else {
            cairo_set_source_rgba(cr, 1, 1, 0.92, 1);
            cairo_set_line_width(cr, 3.5);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

int TokenFrame(BsxSheet& s, const BsxSheet::Painter& paint) {
    return s.AddPictureFrame(kToken, kToken, -kToken / 2, -kToken / 2, paint);
}
int CellFrame(BsxSheet& s, const BsxSheet::Painter& paint) { return s.AddPictureFrame(kCell, kCell, 0, 0, paint); }

// A glowing two-headed arrow from a cell's centre (the frame's origin) to a
// neighbour's centre at (dx, dy), reaching a little past both; a light
// picture, since it is added onto the board.
int SwapArrowFrame(BsxSheet& s, double dx, double dy) {
    const double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
    constexpr double kOver = 14, kHalfWidth = 7, kHead = 20, kHeadHalf = 17, kMargin = 24;
    const double x1 = -ux * kOver, y1 = -uy * kOver, x2 = dx + ux * kOver, y2 = dy + uy * kOver;
    const int left = static_cast<int>(std::floor(std::min(x1, x2) - kMargin));
    const int top = static_cast<int>(std::floor(std::min(y1, y2) - kMargin));
    const int w = static_cast<int>(std::ceil(std::max(x1, x2) + kMargin)) - left;
    const int h = static_cast<int>(std::ceil(std::max(y1, y2) + kMargin)) - top;
    return s.AddPictureFrame(w, h, left, top, [=](cairo_t* cr) {
        cairo_translate(cr, -left, -top);
        const double nx = -uy, ny = ux;  // across the arrow
        const auto at = [&](double along, double across) {
            return std::pair<double, double>{x1 + ux * along + nx * across, y1 + uy * along + ny * across};
        };
        const double total = len + 2 * kOver;
        const std::vector<std::pair<double, double>> outline = {
            at(0, 0),
            at(kHead, kHeadHalf),
            at(kHead, kHalfWidth),
            at(total - kHead, kHalfWidth),
            at(total - kHead, kHeadHalf),
            at(total, 0),
            at(total - kHead, -kHeadHalf),
            at(total - kHead, -kHalfWidth),
            at(kHead, -kHalfWidth),
            at(kHead, -kHeadHalf),
        };
        PolygonPath(cr, 0, 0, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int pass = 0; pass < 3; ++pass) {
            static const double widths[3] = {16, 9, 0};
            static const double alphas[3] = {0.18, 0.35, 0};
            if (pass < 2) {
                cairo_set_source_rgba(cr, 1.0, 0.75, 0.3, alphas[pass]);
                cairo_set_line_width(cr, widths[pass]);
                cairo_stroke_preserve(cr);
            } else {
                cairo_pattern_t* g = cairo_pattern_create_linear(x1, y1, x2, y2);
                Stop(g, 0, {1.0, 0.95, 0.7}, 0.95);
                Stop(g, 0.5, {1.0, 0.8, 0.35}, 0.85);
                Stop(g, 1, {1.0, 0.95, 0.7}, 0.95);
                FillWith(cr, g);
            }
        }
    });
}

void AddAnim(BsxSheet& s, int expected, const std::string& id, const std::vector<int>& frames, bool loop = false) {
    const int idx = s.AddFramesAnimation(id, frames, 10, loop);
    if (idx != expected) std::fprintf(stderr, "tiles.bsx: animation %s landed at %d, not %d\n", id.c_str(), idx, expected);
}

// The board under its tiles. Every tile fills its whole cell with it, so the
// board is opaque: the level's background (a moon, a lit sky) never shows
// through the slabs or as lines along the gaps between them.
const Rgb kBoardBase = FromHex(0x1A1533);

// The tile of a cell: a soft rounded slab on the board; layered tiles are
// warmer and carry a frosted pattern that gets denser with each layer.
void PaintTile(cairo_t* cr, Rgb base, double alpha, int layers, bool morph) {
    cairo_rectangle(cr, 0, 0, kCell, kCell);
    Source(cr, kBoardBase);
    cairo_fill(cr);
    RoundedRect(cr, 2, 2, kCell - 4, kCell - 4, 9);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kCell);
    Stop(p, 0, Lighter(base, 0.12), alpha);
    Stop(p, 1, Darker(base, 0.12), alpha);
    FillAndOutline(cr, p, {1, 1, 1}, 0.10, 1.5);
    if (layers > 0) {
        const Rgb frost = Lighter(FromHex(0xE8B84A), 0.15 * (3 - layers));
        for (int i = 0; i < layers; ++i) {
            const double inset = 7 + i * 7;
            RoundedRect(cr, inset, inset, kCell - 2 * inset, kCell - 2 * inset, 8 - i * 2);
            FillAndOutline(cr, frost, 0.25 + 0.12 * i, Lighter(frost, 0.5), 0.6, 1.6);
        }
        for (int i = 0; i < layers * 2; ++i) // small glints
            Sparkle(cr, 14 + (i * 23) % 44, 12 + (i * 17) % 46, 3.5, {1, 1, 1}, 0.7);
    }
    if (morph) { // a swirl marks tiles that change their token every turn
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_path(cr);
        for (int i = 0; i <= 60; ++i) {
            const double a = i * 0.2, r = 4 + i * 0.42;
            const double x = 35 + std::cos(a) * r, y = 35 + std::sin(a) * r;
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_set_source_rgba(cr, 0.85, 0.6, 1.0, 0.35);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

// The five tile frames of the board's checkerboard: dark, dark with one to
// three layers (warmer as the layers grow), light.
std::vector<int> TileFrames(BsxSheet& s, Rgb dark, Rgb light, Rgb layerTint, double alpha, bool morph) {
    std::vector<int> frames;
    frames.push_back(CellFrame(s, [&](cairo_t* cr) { PaintTile(cr, dark, alpha, 0, morph); }));
    for (int l = 1; l <= 3; ++l)
        frames.push_back(CellFrame(s, [&](cairo_t* cr) { PaintTile(cr, Mix(dark, layerTint, 0.3 * l), 0.85, l, morph); }));
    frames.push_back(CellFrame(s, [&](cairo_t* cr) { PaintTile(cr, light, alpha, 0, morph); }));
    return frames;
}

// A board border strip along side bit (1 top, 2 right, 4 bottom, 8 left) of a hole cell.
void PaintEdge(cairo_t* cr, int mask) {
    const double t = 6;
    auto strip = [&](double x, double y, double w, double h, double gx0, double gy0, double gx1, double gy1) {
        cairo_pattern_t* p = cairo_pattern_create_linear(gx0, gy0, gx1, gy1);
        cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.93, 0.75, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0.95, 0.75, 0.45, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.35, 0.2, 0.3, 0.0);
        cairo_rectangle(cr, x, y, w, h);
        FillWith(cr, p);
    };
    if (mask & 1) strip(0, 0, kCell, t, 0, 0, 0, t);
    if (mask & 4) strip(0, kCell - t, kCell, t, 0, kCell, 0, kCell - t);
    if (mask & 8) strip(0, 0, t, kCell, 0, 0, t, 0);
    if (mask & 2) strip(kCell - t, 0, t, kCell, kCell, 0, kCell - t, 0);
}

// A corner piece of the border: a quarter ring at corner c (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left).
void PaintCorner(cairo_t* cr, int c) {
    const double cx = (c == 1 || c == 2) ? kCell : 0, cy = (c >= 2) ? kCell : 0;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 7);
    cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.93, 0.75, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.95, 0.75, 0.45, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.35, 0.2, 0.3, 0.0);
    cairo_arc(cr, cx, cy, 7, 0, 2 * kPi);
    FillWith(cr, p);
}

// The conveyor belt: straight (vertical, moving up as the frame grows) or the
// curve from the left edge to the bottom edge (moving from left to bottom).
void PaintBelt(cairo_t* cr, bool curve, int frame) {
    const double phase = frame / 9.0;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    auto bandPath = [&](double offset) {
        cairo_new_path(cr);
        if (!curve) {
            cairo_move_to(cr, 35 + offset, 0);
            cairo_line_to(cr, 35 + offset, kCell);
        } else {
            cairo_arc(cr, 0, kCell, 35 - offset, -kPi / 2, 0);
        }
    };
    // drawn additively over the tiles: light colours brighten, dark ones vanish
    bandPath(0);
    cairo_set_source_rgba(cr, 0.30, 0.40, 0.70, 0.35);
    cairo_set_line_width(cr, 46);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        bandPath(side * 21);
        cairo_set_source_rgba(cr, 0.75, 0.78, 0.9, 0.9);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // Cleats across the belt, shifted by the frame. They look the same from
    // either end: a belt that runs the other way is the same picture with its
    // frames played backwards (mirrored pieces only reverse the animation), so
    // an arrow here would point against the motion on half the belts.
    const int count = 3;
    for (int i = -1; i <= count; ++i) {
        const double u = (i + phase) / count; // 0..1 along the path
        double x, y, ang;
        if (!curve) {
            x = 35;
            y = kCell - u * kCell;
            ang = 0;
        } else {
            const double a = -kPi / 2 + u * kPi / 2;
            x = std::cos(a) * 35;
            y = kCell + std::sin(a) * 35;
            ang = a; // along the radius, across the band
        }
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, ang);
        cairo_new_path(cr);
        cairo_move_to(cr, -14, 0);
        cairo_line_to(cr, 14, 0);
        cairo_set_source_rgba(cr, 1.0, 0.82, 0.35, 0.9);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void PaintSwirl(cairo_t* cr, Rgb c, bool second) {
    const double cx = 34, cy = 34;
    Glow(cr, cx, cy, 32, c, second ? 0.45 : 0.9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int arm = 0; arm < 3; ++arm) {
        cairo_new_path(cr);
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            const double a = arm * 2 * kPi / 3 + t * 3.2 * (second ? -1 : 1);
            const double r = 4 + t * 26;
            const double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        Source(cr, Lighter(c, second ? 0.7 : 0.4), 1.0);
        cairo_set_line_width(cr, second ? 3.0 : 5.5);
        cairo_stroke(cr);
    }
    Glow(cr, cx, cy, 9, {1, 1, 1}, 0.8);
}

void PaintBadge(cairo_t* cr, Rgb c, bool blink) {
    const double cx = 15, cy = 15, r = 13;
    cairo_arc(cr, cx, cy + 1, r, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 4, cy - 5, 1, cx, cy, r);
    Stop(p, 0, Lighter(c, blink ? 0.8 : 0.4));
    Stop(p, 1, blink ? Lighter(c, 0.3) : Darker(c, 0.35));
    FillAndOutline(cr, p, {1, 1, 1}, 0.9, 2);
}

// A dark crack through the points, as a crate splinters.
void Crack(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_set_source_rgba(cr, 0.15, 0.08, 0.03, 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// A wooden crate, cracked by stage (0 whole, 1 cracked, 2 splintered).
void PaintCrate(cairo_t* cr, int stage) {
    const Rgb wood = FromHex(0xB07A45);
    RoundedRect(cr, 5, 7, 54, 54, 6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    RoundedRect(cr, 4, 4, 56, 56, 6);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 4, 0, 60);
    Stop(p, 0, Lighter(wood, 0.25));
    Stop(p, 1, Darker(wood, 0.3));
    FillAndOutline(cr, p, Darker(wood, 0.6), 1.0, 3);
    for (int i = 1; i < 3; ++i) { // planks
        cairo_move_to(cr, 6, 4 + i * 56 / 3.0);
        cairo_line_to(cr, 58, 4 + i * 56 / 3.0);
    }
    Source(cr, Darker(wood, 0.45), 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 10, 10); // brace
    cairo_line_to(cr, 54, 54);
    Source(cr, Darker(wood, 0.5));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    if (stage >= 1) Crack(cr, {{40, 4}, {34, 20}, {44, 30}, {38, 44}});
    if (stage >= 2) {
        Crack(cr, {{4, 36}, {20, 32}, {26, 46}, {22, 60}});
        cairo_new_path(cr);
        cairo_move_to(cr, 44, 60);
        cairo_line_to(cr, 60, 44);
        cairo_line_to(cr, 60, 60);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.02, 0.7);
        cairo_fill(cr);
    }
}

void PaintStone(cairo_t* cr, Rgb c, bool glow) {
    if (glow) Glow(cr, 32, 32, 32, FromHex(0x9FE8FF), 0.7);
    PolygonPath(cr, 32, 33, {{-24, -14}, {-10, -26}, {14, -25}, {26, -8}, {24, 16}, {6, 27}, {-18, 24}, {-27, 6}});
    cairo_pattern_t* p = cairo_pattern_create_radial(24, 22, 2, 32, 32, 34);
    Stop(p, 0, Lighter(c, 0.45));
    Stop(p, 1, Darker(c, 0.45));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Source(cr, Darker(c, 0.65));
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, 14, 24);
    cairo_line_to(cr, 26, 30);
    cairo_line_to(cr, 24, 42);
    Source(cr, Darker(c, 0.5), 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Glow(cr, 22, 20, 8, {1, 1, 1}, 0.45);
}

void PaintChain(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const int links = 6;
    const double ang = std::atan2(y1 - y0, x1 - x0);
    for (int i = 0; i < links; ++i) {
        const double t = (i + 0.5) / links;
        cairo_save(cr);
        cairo_translate(cr, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        cairo_rotate(cr, ang);
        cairo_scale(cr, 1.0, (i % 2) ? 0.45 : 0.8);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 7, 0, 2 * kPi);
        cairo_restore(cr);
        StrokeHaloAndCore(cr, {0.15, 0.15, 0.2}, 0.7, 5.5, {0.82, 0.84, 0.9}, 1, 3);
    }
}

void PaintPadlock(cairo_t* cr, double cx, double cy) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - 4, 7, kPi, 2 * kPi);
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 1);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    RoundedRect(cr, cx - 10, cy - 4, 20, 16, 3);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - 4, 0, cy + 12);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.85, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.5, 0.1);
    FillAndOutline(cr, p, {0.35, 0.2, 0.05}, 1, 1.5);
    cairo_arc(cr, cx, cy + 3, 2.5, 0, 2 * kPi);
    cairo_fill(cr);
}

void PaintHammer(cairo_t* cr, double px, double py, double hx, double hy) {
    // handle from the pivot (px, py) to the head centre (hx, hy)
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, hx, hy);
    cairo_set_source_rgba(cr, 0.25, 0.12, 0.05, 1);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, hx, hy);
    cairo_set_source_rgba(cr, 0.78, 0.52, 0.28, 1);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_rotate(cr, std::atan2(hy - py, hx - px));
    RoundedRect(cr, -9, -20, 18, 40, 4);
    cairo_pattern_t* p = cairo_pattern_create_linear(-9, 0, 9, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.95, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.48, 0.6);
    FillAndOutline(cr, p, {0.15, 0.15, 0.25}, 1, 2.5);
    cairo_restore(cr);
}

void PaintBomb(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, 1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.55, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.08, 0.14);
    FillWith(cr, p);
    RoundedRect(cr, cx - 6, cy - r - 6, 12, 9, 2);
    cairo_set_source_rgba(cr, 0.6, 0.6, 0.7, 1);
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy - r - 6);
    cairo_curve_to(cr, cx + 4, cy - r - 14, cx + 12, cy - r - 10, cx + 14, cy - r - 16);
    cairo_set_source_rgba(cr, 0.8, 0.65, 0.4, 1);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    Glow(cr, cx + 14, cy - r - 16, 9, FromHex(0xFFD040), 1.0);
    Sparkle(cr, cx + 14, cy - r - 16, 6, {1, 1, 0.9}, 1);
    Glow(cr, cx - r * 0.4, cy - r * 0.4, r * 0.3, {1, 1, 1}, 0.5);
}

void PaintShuffle(cairo_t* cr, double cx, double cy, double r) {
    Glow(cr, cx, cy, r * 1.2, FromHex(0x9FD0FF), 0.35);
    for (int i = 0; i < 2; ++i) {
        const double a0 = i * kPi + 0.3, a1 = a0 + kPi - 0.6;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r * 0.7, a0, a1);
        cairo_set_source_rgba(cr, 0.1, 0.15, 0.35, 0.8);
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r * 0.7, a0, a1);
        cairo_set_source_rgba(cr, 0.55, 0.85, 1.0, 1);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        const double ex = cx + std::cos(a1) * r * 0.7, ey = cy + std::sin(a1) * r * 0.7;
        Arrow(cr, ex, ey, -std::sin(a1), std::cos(a1), 22, FromHex(0x8FE0FF), 1);
    }
}

bool BuildTiles(const Context& ctx) {
    BsxSheet s("tiles");
        // 0-5 the six colour tokens
    for (int k = 0; k < 6; ++k)
        AddAnim(s, k, "TOKEN_" + std::to_string(k), {TokenFrame(s, [&](cairo_t* cr) {
                    PaintTokenGem(cr, k, 32, 32, 26);
                })});
    // 6 colour bomb
    AddAnim(s, 6, "COLOUR_BOMB", {TokenFrame(s, [&](cairo_t* cr) {
                Glow(cr, 32, 32, 32, {1, 1, 1}, 0.35);
                cairo_arc(cr, 32, 32, 24, 0, 2 * kPi);
                cairo_pattern_t* p = cairo_pattern_create_radial(24, 24, 2, 32, 32, 26);
                cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.35, 0.55);
                cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.05, 0.12);
                FillAndOutline(cr, p, {0.95, 0.9, 1}, 0.9, 2.5);
                for (int i = 0; i < 6; ++i) {
                    const double a = i * kPi / 3 + 0.3;
                    const Rgb c = FromHex(kTokenColours[i]);
                    Glow(cr, 32 + std::cos(a) * 13, 32 + std::sin(a) * 13, 7, c, 1);
                    cairo_arc(cr, 32 + std::cos(a) * 13, 32 + std::sin(a) * 13, 3.5, 0, 2 * kPi);
                    Source(cr, Lighter(c, 0.4));
                    cairo_fill(cr);
                }
                Sparkle(cr, 32, 32, 8, {1, 1, 1}, 1);
            })});
    // 7 locks: frames 0 and 1 single chain (two directions), frame 2 double chain with a padlock
    {
        int f0 = TokenFrame(s, [](cairo_t* cr) { PaintChain(cr, 6, 6, 58, 58); });
        int f1 = TokenFrame(s, [](cairo_t* cr) { PaintChain(cr, 58, 6, 6, 58); });
        int f2 = TokenFrame(s, [](cairo_t* cr) {
            PaintChain(cr, 6, 6, 58, 58);
            PaintChain(cr, 58, 6, 6, 58);
            PaintPadlock(cr, 32, 34);
        });
        AddAnim(s, 7, "LOCKS", {f0, f1, f2});
    }
    // 8 tiles: 0 and 4 checkerboard, 1-3 layers, 5 booster target
    {
        std::vector<int> frames = TileFrames(s, FromHex(0x272B56), FromHex(0x3D4682), FromHex(0x6A4A7A), 0.78, false);
        frames.push_back(CellFrame(s, [](cairo_t* cr) {
            RoundedRect(cr, 3, 3, kCell - 6, kCell - 6, 10);
            FillAndOutline(cr, {1, 0.9, 0.6}, 0.25, {1, 0.95, 0.75}, 1.0, 4);
        }));
        AddAnim(s, 8, "TILES", frames);
        // 9 hole edges 1-15, corners 16-19 (frame 0 unused: a mask of 0 draws nothing)
        std::vector<int> edges{s.AddEmptyFrame()};
        for (int m = 1; m <= 15; ++m) edges.push_back(CellFrame(s, [m](cairo_t* cr) { PaintEdge(cr, m); }));
        for (int c = 0; c < 4; ++c) edges.push_back(CellFrame(s, [c](cairo_t* cr) { PaintCorner(cr, c); }));
        AddAnim(s, 9, "HOLE_EDGES", edges);
    }
    // 10 selection glow: corner brackets, bottom-right, bottom-left, top-right, top-left;
    // then the tutorial's swap arrows, drawn additively at the first cell's centre
    // and turned towards the second: 4 to the cell above (a neighbour in a row or
    // column), 5 to the cell above and right (a diagonal neighbour)
    {
        std::vector<int> frames;
        const int corners[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
        for (auto& c : corners) {
            frames.push_back(CellFrame(s, [&c](cairo_t* cr) {
                const double x = c[0] ? kCell - 5 : 5, y = c[1] ? kCell - 5 : 5;
                const double sx = c[0] ? -1 : 1, sy = c[1] ? -1 : 1;
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                for (int pass = 0; pass < 2; ++pass) {
                    cairo_move_to(cr, x, y + sy * 22);
                    cairo_line_to(cr, x, y);
                    cairo_line_to(cr, x + sx * 22, y);
                    if (pass == 0) cairo_set_source_rgba(cr, 1, 0.8, 0.3, 0.5), cairo_set_line_width(cr, 9);
                    else cairo_set_source_rgba(cr, 1, 1, 0.85, 1), cairo_set_line_width(cr, 3.5);
                    cairo_stroke(cr);
                }
            }));
        }
        frames.push_back(SwapArrowFrame(s, 0.0, -kCell));
        frames.push_back(SwapArrowFrame(s, kCell, -kCell));
        AddAnim(s, 10, "SELECT_GLOW", frames);
    }
    // 11 collectable: the treasure as a gold and a silver star coin
    {
        int f0 = TokenFrame(s, [](cairo_t* cr) { PaintTreasure(cr, 32, 32, 24, false); });
        int f1 = TokenFrame(s, [](cairo_t* cr) { PaintTreasure(cr, 32, 32, 24, true); });
        AddAnim(s, 11, "COLLECTABLE", {f0, f1});
    }
    // 12 lock-3 cover: a block of ice over the token
    AddAnim(s, 12, "ICE_COVER", {TokenFrame(s, [](cairo_t* cr) {
                RoundedRect(cr, 2, 2, 60, 60, 9);
                cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 64, 64);
                cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.97, 1.0, 0.75);
                cairo_pattern_add_color_stop_rgba(p, 1, 0.45, 0.75, 0.95, 0.55);
                FillAndOutline(cr, p, {1, 1, 1}, 0.95, 2.5);
                cairo_move_to(cr, 10, 22);
                cairo_line_to(cr, 22, 10);
                cairo_move_to(cr, 12, 34);
                cairo_line_to(cr, 34, 12);
                cairo_move_to(cr, 40, 56);
                cairo_line_to(cr, 56, 40);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            })});
    // 13 line marks: chevrons along +/- the power's direction, pairs for row, column and both diagonals
    {
        const double dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
        std::vector<int> frames;
        for (auto& d : dirs) {
            const double len = std::hypot(d[0], d[1]);
            const double ux = d[0] / len, uy = d[1] / len;
            for (int sign = 1; sign >= -1; sign -= 2)
                frames.push_back(TokenFrame(s, [=](cairo_t* cr) {
                    Chevron(cr, 32 + sign * ux * 22, 32 + sign * uy * 22, sign * ux, sign * uy);
                }));
        }
        AddAnim(s, 13, "LINE_MARKS", frames);
    }
    // 14 kind 8: a spreading bramble
    AddAnim(s, 14, "BRAMBLE", {TokenFrame(s, [](cairo_t* cr) {
                const Rgb leaf = FromHex(0x3E8E4A);
                for (int i = 0; i < 7; ++i) {
                    const double a = i * 2 * kPi / 7;
                    cairo_save(cr);
                    cairo_translate(cr, 32 + std::cos(a) * 12, 32 + std::sin(a) * 12);
                    cairo_rotate(cr, a);
                    cairo_scale(cr, 1.0, 0.6);
                    cairo_arc(cr, 0, 0, 14, 0, 2 * kPi);
                    cairo_restore(cr);
                    cairo_pattern_t* p = cairo_pattern_create_radial(28, 26, 2, 32, 32, 30);
                    Stop(p, 0, Lighter(leaf, 0.4));
                    Stop(p, 1, Darker(leaf, 0.35));
                    FillAndOutline(cr, p, Darker(leaf, 0.6), 1.0, 1.8);
                }
                for (int i = 0; i < 5; ++i) { // thorns
                    const double a = i * 2 * kPi / 5 + 0.4;
                    cairo_arc(cr, 32 + std::cos(a) * 8, 32 + std::sin(a) * 8, 3, 0, 2 * kPi);
                    cairo_set_source_rgba(cr, 0.9, 0.3, 0.4, 1);
                    cairo_fill(cr);
                }
            })});
    // 15 placeholder (cleared at the level intro)
    AddAnim(s, 15, "PLACEHOLDER", {TokenFrame(s, [](cairo_t* cr) {
                cairo_arc(cr, 32, 32, 20, 0, 2 * kPi);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
                cairo_set_line_width(cr, 3);
                double dash[] = {5, 5};
                cairo_set_dash(cr, dash, 2, 0);
                cairo_stroke(cr);
            })});
    // 16 kind 10: a stone block (frame 1 glowing)
    AddAnim(s, 16, "STONE", {TokenFrame(s, [](cairo_t* cr) { PaintStone(cr, FromHex(0x8A8FA8), false); }),
                             TokenFrame(s, [](cairo_t* cr) { PaintStone(cr, FromHex(0x8A8FA8), true); })});
    // 17 countdown badges: 0 B, 1 A, 2 B blinking, 3 A blinking
    {
        const Rgb b = FromHex(0x3C6DE0), a = FromHex(0xE0553C);
        auto badge = [&](Rgb c, bool blink) {
            return s.AddPictureFrame(30, 30, -15, -15, [=](cairo_t* cr) { PaintBadge(cr, c, blink); });
        };
        AddAnim(s, 17, "COUNTDOWN_BADGES", {badge(b, false), badge(a, false), badge(b, true), badge(a, true)});
    }
    // 18-23 3 by 3 power per colour: the gem in a glowing frame
    for (int k = 0; k < 6; ++k)
        AddAnim(s, 18 + k, "POWER_AREA_" + std::to_string(k), {TokenFrame(s, [&](cairo_t* cr) {
                    const Rgb c = FromHex(kTokenColours[k]);
                    Glow(cr, 32, 32, 32, Lighter(c, 0.5), 0.8);
                    RoundedRect(cr, 5, 5, 54, 54, 10);
                    cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.95);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                    PaintTokenGem(cr, k, 32, 32, 22);
                    for (int i = 0; i < 4; ++i)
                        Sparkle(cr, (i & 1) ? 55 : 9, (i & 2) ? 55 : 9, 6, {1, 1, 0.9}, 1);
                })});
    // 24 portal swirls: frames 2k and 2k+1 for pair k
    {
        const unsigned pairColours[8] = {0x6FD8FF, 0xFF8AD8, 0xA6FF6F, 0xFFC56F,
                                         0xB28CFF, 0x6FFFD0, 0xFF7A7A, 0xF0F0F0};
        std::vector<int> frames;
        for (unsigned c : pairColours)
            for (int second = 0; second < 2; ++second)
                frames.push_back(s.AddPictureFrame(68, 68, -34, -34, [=](cairo_t* cr) {
                    PaintSwirl(cr, FromHex(c), second != 0);
                }));
        AddAnim(s, 24, "PORTALS", frames);
    }
    // 25 conveyor curve, 26 straight conveyor: 9 frames of belt motion each
    for (int curve = 1; curve >= 0; --curve) {
        std::vector<int> frames;
        for (int f = 0; f < 9; ++f) frames.push_back(CellFrame(s, [=](cairo_t* cr) { PaintBelt(cr, curve != 0, f); }));
        AddAnim(s, curve ? 25 : 26, curve ? "CONVEYOR_CURVE" : "CONVEYOR_STRAIGHT", frames, true);
    }
    // 27 kind 9: a crystal cluster that spreads (frame 1 glowing)
    {
        auto crystal = [&](bool glow) {
            return TokenFrame(s, [=](cairo_t* cr) {
                if (glow) Glow(cr, 32, 32, 32, FromHex(0xE0A0FF), 0.8);
                const double spikes[5][3] = {{-0.5, 26, 8}, {0.0, 30, 10}, {0.55, 24, 8}, {-1.1, 18, 6}, {1.15, 18, 6}};
                for (auto& sp : spikes) {
                    cairo_save(cr);
                    cairo_translate(cr, 32, 54);
                    cairo_rotate(cr, sp[0]);
                    PolygonPath(cr, 0, 0, {{-sp[2], 0}, {-sp[2] * 0.8, -sp[1] * 0.75}, {0, -sp[1] * 1.5}, {sp[2] * 0.8, -sp[1] * 0.75}, {sp[2], 0}});
                    cairo_pattern_t* p = cairo_pattern_create_linear(-sp[2], 0, sp[2], 0);
                    cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.6, 1.0);
                    cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.12, 0.55);
                    FillAndOutline(cr, p, {0.2, 0.05, 0.3}, 1, 2);
                    cairo_restore(cr);
                }
            });
        };
        AddAnim(s, 27, "CRYSTALS", {crystal(false), crystal(true)});
    }
    // 28-33 both-diagonals power per colour: the gem crossed by two bright bands
    for (int k = 0; k < 6; ++k)
        AddAnim(s, 28 + k, "POWER_DIAGONALS_" + std::to_string(k), {TokenFrame(s, [&](cairo_t* cr) {
                    PaintTokenGem(cr, k, 32, 32, 26);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    for (int d = 0; d < 2; ++d) {
                        cairo_move_to(cr, d ? 50 : 14, 14);
                        cairo_line_to(cr, d ? 14 : 50, 50);
                    }
                    StrokeHaloAndCore(cr, {1, 1, 1}, 0.45, 9, {1, 1, 0.95}, 1, 3.5);
                })});
    // 34-36 are not drawn by the board; they keep the positions of the later animations
    for (int i = 34; i <= 36; ++i) AddAnim(s, i, "UNUSED_" + std::to_string(i), {s.AddEmptyFrame()});
    // 37 obstacle stages: a crate, cracked, splintered
    AddAnim(s, 37, "CRATE", {TokenFrame(s, [](cairo_t* cr) { PaintCrate(cr, 0); }),
                             TokenFrame(s, [](cairo_t* cr) { PaintCrate(cr, 1); }),
                             TokenFrame(s, [](cairo_t* cr) { PaintCrate(cr, 2); })});
    // 38 kind 6: a boulder that falls and breaks beside matches
    AddAnim(s, 38, "BOULDER", {TokenFrame(s, [](cairo_t* cr) { PaintStone(cr, FromHex(0xA88A6A), false); })});
    // 39 flight strip: a seamless band of light, one tile of 48 by 24 centred on its line; the band
    // fills the tile's height so it fades to nothing at both sides (cut short, it was a hard-edged bar)
    AddAnim(s, 39, "FLIGHT_STRIP", {s.AddPictureFrame(48, 24, 0, -12, [](cairo_t* cr) {
                cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 24);
                constexpr int kStops = 12;
                for (int i = 0; i <= kStops; ++i) {
                    const double at = static_cast<double>(i) / kStops, bell = std::sin(kPi * at);
                    cairo_pattern_add_color_stop_rgba(p, at, 1, 0.8 + 0.2 * bell, 1, 0.9 * bell * bell);
                }
                cairo_rectangle(cr, 0, 0, 48, 24);
                FillWith(cr, p);
                for (int i = 0; i < 2; ++i) Glow(cr, 12 + i * 24, 12, 8, {1, 0.95, 0.8}, 0.9);
            })});
    // 40 exit arrows: 0 up (near the bottom), 1 right (near the left), 2 down (near the top), 3 left (near the right)
    {
        const Rgb c = FromHex(0x7CFF9A);
        std::vector<int> frames;
        frames.push_back(CellFrame(s, [=](cairo_t* cr) { Arrow(cr, 35, 52, 0, -1, 28, c, 0.95); }));
        frames.push_back(CellFrame(s, [=](cairo_t* cr) { Arrow(cr, 18, 35, 1, 0, 28, c, 0.95); }));
        frames.push_back(CellFrame(s, [=](cairo_t* cr) { Arrow(cr, 35, 18, 0, 1, 28, c, 0.95); }));
        frames.push_back(CellFrame(s, [=](cairo_t* cr) { Arrow(cr, 52, 35, -1, 0, 28, c, 0.95); }));
        AddAnim(s, 40, "EXIT_ARROWS", frames);
    }
    // 41 morph tiles: as the tiles, with a swirl
    {
        AddAnim(s, 41, "MORPH_TILES",
                TileFrames(s, FromHex(0x3B2C5C), FromHex(0x4B3A78), FromHex(0x7A4A8A), 0.8, true));
    }
    // 42 blast of two colour bombs
    AddAnim(s, 42, "BLAST", {s.AddPictureFrame(200, 200, -100, -100, [](cairo_t* cr) {
                Glow(cr, 100, 100, 100, FromHex(0xFFE6A0), 0.9);
                std::vector<std::pair<double, double>> pts;
                for (int i = 0; i < 24; ++i) {
                    const double a = i * kPi / 12;
                    const double r = (i % 2) ? 40 : 92;
                    pts.push_back({std::cos(a) * r, std::sin(a) * r});
                }
                PolygonPath(cr, 100, 100, pts);
                cairo_pattern_t* p = cairo_pattern_create_radial(100, 100, 5, 100, 100, 95);
                cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
                cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.85, 0.4, 0.9);
                cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.4, 0.2, 0.0);
                FillWith(cr, p);
            })});
    // 43 area booster (a bomb), 44 single booster (a hammer pivoting at the origin,
    // its head lands on the cell 70 units to the left after a swing of 1 radian)
    AddAnim(s, 43, "BOOSTER_AREA", {TokenFrame(s, [](cairo_t* cr) { PaintBomb(cr, 30, 36, 22); })});
    AddAnim(s, 44, "BOOSTER_SINGLE", {s.AddPictureFrame(80, 90, -70, -82, [](cairo_t* cr) {
                PaintHammer(cr, 70, 82, 70 - 38, 82 - 59);
            })});
    // 45 shuffle booster
    AddAnim(s, 45, "BOOSTER_SHUFFLE", {s.AddPictureFrame(120, 120, -60, -60, [](cairo_t* cr) { PaintShuffle(cr, 60, 60, 50); })});
    // 46 collectable fall arrows by gravity: 0 up, 1 right, 2 down, 3 left, just outside the token
    {
        const double d[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        std::vector<int> frames;
        for (auto& v : d)
            frames.push_back(s.AddPictureFrame(90, 90, -45, -45, [=](cairo_t* cr) {
                Arrow(cr, 45 + v[0] * 31, 45 + v[1] * 31, v[0], v[1], 16, FromHex(0xFFE070), 1);
            }));
        AddAnim(s, 46, "COLLECT_ARROWS", frames);
    }
    if (s.AnimationCount() != 47) {
        std::fprintf(stderr, "tiles.bsx: %d animations, expected 47\n", s.AnimationCount());
        return false;
    }
    return s.Write(ctx.Data() / "levels" / "tiles.bsx");
}

// The in-game display's sheet. The board reads the width of the panel
// (animation 0, frame 0) to keep its viewport clear of it, and draws the
// booster cursor (animation 11: 0 the hammer, 1 the bomb).
// The in-game panel in the top-left corner. Its places follow the tutorial
// pointers, whose points are fixed in display units from that corner: the
// goals pointer's tip at (100, 50) points up and left at the goal, with its
// body lying down and right of the tip (so the moves stay clear of it), and
// the booster pointers point down at x = 40, 106 and 173 from y = 330.
constexpr int kPanelW = 236, kPanelH = 430;
constexpr int kSlotY = 366;
constexpr int kSlotX[3] = {40, 106, 173};

void PanelBox(cairo_t* cr, double x0, double y0, double x1, double y1) {
    RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, 14);
    FillAndOutline(cr, {0, 0, 0}, 0.25, {1, 1, 1}, 0.12, 1.5);
}

void PaintPanel(cairo_t* cr) {
    RoundedRect(cr, 4, 4, kPanelW - 8, kPanelH - 8, 22);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kPanelH);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.22, 0.18, 0.42, 0.92);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.10, 0.08, 0.24, 0.92);
    FillAndOutline(cr, p, {1.0, 0.85, 0.55}, 0.9, 3);
    PanelBox(cr, 14, 12, 122, 180);   // goals: the task and the tile layers
    PanelBox(cr, 134, 12, 226, 100);  // moves
    PanelBox(cr, 14, 188, 226, 302);  // score and its bar
}

void AddHudAnim(BsxSheet& s, int expected, const std::string& id, const std::vector<int>& frames) {
    const int idx = s.AddFramesAnimation(id, frames);
    if (idx != expected) std::fprintf(stderr, "igm_int.bsx: animation %s landed at %d, not %d\n", id.c_str(), idx, expected);
}

bool BuildHud(const Context& ctx) {
    BsxSheet s("igm_int");
    // 0: panel; points: moves counter, two labels, score text, task icon, task counter, layer figure
    AddHudAnim(s, 0, "PANEL", {s.AddPictureFrame(kPanelW, kPanelH, 0, 0, PaintPanel,
                                                 {{180, 58, 0}, {180, 24, 0}, {120, 208, 0}, {120, 242, 0},
                                                  {64, 40, 0}, {64, 90, 0}, {64, 146, 0}})});
    // 1: frame over the panel; points 0-2 anchor the booster slots
    AddHudAnim(s, 1, "PANEL_OVERLAY",
               {s.AddPictureFrame(kPanelW, 104, 0, kSlotY - 52, [](cairo_t* cr) {
                    RoundedRect(cr, 6, 4, 206, 96, 16);
                    cairo_set_source_rgba(cr, 1.0, 0.85, 0.55, 0.6);
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                }, {{kSlotX[0], kSlotY, 0}, {kSlotX[1], kSlotY, 0}, {kSlotX[2], kSlotY, 0}})});
    // 2: slot art, icons 0-2 (hammer, bomb, shuffle) then backgrounds 3-5; an
    // icon's box is the slot's hit box and point 0 places its colour badge
    {
        constexpr double k = 52.0 / 64.0;  // the icons drawn at 52 of their 64 units
        std::vector<int> frames;
        frames.push_back(s.AddPictureFrame(52, 52, -26, -26, [](cairo_t* cr) {
            cairo_scale(cr, k, k);
            PaintHammer(cr, 48, 54, 26, 22);
        }, {{16, 16, 0}}));
        frames.push_back(s.AddPictureFrame(52, 52, -26, -26, [](cairo_t* cr) {
            cairo_scale(cr, k, k);
            PaintBomb(cr, 30, 38, 18);
        }, {{16, 16, 0}}));
        frames.push_back(s.AddPictureFrame(52, 52, -26, -26, [](cairo_t* cr) {
            cairo_scale(cr, k, k);
            PaintShuffle(cr, 32, 32, 26);
        }, {{16, 16, 0}}));
        for (int i = 0; i < 3; ++i)
            frames.push_back(s.AddPictureFrame(60, 60, -30, -30, [](cairo_t* cr) {
                cairo_arc(cr, 30, 30, 28, 0, 2 * kPi);
                cairo_pattern_t* p = cairo_pattern_create_radial(23, 22, 2, 30, 30, 29);
                cairo_pattern_add_color_stop_rgba(p, 0, 0.45, 0.4, 0.7, 1);
                cairo_pattern_add_color_stop_rgba(p, 1, 0.15, 0.12, 0.3, 1);
                FillAndOutline(cr, p, {1, 0.85, 0.55}, 0.9, 2.5);
            }));
        AddHudAnim(s, 2, "SLOTS", frames);
    }
    AddHudAnim(s, 3, "SLOT_LOCK", {s.AddPictureFrame(40, 40, -20, -20, [](cairo_t* cr) { PaintPadlock(cr, 20, 22); })});
    // 4: score bar back; its bounding box is the bar rectangle, the span of
    // the fill, which keeps clear of the back's ends by the fill's round caps
    // (drawn outside the span) and a small margin
    constexpr int kFillH = 20, kFillCap = 10, kBackX = 26, kBackY = 266, kBackW = 184, kBackH = 26;
    constexpr int kFillMargin = (kBackH - kFillH) / 2;
    {
        const int back = s.AddModule(kBackW, kBackH, [](cairo_t* cr) {
            RoundedRect(cr, 1, 1, kBackW - 2, kBackH - 2, 12);
            FillAndOutline(cr, {0, 0, 0}, 0.45, {1, 1, 1}, 0.35, 1.5);
        });
        const int inset = kFillCap + kFillMargin;
        AddHudAnim(s, 4, "SCORE_BAR",
                   {s.AddFrame({s.AddFrameModule(back, kBackX, kBackY)},
                               {kBackX + inset, kBackY, kBackW - 2 * inset, kBackH})});
    }
    {
        auto star = [&](bool lit) {
            return s.AddPictureFrame(28, 28, -14, -14, [=](cairo_t* cr) {
                GemPath(cr, GemShape::Star, 14, 14, 12);
                if (lit) cairo_set_source_rgb(cr, 1, 0.85, 0.2);
                else cairo_set_source_rgba(cr, 0.5, 0.5, 0.6, 0.9);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0.2, 0.1, 0, 0.9);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            });
        };
        AddHudAnim(s, 5, "BAR_STARS", {star(false), star(true)});
    }
    // 6: bar fill, centred on the bar's middle line: the left cap ends where
    // the span starts, the middle tiles the span, the right cap starts where
    // it ends; the caps are the two round ends of one pill
    {
        auto piece = [&](int w, int ox, double pillX) {
            return s.AddPictureFrame(w, kFillH, ox, -kFillH / 2, [=](cairo_t* cr) {
                cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kFillH);
                cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.9, 0.45);
                cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.5, 0.1);
                cairo_set_source(cr, p);
                RoundedRect(cr, pillX, 0, 2 * kFillCap + 20, kFillH, kFillH / 2 - 0.5);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
            });
        };
        AddHudAnim(s, 6, "BAR_FILL",
                   {piece(kFillCap, -kFillCap, 0), piece(20, 0, -kFillCap), piece(kFillCap, 0, -kFillCap - 20)});
    }
    {
        auto tick = [&](double scale) {
            return s.AddPictureFrame(32, 32, -16, -16, [=](cairo_t* cr) {
                cairo_translate(cr, 16, 16);
                cairo_scale(cr, scale, scale);
                cairo_move_to(cr, -10, 0);
                cairo_line_to(cr, -3, 8);
                cairo_line_to(cr, 11, -9);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                StrokeHaloAndCore(cr, {0, 0.3, 0}, 0.6, 8, {0.5, 1, 0.5}, 1.0, 4.5);
            });
        };
        AddHudAnim(s, 7, "TICKS", {tick(1.0), tick(0.8)});
    }
    {
        // task icons by task kind, the goal pictures of the level windows at 48 of their 64 units
        std::vector<int> frames;
        for (int k = 0; k < 50; ++k)
            frames.push_back(s.AddPictureFrame(48, 48, -24, -24, [=](cairo_t* cr) {
                cairo_scale(cr, 48.0 / 64.0, 48.0 / 64.0);
                PaintGoalIcon(cr, k);
            }));
        AddHudAnim(s, 8, "TASK_ICONS", frames);
    }
    // 9: the tile-layer figure, the count of layers left written over its
    // middle in the display's gold font: two stacked tiles like the layers'
    // goal picture, the front one dark so that the gold digits read on it.
    AddHudAnim(s, 9, "LAYER_FIGURE", {s.AddPictureFrame(48, 48, -24, -24, [](cairo_t* cr) {
                                          RoundedRect(cr, 12, 2, 34, 34, 6);
                                          FillAndOutline(cr, FromHex(0x7A62C0), 1.0, FromHex(0x1C1040), 1.0, 1.5);
                                          RoundedRect(cr, 5, 9, 36, 36, 6);
                                          FillAndOutline(cr, FromHex(0x2E2A6E), 1.0, FromHex(0xB79CF0), 1.0, 2.5);
                                      })});
    {
        std::vector<int> frames;
        for (int k = 0; k < 6; ++k)
            frames.push_back(s.AddPictureFrame(26, 26, -13, -13, [=](cairo_t* cr) {
                PaintTokenGem(cr, k, 13, 13, 10);
            }));
        AddHudAnim(s, 10, "TYPE_BADGES", frames);
    }
    // 11: booster cursor, 0 the hammer (pointer at the head), 1 the bomb
    AddHudAnim(s, 11, "BOOSTER_CURSOR",
               {s.AddPictureFrame(80, 90, -32, -23, [](cairo_t* cr) { PaintHammer(cr, 70, 82, 32, 23); }),
                s.AddPictureFrame(64, 64, -30, -36, [](cairo_t* cr) { PaintBomb(cr, 30, 36, 22); })});
    return s.Write(ctx.Data() / "interfaces" / "igm_int.bsx");
}

bool BuildBoardSheets(const Context& ctx) { return BuildTiles(ctx) && BuildHud(ctx); }

} // namespace

MKDATA_GENERATOR("sheets_board", 40, BuildBoardSheets);

} // namespace mkdata
