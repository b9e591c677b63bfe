#pragma once
// The board's tutorial seam over the tutorial player, so the game installs
// it with one call.

#include "board/BoardServices.h"

class CTutorialBoardAdapter : public IBoardTutorials {
public:
    // Unforced: a tutorial the profile has seen does not start again.
    void StartTutorial(int tutorial) override;
    // The seam carries no hide flag: the box fades out with its last text,
    // as at the end of a level.
    void StopTutorial() override;
    bool IsTutorialRunning() override;
};

// Installs one adapter as the board's tutorial service.
void InstallTutorialBoardAdapter();
