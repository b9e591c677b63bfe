/*
 * Passes on Low's result unchanged as the value of Mid.
 */
#include "mid/Mid.h"
#include "low/Low.h"

int Mid() { return Low(); }
