/*
 * Starts the program through WinMain and returns its result.
 */
#include "game/Startup.h"

int main() { return WinMain(); }
