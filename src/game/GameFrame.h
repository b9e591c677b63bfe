#pragma once
// The game's callbacks for the framework (frame move, frame render, the
// device callbacks, mouse, keyboard, window messages) and the per-frame state
// every screen reads: the mouse and its button edge states, the layout
// rectangle and screen centre, the sprite batch, the blend switches and the
// black fade of game-state transitions.

#include "core/HResult.h"
#include "core/Utils.h"
#include "framework/Framework.h"
#include "media/SpriteDraw.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "ui/FrameState.h"

#include <cstdint>

namespace plat {
class RenderDevice;
class SpriteBatch;
} // namespace plat

class SpriteCollection;
enum GameState : int32_t;

// Mouse (client coordinates in device units, g_iMouseX and g_iMouseY) and
// its edge states (g_iLeftState, g_iRightState): 0 up, 1 pressed this frame,
// 2 held, 3 released this frame. The movement since the previous frame, the
// layout rectangle, the screen centre and the transition flag are in
// ui/FrameState.h, the sprite batch and the blend switches in
// media/SpriteDraw.h.
extern int32_t g_iPrevMouseX, g_iPrevMouseY;
extern uint8_t g_bLeftDown, g_bRightDown;
extern bool g_bLeftReleaseOwed, g_bRightReleaseOwed;  // see StepMouseButton
extern uint8_t g_bMouseOutside;
extern uint8_t g_bQuitRequested;

extern plat::Matrix g_mIdentity;
extern plat::Matrix g_mProjection;

// 0 waiting for the loading screen, 1 loading steps, 2 done, 3 change requested.
extern int32_t g_iLoadingStage;
extern float g_fLoadingProgress;  // 0..5

struct GameStateTransitionRecord {
    int32_t target = 0;
    int32_t arg1 = 0;
    int32_t arg2 = 0;
    int32_t phase = 0;  // 0 darkening, 1 brightening
    float progress = 0.0f;
};
extern GameStateTransitionRecord GameStateTransition;

inline constexpr float MAX_FRAME_TIME = 0.04f;
inline constexpr float LOADING_COUNTER_RATE = 10.0f;
inline constexpr float LOADING_COUNTER_END = 5.0f;
inline constexpr float TRANSITION_SPEED = 3.0f;
inline constexpr uint32_t PAUSE_DIM_COLOR = 0x99000000u;
inline constexpr uint32_t VERSION_TEXT_COLOR = 0xAAFFFFFFu;
inline constexpr uint32_t VERSION_TEXT_FLAGS = 9;
inline constexpr uint32_t PAUSE_TEXT_FLAGS = 0x12;
inline constexpr int VERSION_HOT_CORNER = 30;

// One of the six managers that own device resources, in callback order:
// controls, fonts, particles, background screens, board, map.
struct DeviceObjectHooks {
    HRESULT (*create)(plat::RenderDevice* device) = nullptr;
    HRESULT (*reset)(plat::RenderDevice* device) = nullptr;
    void (*lost)() = nullptr;
    void (*destroy)() = nullptr;
};
inline constexpr int DEVICE_OBJECT_COUNT = 6;
enum DeviceObjectSlot : int32_t {
    DEVOBJ_CONTROLS = 0,
    DEVOBJ_FONTS = 1,
    DEVOBJ_PARTICLES = 2,
    DEVOBJ_BACK = 3,
    DEVOBJ_BOARD = 4,
    DEVOBJ_MAP = 5,
};

// Where the screens and managers of later work plug into the frame. A hook
// that is not installed is skipped; the queries say what is true without the
// subsystem (no loading screen to wait for, no font to draw with).
struct GameFrameHooks {
    // Frame move, in the order they run.
    void (*updateTutorial)(float dt) = nullptr;
    void (*controlsSetScreenCenter)(float x, float y) = nullptr;
    void (*controlsUpdate)(float dt) = nullptr;
    void (*backUpdate)(float dt) = nullptr;
    void (*particlesUpdate)(float dt) = nullptr;
    void (*boardUpdate)(float dt) = nullptr;  // installed: the board
    void (*mapUpdate)(float dt) = nullptr;
    void (*editorUpdate)(float dt) = nullptr;

    // Loading.
    bool (*backIsLoadingShown)() = nullptr;     // not installed: nothing to wait for
    float (*backGetLoadingFade)() = nullptr;    // not installed: 1
    SpriteCollection* (*loadingSprites)() = nullptr;
    void (*drawSlicedBar)(SpriteCollection* sprites, int anim, float x, float y, float w, float h,
                          uint32_t colour) = nullptr;
    // The state loading hands over to; not installed: the main menu.
    GameState (*stateAfterLoading)() = nullptr;
    // Step 1, after the fonts: particles and the interface; returns the
    // interface load's result.
    HRESULT (*loadParticlesAndInterface)() = nullptr;
    void (*loadLevelSummary)() = nullptr;       // step 2: read, else build (installed: the application's)

    // Frame render.
    void (*backRender)(plat::RenderDevice* device) = nullptr;
    void (*boardRender)(plat::RenderDevice* device) = nullptr;  // installed: the board
    void (*mapRender)(plat::RenderDevice* device) = nullptr;
    void (*editorRender)(plat::RenderDevice* device) = nullptr;
    void (*controlsRender)(plat::RenderDevice* device) = nullptr;
    void (*renderTutorial)(plat::RenderDevice* device) = nullptr;
    bool (*fontExists)(int font) = nullptr;  // installed: the game fonts
    void (*drawString)(plat::RenderDevice* device, int font, int stringIndex, float x, float y, uint32_t flags,
                       uint32_t colour) = nullptr;

    // Input.
    void (*controlsOnKeyDown)(int key) = nullptr;
    void (*controlsOnChar)(wchar_t c) = nullptr;
    // Every window message while the interface editor is the game state.
    void (*editorMessage)(const plat::WindowMessage& message) = nullptr;

    // Start-up, game states and the options screen.
    void (*resetTutorial)() = nullptr;       // no tutorial runs; its camera = the application camera
    void (*particlesReset)() = nullptr;
    void (*stopTutorialNow)() = nullptr;
    void (*backEnterState)(GameState state, int arg1) = nullptr;
    void (*backRelease)() = nullptr;
    void (*mapRelease)() = nullptr;
    void (*mapLoad)(int page, int chapter, int progress) = nullptr;
    void (*closeAllLayers)(bool immediately) = nullptr;
    // The options screen's fullscreen check box follows the mode.
    void (*showFullscreenChecked)(bool fullscreen) = nullptr;

    DeviceObjectHooks deviceObjects[DEVICE_OBJECT_COUNT];
};
GameFrameHooks& GetGameFrameHooks();
// Back to the hooks of a fresh start (the board's installed).
void ResetGameFrameHooks();

// Framework callbacks.
bool OnCheckDevice(const DeviceCaps& caps, SurfaceFormat adapterFormat, SurfaceFormat backBufferFormat,
                   bool windowed);
bool OnAdjustDeviceSettings(DXUTDeviceSettings* settings, const DeviceCaps& caps);
HRESULT OnCreateDevice(plat::RenderDevice* device, const BackBufferDesc& backBuffer);
HRESULT OnResetDevice(plat::RenderDevice* device, const BackBufferDesc& backBuffer);
void OnLostDevice();
void OnDestroyDevice();
void OnFrameMove(plat::RenderDevice* device, double time, float elapsed);
void OnFrameRender(plat::RenderDevice* device, double time, float elapsed);
void OnMouse(bool left, bool right, bool middle, bool extra1, bool extra2, int wheelDelta, int x, int y);
void OnKeyboard(int key, bool keyDown, bool altDown);
long OnWindowMessage(const plat::WindowMessage& message, bool* noFurtherProcessing);
void OnFullscreenToggled(bool fullscreen);

// Helpers.
void UpdateLayout(bool fullscreen);
void UpdateMouseButtons();
// One button's edge step. held: the button is down now; pressed: a press
// arrived since the previous step (it may be up again already); releaseOwed:
// a quick click shown as pressed whose held frame is still to come. A quick
// click reads 1, 2, 3, 0; otherwise the states follow the button.
void StepMouseButton(int32_t& state, bool& releaseOwed, bool held, bool pressed);
// The screen projection for a back buffer: one unit per dot, y down.
plat::Matrix BuildScreenProjection(float width, float height);
void BeginGameStateTransition(GameState state, int arg1, int arg2, int transitionType);
void UpdateGameStateTransition(float elapsed);
void RenderTransitionFade(plat::RenderDevice* device);
