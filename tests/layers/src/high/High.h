/*
 * Declares High and also gives its includers Mid's declaration, which High.cpp relies on.
 */
#pragma once
#include "mid/Mid.h"
int High();
