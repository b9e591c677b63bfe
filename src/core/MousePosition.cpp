/*
 * Defines the two shared mouse coordinates, both starting at 0.
 */
#include "core/Utils.h"

int g_iMouseX = 0;
int g_iMouseY = 0;
