#pragma once
// The tutorial player: runs one step of a script of TutorialScript per frame
// (text box, pointer, scripted swap, input lock) and draws the overlay above
// the interface layers. Its state is global: the board, the custom buttons
// and the map read the script position and the input lock.

#include "core/Utils.h"
#include "platform/Math2D.h"

#include <cstdint>

namespace plat {
class RenderDevice;
}
class CCameraTransform;
struct BoardPos;

// Interface sheet animations and sprites the overlay draws.
inline constexpr int TUT_ANIM_BOX = 12;           // 9-slice text box
inline constexpr int TUT_ANIM_PORTRAIT = 21;      // portrait frames
inline constexpr int TUT_PORTRAIT_BOUNDS_STEP = 2;
inline constexpr int TUT_ANIM_POINTER = 37;
inline constexpr int TUT_ANIM_CONTINUE = 38;      // the continue mark
inline constexpr int TUT_TILES_ANIM_ARROW = 10;   // board tile sheet: swap arrow
inline constexpr int TUT_ARROW_FRAME_STRAIGHT = 4;
inline constexpr int TUT_ARROW_FRAME_DIAGONAL = 5;
inline constexpr int TUT_BOARD_CELL = 70;         // board units per cell
// The text box (application camera units): centred on the 1366-unit screen,
// its height set by the text wrapped to its width.
inline constexpr int TUT_BOX_WIDTH = 500;
inline constexpr int TUT_BOX_X = 683 - TUT_BOX_WIDTH / 2;
// The tutorial texts of the string table.
inline constexpr int TUT_STRING_FIRST = 122;
inline constexpr int TUT_STRING_LAST = 149;

// Player state.
extern int g_iTutorialPosition;      // index into TutorialScript; -1 when idle
extern int g_iTutorialId;            // 0 when none
extern bool g_bTutorialStepStarted;  // the current step has shown its text
extern bool g_bTutorialContinueMark;
extern bool g_bTutorialInputLock;
extern float g_fTutorialBoxFade;     // 0..1
extern int g_iTutorialFadeDir;       // -1 fading out, 0 hidden, 1 fading in, 2 shown
extern int g_iTutorialString;        // -1 none
extern CCameraTransform* g_pTutorialCamera;
extern int g_iTutorialAlignX, g_iTutorialAlignY;  // TUT_ALIGN_ values
extern int g_iTutorialPortrait;
extern IntRect g_rcTutorialBox;      // in the application camera's world
extern float g_fTutorialPointerX1, g_fTutorialPointerY1, g_fTutorialPointerX2, g_fTutorialPointerY2;
extern IntRect g_rcTutorialClick;

// Starts tutorial id unless one runs or (without force) the current profile
// has seen it; the tutorial counts as seen from its start.
bool StartTutorial(int id, bool force);
// Ends the running tutorial; hideNow also drops the box at once.
void StopTutorial(bool hideNow);
// The pointer's two points (for scripts whose pointer step has none).
void SetTutorialPointer(float x1, float y1, float x2, float y2);
void UpdateTutorial(float elapsed);
// time: the application time in seconds.
void RenderTutorial(plat::RenderDevice* device, float time);

// The anchor point of the tutorial camera for the current alignments.
plat::Vector2 GetTutorialAnchor();
// True while the running step is a scripted swap; its two cells.
bool GetTutorialSwap(BoardPos* a, BoardPos* b);
bool IsTutorialInputLocked();

// The map's camera, once the map exists; null means the application camera.
void SetTutorialMapCamera(CCameraTransform* camera);

// Frame hooks: the render hook reads the application time itself; the reset
// and stop hooks are StopTutorial(true).
void RenderTutorialFrame(plat::RenderDevice* device);
void ResetTutorial();
void StopTutorialNow();
