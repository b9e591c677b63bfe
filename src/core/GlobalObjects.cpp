// The global names and the first global objects, in one translation unit so
// that their order of construction (and reverse order of destruction) is the
// one the program relies on: the event type and event names, the control
// property and control kind names, the event manager, the random generator.
// All of them are constant-initialised, so they are ready before any dynamic
// initialiser of another translation unit runs.

#include "core/ControlNames.h"
#include "core/EventManager.h"
#include "core/RandomGenerator.h"

constinit HashedString EVTTYPE_SOUND(L"EVTTYPE_SOUND");
constinit HashedString EVTTYPE_CONTROLS(L"EVTTYPE_CONTROLS");
constinit HashedString EVTTYPE_GAMESTATE(L"EVTTYPE_GAMESTATE");
constinit HashedString SND_PLAY_IDX(L"SND_PLAY_IDX");
constinit HashedString SND_PLAY_NAME(L"SND_PLAY_NAME");
constinit HashedString SND_PLAY_HASH(L"SND_PLAY_HASH");
constinit HashedString SND_STOP_IDX(L"SND_STOP_IDX");
constinit HashedString SND_STOP_NAME(L"SND_STOP_NAME");
constinit HashedString SND_STOP_HASH(L"SND_STOP_HASH");
constinit HashedString SND_SET_GROUP_VOLUME(L"SND_SET_GROUP_VOLUME");
constinit HashedString SND_STOP_GROUP(L"SND_STOP_GROUP");
constinit HashedString CONTROLS_CLICK(L"CONTROLS_CLICK");
constinit HashedString CONTROLS_SLIDER_CHANGED(L"CONTROLS_SLIDER_CHANGED");
constinit HashedString CONTROLS_CHECK_CHANGED(L"CONTROLS_CHECK_CHANGED");
constinit HashedString CONTROLS_SELECTION_CHANGED(L"CONTROLS_SELECTION_CHANGED");
constinit HashedString GAMESTATE_CHANGE(L"GAMESTATE_CHANGE");
constinit HashedString GAMESTATE_CHANGE_TRANSITION(L"GAMESTATE_CHANGE_TRANSITION");

constinit HashedString g_ControlPropertyNames[CONTROL_PROPERTY_NAME_COUNT] = {
    L"ID",       L"stringID",  L"X",          L"Y",         L"W",        L"H",
    L"animID",   L"FontID",    L"Animated",   L"setFrame",  L"iconAnimID", L"iconFrameIdx",
    L"iconScale", L"wrapText", L"align",      L"valign",    L"Steps",    L"HasArrows",
    L"maxLen",   L"frameIdx",  L"stringIDnames", L"stringIDscores", L"opacity",
};

constinit HashedString g_ControlTypeNames[CONTROL_TYPE_NAME_COUNT] = {
    L"Window",         L"Frame",        L"Button",     L"Label",          L"Checkbox",
    L"Slider",         L"SliderSteps",  L"Inputbox",   L"Textbox",        L"PaintedButton",
    L"Animation",      L"Dropdown",     L"Listbox",    L"TutWindow",      L"ScoresList",
    L"CinematicDialog", L"WindowLevelEnd", L"ProgressBar", L"Vignette",   L"LevelStars",
    L"PowerupSelector", L"TasksList",   L"PictureList", L"CharacterBand",
};

constinit CEventManager g_EventManager;
constinit CRandomGenerator g_Random;
