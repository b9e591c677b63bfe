#pragma once
// Start-up wiring: installs the real subsystems (controls manager, fonts,
// particles, background screens) into the frame hooks and the device slots,
// and the real services into the board's seams. Called once, before the
// first game state is entered; calling it again installs the same objects.

void InstallGameSubsystems();
