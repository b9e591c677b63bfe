// The world map's sheets: two night-time pages of 80 level nodes along a
// winding path over island chapters, the common node, star, cover and marker
// art, and the map display's panel and buttons. Animation indices follow the
// order the map and its display address them.

#include "Bsx.h"
#include "Generator.h"
#include "Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using mkdata::BsxSheet;
using mkdata::Context;
using mkdata::FillAndOutline;
using mkdata::FillWith;
using mkdata::FromHex;
using mkdata::kPi;
using mkdata::PaintPill;
using mkdata::Rgb;
using mkdata::RoundedRect;
using mkdata::Source;

constexpr int kPageW = 4000;
constexpr int kPageH = 768;
constexpr int kTileW = 1000;
constexpr int kNodes = 80;


// The chapters' island colours, warm against the night.
const Rgb kChapterColours[8] = {{0.85, 0.55, 0.30}, {0.80, 0.42, 0.38}, {0.88, 0.68, 0.36}, {0.70, 0.45, 0.55},
                                {0.90, 0.50, 0.28}, {0.78, 0.60, 0.42}, {0.86, 0.40, 0.46}, {0.92, 0.72, 0.40}};

// Node i of page p on the winding path. The path starts clear of the cover
// pieces at the page's left edge, which end 150 units into the page.
constexpr double kFirstNodeX = 220.0, kLastNodeMargin = 150.0;
void NodePos(int page, int i, double* x, double* y) {
    *x = kFirstNodeX + i * (kPageW - kFirstNodeX - kLastNodeMargin) / (kNodes - 1);
    *y = 400.0 + 190.0 * std::sin(i * 0.42 + page * 1.3) + 40.0 * std::sin(i * 1.1);
}

// A pseudo-random but repeatable sequence for the stars.
double Hash01(int n) {
    unsigned h = static_cast<unsigned>(n) * 2654435761u;
    h ^= h >> 13;
    h *= 1274126177u;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

void PaintPage(cairo_t* cr, int page, int tileX) {
    cairo_translate(cr, -tileX, 0);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kPageH);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.04, 0.16);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.14, 0.08, 0.24);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.30, 0.14, 0.20);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    for (int s = 0; s < 600; ++s) {
        const double sx = Hash01(s * 3 + page * 7919) * kPageW, sy = Hash01(s * 3 + 1 + page * 7919) * kPageH * 0.8;
        if (sx < tileX - 10 || sx > tileX + kTileW + 10) continue;
        cairo_arc(cr, sx, sy, 0.6 + 1.4 * Hash01(s * 3 + 2), 0, 2 * kPi);
        Source(cr, {1.0, 0.95, 0.8}, 0.3 + 0.6 * Hash01(s + 11));
        cairo_fill(cr);
    }
    for (int c = 0; c < 4; ++c) {
        double x0, y0, x1, y1;
        NodePos(page, c * 20, &x0, &y0);
        NodePos(page, c * 20 + 19, &x1, &y1);
        const double cx = (x0 + x1) / 2, cy = 470;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, (x1 - x0) / 2 + 110, 300);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        Source(cr, kChapterColours[page * 4 + c], 0.35);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kNodes; ++i) {
        double x, y;
        NodePos(page, i, &x, &y);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    Source(cr, {1.0, 0.80, 0.50}, 0.55);
    cairo_stroke(cr);
}

void PaintNode(cairo_t* cr, int state) {
    const Rgb fill[4] = {{0.35, 0.33, 0.40}, {1.0, 0.80, 0.30}, {0.95, 0.55, 0.25}, {1.0, 0.90, 0.55}};
    cairo_pattern_t* g = cairo_pattern_create_radial(22, 22, 2, 22, 22, 22);
    cairo_pattern_add_color_stop_rgba(g, 0, fill[state].r, fill[state].g, fill[state].b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.7, fill[state].r * 0.8, fill[state].g * 0.7, fill[state].b * 0.6, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, fill[state].r * 0.4, fill[state].g * 0.3, fill[state].b * 0.3, 0.0);
    cairo_arc(cr, 22, 22, 21, 0, 2 * kPi);
    FillWith(cr, g);
    if (state == 0) {  // a small padlock
        Source(cr, {0.15, 0.13, 0.18});
        cairo_rectangle(cr, 14, 21, 16, 12);
        cairo_fill(cr);
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 22, 21, 5, kPi, 2 * kPi);
        cairo_stroke(cr);
    }
}

void StarPath(cairo_t* cr, double cx, double cy, double r) {
    for (int k = 0; k < 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5, rr = (k % 2) ? r * 0.45 : r;
        if (k == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// A cloud of seven puffs around a 300 by 260 box; the puffs reach up to 45
// units beyond its sides and 12 beyond its top and bottom.
void PaintCloud(cairo_t* cr, int k) {
    const int w = 300, h = 260;
    for (int b = 0; b < 7; ++b) {
        const double bx = w * (0.15 + 0.7 * Hash01(k * 31 + b)), by = h * (0.3 + 0.4 * Hash01(k * 31 + b + 100));
        cairo_arc(cr, bx, by, 50 + 40 * Hash01(k * 17 + b), 0, 2 * kPi);
        Source(cr, {0.18 + 0.04 * k, 0.14, 0.26}, 0.9);
        cairo_fill(cr);
    }
}

// A cover piece: a cloud in a frame with room for all of its puffs and their
// soft edges, so none is cut straight at the frame's border. The frame's
// left edge is the cloud's, as the map places pieces by their widths.
int AddCloudFrame(BsxSheet& s, int k) {
    constexpr int kSide = 48, kTopBottom = 15;
    return s.AddPictureFrame(300 + 2 * kSide, 260 + 2 * kTopBottom, 0, -kTopBottom, [k](cairo_t* cr) {
        cairo_translate(cr, kSide, kTopBottom);
        PaintCloud(cr, k);
    });
}

bool BuildPages(const Context& ctx) {
    for (int page = 0; page < 2; ++page) {
        BsxSheet s("map" + std::to_string(page) + "_", 1024);
        // The page in tiles that overlap their neighbours by a few dots: a
        // tile's filtered edge is always drawn over the opaque inside of the
        // one beside it, so no seam of the clear colour shows between them.
        constexpr int kOverlap = 2;
        std::vector<int> fms;
        for (int t = 0; t < kPageW / kTileW; ++t) {
            const int x0 = std::max(0, t * kTileW - kOverlap);
            const int x1 = std::min(kPageW, (t + 1) * kTileW + kOverlap);
            const int m = s.AddModule(x1 - x0, kPageH, [page, x0](cairo_t* cr) { PaintPage(cr, page, x0); });
            if (m < 0) return false;
            fms.push_back(s.AddFrameModule(m, x0, 0));
        }
        std::vector<BsxSheet::Point> nodes;
        for (int i = 0; i < kNodes; ++i) {
            double x, y;
            NodePos(page, i, &x, &y);
            nodes.push_back({static_cast<int>(x), static_cast<int>(y), 0});
        }
        const int bg = s.AddFrame(fms, {0, 0, kPageW, kPageH}, nodes);
        s.AddAnimation("page", {s.AddAnimFrame(bg)});
        // ornaments: a moon in a slowly shimmering halo and a twinkling
        // lantern; the moon itself is opaque in every step (the first page
        // shows only its first step, which must not be a grey ghost of it)
        // and hangs in the sky of both pages: the second page draws it at
        // (195, 395), on its first island, so its picture is lifted above it
        std::vector<int> moon, lantern;
        for (int f = 0; f < 8; ++f) {
            const double a = 0.6 + 0.4 * std::sin(f * kPi / 4);
            moon.push_back(s.AddPictureFrame(120, 120, page == 0 ? 300 : -20, page == 0 ? 75 : -305, [a](cairo_t* cr) {
                mkdata::RadialGlow(cr, 60, 60, 60, {1.0, 0.9, 0.65}, 0.35 * a, 0.6, 0.35);
                cairo_pattern_t* face = cairo_pattern_create_radial(50, 50, 4, 60, 60, 40);
                mkdata::Stop(face, 0, {1.0, 0.97, 0.86});
                mkdata::Stop(face, 1, {0.96, 0.84, 0.58});
                cairo_arc(cr, 60, 60, 40, 0, 2 * kPi);
                FillWith(cr, face);
                const double craters[3][3] = {{48, 52, 7}, {70, 68, 9}, {64, 42, 4.5}};
                for (const auto& c : craters) {
                    cairo_arc(cr, c[0], c[1], c[2], 0, 2 * kPi);
                    Source(cr, {0.82, 0.68, 0.45}, 0.35);
                    cairo_fill(cr);
                }
            }));
            // a paper lantern, its light flickering in the halo
            lantern.push_back(s.AddPictureFrame(40, 60, -20, -30, [a](cairo_t* cr) {
                mkdata::RadialGlow(cr, 20, 32, 20, {1.0, 0.7, 0.3}, 0.55 * a, 0.5, 0.4);
                RoundedRect(cr, 11, 17, 18, 29, 7);
                cairo_pattern_t* glass = cairo_pattern_create_radial(20, 31, 2, 20, 31, 16);
                mkdata::Stop(glass, 0, {1.0, 0.93, 0.7});
                mkdata::Stop(glass, 1, {0.95, 0.5, 0.18});
                FillWith(cr, glass);
                for (double y : {24.0, 31.5, 39.0}) {
                    cairo_move_to(cr, 12, y);
                    cairo_line_to(cr, 28, y);
                }
                Source(cr, {0.55, 0.25, 0.1}, 0.5);
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
                for (double y : {13.5, 45.5}) {
                    RoundedRect(cr, 14, y, 12, 4, 1.5);
                    Source(cr, {0.3, 0.18, 0.12});
                    cairo_fill(cr);
                }
            }));
        }
        s.AddFramesAnimation("ornament_a", moon, 5, true);
        s.AddFramesAnimation("ornament_b", lantern, 5, true);
        if (!s.Write(ctx.Data() / "maps" / ("map" + std::to_string(page) + ".bsx"))) return false;
    }
    return true;
}

bool BuildCommon(const Context& ctx) {
    BsxSheet s("mapall_", 1024);
    std::vector<int> nodeFrames;
    for (int st = 0; st < 4; ++st)
        nodeFrames.push_back(s.AddPictureFrame(44, 44, -22, -22, [st](cairo_t* cr) { PaintNode(cr, st); }));
    s.AddFramesAnimation("node", nodeFrames);
    // Stars under a node, narrower than the nodes are apart so that the stars
    // of neighbouring nodes never run together.
    std::vector<int> starFrames;
    for (int n = 1; n <= 3; ++n)
        starFrames.push_back(s.AddPictureFrame(40, 16, -20, 17, [n](cairo_t* cr) {
            for (int k = 0; k < 3; ++k) {
                StarPath(cr, 7 + 13 * k, 8, 6.5);
                const Rgb star = k < n ? Rgb{1.0, 0.85, 0.3} : Rgb{0.3, 0.28, 0.35};
                FillAndOutline(cr, star, 1.0, {0.15, 0.1, 0.05}, 0.8, 1.0);
            }
        }));
    s.AddFramesAnimation("node_stars", starFrames);
    std::vector<int> covers;
    for (int k = 0; k < 6; ++k)
        covers.push_back(AddCloudFrame(s, k));
    s.AddFramesAnimation("cover", covers);
    s.AddAnimation("unused", {s.AddAnimFrame(s.AddEmptyFrame())});
    s.AddAnimation("marker", {s.AddAnimFrame(s.AddPictureFrame(40, 40, -20, -44, [](cairo_t* cr) {
        StarPath(cr, 20, 20, 18);
        Source(cr, {1.0, 0.9, 0.5});
        cairo_fill(cr);
    }))});
    return s.Write(ctx.Data() / "maps" / "mapall.bsx");
}

// The rounded plate of the display's panel.
void Plate(cairo_t* cr, double w, double h, Rgb c) {
    cairo_new_path(cr);
    const double r = std::min(18.0, h / 2 - 2);
    cairo_arc(cr, r + 1.5, r + 1.5, r, kPi, 1.5 * kPi);
    cairo_arc(cr, w - r - 1.5, r + 1.5, r, 1.5 * kPi, 2 * kPi);
    cairo_arc(cr, w - r - 1.5, h - r - 1.5, r, 0, 0.5 * kPi);
    cairo_arc(cr, r + 1.5, h - r - 1.5, r, 0.5 * kPi, kPi);
    cairo_close_path(cr);
    FillAndOutline(cr, c, 0.88, {1.0, 0.8, 0.45}, 1.0, 3);
}

// The display's art. The panel's texts sit at fixed places from the
// top-left corner (label 110, total score 210, stars 168 across); the
// overview button sits left of them in that corner, above the point its
// tutorial pointer shows from below (50, 50); the play button sits in the
// bottom-right corner below the point (-50, -80) its pointer shows from above.
bool BuildMapInterface(const Context& ctx) {
    BsxSheet s("map_interface_", 1024);
    s.AddAnimation("info_panel", {s.AddAnimFrame(s.AddPictureFrame(262, 90, 70, 0, [](cairo_t* cr) {
        Plate(cr, 262, 90, {0.18, 0.10, 0.28});
        // the count below the score is of stars: a star before it says so
        StarPath(cr, 46, 66, 10);
        FillAndOutline(cr, {1.0, 0.85, 0.3}, 1.0, {0.35, 0.2, 0.05}, 0.8, 1.2);
    }))});
    // the chapter overview: four chapter tiles on a violet button
    s.AddAnimation("but_overview", {s.AddAnimFrame(s.AddPictureFrame(62, 44, 4, 2, [](cairo_t* cr) {
        PaintPill(cr, 62, 44, FromHex(0x8A6AE0), FromHex(0x46288E), FromHex(0x1C1040), 0.25);
        for (int k = 0; k < 4; ++k) {
            RoundedRect(cr, 17 + (k % 2) * 15, 8.5 + (k / 2) * 13, 12.5, 11, 2.5);
            FillAndOutline(cr, {1.0, 0.88, 0.58}, 1.0, FromHex(0x2A1850), 0.8, 1.2);
        }
    }))});
    // the next level: a gold button with the play sign and a trail of two
    // smaller signs, in the ink of the menu buttons' arrows
    s.AddAnimation("but_play", {s.AddAnimFrame(s.AddPictureFrame(176, 64, -186, -74, [](cairo_t* cr) {
        PaintPill(cr, 176, 64, FromHex(0xFFD970), FromHex(0xD08A1E), FromHex(0x6A3E0C), 0.35);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int k = 0; k < 3; ++k) {
            const double x = 58 + 24 * k + (k == 2 ? 4 : 0), h = k == 2 ? 17 : 9, cy = 29;
            cairo_new_path(cr);
            cairo_move_to(cr, x, cy - h);
            cairo_line_to(cr, x + h * 1.25, cy);
            cairo_line_to(cr, x, cy + h);
            cairo_close_path(cr);
            const bool last = k == 2;
            FillAndOutline(cr, FromHex(0x2B1F55), last ? 1.0 : 0.45 + 0.2 * k, {1.0, 0.95, 0.8}, last ? 0.7 : 0.3, 1.5);
        }
    }))});
    return s.Write(ctx.Data() / "interfaces" / "map_interface.bsx");
}

bool BuildMapSheets(const Context& ctx) { return BuildPages(ctx) && BuildCommon(ctx) && BuildMapInterface(ctx); }

} // namespace

MKDATA_GENERATOR("sheets_map", 42, BuildMapSheets);
