/*
 * Passes on High's result unchanged, hence the extra high header.
 */
#include "low/Low.h"

#include "high/High.h"

#include <vector>

int Low() { return High(); }
