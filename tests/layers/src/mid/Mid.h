/*
 * Declares Mid, which High.cpp reaches through the include in High.h.
 */
#pragma once
int Mid();
