/*
 * Passes the board's tutorial calls on to the global tutorial player.
 */
#include "game/TutorialBoardAdapter.h"

#include "game/Tutorial.h"

void CTutorialBoardAdapter::StartTutorial(int tutorial) { ::StartTutorial(tutorial, false); }

void CTutorialBoardAdapter::StopTutorial() { ::StopTutorial(false); }

bool CTutorialBoardAdapter::IsTutorialRunning() { return g_iTutorialPosition >= 0; }

void InstallTutorialBoardAdapter() {
    // Static, so the pointer handed to the board stays valid after return.
    static CTutorialBoardAdapter adapter;
    SetBoardTutorials(&adapter);
}
