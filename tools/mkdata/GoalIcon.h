#pragma once
// The picture of a level goal, painted with the interface sheet's art and
// used by both the level windows and the in-game display, so a goal looks
// the same before and during its level.

#include <cairo.h>

namespace mkdata {

// A goal of task kind 0 to 49 in a 64 by 64 box: the token's gem for the
// colours 0 to 5, a medallion with the sign of the goal otherwise.
void PaintGoalIcon(cairo_t* cr, int kind);

} // namespace mkdata
