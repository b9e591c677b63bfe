// The interface layers' data: content/interfaces/interfaces.xml is copied into
// Data/interfaces/ with its signature file (the 32-bit string hash of every
// byte, little-endian), and the sprite sheet the file names in its
// SpriteCollection attribute is drawn here. The controls' drawing, the game
// panels, the menu bar, the tutorial overlay and the banner address the sheet's
// animations by position, so they are added strictly in index order.
//
// Sliced pieces follow the drawing code: a 9-slice box keeps its border outside
// the control rectangle (corner frames reach up and left of the origin), a
// 3-slice bar is centred on its y with the caps outside the span.

#include "Bsx.h"
#include "Gems.h"
#include "Generator.h"
#include "Paint.h"
#include "GoalIcon.h"

#include "core/HashedString.h"

#include <cairo.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mkdata {
namespace {

// The night palette shared with the board sheets.
const Rgb kDusk = FromHex(0x2B1F5C);
const Rgb kPlum = FromHex(0x4A2C7A);
const Rgb kGold = FromHex(0xF2C14E);
const Rgb kPaleGold = FromHex(0xFFE49A);
const Rgb kDeepGold = FromHex(0xB07A1C);
const Rgb kCream = FromHex(0xFFF6DC);
const Rgb kInk = FromHex(0x0A0C22);

// Builds the path only; the caller fills or strokes it. Ten points alternate between r and r *
// inner, 36 degrees apart, beginning straight up because cairo's y axis points down. With r = 10
// and the default inner they lie at 10, 4.5, 10 and so on. A positive turn, in radians, rotates
// the star clockwise.
void StarPath(cairo_t* cr, double cx, double cy, double r, double inner = 0.45, double turn = 0) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + turn + i * kPi / 5;
        const double rr = (i % 2) ? r * inner : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// A gold star with a warm gradient and a dark rim; empty stars are hollow slate.
void PaintStar(cairo_t* cr, double cx, double cy, double r, bool filled, double turn = 0) {
    // The inner ratio is fixed at 0.48 here, and the highlight below uses the same value so that
    // it is a scaled copy of the star.
    StarPath(cr, cx, cy, r, 0.48, turn);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (filled) {
        cairo_pattern_t* g = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
        Stop(g, 0, kPaleGold);
        Stop(g, 0.55, kGold);
        Stop(g, 1, kDeepGold);
        cairo_set_source(cr, g);
        // The fill keeps the path, because the stroke after the branch outlines this same star.
        // The gradient may be released right away: the context holds its own reference until the
        // next source is set.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        Source(cr, FromHex(0x6A4010));
    } else {
        Source(cr, FromHex(0x2A2E5E), 0.9);
        cairo_fill_preserve(cr);
        Source(cr, FromHex(0x7C78B8));
    }
    // The rim grows with the star but never falls below 1.5: r = 58 gives 4.64, while r = 5 would
    // give 0.4 and is raised to 1.5. The two meet at r = 18.75.
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    cairo_stroke(cr);
    if (filled) {
        // A highlight of 0.45 times the radius, shifted up and left, laid over the finished fill
        // and rim; hollow stars get none.
        StarPath(cr, cx - r * 0.08, cy - r * 0.12, r * 0.45, 0.48, turn);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    }
}

// Fixes the last two arguments of RadialGlow, so the glows of this sheet differ only in place,
// radius, colour and the value a.
void PaintGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double a) { RadialGlow(cr, cx, cy, r, c, a, 0.4, 0.5); }

// Adds one animation at the position the code expects; a mismatch means an
// earlier animation was added twice or left out.
bool g_orderOk = true;
// Takes frame indexes already added to the sheet. A wrong position is printed and remembered
// instead of ending the build, so one run names every animation that landed off its place; one
// extra entry shifts all those after it. BuildSheet reads g_orderOk before it writes.
void AddAnim(BsxSheet& s, int expected, const std::string& id, const std::vector<int>& frames) {
    const int idx = s.AddFramesAnimation(id, frames);
    if (idx != expected) {
        std::fprintf(stderr, "interfaces.bsx: animation %s landed at %d, not %d\n", id.c_str(), idx, expected);
        g_orderOk = false;
    }
}

// A module cut out of a larger picture: the painter sees the whole picture
// shifted so that (sx, sy) of it is the module's top-left corner.
int Slice(BsxSheet& s, int sx, int sy, int w, int h, const BsxSheet::Painter& whole) {
    // Everything is captured by value, the painter included, so the module's painter does not
    // depend on the caller's variables still being alive when it runs.
    return s.AddModule(w, h, [=](cairo_t* cr) {
        // Moves the point (sx, sy) to the module's origin: with sx = 38, column 38 of the whole
        // picture becomes column 0 of the module.
        cairo_translate(cr, -sx, -sy);
        whole(cr);
    });
}

// Cuts a module and wraps it in a frame of its own, returning the frame's index. The offset is
// used twice, for the module inside the frame and for the frame's rectangle, and the two must stay
// equal so that the rectangle covers what is drawn.
int SliceFrame(BsxSheet& s, int sx, int sy, int w, int h, int ox, int oy, const BsxSheet::Painter& whole) {
    const int m = Slice(s, sx, sy, w, h, whole);
    return s.AddFrame({s.AddFrameModule(m, ox, oy)}, {ox, oy, w, h});
}

// Nine frames of a box painted whole at (2c + t) square: corners c, edge and
// centre tiles t. The picture must be uniform along the straight edges.
std::vector<int> NineSlice(BsxSheet& s, int c, int t, const std::function<void(cairo_t*, double)>& paint) {
    // Worked through for the window box, c = 30 and t = 8: the picture is 68 square, cut at 0, 30
    // and 38, into pieces 30, 8 and 30 wide. The top-left frame sits at (-30, -30), the centre and
    // the bottom-right one at (0, 0).
    const int size = 2 * c + t;
    const BsxSheet::Painter whole = [=](cairo_t* cr) { paint(cr, size); };
    const int xs[3] = {0, c, c + t}, ws[3] = {c, t, c};
    // Offsets: the top row reaches above the origin, the left column left of it;
    // the right column and the bottom row start at their own origin.
    const int oxs[3] = {-c, 0, 0}, oys[3] = {-c, 0, 0};
    // Frames run row by row, so the index is row * 3 + col: 0 to 2 along the top, 4 the centre, 8
    // the bottom-right corner.
    std::vector<int> frames;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            frames.push_back(SliceFrame(s, xs[col], xs[row], ws[col], ws[row], oxs[col], oys[row], whole));
    return frames;
}

// Three frames of a bar painted whole at (2 cap + t) by h: caps outside the span, centred on y.
std::vector<int> ThreeSlice(BsxSheet& s, int cap, int t, int h, const std::function<void(cairo_t*, double, double)>& paint) {
    // For the gold button, cap = 26, t = 8 and h = 60 give a picture 60 wide. The left cap sits at
    // x = -26, the tile and the right cap at their own x = 0, all at y = -30.
    const int w = 2 * cap + t;
    const BsxSheet::Painter whole = [=](cairo_t* cr) { paint(cr, w, h); };
    // A braced list is evaluated left to right, so the frames are added as left cap, tile, right
    // cap. The vertical offset is an integer division; the heights passed in this sheet are even,
    // which keeps the bar exactly centred.
    return {SliceFrame(s, 0, 0, cap, h, -cap, -h / 2, whole), SliceFrame(s, cap, 0, t, h, 0, -h / 2, whole),
            SliceFrame(s, cap + t, 0, cap, h, 0, -h / 2, whole)};
}

// Concentric rounded outlines over a flat fill: uniform along every straight edge.
void PaintPanelBox(cairo_t* cr, double size, double inset, double radius, Rgb fill, double fillAlpha, Rgb rim,
                   double rimWidth, bool shadow) {
    // Four nested rectangles of alpha 0.08 overlap, so the shadow deepens inward to about 0.28
    // where all four cover (1 - 0.92^4). The outermost fills the whole picture, which makes inset
    // the room the shadow shows in.
    if (shadow) {
        for (int i = 0; i < 4; ++i) {
            RoundedRect(cr, i, i, size - 2 * i, size - 2 * i, radius + inset - i);
            cairo_set_source_rgba(cr, 0, 0, 0.05, 0.08);
            cairo_fill(cr);
        }
    }
    // One coordinate and one length serve both axes, as the box is square. The corner arcs end at
    // inset + radius, and this must not exceed the slice corner c or the arcs would run into the
    // stretched tiles: the window box has 6 + 22 = 28 against c = 30.
    const double x = inset, w = size - 2 * inset;
    RoundedRect(cr, x, x, w, w, radius);
    Source(cr, kInk);
    cairo_fill(cr);
    // From here each layer moves inward and loses the same amount of radius, which keeps the
    // corners concentric. For the window box the layers begin at 6 (ink), 7.5 (rim), 9.5 (lighter
    // half of the rim), 11.5 (ink) and 13 (face), with the radius falling from 22 to 15.
    RoundedRect(cr, x + 1.5, x + 1.5, w - 3, w - 3, radius - 1.5);
    Source(cr, rim);
    cairo_fill(cr);
    RoundedRect(cr, x + 1.5 + rimWidth * 0.5, x + 1.5 + rimWidth * 0.5, w - 3 - rimWidth, w - 3 - rimWidth,
                radius - 1.5 - rimWidth * 0.5);
    Source(cr, Mix(rim, {1, 1, 1}, 0.45));
    cairo_fill(cr);
    const double i = x + 1.5 + rimWidth;
    RoundedRect(cr, i, i, size - 2 * i, size - 2 * i, radius - 1.5 - rimWidth);
    Source(cr, kInk);
    cairo_fill(cr);
    RoundedRect(cr, i + 1.5, i + 1.5, size - 2 * i - 3, size - 2 * i - 3, radius - 3 - rimWidth);
    // The face replaces the opaque layers below it instead of blending with them, so fillAlpha
    // becomes the panel's real opacity; blended over solid ink, 0.97 would come out fully opaque.
    // The operator belongs to the context and is set back afterwards for later drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Source(cr, fill, fillAlpha);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A round badge with a gold rim and a navy face; the icon is painted on top.
void PaintRoundButton(cairo_t* cr, double cx, double cy, double r, Rgb face) {
    // Expects no open path on entry, since cairo_arc draws a line from the current point if there
    // is one. The shadow is the same disc 2 lower, so a picture needs r + 2 below the centre: r =
    // 17 at 20 reaches 39 of 40.
    cairo_arc(cr, cx, cy + 2, r, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.4);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    Source(cr, kInk);
    cairo_fill(cr);
    cairo_pattern_t* rim = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
    Stop(rim, 0, kPaleGold);
    Stop(rim, 1, kDeepGold);
    // The radii r, r - 1.5 and r - 5 leave an ink ring 1.5 wide and a gold rim 3.5 wide around the
    // face.
    cairo_arc(cr, cx, cy, r - 1.5, 0, 2 * kPi);
    FillWith(cr, rim);
    // The gradient starts from a small circle above the centre, so the light spot sits high on the
    // face, as if lit from the top like the rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy - r * 0.4, r * 0.1, cx, cy, r);
    Stop(g, 0, Mix(face, {1, 1, 1}, 0.25));
    Stop(g, 1, face);
    cairo_arc(cr, cx, cy, r - 5, 0, 2 * kPi);
    FillWith(cr, g);
}

// Path only. The first corner lies at the given angle, so the angle is the direction the triangle
// points in: 0 right, kPi / 2 down, kPi left, -kPi / 2 up. r runs from the centre to a corner,
// which puts the flat side only r / 2 behind the centre.
void Triangle(cairo_t* cr, double cx, double cy, double r, double angle) {
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        const double a = angle + i * 2 * kPi / 3;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Paints the current path. Note begins its second head without a new path after this call, so it
// relies on the path being used up here.
void FillGold(cairo_t* cr) {
    FillAndOutline(cr, kGold, 1.0, FromHex(0x5A3A10), 1.0, 1.5);
}

// Strokes the current path twice, first an ink halo 3 wider than the core, which leaves 1.5 of ink
// on each side; width 5 gives a halo of 8. The round cap and join stay set on the context after
// the call.
void StrokeIcon(cairo_t* cr, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    StrokeHaloAndCore(cr, kInk, 0.8, width + 3, kPaleGold, 1.0, width);
}

// Two separate lines that enclose no area, so the path has to be stroked. r is measured along each
// axis and the tips therefore lie 1.41 r from the centre: 12.7 for r = 9.
void CrossPath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    cairo_move_to(cr, cx + r, cy - r);
    cairo_line_to(cr, cx - r, cy + r);
}

// An open line of three points, also meant for stroking. At (22, 22) with r = 11 it runs (11, 22),
// (18.7, 29.7), (33, 14.3).
void CheckPath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r, cy);
    cairo_line_to(cr, cx - r * 0.3, cy + r * 0.7);
    cairo_line_to(cr, cx + r, cy - r * 0.7);
}

// The body ends at 0.1 r right of the centre, which leaves the rest of the radius for the waves or
// the cross.
void Speaker(cairo_t* cr, double cx, double cy, double r, bool on) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r, cy - r * 0.35);
    cairo_line_to(cr, cx - r * 0.45, cy - r * 0.35);
    cairo_line_to(cr, cx + r * 0.1, cy - r * 0.85);
    cairo_line_to(cr, cx + r * 0.1, cy + r * 0.85);
    cairo_line_to(cr, cx - r * 0.45, cy + r * 0.35);
    cairo_line_to(cr, cx - r, cy + r * 0.35);
    cairo_close_path(cr);
    FillGold(cr);
    cairo_new_path(cr);
    if (on) {
        cairo_arc(cr, cx + r * 0.15, cy, r * 0.5, -0.8, 0.8);
        // Without a new sub-path cairo would join the end of the first wave to the start of the
        // second with a straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + r * 0.15, cy, r * 0.85, -0.8, 0.8);
        StrokeIcon(cr, 3);
    } else {
        // The cross spans 0.32 r to 0.92 r, clear of the body and still inside the radius.
        CrossPath(cr, cx + r * 0.62, cy, r * 0.3);
        StrokeIcon(cr, 3);
    }
}

void Note(cairo_t* cr, double cx, double cy, double r, bool on) {
    cairo_arc(cr, cx - r * 0.45, cy + r * 0.55, r * 0.3, 0, 2 * kPi);
    FillGold(cr);
    cairo_arc(cr, cx + r * 0.55, cy + r * 0.35, r * 0.3, 0, 2 * kPi);
    FillGold(cr);
    cairo_new_path(cr);
    // One open line makes the left stem, the slanted beam and the right stem. Each stem stands
    // 0.28 r right of its head's centre, just inside the head's edge at 0.3 r, so head and stem
    // join without a gap.
    cairo_move_to(cr, cx - r * 0.17, cy + r * 0.55);
    cairo_line_to(cr, cx - r * 0.17, cy - r * 0.75);
    cairo_line_to(cr, cx + r * 0.83, cy - r * 0.95);
    cairo_line_to(cr, cx + r * 0.83, cy + r * 0.35);
    StrokeIcon(cr, 3);
    // The muted note keeps its full picture and gets a red stroke across it, drawn last so that it
    // lies on top.
    if (!on) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - r, cy - r);
        cairo_line_to(cr, cx + r, cy + r);
        cairo_set_source_rgba(cr, 0.95, 0.3, 0.35, 1);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// Sixteen arcs of 22.5 degrees alternate between r for a tooth and 0.72 r for a gap. cairo_arc
// first draws a line from the current point to its own start, and these lines form the flanks of
// the teeth.
void Gear(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = i * kPi / teeth, a1 = (i + 1) * kPi / teeth;
        const double rr = (i % 2) ? r * 0.72 : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a0), cy + rr * std::sin(a0));
        cairo_arc(cr, cx, cy, rr, a0, a1);
    }
    cairo_close_path(cr);
    // Starts the hole as a separate outline, so no line links it to the teeth.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r * 0.32, 2 * kPi, 0);
    // Under the even-odd rule the inner circle is a hole whichever way it is wound. The rule stays
    // on the context, so the default is put back once the gear is painted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillGold(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The leaf covers -0.85 r to 0.25 r and the arrow 0.45 r to 1.05 r, so the icon reaches slightly
// past r on the right.
void Door(cairo_t* cr, double cx, double cy, double r) {
    RoundedRect(cr, cx - r * 0.85, cy - r, r * 1.1, r * 2, 3);
    FillGold(cr);
    cairo_arc(cr, cx + r * 0.05, cy + r * 0.1, r * 0.1, 0, 2 * kPi);
    Source(cr, kInk);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + r * 0.45, cy);
    cairo_line_to(cr, cx + r * 1.05, cy);
    cairo_move_to(cr, cx + r * 0.8, cy - r * 0.3);
    cairo_line_to(cr, cx + r * 1.05, cy);
    cairo_line_to(cr, cx + r * 0.8, cy + r * 0.3);
    StrokeIcon(cr, 3);
}

void Padlock(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    // With y pointing down, the angles from kPi to 2 kPi trace the upper half circle. The line
    // after it continues into the right leg; the left leg is a sub-path of its own.
    cairo_arc(cr, cx, cy - r * 0.2, r * 0.5, kPi, 2 * kPi);
    cairo_line_to(cr, cx + r * 0.5, cy + r * 0.1);
    cairo_move_to(cr, cx - r * 0.5, cy + r * 0.1);
    cairo_line_to(cr, cx - r * 0.5, cy - r * 0.2);
    // The shackle comes before the body because its legs end at 0.1 r below the centre while the
    // body begins at 0.05 r above it, so the body hides the leg ends.
    StrokeHaloAndCore(cr, kInk, 1.0, r * 0.28, FromHex(0xC9C4E8), 1.0, r * 0.18);
    RoundedRect(cr, cx - r * 0.8, cy - r * 0.05, r * 1.6, r * 1.1, r * 0.2);
    FillGold(cr);
    cairo_arc(cr, cx, cy + r * 0.4, r * 0.16, 0, 2 * kPi);
    Source(cr, kInk);
    cairo_fill(cr);
}

void Crescent(cairo_t* cr, double cx, double cy, double r) {
    PaintGlow(cr, cx, cy, r * 1.5, kPaleGold, 0.35);
    // The moon is painted in a group of its own because the next step erases part of it. Done
    // directly on the picture, the erasing would also cut through the glow and whatever lies
    // behind.
    cairo_push_group(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    Stop(g, 0, kPaleGold);
    Stop(g, 1, kGold);
    FillWith(cr, g);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The erasing disc is smaller than the moon and shifted right and up, which leaves the thick
    // side of the crescent at the lower left.
    cairo_arc(cr, cx + r * 0.45, cy - r * 0.25, r * 0.85, 0, 2 * kPi);
    cairo_fill(cr);
    // Popping the group also restores the state saved when it was pushed, so the clear operator
    // does not leak into later drawing.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// light runs from 0 (dark) to 1 (lit). It scales the glow and shifts both gradient colours: at 0
// the pane fades from pale gold to plum, at 1 from a half-whitened gold to plain gold.
void Lantern(cairo_t* cr, double cx, double cy, double r, double light) {
    PaintGlow(cr, cx, cy + r * 0.15, r * 1.3, kGold, 0.45 * light);
    RoundedRect(cr, cx - r * 0.5, cy - r * 0.55, r, r * 1.3, r * 0.2);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy + r * 0.1, 0, cx, cy + r * 0.1, r * 0.7);
    Stop(g, 0, Mix(kPaleGold, {1, 1, 1}, 0.5 * light));
    Stop(g, 1, Mix(kPlum, kGold, light));
    FillAndOutline(cr, g, kInk, 1.0, 2.5);
    RoundedRect(cr, cx - r * 0.62, cy - r * 0.72, r * 1.24, r * 0.22, 3);
    FillGold(cr);
    RoundedRect(cr, cx - r * 0.62, cy + r * 0.72, r * 1.24, r * 0.2, 3);
    FillGold(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - r * 0.75, r * 0.28, kPi, 2 * kPi);
    Source(cr, kGold);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// The night creature of the tutorials and the level windows: a round owl.
void Owl(cairo_t* cr, double w, double h, int mood) {
    // All parts are placed in fractions of r from this centre. For the 130 by 150 picture that
    // means cx = 65, cy = 82.5 and r = 54.6; the ear tips, 1.3 r up, then lie at about y = 11.5
    // and stay inside.
    const double cx = w / 2, cy = h * 0.55, r = std::min(w, h) * 0.42;
    // The scale is active only while the circle is added to the path. cairo stores the points
    // already transformed, so after the restore the shape is still an ellipse, but its outline is
    // stroked at an even width.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, 1.1);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.5, r * 0.1, cx, cy, r * 1.2);
    Stop(body, 0, FromHex(0x8E6BD6));
    Stop(body, 1, FromHex(0x3B2775));
    FillAndOutline(cr, body, kInk, 1.0, 3);
    // ears
    for (int side = -1; side <= 1; side += 2) {
        // side is -1 for the left ear and 1 for the right and mirrors each x offset. The ears are
        // painted over the body, so their lower corners overlap it.
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * r * 0.35, cy - r * 0.95);
        cairo_line_to(cr, cx + side * r * 0.8, cy - r * 1.3);
        cairo_line_to(cr, cx + side * r * 0.78, cy - r * 0.6);
        cairo_close_path(cr);
        FillAndOutline(cr, FromHex(0x5A3EA0), 1.0, kInk, 1.0, 2.5);
    }
    // belly
    cairo_save(cr);
    cairo_translate(cr, cx, cy + r * 0.45);
    cairo_scale(cr, 1, 0.8);
    cairo_arc(cr, 0, 0, r * 0.55, 0, 2 * kPi);
    cairo_restore(cr);
    Source(cr, FromHex(0xC9B6F0), 0.8);
    cairo_fill(cr);
    // eyes
    for (int side = -1; side <= 1; side += 2) {
        const double ex = cx + side * r * 0.42, ey = cy - r * 0.3;
        cairo_arc(cr, ex, ey, r * 0.34, 0, 2 * kPi);
        FillAndOutline(cr, kPaleGold, 1.0, kInk, 1.0, 2.5);
        // Mood 1 closes both eyes. Mood 2 closes only the one on the right of the picture, a wink,
        // and gets an open mouth further down; any other mood keeps both eyes open.
        if (mood == 1 || (mood == 2 && side > 0)) {
            // a happy closed eye
            cairo_new_path(cr);
            // Running backwards from -0.2 to kPi + 0.2 takes the arc over the top of the circle,
            // an arched eye. cairo_arc with the same angles would pass along the bottom and give a
            // bowl.
            cairo_arc_negative(cr, ex, ey + r * 0.08, r * 0.18, -0.2, kPi + 0.2);
            Source(cr, kInk);
            cairo_set_line_width(cr, 3.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        } else {
            // The pupil moves outward with side, so the two are mirrored, while the glint below is
            // shifted up and left in both eyes, as from a single light.
            cairo_arc(cr, ex + side * r * 0.04, ey + r * 0.04, r * 0.16, 0, 2 * kPi);
            Source(cr, kInk);
            cairo_fill(cr);
            cairo_arc(cr, ex - r * 0.04, ey - r * 0.06, r * 0.06, 0, 2 * kPi);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
    }
    // beak
    Triangle(cr, cx, cy - r * 0.02, r * 0.16, kPi / 2);
    Source(cr, FromHex(0xFFA63D));
    cairo_fill(cr);
    if (mood == 2) {
        // a talking mouth under the beak
        cairo_save(cr);
        // The mouth centre lies 0.2 r down and the beak's tip at 0.14 r, so the flattened mouth,
        // half as high as 0.144 r, touches the tip from below and is painted over it.
        cairo_translate(cr, cx, cy + r * 0.2);
        cairo_scale(cr, 1, 0.6);
        cairo_arc(cr, 0, 0, r * 0.12, 0, 2 * kPi);
        cairo_restore(cr);
        Source(cr, FromHex(0x2A0F30));
        cairo_fill(cr);
    }
}

// Chapter pictures: a small night scene with a caption panel below it.
void ChapterPicture(cairo_t* cr, int w, int chapter, bool locked) {
    // The colours are picked by chapter % 8, so a higher chapter number would start again at the
    // first pair. A locked picture uses greys instead, and its number then only shapes the hills.
    static const unsigned skies[8] = {0x3A2C7A, 0x22386E, 0x2E2468, 0x1E3A52, 0x243A7A, 0x3A2258, 0x1C2C5C, 0x30204E};
    static const unsigned hills[8] = {0x4E3C8E, 0x2F6A5A, 0x3E6E9A, 0x2E5A3A, 0x2A5E8E, 0x5A3A66, 0x3C4E8A, 0x4A2E5E};
    // For w = 190 the scene is 174 by 120 at (8, 8), the upper part of a card 200 high.
    const double pw = w - 16, ph = 120, px = 8, py = 8;
    // Ink, rim and card are nested rectangles, each 2 smaller on every side than the one before.
    // The outermost ends at y = 212 and so fits the 216 high picture.
    RoundedRect(cr, px - 4, py - 4, pw + 8, 208, 14);
    Source(cr, kInk, 0.85);
    cairo_fill(cr);
    RoundedRect(cr, px - 2, py - 2, pw + 4, 204, 12);
    Source(cr, locked ? FromHex(0x6C6890) : kGold);
    cairo_fill(cr);
    RoundedRect(cr, px, py, pw, 200, 10);
    Source(cr, FromHex(0x1B1840));
    cairo_fill(cr);
    // The clip keeps the sky, the hills and the glows inside the rounded scene, and the sky needs
    // it most, since cairo_paint covers everything the clip allows. The save makes it possible to
    // lift the clip again before the lock and the caption are drawn.
    cairo_save(cr);
    RoundedRect(cr, px, py, pw, ph, 10);
    cairo_clip(cr);
    const Rgb sky = locked ? FromHex(0x2A2A40) : FromHex(skies[chapter % 8]);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, py, 0, py + ph);
    Stop(g, 0, Mix(sky, {0, 0, 0}, 0.4));
    Stop(g, 1, Mix(sky, {1, 1, 1}, 0.15));
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    if (!locked) {
        for (int i = 0; i < 14; ++i) {
            // Remainders scatter the stars without random numbers, so each build draws the same
            // sky. For chapter 2 and i = 5: 207 mod 174 = 33 and 575 mod 66 = 47, a star at (41,
            // 55). The second remainder keeps them in the upper 55 percent of the scene.
            const double sx = px + std::fmod(37.0 * i + 11 * chapter, pw), sy = py + std::fmod(23.0 * i * i, ph * 0.55);
            cairo_arc(cr, sx, sy, (i % 3) ? 1.0 : 1.8, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.8);
            cairo_fill(cr);
        }
        // The moon stands at 20, 28, 36 or 44 percent of the width and repeats every four
        // chapters.
        Crescent(cr, px + pw * (0.2 + 0.08 * (chapter % 4)), py + 28, 13);
    }
    const Rgb hill = locked ? FromHex(0x3A3A52) : FromHex(hills[chapter % 8]);
    // The back range is painted first, around 62 percent of the height; the darker front range at
    // 74 percent then covers its foot.
    for (int layer = 0; layer < 2; ++layer) {
        cairo_new_path(cr);
        cairo_move_to(cr, px, py + ph);
        // Nine points over eight steps carry the ridge from edge to edge. The outline starts and
        // ends in the bottom corners, so the fill reaches down to the scene's lower edge.
        for (int i = 0; i <= 8; ++i) {
            const double x = px + pw * i / 8.0;
            const double y = py + ph * (0.62 + 0.12 * layer) + 10 * std::sin(i * 1.3 + chapter + layer * 2);
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, px + pw, py + ph);
        cairo_close_path(cr);
        Source(cr, layer ? Mix(hill, {0, 0, 0}, 0.35) : hill);
        cairo_fill(cr);
    }
    if (!locked) {
        for (int i = 0; i < 3; ++i) {
            // The lights stand at 30, 52 and 74 percent of the width, and the middle one is 6
            // higher.
            const double lx = px + pw * (0.3 + 0.22 * i), ly = py + ph * 0.78 - 6 * (i % 2);
            PaintGlow(cr, lx, ly, 12, kGold, 0.8);
            cairo_arc(cr, lx, ly, 3, 0, 2 * kPi);
            Source(cr, kPaleGold);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    if (locked) Padlock(cr, px + pw / 2, py + ph / 2, 26);
    // The caption: the chapter's name is written in a deep rose across a pale
    // plate 40 to 74 units below the picture's middle; an unlocked chapter's
    // stars follow in white on the panel below, after a small star.
    const double mid = 108;
    // mid is half the picture's height, and the frames are placed 108 up, so it matches the
    // frame's own y = 0. The plate covers y = 142 to 182 and the small star sits at y = 195, still
    // on the card, which ends at 208.
    RoundedRect(cr, px + 4, mid + 34, pw - 8, 40, 8);
    FillAndOutline(cr, locked ? FromHex(0xB8B4D0) : kCream, 1.0, locked ? FromHex(0x6C6890) : kGold, 1.0, 2);
    if (!locked) PaintStar(cr, 62, mid + 87, 8, true);
}

// Kinds with a sign of their own in PaintGoalIcon. 7 also lies inside the crate range tested
// there, so the order of those tests matters.
constexpr int kTaskCollect = 7, kTaskLayers = 40, kTaskMorph = 46;
// Goals 20 + T count the firings of activation type T (1 to 19).
constexpr int kTaskFirstActivation = 21, kTaskLastActivation = 39;

// The signs of the powers a goal asks to fire, drawn within a radius r.
enum class PowerSign { Row, Column, DiagonalDown, DiagonalUp, Diagonals, Cross, Block, Plus, Bomb, Gem };

// A light double-headed arrow through (x, y) along (dx, dy), r from the centre to each tip.
void PowerArrow(cairo_t* cr, double x, double y, double dx, double dy, double r) {
    // The direction must have length 1 for the tips to lie r from the centre. For a row sign at
    // (32, 32) with r = 15 the tips are at x = 17 and 47, and the barbs go back 6.75 and sideways
    // 5.4.
    const double head = r * 0.45, ax = x + dx * r, ay = y + dy * r, bx = x - dx * r, by = y - dy * r;
    const double nx = -dy, ny = dx; // across the arrow
    cairo_new_path(cr);
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, ax, ay);
    // Each tip adds one bent line, barb to tip to barb, with the signs flipped for the far end.
    // Shaft and heads share a single path, so the halo is laid under all of it before the light
    // core and no halo crosses the core.
    for (const double sgn : {1.0, -1.0}) {
        const double tx = x + sgn * dx * r, ty = y + sgn * dy * r;
        cairo_move_to(cr, tx - sgn * dx * head + nx * head * 0.8, ty - sgn * dy * head + ny * head * 0.8);
        cairo_line_to(cr, tx, ty);
        cairo_line_to(cr, tx - sgn * dx * head - nx * head * 0.8, ty - sgn * dy * head - ny * head * 0.8);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    StrokeHaloAndCore(cr, kInk, 0.9, r * 0.42, kPaleGold, 1.0, r * 0.2);
}

// Small squares: a 3 by 3 block, or the five cells of a plus.
void PowerCells(cairo_t* cr, double x, double y, double r, bool plus) {
    // Cells of 0.56 r at steps of 0.66 r leave gaps of 0.1 r and reach 0.94 r from the centre, so
    // the outlined block stays within r.
    const double step = r * 0.66, side = r * 0.56;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            // Corner cells are the ones with both offsets non-zero; without them five cells
            // remain.
            if (plus && i != 0 && j != 0) continue;
            RoundedRect(cr, x + i * step - side / 2, y + j * step - side / 2, side, side, side * 0.2);
            FillAndOutline(cr, kPaleGold, 1.0, kInk, 1.0, r * 0.08);
        }
}

void PaintPowerSign(cairo_t* cr, PowerSign sign, double x, double y, double r) {
    // One over the square root of two, which keeps the diagonal directions at length 1 as
    // PowerArrow needs. With y pointing down, (d, d) runs from upper left to lower right and (-d,
    // d) from upper right to lower left.
    const double d = 0.7071;
    switch (sign) {
    case PowerSign::Row: PowerArrow(cr, x, y, 1, 0, r); break;
    case PowerSign::Column: PowerArrow(cr, x, y, 0, 1, r); break;
    case PowerSign::DiagonalDown: PowerArrow(cr, x, y, d, d, r); break;
    case PowerSign::DiagonalUp: PowerArrow(cr, x, y, -d, d, r); break;
    case PowerSign::Diagonals:
        PowerArrow(cr, x, y, d, d, r);
        PowerArrow(cr, x, y, -d, d, r);
        break;
    case PowerSign::Cross:
        PowerArrow(cr, x, y, 1, 0, r);
        PowerArrow(cr, x, y, 0, 1, r);
        break;
    case PowerSign::Block: PowerCells(cr, x, y, r, false); break;
    case PowerSign::Plus: PowerCells(cr, x, y, r, true); break;
    case PowerSign::Bomb:
        cairo_arc(cr, x, y, r * 0.8, 0, 2 * kPi);
        FillAndOutline(cr, FromHex(0x241A36), 1.0, kPaleGold, 1.0, r * 0.12);
        // Five dots in the first five token colours stand on a ring of 0.42 r, the first at the
        // top and the others clockwise.
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * kPi / 5 - kPi / 2;
            cairo_arc(cr, x + std::cos(a) * r * 0.42, y + std::sin(a) * r * 0.42, r * 0.16, 0, 2 * kPi);
            Source(cr, FromHex(kTokenColours[i]));
            cairo_fill(cr);
        }
        break;
    case PowerSign::Gem: PaintTokenGem(cr, 0, x, y, r * 0.8); break;
    }
}

// The two signs of a goal: a single power, or the two a combo swaps together.
struct GoalSigns {
    // second has a meaning only when combo is set; for a single power it just repeats first.
    PowerSign first, second;
    bool combo;
};
// The type is the goal's kind minus 20, from 1 to 19. The combo flag tells types that share a sign
// apart: 6 and 16 both name Block, but 6 is drawn as one large sign and 16 as two small ones. Type
// 19 is the plus and falls to the default case.
GoalSigns ActivationSigns(int type) {
    using S = PowerSign;
    switch (type) {
    case 1: return {S::Row, S::Row, false};
    case 2: return {S::Column, S::Column, false};
    case 3: return {S::DiagonalDown, S::DiagonalDown, false};
    case 4: return {S::DiagonalUp, S::DiagonalUp, false};
    case 5: return {S::Diagonals, S::Diagonals, false};
    case 6: return {S::Block, S::Block, false};
    case 7: return {S::Bomb, S::Bomb, false};
    case 8: return {S::Cross, S::Cross, false};
    case 9: return {S::Bomb, S::Gem, true};
    case 10: return {S::Block, S::Row, true};
    case 11: return {S::Bomb, S::Row, true};
    case 12: return {S::Bomb, S::Block, true};
    case 13: return {S::Diagonals, S::Row, true};
    case 14: return {S::Block, S::Diagonals, true};
    case 15: return {S::Bomb, S::Diagonals, true};
    case 16: return {S::Block, S::Block, true};
    case 17: return {S::Bomb, S::Bomb, true};
    case 18: return {S::Diagonals, S::Diagonals, true};
    default: return {S::Plus, S::Plus, false};
    }
}

} // namespace

// Treasures, layered tiles, morph tiles and obstacles have their own
// signs; any other goal is a star.
void PaintGoalIcon(cairo_t* cr, int kind) {
    // The middle of the 64 by 64 icon. The function stands between the two unnamed namespaces,
    // which gives it external linkage, so other sources can call it too.
    const double c = 32;
    // The token goals show the bare gem and return before the badge is painted; every later kind
    // is drawn on the badge.
    if (kind < 6) {
        PaintTokenGem(cr, kind, c, c, 22);
        return;
    }
    PaintRoundButton(cr, c, c, 24, FromHex(0x2E2A6E));
    // Has to come before the crate test, whose range 6 to 15 includes 7; otherwise the treasure
    // goal would show a crate.
    if (kind == kTaskCollect) {
        PaintTreasure(cr, c, c, 15, false);
    } else if (kind == kTaskLayers) {
        // two stacked tiles: the layered cells to clear
        for (int i = 1; i >= 0; --i) {
            // The back tile (i = 1) is painted first, 4 right and 4 up of the front one, which
            // then covers most of it: the front starts at (21, 21), the back at (25, 17).
            RoundedRect(cr, c - 11 + 4 * i, c - 11 - 4 * i, 20, 20, 4);
            FillAndOutline(cr, i ? FromHex(0x7A62C0) : FromHex(0xB79CF0), 1.0, kInk, 1.0, 1.5);
        }
    } else if (kind == kTaskMorph) {
        Crescent(cr, c, c, 12);
    } else if ((kind >= 6 && kind <= 15) || kind == 45) {
        // obstacles: a wooden crate
        RoundedRect(cr, c - 12, c - 12, 24, 24, 3);
        FillAndOutline(cr, FromHex(0xB0763A), 1.0, FromHex(0x4A2A10), 1.0, 2);
        CrossPath(cr, c, c, 10);
        Source(cr, FromHex(0x6A3E18));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else if (kind >= kTaskFirstActivation && kind <= kTaskLastActivation) {
        // the power to fire, or the two a combo swaps together: a star here
        // read as the star-shaped tokens of the fifth colour
        const GoalSigns signs = ActivationSigns(kind - 20);
        // A combo's signs have radius 10 and sit 7 from the middle along the diagonal, the second
        // overlapping the first. A single sign has the badge to itself and gets radius 15.
        if (signs.combo) {
            PaintPowerSign(cr, signs.first, c - 7, c - 7, 10);
            PaintPowerSign(cr, signs.second, c + 7, c + 7, 10);
        } else {
            PaintPowerSign(cr, signs.first, c, c, 15);
        }
    } else {
        // Reached by the kinds no test above claims: 16 to 20, 41 to 44, and 47 upward.
        PaintStar(cr, c, c + 1, 13, true);
    }
}

namespace {

// The darkening rises from alpha 0.5 in the middle to 0.72 at 0.6 w. At 160 by 96 that outer
// radius is 96 and the corners are 93.3 away, so the gradient still changes at the corners and
// shows no ring when the sprite is enlarged.
void DarkenSprite(cairo_t* cr, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, h * 0.2, w / 2, h / 2, w * 0.6);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.02, 0.02, 0.08, 0.5);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.01, 0.0, 0.05, 0.72);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

bool BuildSheet(const std::filesystem::path& bsxPath) {
    // The flag outlives a call, so it is cleared before the first animation is added. From here
    // the position given to AddAnim and the order of the calls have to agree; a new animation
    // belongs at the end, or each later number moves.
    g_orderOk = true;
    BsxSheet s("interfaces", 1024);

    // 0: window box
    AddAnim(s, 0, "WINDOW", NineSlice(s, 30, 8, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 6, 22, FromHex(0x1F1B4E), 0.97, kGold, 4, true);
            }));
    // 1: inner frame
    AddAnim(s, 1, "FRAME", NineSlice(s, 16, 8, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 2, 12, FromHex(0x2A2466), 0.9, FromHex(0x7A62C0), 2, false);
            }));
    // 2: gold button, 3: violet button
    AddAnim(s, 2, "BUTTON", ThreeSlice(s, 26, 8, 60, [](cairo_t* cr, double w, double h) {
                PaintPill(cr, w, h, FromHex(0xFFD970), FromHex(0xD08A1E), FromHex(0x6A3E0C), 0.35);
            }));
    AddAnim(s, 3, "BUTTON_ALT", ThreeSlice(s, 26, 8, 60, [](cairo_t* cr, double w, double h) {
                PaintPill(cr, w, h, FromHex(0x8A6AE0), FromHex(0x46288E), FromHex(0x1C1040), 0.25);
            }));
    // 4: check box, 0 clear, 1 ticked
    {
        // Three nested rounded squares give the ink edge, the gold rim and the dark face. The
        // frame index is the checked state, so the clear box has to come first.
        auto box = [](cairo_t* cr, bool ticked) {
            RoundedRect(cr, 2, 2, 40, 40, 9);
            Source(cr, kInk);
            cairo_fill(cr);
            RoundedRect(cr, 4, 4, 36, 36, 8);
            Source(cr, kGold);
            cairo_fill(cr);
            RoundedRect(cr, 7, 7, 30, 30, 6);
            Source(cr, FromHex(0x16123A));
            cairo_fill(cr);
            if (ticked) {
                CheckPath(cr, 22, 22, 11);
                StrokeIcon(cr, 5);
            }
        };
        AddAnim(s, 4, "CHECKBOX",
                {s.AddPictureFrame(44, 44, 0, 0, [=](cairo_t* cr) { box(cr, false); }),
                 s.AddPictureFrame(44, 44, 0, 0, [=](cairo_t* cr) { box(cr, true); })});
    }
    // 5: slider (0 fill, 1 track, 2 left end, 3 right end, 4 knob, 5 left arrow, 6 right arrow).
    // The arrows sit at both ends of a 300-unit track, the width the layers give their sliders.
    {
        constexpr int kTrack = 300, kH = 16;
        auto groove = [](cairo_t* cr, double w, Rgb top, Rgb bottom) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kH);
            Stop(g, 0, top);
            Stop(g, 1, bottom);
            cairo_rectangle(cr, 0, 2, w, kH - 4);
            FillWith(cr, g);
            cairo_rectangle(cr, 0, 0, w, 2);
            cairo_rectangle(cr, 0, kH - 2, w, 2);
            Source(cr, kInk);
            cairo_fill(cr);
        };
        const int fill = s.AddPictureFrame(8, kH, 0, 0, [=](cairo_t* cr) { groove(cr, 8, kPaleGold, kDeepGold); });
        const int track = s.AddPictureFrame(8, kH, 0, 0, [=](cairo_t* cr) { groove(cr, 8, FromHex(0x0E0C2A), FromHex(0x2C2666)); });
        // The angles kPi / 2 to 1.5 kPi cover the left half circle around x = 10, the picture's
        // right edge, so the cap meets the bar's start at the origin. This end is gold like the
        // fill; the opposite one is dark like the track.
        const int left = s.AddPictureFrame(10, kH, -10, 0, [](cairo_t* cr) {
            cairo_arc(cr, 10, kH / 2.0, kH / 2.0, kPi / 2, 1.5 * kPi);
            Source(cr, kInk);
            cairo_fill(cr);
            cairo_arc(cr, 10, kH / 2.0, kH / 2.0 - 2, kPi / 2, 1.5 * kPi);
            Source(cr, kGold);
            cairo_fill(cr);
        });
        const int right = s.AddPictureFrame(10, kH, 0, 0, [](cairo_t* cr) {
            cairo_arc(cr, 0, kH / 2.0, kH / 2.0, -kPi / 2, kPi / 2);
            Source(cr, kInk);
            cairo_fill(cr);
            cairo_arc(cr, 0, kH / 2.0, kH / 2.0 - 2, -kPi / 2, kPi / 2);
            Source(cr, FromHex(0x2C2666));
            cairo_fill(cr);
        });
        // The button's centre (20, 20) moves to (0, 8) by the offset, which is the middle of the
        // 16 high bar, so the knob is placed by the point it marks on the bar.
        const int knob = s.AddPictureFrame(40, 40, -20, -12, [](cairo_t* cr) {
            PaintRoundButton(cr, 20, 20, 17, FromHex(0x5A3EA0));
            cairo_arc(cr, 20, 20, 5, 0, 2 * kPi);
            Source(cr, kPaleGold);
            cairo_fill(cr);
        });
        auto arrow = [](cairo_t* cr, double angle) {
            PaintRoundButton(cr, 20, 20, 17, FromHex(0x2E2A6E));
            Triangle(cr, 20, 20, 9, angle);
            FillGold(cr);
        };
        // The left arrow covers x = -62 to -22 and the right one 322 to 362, each 22 clear of a
        // track running from 0 to 300.
        const int la = s.AddPictureFrame(40, 40, -62, -12, [=](cairo_t* cr) { arrow(cr, kPi); });
        const int ra = s.AddPictureFrame(40, 40, kTrack + 22, -12, [=](cairo_t* cr) { arrow(cr, 0); });
        // The list order fixes the frame numbers named above, whatever order the frames were
        // created in.
        AddAnim(s, 5, "SLIDER", {fill, track, left, right, knob, la, ra});
    }
    // 6: input box
    AddAnim(s, 6, "INPUTBOX", NineSlice(s, 14, 8, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 1, 10, FromHex(0x0E0C2C), 1.0, FromHex(0xB08AF0), 2, false);
            }));
    // 7: chapter strip box
    AddAnim(s, 7, "PICLIST_BOX", NineSlice(s, 16, 8, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 2, 12, FromHex(0x120F34), 0.95, FromHex(0x6A58B0), 2, false);
            }));
    // 8: list box
    AddAnim(s, 8, "LISTBOX", NineSlice(s, 14, 8, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 1, 10, FromHex(0x120F34), 0.98, FromHex(0x8A72D0), 2, false);
            }));
    // 9: target box of the task list: the list gives it a 20 by 14 rectangle at
    // the icon's upper left, so the wide border holds a three-digit target
    AddAnim(s, 9, "TARGET_BOX", NineSlice(s, 17, 4, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 1, 12, FromHex(0x2B1F5C), 1.0, kGold, 1.5, true);
            }));
    // 10: progress bar (0-2 back, 3-5 fill, 6-8 gloss)
    {
        constexpr int kH = 22;
        // One picture 32 wide, a cap of 12, a tile of 8 and a cap of 12, is painted for every
        // layer and cut into three. Only the left cap is offset, by its own width, so that the
        // span starts at the origin.
        auto part = [&](int layer, int piece) {
            const int w = piece == 1 ? 8 : 12;
            const int ox = piece == 0 ? -12 : 0;
            return s.AddPictureFrame(w, kH, ox, 0, [=](cairo_t* cr) {
                const double full = 32;
                // Shifts the whole bar so that the wanted piece starts at x = 0: the tile begins
                // at 12 and the right cap at 20.
                cairo_translate(cr, piece == 0 ? 0 : piece == 1 ? -12 : -20, 0);
                RoundedRect(cr, 0.5, 0.5, full - 1, kH - 1, kH / 2.0 - 0.5);
                if (layer == 0) {
                    FillAndOutline(cr, kInk, 1.0, kGold, 1.0, 2);
                } else if (layer == 1) {
                    // Drops the outline prepared above, which only the back layer uses; left in
                    // place, it would be filled along with the smaller shape.
                    cairo_new_path(cr);
                    RoundedRect(cr, 3, 3, full - 6, kH - 6, kH / 2.0 - 3);
                    cairo_pattern_t* g = cairo_pattern_create_linear(0, 3, 0, kH - 3);
                    Stop(g, 0, FromHex(0xB890FF));
                    Stop(g, 1, FromHex(0x6A3EC8));
                    FillWith(cr, g);
                } else {
                    cairo_new_path(cr);
                    RoundedRect(cr, 5, 4, full - 10, 5, 2.5);
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
                    cairo_fill(cr);
                }
            });
        };
        std::vector<int> frames;
        // The frame number is layer * 3 + piece, so the three pieces of one layer stay together.
        for (int layer = 0; layer < 3; ++layer)
            for (int piece = 0; piece < 3; ++piece) frames.push_back(part(layer, piece));
        AddAnim(s, 10, "PROGRESSBAR", frames);
    }
    // 11: button icons, centred (0 tick, 1 cross, 2 play, 3 back arrow)
    {
        std::vector<int> frames;
        for (int i = 0; i < 4; ++i)
            frames.push_back(s.AddPictureFrame(40, 40, -20, -20, [=](cairo_t* cr) {
                if (i == 0) CheckPath(cr, 20, 20, 11);
                else if (i == 1) CrossPath(cr, 20, 20, 9);
                else if (i == 2) {
                    // dark on the gold buttons, outlined for the violet ones
                    Triangle(cr, 21, 20, 12, 0);
                    // Unlike the other three icons this one is a filled shape, so it is painted
                    // here and returns before the shared stroke.
                    FillAndOutline(cr, FromHex(0x3A2470), 1.0, kPaleGold, 1.0, 2);
                    return;
                } else {
                    cairo_new_path(cr);
                    cairo_move_to(cr, 30, 20);
                    cairo_line_to(cr, 10, 20);
                    cairo_move_to(cr, 18, 12);
                    cairo_line_to(cr, 10, 20);
                    cairo_line_to(cr, 18, 28);
                }
                StrokeIcon(cr, 4);
            }));
        AddAnim(s, 11, "BUTTON_ICONS", frames);
    }
    // 12: tutorial text box
    AddAnim(s, 12, "TUTORIAL_BOX", NineSlice(s, 26, 8, [](cairo_t* cr, double size) {
                PaintPanelBox(cr, size, 4, 20, FromHex(0xFFF3D6), 0.97, FromHex(0x6A42B8), 4, true);
            }));
    // 13: round painted buttons (0 close, 1 help)
    AddAnim(s, 13, "ROUND_BUTTONS",
            {s.AddPictureFrame(56, 56, 0, 0, [](cairo_t* cr) {
                 PaintRoundButton(cr, 28, 28, 25, FromHex(0x3A2470));
                 CrossPath(cr, 28, 28, 9);
                 StrokeIcon(cr, 4);
             }),
             s.AddPictureFrame(56, 56, 0, 0, [](cairo_t* cr) {
                 PaintRoundButton(cr, 28, 28, 25, FromHex(0x3A2470));
                 Crescent(cr, 28, 28, 12);
             })});
    // 14: gold ornament under window titles
    AddAnim(s, 14, "ORNAMENT", {s.AddPictureFrame(240, 24, 0, 0, [](cairo_t* cr) {
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 240, 0);
                // The ends use gold at zero alpha, not another colour, so the line fades out
                // without changing its hue.
                Stop(g, 0, kGold, 0);
                Stop(g, 0.5, kGold, 1);
                Stop(g, 1, kGold, 0);
                cairo_rectangle(cr, 0, 11, 240, 2);
                FillWith(cr, g);
                PaintStar(cr, 120, 12, 10, true);
                PaintStar(cr, 96, 12, 5, true);
                PaintStar(cr, 144, 12, 5, true);
            })});
    // 15: stars of the level-end window (left, middle, right; the middle one larger and higher),
    // 16: their glows at the same places
    {
        // Centres relative to the window's star point, and the radii. The middle star has r = 58
        // and half = 62, which makes a 124 square placed at (-62, -68).
        const int cxs[3] = {-110, 0, 110}, cys[3] = {20, -6, 20}, rs[3] = {46, 58, 46};
        std::vector<int> stars, glows;
        for (int i = 0; i < 3; ++i) {
            const int half = rs[i] + 4;
            stars.push_back(s.AddPictureFrame(2 * half, 2 * half, cxs[i] - half, cys[i] - half, [=](cairo_t* cr) {
                // The outer stars lean away from the middle by 0.12 radians, about 7 degrees; the
                // middle one gets 0 and stands upright.
                PaintStar(cr, half, half + 2, rs[i], true, (i - 1) * 0.12);
            }));
        }
        for (int i = 0; i < 3; ++i) {
            // The glow reaches twice the star's radius, so its picture is larger, but subtracting
            // half keeps it around the same centre as the star.
            const int half = rs[i] * 2;
            glows.push_back(s.AddPictureFrame(2 * half, 2 * half, cxs[i] - half, cys[i] - half, [=](cairo_t* cr) {
                PaintGlow(cr, half, half, half, kGold, 0.9);
            }));
        }
        AddAnim(s, 15, "STAR", stars);
        AddAnim(s, 16, "STAR_GLOW", glows);
    }
    // 17: crescent moon decoration
    AddAnim(s, 17, "MOON", {s.AddPictureFrame(96, 96, 0, 0, [](cairo_t* cr) { Crescent(cr, 48, 48, 30); })});
    // 18: level stars, one frame: modules 0-2 empty, 3-5 filled, side by side
    {
        // Each star is stored once, and the frame places both modules three times.
        const int empty = s.AddModule(52, 52, [](cairo_t* cr) { PaintStar(cr, 26, 27, 23, false); });
        const int full = s.AddModule(52, 52, [](cairo_t* cr) { PaintStar(cr, 26, 27, 23, true); });
        std::vector<int> fms;
        // The empty and the filled set lie at the same x positions, 0, 58 and 116, so a filled
        // star covers its empty partner exactly. The frame width follows: 2 * 58 + 52 = 168.
        for (int k = 0; k < 6; ++k) fms.push_back(s.AddFrameModule(k < 3 ? empty : full, (k % 3) * 58, 0));
        AddAnim(s, 18, "LEVEL_STARS", {s.AddFrame(fms, {0, 0, 168, 52})});
    }
    // 19: lantern decoration (0 lit, 1 dark)
    AddAnim(s, 19, "LANTERN", {s.AddPictureFrame(90, 100, 0, 0, [](cairo_t* cr) { Lantern(cr, 45, 52, 36, 1.0); }),
                               s.AddPictureFrame(90, 100, 0, 0, [](cairo_t* cr) { Lantern(cr, 45, 52, 36, 0.0); })});
    // 20: banner band, tiled along x and centred on y
    AddAnim(s, 20, "BANNER", {s.AddPictureFrame(32, 128, 0, -64, [](cairo_t* cr) {
                // Colour varies only from top to bottom, so the 32 wide tiles join without a seam.
                // The gold lines at 14 and 111, each 3 high, have their outer edges 50 away from
                // the middle at 64.
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 128);
                Stop(g, 0, kPlum, 0);
                Stop(g, 0.12, kPlum, 0.9);
                Stop(g, 0.5, kDusk, 0.95);
                Stop(g, 0.88, kPlum, 0.9);
                Stop(g, 1, kPlum, 0);
                cairo_rectangle(cr, 0, 0, 32, 128);
                FillWith(cr, g);
                cairo_rectangle(cr, 0, 14, 32, 3);
                cairo_rectangle(cr, 0, 111, 32, 3);
                Source(cr, kGold, 0.9);
                cairo_fill(cr);
            })});
    // 21: the owl (0 calm, 1 happy, 2 talking: top-left origin), 3 and 4 marks of the
    // current chapter, 5 the banner icon (both centred)
    {
        std::vector<int> frames;
        for (int mood = 0; mood < 3; ++mood)
            frames.push_back(s.AddPictureFrame(130, 150, 0, 0, [=](cairo_t* cr) { Owl(cr, 130, 150, mood); }));
        // Two versions of the mark, tilted 0.3 radians, about 17 degrees, to either side.
        for (int k = 0; k < 2; ++k)
            frames.push_back(s.AddPictureFrame(44, 44, -22, -22, [=](cairo_t* cr) {
                PaintGlow(cr, 22, 22, 22, kGold, 0.8);
                PaintStar(cr, 22, 22, 12, true, k ? 0.3 : -0.3);
            }));
        frames.push_back(s.AddPictureFrame(84, 84, -42, -42, [](cairo_t* cr) {
            PaintRoundButton(cr, 42, 42, 36, FromHex(0x3A2470));
            PaintStar(cr, 42, 44, 22, true);
        }));
        AddAnim(s, 21, "OWL", frames);
    }
    // 22 to 27: the menu bar, opening upward from the bottom-left corner of the screen
    constexpr int kMenuX = 14, kMenuSize = 80, kMenuStep = 88;
    // Slots count upward from the corner, and y is negative above the origin: slot 0 starts at -92
    // and ends 12 above the screen edge, slot 1 starts at -180, slot 4 at -444.
    auto menuY = [=](int slot) { return -kMenuSize - 12 - slot * kMenuStep; };
    // The panel is 96 by 368 from (6, -452), so it ends at y = -84. It lies behind slots 1 to 4
    // and only just reaches slot 0, which begins at -92.
    AddAnim(s, 22, "MENU_PANEL", {s.AddPictureFrame(kMenuSize + 16, 4 * kMenuStep + 16, kMenuX - 8, menuY(4) - 8,
                                                    [=](cairo_t* cr) {
                                                        RoundedRect(cr, 1, 1, kMenuSize + 14, 4 * kMenuStep + 14, 40);
                                                        FillAndOutline(cr, kDusk, 0.88, kGold, 0.9, 2);
                                                    })});
    {
        using IconFn = std::function<void(cairo_t*, double, double, double)>;
        auto menuButton = [&](int slot, const IconFn& icon) {
            // A button's place is built into its frame offset, so all of them can be drawn from
            // the same corner point. The painter copies the icon function, because several callers
            // pass a temporary that is gone after the statement.
            return s.AddPictureFrame(kMenuSize, kMenuSize, kMenuX, menuY(slot), [=](cairo_t* cr) {
                PaintRoundButton(cr, kMenuSize / 2.0, kMenuSize / 2.0, kMenuSize / 2.0 - 3, FromHex(0x2E2A6E));
                icon(cr, kMenuSize / 2.0, kMenuSize / 2.0, 18);
            });
        };
        const IconFn menu = [](cairo_t* cr, double cx, double cy, double r) {
            cairo_new_path(cr);
            for (int i = -1; i <= 1; ++i) {
                cairo_move_to(cr, cx - r * 0.8, cy + i * r * 0.55);
                cairo_line_to(cr, cx + r * 0.8, cy + i * r * 0.55);
            }
            StrokeIcon(cr, 5);
        };
        const IconFn close = [](cairo_t* cr, double cx, double cy, double r) {
            CrossPath(cr, cx, cy, r * 0.6);
            StrokeIcon(cr, 5);
        };
        // Both frames use slot 0, so the open and the close picture replace each other in the same
        // place.
        AddAnim(s, 23, "MENU_BUTTON", {menuButton(0, menu), menuButton(0, close)});
        // Frame 0 is the silenced picture and frame 1 the sounding one, and the music button keeps
        // the same order.
        AddAnim(s, 24, "SOUNDS_BUTTON",
                {menuButton(4, [](cairo_t* cr, double x, double y, double r) { Speaker(cr, x, y, r, false); }),
                 menuButton(4, [](cairo_t* cr, double x, double y, double r) { Speaker(cr, x, y, r, true); })});
        AddAnim(s, 25, "MUSIC_BUTTON",
                {menuButton(3, [](cairo_t* cr, double x, double y, double r) { Note(cr, x, y, r, false); }),
                 menuButton(3, [](cairo_t* cr, double x, double y, double r) { Note(cr, x, y, r, true); })});
        const IconFn gear = [](cairo_t* cr, double x, double y, double r) { Gear(cr, x, y, r); };
        const IconFn door = [](cairo_t* cr, double x, double y, double r) { Door(cr, x, y, r); };
        // every click advances a custom button's step, so the one-look buttons repeat their picture
        AddAnim(s, 26, "OPTIONS_BUTTON", {menuButton(2, gear), menuButton(2, gear)});
        AddAnim(s, 27, "EXIT_BUTTON", {menuButton(1, door), menuButton(1, door)});
    }
    // 28: 0 list selection tile, 1 input caret (bottom at the origin)
    AddAnim(s, 28, "SELECTION_CARET",
            {s.AddPictureFrame(8, 8, 0, 0, [](cairo_t* cr) {
                 const Rgb violet = FromHex(0x8A6AE0);
                 cairo_set_source_rgba(cr, violet.r, violet.g, violet.b, 0.55);
                 cairo_paint(cr);
             }),
             s.AddPictureFrame(4, 30, 0, -28, [](cairo_t* cr) {
                 cairo_rectangle(cr, 0, 0, 4, 30);
                 Source(cr, kPaleGold);
                 cairo_fill(cr);
             })});
    // 29: list arrows (0 up, 1 down, 2 left, 3 right), centred on y; up and down
    // centred on x, left and right just outside the edge they sit on, so they
    // never cover the strip's pictures (a press there would pick a picture)
    {
        std::vector<int> frames;
        const double angles[4] = {-kPi / 2, kPi / 2, kPi, 0};
        // With pictures 60 wide, -30 centres the up and down arrows; the left arrow then covers
        // -64 to -4 and the right one 4 to 64, a gap of 4 from the edge.
        const int xs[4] = {-30, -30, -64, 4};
        // Each painter copies its one angle instead of referring to the array, which ends with
        // this block.
        for (int k = 0; k < 4; ++k)
            frames.push_back(s.AddPictureFrame(60, 60, xs[k], -30, [a = angles[k]](cairo_t* cr) {
                PaintRoundButton(cr, 30, 30, 26, FromHex(0x3A2470));
                // Moves the triangle 2 along its own direction, because its flat side lies closer
                // to the centre than its tip.
                Triangle(cr, 30 + 2 * std::cos(a), 30 + 2 * std::sin(a), 12, a);
                FillGold(cr);
            }));
        AddAnim(s, 29, "LIST_ARROWS", frames);
    }
    // 30: darkening, drawn ten times larger about the screen centre
    AddAnim(s, 30, "DARKEN", {s.AddPictureFrame(160, 96, -80, -48, [](cairo_t* cr) { DarkenSprite(cr, 160, 96); })});
    // 31: window title plate
    AddAnim(s, 31, "TITLE_PLATE", ThreeSlice(s, 40, 8, 62, [](cairo_t* cr, double w, double h) {
                PaintPill(cr, w, h, FromHex(0x6A44C0), FromHex(0x35207A), kGold, 0.18);
            }));
    // 32: padlock decoration
    AddAnim(s, 32, "LOCK", {s.AddPictureFrame(80, 80, 0, 0, [](cairo_t* cr) {
                PaintGlow(cr, 40, 42, 40, kPlum, 0.8);
                Padlock(cr, 40, 42, 30);
            })});
    // 33: chapter pictures 0-7 and the locked picture 8; 190 wide, centred on y
    {
        constexpr int kW = 190, kH = 216;
        std::vector<int> frames;
        // Picture 8 is the only locked one; 0 to 7 use one colour pair each.
        for (int i = 0; i < 9; ++i)
            frames.push_back(s.AddPictureFrame(kW, kH, 0, -108, [=](cairo_t* cr) { ChapterPicture(cr, kW, i, i == 8); }));
        AddAnim(s, 33, "CHAPTER_PICTURES", frames);
    }
    // 34: scroll track, 35: scroll knob (12 high)
    AddAnim(s, 34, "SCROLL_TRACK", ThreeSlice(s, 6, 8, 12, [](cairo_t* cr, double w, double h) {
                RoundedRect(cr, 0, 0, w, h, h / 2);
                Source(cr, kInk, 0.9);
                cairo_fill(cr);
            }));
    AddAnim(s, 35, "SCROLL_KNOB", ThreeSlice(s, 6, 8, 12, [](cairo_t* cr, double w, double h) {
                RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2);
                Source(cr, kGold);
                cairo_fill(cr);
            }));
    // 36: task icons by task kind, centred
    {
        std::vector<int> frames;
        // The frame number is the goal's kind itself, so kinds without a sign of their own still
        // need an entry; they come out as the plain star.
        for (int k = 0; k < 50; ++k)
            frames.push_back(s.AddPictureFrame(64, 64, -32, -32, [=](cairo_t* cr) { PaintGoalIcon(cr, k); }));
        AddAnim(s, 36, "TASK_ICONS", frames);
    }
    // 37: tutorial pointer, pointing along +x with its tip at the origin
    AddAnim(s, 37, "TUT_POINTER", {s.AddPictureFrame(84, 48, -82, -24, [](cairo_t* cr) {
                cairo_new_path(cr);
                // The arrow's tip. The frame offset (-82, -24) moves exactly this point to the
                // origin, so the two must change together if the shape does.
                cairo_move_to(cr, 82, 24);
                cairo_line_to(cr, 50, 4);
                cairo_line_to(cr, 50, 15);
                cairo_line_to(cr, 6, 15);
                cairo_arc_negative(cr, 6, 24, 9, -kPi / 2, kPi / 2);
                cairo_line_to(cr, 50, 33);
                cairo_line_to(cr, 50, 44);
                cairo_close_path(cr);
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 44);
                Stop(g, 0, kPaleGold);
                Stop(g, 1, kDeepGold);
                cairo_set_source(cr, g);
                cairo_fill_preserve(cr);
                cairo_pattern_destroy(g);
                Source(cr, kInk);
                cairo_set_line_width(cr, 3);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
            })});
    // 38: continue mark on the tutorial box's top-right corner, beside the
    // text area (which ends at the origin) rather than over its first line
    AddAnim(s, 38, "TUT_CONTINUE", {s.AddPictureFrame(56, 56, 2, -28, [](cairo_t* cr) {
                // The frame starts 2 right of the origin and is centred on it vertically, which
                // puts the whole mark beside the text area.
                PaintRoundButton(cr, 28, 28, 25, FromHex(0x4A2C8A));
                Triangle(cr, 30, 28, 11, 0);
                FillGold(cr);
            })});

    // A sheet with shifted numbers would show wrong pictures wherever it is used, so nothing is
    // written in that case and the build reports failure.
    if (!g_orderOk) return false;
    return s.Write(bsxPath);
}

// Checks the source file fully before anything is written: reading, parsing, version and sheet
// name come first, then the copy and its signature, and the sheet last. Any failure returns false
// after a message or a report from a later step.
bool BuildInterfaces(const Context& ctx) {
    const std::filesystem::path source = ctx.content / "interfaces" / "interfaces.xml";
    // Binary mode keeps the bytes as they are, which matters because the copy and the signature
    // are both made from this buffer.
    std::ifstream in(source, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators read past the stream and leave its state alone, so this catches a file
    // that could not be opened: that sets the fail bit without the end-of-file bit.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "interfaces: cannot read %s\n", source.c_str());
        return false;
    }
    pugi::xml_document doc;
    // load_buffer works on a copy of its own, so the bytes written out later are still the ones
    // read, not the parser's modified text.
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    const pugi::xml_node root = doc.child("Interfaces");
    // pugixml's empty handles can be asked for attributes, so a missing root needs no separate
    // branch. A missing Version reads as 0 and is refused. When the text is well formed but the
    // root or version is wrong, the description in the message says there was no parse error.
    if (!parsed || !root || root.attribute("Version").as_float() != 1.0f) {
        std::fprintf(stderr, "interfaces: %s is not an Interfaces file of version 1 (%s)\n", source.c_str(),
                     parsed.description());
        return false;
    }
    const std::string sheetName = root.attribute("SpriteCollection").value();
    // A missing attribute reads as an empty string and is refused here. The name is joined to the
    // output folder at the end, so one with a path separator is turned down as well.
    if (sheetName.empty() || sheetName.find_first_of("/\\") != std::string::npos) {
        std::fprintf(stderr, "interfaces: SpriteCollection must name a sheet beside the file\n");
        return false;
    }

    const std::filesystem::path folder = ctx.Data() / "interfaces";
    std::error_code ec;
    // The error code keeps this call from throwing and is not examined; if the folder is absent,
    // opening the files in it fails and the check after the writes reports it.
    std::filesystem::create_directories(folder, ec);
    {
        // The inner block closes both files before the sheet is built.
        std::ofstream out(folder / "interfaces.xml", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The signature: the string hash over every byte, little-endian.
        const uint32_t hash = GetStringHashA(bytes.data(), static_cast<int>(bytes.size()));
        std::ofstream sig(folder / "interfaces.xml.hash", std::ios::binary | std::ios::trunc);
        // The bytes are picked out by shifting, so the order in the file does not depend on the
        // machine: 0x12345678 is stored as 78 56 34 12.
        const char le[4] = {static_cast<char>(hash & 0xFF), static_cast<char>((hash >> 8) & 0xFF),
                            static_cast<char>((hash >> 16) & 0xFF), static_cast<char>((hash >> 24) & 0xFF)};
        sig.write(le, 4);
        // A stream that failed to open ignores writes and keeps its fail bit, so this one test
        // covers both opening and writing for the two files.
        if (!out || !sig) {
            std::fprintf(stderr, "interfaces: cannot write %s\n", folder.c_str());
            return false;
        }
    }
    // The copy and its signature are already in place at this point, so a failure here leaves them
    // without a newly built sheet.
    return BuildSheet(folder / sheetName);
}

} // namespace

MKDATA_GENERATOR("interfaces", 60, BuildInterfaces);

} // namespace mkdata
