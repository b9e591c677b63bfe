/*
 * Bounds a float in place, the lower limit tested first; the by-value form reuses it.
 */
#include "ui/ClampF.h"

void ClampInPlaceF(float* value, float lo, float hi) {
    if (!value) return;
    if (*value < lo)
        *value = lo;
    else if (*value > hi)
        *value = hi;
}

float ClampF(float value, float lo, float hi) {
    ClampInPlaceF(&value, lo, hi);
    return value;
}
