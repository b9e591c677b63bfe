#pragma once
// Float clamps shared by the controls, the board and the game-state fade.
// A value that compares false both ways (NaN) is left as it is.

// *value below lo becomes lo, else above hi becomes hi.
void ClampInPlaceF(float* value, float lo, float hi);
// The same without writing.
float ClampF(float value, float lo, float hi);
