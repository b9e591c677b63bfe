#pragma once
// The board's tokens that goals name, painted alike on every sheet that
// pictures them (the board's tiles, the in-game display and the interface
// sheet's goal icons), so a goal shows the very token the player looks for.

#include <cairo.h>

#include <utility>
#include <vector>

namespace mkdata {

enum class GemShape { Diamond, Heart, Triangle, Circle, Star, Hexagon };

// Token kinds 0 to 5: their colours (0xRRGGBB, as the board tints its
// effects) and their shapes.
inline constexpr unsigned kTokenColours[6] = {0xD70FD2, 0xFF004D, 0xA9DC00, 0x527CFF, 0xFCA800, 0x00C2AA};
inline constexpr GemShape kTokenShapes[6] = {GemShape::Diamond, GemShape::Heart, GemShape::Triangle,
                                             GemShape::Circle,  GemShape::Star,  GemShape::Hexagon};

// A closed polygon through the points, offset by (cx, cy), as the current path.
void PolygonPath(cairo_t* cr, double cx, double cy, const std::vector<std::pair<double, double>>& pts);

// The outline of a shape of radius r around (cx, cy) as the current path.
void GemPath(cairo_t* cr, GemShape s, double cx, double cy, double r);

// A glossy gem: shadow, gradient body, outline, gloss and a sparkle.
void PaintGem(cairo_t* cr, GemShape s, unsigned colour, double cx, double cy, double r);

// The gem of token kind 0 to 5.
void PaintTokenGem(cairo_t* cr, int kind, double cx, double cy, double r);

// The treasure the player brings down to the board's exits: a star coin of
// radius r, gold or silver (the board shows both at random; the goal shows
// the gold one).
void PaintTreasure(cairo_t* cr, double cx, double cy, double r, bool silver);

} // namespace mkdata
