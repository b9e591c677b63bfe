#pragma once
// Start-up wiring: installs the real subsystems (controls manager, fonts,
// particles, background screens, map, tutorials, the profile and options
// dialogs) into the frame hooks and the device slots, and the real services
// into the board's and the displays' seams. Called once, before the first
// game state is entered; calling it again installs the same objects.

class CCustomInterfaceIGM;

void InstallGameSubsystems();

// The level's heads-up display, which the board drives through its display
// seam and the application reaches for its menu bar. Built on the first call
// and never destroyed: the board is a static object whose destructor still
// releases its display at exit.
CCustomInterfaceIGM& GetInGameDisplay();
