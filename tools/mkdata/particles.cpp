// Data/particles.bsx: the particle sheet. Every animation position the code
// addresses (media/ParticleIndices.h) is filled with the steps it needs;
// the others hold a soft dot so a stray index still draws something small.
// Most pictures are white or light grey so the game's tint colours them;
// debris pieces carry their own colours. Every frame is centred on its
// origin, because particles scale and spin about it.
//
// Image 0 starts with the ribbon-tail strips, 508 dots tall in a 512 atlas,
// so image 0 is 512 by 512: the tails divide texture coordinates by the
// image size, which equals the texture size only for power-of-two sides.

#include "Bsx.h"
#include "Generator.h"
#include "Paint.h"
#include "media/ParticleIndices.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mkdata {
namespace {

constexpr int kAtlas = 512;
constexpr int kPadding = 2;

const Rgb kWhite{1, 1, 1};
const Rgb kLanternLight{1.0, 0.82, 0.58};

// A radial glow: bright core fading to nothing at radius r.
void Glow(cairo_t* cr, double cx, double cy, double r, double core, double peak = 1.0, Rgb c = kWhite) {
    RadialGlow(cr, cx, cy, r, c, peak, core, 0.55);
}

// A soft ring of radius r and width w.
void Ring(cairo_t* cr, double cx, double cy, double r, double w, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, std::max(0.0, r - w), cx, cy, r + w);
    Stop(p, 0.0, kWhite, 0.0);
    Stop(p, 0.5, kWhite, alpha);
    Stop(p, 1.0, kWhite, 0.0);
    cairo_arc(cr, cx, cy, r + w, 0, 2 * kPi);
    FillWith(cr, p);
}

// A pointed star of n tips, inner radius ri and outer ro, with a glow under it.
void Star(cairo_t* cr, double cx, double cy, double ro, double ri, int n, double turn, double alpha, Rgb c = kWhite) {
    Glow(cr, cx, cy, ro * 1.3, 0.25, 0.45 * alpha, c);
    cairo_new_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        const double a = turn + i * kPi / n - kPi / 2;
        const double r = (i % 2 == 0) ? ro : ri;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, ro);
    Stop(p, 0.0, c, alpha);
    Stop(p, 1.0, {c.r * 0.92, c.g * 0.92, c.b * 0.92}, 0.85 * alpha);
    FillWith(cr, p);
}

// A streak along x: a thin bright line with a soft glow, length l.
void Streak(cairo_t* cr, double cx, double cy, double l, double w, double angle, double alpha, Rgb c = kWhite) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, l / 2, w / 2);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    Stop(p, 0.0, c, alpha);
    Stop(p, 0.35, c, alpha * 0.6);
    Stop(p, 1.0, c, 0.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    FillWith(cr, p);
    cairo_restore(cr);
}

// Rays out of a centre: n soft spokes.
void Rays(cairo_t* cr, double cx, double cy, double r, int n, double turn, double alpha) {
    for (int i = 0; i < n; ++i) {
        const double a = turn + 2 * kPi * i / n;
        Streak(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, r, r * 0.12, a, alpha);
    }
    Glow(cr, cx, cy, r * 0.35, 0.3, alpha);
}

// A bubble: a thin rim with a highlight.
void Bubble(cairo_t* cr, double cx, double cy, double r, double squash) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0 + squash, 1.0 - squash);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, r * 0.6, 0, 0, r);
    Stop(p, 0.0, kWhite, 0.08);
    Stop(p, 0.8, kWhite, 0.55);
    Stop(p, 1.0, kWhite, 0.0);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    FillWith(cr, p);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_arc(cr, -r * 0.35, -r * 0.35, r * 0.18, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// An irregular chip of debris in colour c with a light edge and a dark rim
// line, so it reads on light and dark boards alike.
void Chip(cairo_t* cr, double cx, double cy, double r, int seed, Rgb c) {
    cairo_new_path(cr);
    const int n = 5 + seed % 3;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n + seed * 0.7;
        const double rr = r * (0.65 + 0.35 * std::fabs(std::sin(seed * 1.9 + i * 2.3)));
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    Stop(p, 0.0, {std::min(1.0, c.r + 0.3), std::min(1.0, c.g + 0.3), std::min(1.0, c.b + 0.3)}, 1.0);
    Stop(p, 1.0, c, 1.0);
    FillAndOutline(cr, p, {c.r * 0.4, c.g * 0.4, c.b * 0.4}, 0.9, 1.2);
}

// A leaf in an autumn colour.
void Leaf(cairo_t* cr, double cx, double cy, double r, Rgb c, double turn) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -r);
    cairo_curve_to(cr, r * 0.8, -r * 0.4, r * 0.6, r * 0.6, 0, r);
    cairo_curve_to(cr, -r * 0.6, r * 0.6, -r * 0.8, -r * 0.4, 0, -r);
    FillAndOutline(cr, c, 0.95, {c.r * 0.5, c.g * 0.5, c.b * 0.5}, 0.9, 1.0);
    cairo_move_to(cr, 0, -r * 0.8);
    cairo_line_to(cr, 0, r * 0.9);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// One centred picture of w by h painted by fn(cr, cx, cy, step).
using StepPainter = std::function<void(cairo_t*, double, double, int)>;

struct AnimSpec {
    int w, h;
    int steps;
    bool loop;
    int duration; // hundredths of a second per step
    StepPainter paint;
};

int Centred(BsxSheet& s, int w, int h, const std::function<void(cairo_t*)>& paint) {
    return s.AddPictureFrame(w, h, -w / 2, -h / 2, paint);
}

std::map<int, AnimSpec> Specs() {
    std::map<int, AnimSpec> m;
    m[PANIM_SPARKLE_SMALL] = {32, 32, 2, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Star(cr, x, y, k ? 14 : 10, 3, 4, 0, 1.0);
    }};
    m[PANIM_SPARK] = {32, 32, 7, true, 8, [](cairo_t* cr, double x, double y, int k) {
        if (k < 4) {
            Glow(cr, x, y, 8 + 2 * k, 0.2);
            Streak(cr, x, y, 26, 3, k * kPi / 4, 0.9);
        } else {
            Glow(cr, x, y, 10 + 3 * (k - 4), 0.15, 0.9);
        }
    }};
    m[PANIM_STAR_SPARKLE] = {48, 48, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Star(cr, x, y, 22, 3, 4, 0, 1.0);
        Star(cr, x, y, 12, 2, 4, kPi / 4, 0.8);
    }};
    m[PANIM_GLOW_SOFT] = {128, 128, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Glow(cr, x, y, 62, 0.15, 0.45);
        Rays(cr, x, y, 60, 12, 0, 0.2);
    }};
    m[PANIM_GLOW_TRAIL] = {64, 32, 6, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Streak(cr, x, y, 30 + 6 * k, 8 + 2 * k, 0, 0.9);
        Glow(cr, x + 10, y, 6 + k, 0.3);
    }};
    m[PANIM_RAY] = {64, 16, 3, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Streak(cr, x, y, 40 + 10 * k, 6 + k * 2, 0, 1.0);
    }};
    m[PANIM_RING] = {128, 128, 2, false, 10, [](cairo_t* cr, double x, double y, int k) {
        if (k == 0) {
            Ring(cr, x, y, 52, 8, 0.9);
        } else {
            Ring(cr, x, y, 46, 14, 0.7);
            Rays(cr, x, y, 60, 8, kPi / 8, 0.4);
        }
    }};
    // Also drawn eight times larger under the won level's stars, twice over and
    // added on: soft rays, so that the window stays readable through them.
    m[PANIM_HALO] = {96, 96, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Rays(cr, x, y, 46, 12, 0, 0.3);
        Ring(cr, x, y, 30, 6, 0.45);
    }};
    m[PANIM_RAYS] = {64, 64, 6, true, 8, [](cairo_t* cr, double x, double y, int k) {
        Rays(cr, x, y, 30, 6 + 2 * (k % 3), k * kPi / 12, 0.8);
    }};
    m[PANIM_FLASH] = {128, 128, 2, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Glow(cr, x, y, 62, k ? 0.35 : 0.12, 1.0);
    }};
    m[PANIM_LETTER_BANNER] = {256, 64, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 124, 26);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        Stop(p, 0.0, {0.35, 0.2, 0.55}, 0.95);
        Stop(p, 0.7, {0.2, 0.1, 0.35}, 0.8);
        Stop(p, 1.0, {0.1, 0.05, 0.2}, 0.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        FillWith(cr, p);
        cairo_restore(cr);
        Streak(cr, x, y - 18, 220, 3, 0, 0.8);
        Streak(cr, x, y + 18, 220, 3, 0, 0.8);
    }};
    // The map's ambient lights are emitted several times a second at the same
    // few places and drawn additively, so each one is faint and warm: a
    // dozen of them on top of each other must still not burn out to white.
    m[PANIM_MAP_LIGHT] = {64, 64, 10, false, 10, [](cairo_t* cr, double x, double y, int k) {
        if (k < 6)
            Glow(cr, x, y, 14 + 3 * k, 0.2, 0.8);
        else if (k < 8)
            Streak(cr, x, y, 56, 8, 0, 0.16, kLanternLight); // falling light shafts
        else
            Star(cr, x, y, 14, 4, k == 8 ? 6 : 8, 0, 0.14, kLanternLight);
    }};
    m[PANIM_GLOW] = {96, 96, 6, false, 10, [](cairo_t* cr, double x, double y, int k) {
        switch (k) {
        case 3: Ring(cr, x, y, 34, 10, 0.8); Glow(cr, x, y, 24, 0.2, 0.5); break;
        case 4: Glow(cr, x, y, 46, 0.3, 1.0); break;
        case 5: Glow(cr, x, y, 46, 0.05, 0.9); break;
        case 0:
        case 1: Glow(cr, x, y, 22 + 8 * k, 0.5, 0.16, kLanternLight); break;  // the map's rising glows
        default: Glow(cr, x, y, 22 + 8 * k, 0.15, 0.9); break;
        }
    }};
    m[PANIM_BUBBLE] = {32, 32, 10, true, 6, [](cairo_t* cr, double x, double y, int k) {
        Bubble(cr, x, y, 11, 0.08 * std::sin(k * 2 * kPi / 10));
    }};
    m[PANIM_SPARK_LONG] = {48, 48, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Streak(cr, x, y, 44, 6, 0, 1.0);
        Streak(cr, x, y, 20, 4, kPi / 2, 0.8);
        Glow(cr, x, y, 8, 0.3);
    }};
    m[PANIM_TILE_PIECES] = {24, 24, 18, false, 10, [](cairo_t* cr, double x, double y, int k) {
        const Rgb tones[6] = {{0.55, 0.62, 0.80}, {0.45, 0.52, 0.72}, {0.36, 0.42, 0.62},
                              {0.80, 0.55, 0.78}, {0.70, 0.45, 0.70}, {0.60, 0.36, 0.62}};
        Chip(cr, x, y, 10, k, tones[(k / 3) % 6]);
    }};
    m[PANIM_COVER_PIECES] = {28, 28, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Chip(cr, x, y, 12, 3, {0.85, 0.88, 0.95});
    }};
    m[PANIM_LOCK_PIECES] = {24, 24, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Chip(cr, x, y, 10, 5, {0.72, 0.74, 0.80});
    }};
    m[PANIM_STREAK_SPARK] = {32, 32, 4, true, 5, [](cairo_t* cr, double x, double y, int k) {
        Star(cr, x, y, 12 + (k % 2) * 3, 2.5, 4, k * kPi / 8, 1.0);
    }};
    m[PANIM_FIXED_PIECES] = {24, 24, 4, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Chip(cr, x, y, 10, k + 7, {0.50, 0.46, 0.44});
    }};
    m[PANIM_STAGE_1_PIECES] = {28, 28, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Chip(cr, x, y, 12, 2, {0.75, 0.90, 0.98});
    }};
    m[PANIM_STAGE_2_PIECES] = {28, 28, 3, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Chip(cr, x, y, 12, k + 11, {0.60, 0.80, 0.95});
    }};
    m[PANIM_OBSTACLE_PIECES] = {28, 28, 3, false, 10, [](cairo_t* cr, double x, double y, int k) {
        Chip(cr, x, y, 12, k + 17, {0.62, 0.48, 0.34});
    }};
    m[PANIM_LEAF] = {32, 32, 5, false, 10, [](cairo_t* cr, double x, double y, int k) {
        const Rgb c[5] = {{0.90, 0.55, 0.15}, {0.85, 0.30, 0.15}, {0.95, 0.78, 0.25},
                          {0.60, 0.70, 0.25}, {0.75, 0.40, 0.20}};
        Leaf(cr, x, y, 13, c[k], k * 0.6);
    }};
    m[PANIM_SHOCKWAVE] = {160, 160, 8, false, 10, [](cairo_t* cr, double x, double y, int k) {
        const double t = (k + 1) / 8.0;
        Ring(cr, x, y, 12 + 60 * t, 6 + 6 * t, 0.9 * (1.0 - 0.6 * t));
        if (k < 3) Glow(cr, x, y, 30 - 6 * k, 0.3, 0.8);
    }};
    m[PANIM_STAR] = {32, 32, 5, true, 6, [](cairo_t* cr, double x, double y, int k) {
        const double pulse = 0.8 + 0.2 * std::cos(k * 2 * kPi / 5);
        Star(cr, x, y, 14 * pulse, 5.5 * pulse, 5, 0, 1.0);
    }};
    m[PANIM_SPREADING_PIECES] = {24, 24, 1, false, 10, [](cairo_t* cr, double x, double y, int) {
        Chip(cr, x, y, 10, 23, {0.55, 0.25, 0.60});
    }};
    return m;
}

// The tail texture: a soft bell across the ribbon (u), even along it (v),
// in four widths. The ribbons are added, and several often run along one
// row (the streaks of a row of line powers, bonus flights leaving the move
// counter), so the bell comes down to nothing at both sides with no
// shoulder and peaks well below white: added up they stay a glow with soft
// edges rather than a hard white bar the ribbon's width.
void PaintTailStrip(cairo_t* cr, int w, int h, int k) {
    constexpr double kPeak = 0.45;
    constexpr int kStops = 24;
    const double power = 4.0 - 2.0 * k / 3.0; // the widest bell, cos^2, at step 3
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    for (int i = 0; i <= kStops; ++i) {
        const double at = static_cast<double>(i) / kStops;
        Stop(p, at, kWhite, kPeak * std::pow(std::sin(kPi * at), power));
    }
    cairo_rectangle(cr, 0, 0, w, h);
    FillWith(cr, p);
}

bool BuildParticles(const Context& ctx) {
    BsxSheet s("particles", kAtlas, kPadding);
    const int stripW = 32, stripH = kAtlas - 2 * kPadding;
    std::vector<int> tailFrames;
    for (int k = 0; k < 4; ++k) {
        const int module = s.AddModule(stripW, stripH, [=](cairo_t* cr) { PaintTailStrip(cr, stripW, stripH, k); });
        if (module < 0) return false;
        const int fm = s.AddFrameModule(module, -stripW / 2, -stripH / 2);
        tailFrames.push_back(s.AddFrame({fm}, {-stripW / 2, -stripH / 2, stripW, stripH}));
    }

    const std::map<int, AnimSpec> specs = Specs();
    const int dot = Centred(s, 16, 16, [](cairo_t* cr) { Glow(cr, 8, 8, 7, 0.2); });
    for (int anim = 0; anim < PANIM_COUNT; ++anim) {
        std::vector<int> frames;
        bool loop = false;
        int duration = 10;
        if (anim == PANIM_TAIL) {
            frames = tailFrames;
        } else if (auto it = specs.find(anim); it != specs.end()) {
            const AnimSpec& spec = it->second;
            loop = spec.loop;
            duration = spec.duration;
            for (int k = 0; k < spec.steps; ++k) {
                const int f = Centred(s, spec.w, spec.h,
                                      [&](cairo_t* cr) { spec.paint(cr, spec.w / 2.0, spec.h / 2.0, k); });
                if (f < 0) return false;
                frames.push_back(f);
            }
        } else {
            frames.push_back(dot);
        }
        char id[48];
        std::snprintf(id, sizeof id, "PARTICLE_%02d", anim);
        s.AddFramesAnimation(id, frames, duration, loop);
    }
    return s.Write(ctx.Data() / "particles.bsx");
}

} // namespace

MKDATA_GENERATOR("particles", 45, BuildParticles);

} // namespace mkdata
