/*
 * Computes High as one more than the value Mid returns.
 */
#include "high/High.h"

int High() { return Mid() + 1; }
