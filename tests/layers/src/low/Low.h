/*
 * Declares Low, a function without parameters that returns an int.
 */
#pragma once
int Low();
