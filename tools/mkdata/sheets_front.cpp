// The front screens: the splash list with its picture (Splashes/ beside the
// program), the maker picture Data/tforge.png, the loading screen
// Data/mainmenu/loading.bsx, the main-menu scene Data/mainmenu/mainmenu.bsx
// and the eight level backgrounds Data/backgrounds/back0..7.bsx. Animation
// positions are the contract with the background screens' drawing, so they
// are added strictly in index order. Warm night colours: deep blue skies,
// amber lamps, plum hills.

#include "Bsx.h"
#include "Generator.h"
#include "Paint.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace mkdata {
namespace {

constexpr int kScreenW = 1366;
constexpr int kScreenH = 768;

void Sky(cairo_t* cr, int w, int h, double top, double bottom, double warmth) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.05 + 0.02 * top, 0.04, 0.16 + 0.05 * top);
    cairo_pattern_add_color_stop_rgb(p, 0.7, 0.22 + 0.1 * warmth, 0.10, 0.26);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.55 + 0.2 * bottom, 0.28 + 0.1 * warmth, 0.16);
    cairo_rectangle(cr, 0, 0, w, h);
    FillWith(cr, p);
}

// Stars over the upper part of the sky; none inside the clear rectangle
// (x, y, w, h), where a text is written over the sky.
struct ClearRect {
    double x = 0, y = 0, w = 0, h = 0;
};
void Stars(cairo_t* cr, int w, int h, unsigned seed, ClearRect clear = {}) {
    unsigned s = seed;
    for (int i = 0; i < 120; ++i) {
        s = s * 1103515245u + 12345u;
        const double x = (s >> 8) % static_cast<unsigned>(w);
        s = s * 1103515245u + 12345u;
        const double y = (s >> 8) % static_cast<unsigned>(h * 0.6);
        if (x >= clear.x - 3 && x < clear.x + clear.w + 3 && y >= clear.y - 3 && y < clear.y + clear.h + 3) continue;
        cairo_set_source_rgba(cr, 1.0, 0.92, 0.75, 0.35 + 0.5 * ((s >> 4) % 100) / 100.0);
        cairo_arc(cr, x, y, 0.8 + ((s >> 12) % 3) * 0.5, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// A light in the night: a halo from haloInner fading out at haloOuter,
// around a solid core.
void GlowingDisc(cairo_t* cr, double x, double y, double haloInner, double haloOuter, Rgb halo, double haloAlpha,
                 Rgb haloEdge, Rgb core, double coreRadius) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, haloInner, x, y, haloOuter);
    Stop(glow, 0, halo, haloAlpha);
    Stop(glow, 1, haloEdge, 0.0);
    cairo_arc(cr, x, y, haloOuter, 0, 2 * kPi);
    FillWith(cr, glow);
    Source(cr, core);
    cairo_arc(cr, x, y, coreRadius, 0, 2 * kPi);
    cairo_fill(cr);
}

void Moon(cairo_t* cr, double x, double y, double r) {
    GlowingDisc(cr, x, y, r * 0.5, r * 3.0, {1.0, 0.8, 0.45}, 0.45, {1.0, 0.6, 0.3}, {1.0, 0.88, 0.6}, r);
}

// A band of rolling hills filling the picture below a wavy top edge.
void Hills(cairo_t* cr, int w, int h, double r, double g, double b, double phase) {
    cairo_new_path(cr);
    const auto top = [&](int x) {
        return h * 0.35 + h * 0.2 * std::sin(x * 0.006 + phase) + h * 0.1 * std::sin(x * 0.017 + phase * 2);
    };
    cairo_move_to(cr, 0, h);
    for (int x = 0; x < w; x += 8) cairo_line_to(cr, x, top(x));
    // The last point lies on the right edge, so the band reaches it at its own
    // height instead of dropping to the bottom corner over the last few dots.
    cairo_line_to(cr, w, top(w));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
}

void Lantern(cairo_t* cr, double x, double y, double size) {
    GlowingDisc(cr, x, y, 0, size * 2.5, {1.0, 0.75, 0.3}, 0.8, {1.0, 0.5, 0.1}, {1.0, 0.85, 0.5}, size * 0.5);
}

void NightScene(cairo_t* cr, int w, int h, unsigned seed, double warmth) {
    Sky(cr, w, h, 0.5, 0.4, warmth);
    Stars(cr, w, h, seed);
    Moon(cr, w * (0.2 + 0.08 * (seed % 7)), h * 0.2, 40);
    Hills(cr, w, h, 0.16, 0.07, 0.18, seed * 0.7);
}

bool WritePng(cairo_surface_t* s, const std::filesystem::path& path) {
    return cairo_surface_write_to_png(s, path.string().c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Picture(const std::filesystem::path& path, int w, int h, void (*paint)(cairo_t*, int, int)) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr, w, h);
    cairo_destroy(cr);
    const bool ok = WritePng(s, path);
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "sheets_front: cannot write %s\n", path.string().c_str());
    return ok;
}

// The maker's mark: an anvil with a spark of amber light rising off it and
// the maker's name below, on black that reaches every edge of the picture, so
// the picture's square never shows on the black screen around it.
void PaintMakerSplash(cairo_t* cr, int w, int h) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    const double cx = w / 2.0;
    // the forge's warm light on the floor, fading out well inside the edges
    cairo_pattern_t* light = cairo_pattern_create_radial(cx, h * 0.52, 0, cx, h * 0.52, w * 0.42);
    cairo_pattern_add_color_stop_rgba(light, 0, 0.45, 0.2, 0.06, 0.55);
    cairo_pattern_add_color_stop_rgba(light, 0.6, 0.18, 0.07, 0.03, 0.25);
    cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    FillWith(cr, light);

    // the anvil: a face with a horn to the left, a narrow waist and a broad foot
    const double top = h * 0.46, face = h * 0.075, waistTop = top + face, footTop = h * 0.64, foot = h * 0.06;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.30, top);                                   // tip of the horn
    cairo_curve_to(cr, cx - w * 0.22, top, cx - w * 0.18, top, cx - w * 0.14, top);
    cairo_line_to(cr, cx + w * 0.20, top);                                   // the face
    cairo_line_to(cr, cx + w * 0.20, waistTop);
    cairo_line_to(cr, cx + w * 0.10, waistTop);
    cairo_curve_to(cr, cx + w * 0.06, waistTop + h * 0.03, cx + w * 0.06, footTop - h * 0.02, cx + w * 0.14, footTop);
    cairo_line_to(cr, cx + w * 0.17, footTop + foot);                        // the foot
    cairo_line_to(cr, cx - w * 0.17, footTop + foot);
    cairo_line_to(cr, cx - w * 0.14, footTop);
    cairo_curve_to(cr, cx - w * 0.06, footTop - h * 0.02, cx - w * 0.06, waistTop + h * 0.03, cx - w * 0.10, waistTop);
    cairo_line_to(cr, cx - w * 0.14, waistTop);
    cairo_curve_to(cr, cx - w * 0.20, waistTop, cx - w * 0.25, top + face * 0.4, cx - w * 0.30, top);
    cairo_close_path(cr);
    cairo_pattern_t* iron = cairo_pattern_create_linear(0, top, 0, footTop + foot);
    cairo_pattern_add_color_stop_rgb(iron, 0, 0.62, 0.42, 0.3);
    cairo_pattern_add_color_stop_rgb(iron, 0.12, 0.36, 0.22, 0.17);
    cairo_pattern_add_color_stop_rgb(iron, 1, 0.12, 0.07, 0.07);
    FillAndOutline(cr, iron, {0.9, 0.6, 0.35}, 0.5, 1.5);

    // the spark over the face, and embers flying off it
    Lantern(cr, cx + w * 0.02, top - h * 0.12, 26);
    const double embers[][3] = {{-0.09, -0.20, 3.0}, {0.11, -0.24, 2.5}, {0.16, -0.15, 2.0}, {-0.15, -0.13, 2.2},
                                {0.05, -0.30, 1.8}, {-0.04, -0.27, 2.0}};
    for (const auto& e : embers)
        GlowingDisc(cr, cx + w * e[0], top + h * e[1], 0, e[2] * 4, {1.0, 0.7, 0.3}, 0.7, {1.0, 0.45, 0.1},
                    {1.0, 0.9, 0.6}, e[2]);

    // the maker's name
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.085);
    const char* name = "TAMSEL FORGE";
    cairo_text_extents_t ext;
    cairo_text_extents(cr, name, &ext);
    const double tx = cx - ext.width / 2 - ext.x_bearing, ty = h * 0.84;
    cairo_new_path(cr);
    cairo_move_to(cr, tx, ty);
    cairo_text_path(cr, name);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, ty - ext.height, 0, ty);
    cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.85, 0.5);
    cairo_pattern_add_color_stop_rgb(gold, 1, 0.85, 0.45, 0.15);
    FillAndOutline(cr, gold, {0.25, 0.1, 0.02}, 0.9, 1.2);
}

void PaintSplash(cairo_t* cr, int w, int h) {
    NightScene(cr, w, h, 3, 0.6);
    Lantern(cr, w * 0.5, h * 0.55, 50);
}

// The loading screen: the night scene with an empty bar frame, its lit
// overlay and the three pieces of the bar's fill.
//
// The bar's fill is drawn from the bounding box of the frame (animation 1
// frame 0), as wide as that box times the progress, as a 3-slice bar centred
// on the box's middle with its caps outside the span. So the box is the
// frame's channel narrowed by one cap at each end: the fill then covers the
// channel exactly at full progress and never leaves it at any other.
bool BuildLoading(const std::filesystem::path& dir) {
    BsxSheet sheet("loading", 2048);
    const int bg = sheet.AddPictureFrame(kScreenW, kScreenH, -kScreenW / 2, -kScreenH / 2,
                                         [](cairo_t* cr) { NightScene(cr, kScreenW, kScreenH, 1, 0.8); });
    sheet.AddAnimation("background", {sheet.AddAnimFrame(bg)});
    constexpr int kBarW = 420, kBarH = 40;
    constexpr int kChannelX = 10, kChannelY = 10, kChannelW = 400, kChannelH = 20;
    constexpr int kCap = 10;
    const int back = sheet.AddModule(kBarW, kBarH, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.12, 0.85);
        cairo_rectangle(cr, kChannelX, kChannelY, kChannelW, kChannelH);
        cairo_fill(cr);
    });
    const int frame = sheet.AddFrame({sheet.AddFrameModule(back, 0, 0)},
                                     {kChannelX + kCap, kChannelY, kChannelW - 2 * kCap, kChannelH});
    const int overlay = sheet.AddPictureFrame(kBarW, kBarH, 0, 0, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.85, 0.6, 0.3);
        cairo_set_line_width(cr, 3);
        cairo_rectangle(cr, 8.5, 8.5, 403, 23);
        cairo_stroke(cr);
    });
    sheet.AddFramesAnimation("bar", {frame, overlay});
    // One amber pill painted whole and cut into its left cap, a middle slice
    // (even along x, so it tiles) and its right cap; centred on y.
    const auto pill = [](cairo_t* cr) {
        const double w = 2 * kCap + 8, h = kChannelH, r = h / 2 - 1;
        cairo_new_sub_path(cr);
        cairo_arc(cr, w - 1 - r, h / 2, r, -kPi / 2, kPi / 2);
        cairo_arc(cr, 1 + r, h / 2, r, kPi / 2, 3 * kPi / 2);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 0.86, 0.5);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.7, 0.25);
        cairo_pattern_add_color_stop_rgb(p, 1.0, 0.8, 0.45, 0.12);
        FillWith(cr, p);
    };
    const auto piece = [&](int sx, int w, int ox) {
        const int m = sheet.AddModule(w, kChannelH, [=](cairo_t* cr) {
            cairo_translate(cr, -sx, 0);
            pill(cr);
        });
        return sheet.AddFrame({sheet.AddFrameModule(m, ox, -kChannelH / 2)}, {ox, -kChannelH / 2, w, kChannelH});
    };
    sheet.AddFramesAnimation("bar_fill", {piece(0, kCap, -kCap), piece(kCap, 8, 0), piece(kCap + 8, kCap, 0)});
    return sheet.Write(dir / "loading.bsx");
}

// Where the main menu writes its welcome and "not you" lines (centred at the
// top of the 1366-unit screen, down to the second line's descenders).
constexpr ClearRect kWelcomeBand{683 - 290, 0, 580, 64};

// The main menu: 0 the sky, 1 three hill bands (origin at their bottom-left),
// 2 the left and right groves (origin at the bottom corner of the screen they
// stand in), 3 the title (origin at its centre).
bool BuildMainMenu(const std::filesystem::path& dir) {
    BsxSheet sheet("mainmenu", 2048);
    const int bg = sheet.AddPictureFrame(kScreenW, kScreenH, 0, 0, [](cairo_t* cr) {
        Sky(cr, kScreenW, kScreenH, 0.3, 0.6, 1.0);
        // The welcome lines are written across the top middle of the sky, where
        // a star read as a stray full stop in them.
        Stars(cr, kScreenW, kScreenH, 11, kWelcomeBand);
        Moon(cr, 1050, 150, 55);
    });
    sheet.AddAnimation("sky", {sheet.AddAnimFrame(bg)});
    const double hillColours[3][3] = {{0.30, 0.13, 0.28}, {0.22, 0.09, 0.22}, {0.13, 0.05, 0.14}};
    const int hillHeights[3] = {330, 260, 190};
    std::vector<int> hills;
    for (int i = 0; i < 3; ++i) {
        const int hh = hillHeights[i];
        const double* c = hillColours[i];
        hills.push_back(sheet.AddPictureFrame(kScreenW, hh + 20, 0, -hh, [hh, c, i](cairo_t* cr) {
            Hills(cr, kScreenW, hh + 20, c[0], c[1], c[2], i * 1.3);
            if (i == 1)
                for (int k = 0; k < 6; ++k) Lantern(cr, 150 + k * 210, hh * 0.55, 8);
        }));
    }
    sheet.AddFramesAnimation("hills", hills);
    auto grove = [](cairo_t* cr, bool right) {
        for (int k = 0; k < 5; ++k) {
            const double x = right ? 380 - k * 70 : 20 + k * 70;
            const double top = 40 + (k % 3) * 60;
            cairo_set_source_rgb(cr, 0.08, 0.03, 0.09);
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x + 45, 420);
            cairo_line_to(cr, x - 45, 420);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    };
    const int left = sheet.AddPictureFrame(420, 420, 0, -420, [grove](cairo_t* cr) { grove(cr, false); });
    const int right = sheet.AddPictureFrame(420, 420, kScreenW - 420, -420, [grove](cairo_t* cr) { grove(cr, true); });
    sheet.AddFramesAnimation("groves", {left, right});
    const int title = sheet.AddPictureFrame(620, 220, -310, -110, [](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 220);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.85, 0.45);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.45, 0.2);
        cairo_set_source(cr, p);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        // Each line centred on the frame's middle, which the menu puts on
        // the screen's centre line.
        const auto centred = [cr](const char* text, double size, double baseline) {
            cairo_set_font_size(cr, size);
            cairo_text_extents_t e;
            cairo_text_extents(cr, text, &e);
            cairo_move_to(cr, 310.0 - e.width / 2.0 - e.x_bearing, baseline);
            cairo_show_text(cr, text);
        };
        centred("ZOBBO", 92, 100);
        centred("NIGHTS", 64, 185);
        cairo_pattern_destroy(p);
    });
    sheet.AddAnimation("title", {sheet.AddAnimFrame(title)});
    return sheet.Write(dir / "mainmenu.bsx");
}

bool BuildBackground(const std::filesystem::path& dir, int chapter) {
    BsxSheet sheet("back" + std::to_string(chapter) + "_", 2048);
    const int bg = sheet.AddPictureFrame(kScreenW, kScreenH, 0, 0, [chapter](cairo_t* cr) {
        NightScene(cr, kScreenW, kScreenH, 5 + static_cast<unsigned>(chapter), chapter / 7.0);
        for (int k = 0; k < 4; ++k) Lantern(cr, 200 + k * 330 + chapter * 20, 600 + (k % 2) * 40, 10);
    });
    sheet.AddAnimation("background", {sheet.AddAnimFrame(bg)});
    return sheet.Write(dir / ("back" + std::to_string(chapter) + ".bsx"));
}

bool BuildFrontSheets(const Context& ctx) {
    const std::filesystem::path splashes = ctx.out / "Splashes";
    std::filesystem::create_directories(splashes);
    std::filesystem::create_directories(ctx.Data() / "mainmenu");
    std::filesystem::create_directories(ctx.Data() / "backgrounds");
    if (!Picture(splashes / "splash0.png", 1024, 768, PaintSplash)) return false;
    {
        std::ofstream list(splashes / "splashes.xml");
        list << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Splashes>\n"
                "  <Splash fileName=\"splash0.png\" durationSeconds=\"3\"/>\n</Splashes>\n";
        if (!list) return false;
    }
    if (!Picture(ctx.Data() / "tforge.png", 512, 512, PaintMakerSplash)) return false;
    if (!BuildLoading(ctx.Data() / "mainmenu")) return false;
    if (!BuildMainMenu(ctx.Data() / "mainmenu")) return false;
    for (int chapter = 0; chapter < 8; ++chapter)
        if (!BuildBackground(ctx.Data() / "backgrounds", chapter)) return false;
    return true;
}

} // namespace

MKDATA_GENERATOR("sheets_front", 44, BuildFrontSheets);

} // namespace mkdata
