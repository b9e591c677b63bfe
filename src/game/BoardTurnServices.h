#pragma once
// Connects the board's turn machine and level end to the game around it:
// the mouse, the tutorial player, the particle manager's effects and ribbon tails, the controls manager's level
// windows and the current profile.

// Installs the game's turn services into CPlayground (once, at start-up).
void InstallBoardTurnServices();
