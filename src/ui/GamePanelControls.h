#pragma once
// The control kinds of the game's own windows: the won level's star and
// score count-up (WindowLevelEnd), the chapter strip of the overview
// (PictureList), a level's goals (TasksList), a level's stars (LevelStars)
// and the band that slides a character in and out (CharacterBand). They run
// inside CControl::Update and CControl::Render through the game panel hooks,
// in layer space under the layer's transform and colour.

#include <cstdint>

class CControl;

inline constexpr int GAME_PANEL_MAX_TASKS = 10;

// The goals of one level as the windows show them.
struct GamePanelTasks {
    int count = 0;
    int kind[GAME_PANEL_MAX_TASKS] = {};
    int target[GAME_PANEL_MAX_TASKS] = {};
};

// What these kinds read from the game: the current profile's progress (the
// index of the next level to play, 0 to 160) and the goals of a level. The
// game sets them at start-up; the interface code does not know the profiles.
struct GamePanelSources {
    int (*progress)() = nullptr;                               // 0 without a profile
    bool (*levelTasks)(int level, GamePanelTasks* out) = nullptr;  // false: no goals known
};
void SetGamePanelSources(const GamePanelSources& sources);
const GamePanelSources& GetGamePanelSources();

// Puts the five kinds into the game panel hooks of the controls.
void InstallGamePanelControls();

// The hook entry points: the kind of the control decides.
void UpdateGamePanelControl(CControl* control, float dt);
void RenderGamePanelControl(CControl* control);

// Where star i of a level-end window with numStars stars sits: its frame of
// the star animations and its x offset from the window's centre.
struct LevelEndStar {
    int frame;
    int dx;
};
LevelEndStar GetLevelEndStar(int numStars, int i);

// Per kind, for the dispatch above.
void UpdateWindowLevelEnd(CControl* control, float dt);
void RenderWindowLevelEnd(CControl* control);
void UpdatePictureList(CControl* control, float dt);
void RenderPictureList(CControl* control);
void RenderTasksList(CControl* control);
void RenderLevelStars(CControl* control);
void UpdateCharacterBand(CControl* control, float dt);
void RenderCharacterBand(CControl* control);
