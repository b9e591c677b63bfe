/*
 * Drives the game frame by frame: OnFrameMove updates the current screen, OnFrameRender draws it,
 * and the device, mouse, keyboard and window callbacks keep up the shared state both rely on.
 * Screens, controls and tutorial are reached through the hook table g_Hooks, whose empty entries
 * are skipped. Loading is a counter that triggers one step at a time, and a screen change is a
 * fade to black and back around SetGameState. OnResetDevice creates the sprite batch, so it must
 * have run before sprites can be drawn.
 */
#include "game/GameFrame.h"

#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/Logger.h"
#include "core/TickBank.h"
#include "framework/Desktop.h"
#include "framework/ScreenQuad.h"
#include "game/Application.h"
#include "game/Startup.h"
#include "media/CameraTransform.h"
#include "media/SoundManager.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Window.h"

#include <cmath>

int32_t g_iPrevMouseX = 0;
int32_t g_iPrevMouseY = 0;
// Raw button state as last reported by OnMouse; UpdateMouseButtons turns it into per-frame states.
uint8_t g_bLeftDown = 0;
uint8_t g_bRightDown = 0;
// Set when a whole click fell between two frames, so that the next frame still counts the button
// as held.
bool g_bLeftReleaseOwed = false;
bool g_bRightReleaseOwed = false;
uint8_t g_bMouseOutside = 0;
// Set by Alt+F4 or by closing the window; keeps OnKeyboard from posting a second quit message.
uint8_t g_bQuitRequested = 0;

plat::Matrix g_mIdentity = plat::MatrixIdentity();
plat::Matrix g_mProjection = plat::MatrixIdentity();

// 0 waits for the loading picture, 1 counts up and runs the steps, 2 posts the change of screen, 3
// is finished.
int32_t g_iLoadingStage = 0;
float g_fLoadingProgress = 0.0f;

GameStateTransitionRecord GameStateTransition;

namespace {

void BoardUpdate(float dt) { g_Playground.Update(dt); }
void BoardRender(plat::RenderDevice*) { g_Playground.Render(); }
HRESULT BoardCreate(plat::RenderDevice* device) { return g_Playground.OnCreateDevice(device); }
HRESULT BoardReset(plat::RenderDevice* device) { return g_Playground.OnResetDevice(device); }
void BoardLost() { g_Playground.OnLostDevice(); }
void BoardDestroy() { g_Playground.OnDestroyDevice(); }

HRESULT FontsCreate(plat::RenderDevice* device) { return g_TexturedFontsManager.OnCreateDevice(device); }
HRESULT FontsReset(plat::RenderDevice* device) { return g_TexturedFontsManager.OnResetDevice(device); }
void FontsLost() { g_TexturedFontsManager.OnLostDevice(); }
void FontsDestroy() { g_TexturedFontsManager.OnDestroyDevice(); }

bool FontExists(int font) { return font >= 0 && font < GAME_FONT_COUNT && g_pFonts[font] != nullptr; }

void DrawFontString(plat::RenderDevice*, int font, int stringIndex, float x, float y, uint32_t flags,
                    uint32_t colour) {
    if (FontExists(font)) g_pFonts[font]->DrawString(stringIndex, x, y, flags, colour);
}

void LoadLevelSummary() {
    CApplication* app = GetApplication();
    if (!app->LoadLevelSummary()) app->BuildLevelSummary();
}

// Fills just the parts the frame can serve itself; the other hooks wait for their owners, as
// InstallEditor does for the editor's.
GameFrameHooks MakeDefaultHooks() {
    GameFrameHooks h;
    h.loadLevelSummary = LoadLevelSummary;
    h.fontExists = FontExists;
    h.drawString = DrawFontString;
    h.deviceObjects[DEVOBJ_FONTS] = {FontsCreate, FontsReset, FontsLost, FontsDestroy};
    h.boardUpdate = BoardUpdate;
    h.boardRender = BoardRender;
    h.deviceObjects[DEVOBJ_BOARD] = {BoardCreate, BoardReset, BoardLost, BoardDestroy};
    return h;
}

GameFrameHooks g_Hooks = MakeDefaultHooks();

void Back(float dt) {
    if (g_Hooks.backUpdate) g_Hooks.backUpdate(dt);
}

void ShowCursorFor(bool custom) {
    // A missing custom.cur shows the arrow rather than no cursor at all.
    const plat::Cursor* c = custom && g_hCustomCursor ? g_hCustomCursor : g_hArrowCursor;
    plat::SetCursor(c);
}

// format needs exactly one %s, for the data folder.
std::wstring DataPath(const wchar_t* format) { return WFormat(format, g_szDataFolder); }

// One loading step, k = 1..4.
void RunLoadingStep(int k) {
    switch (k) {
    case 1:
        // A font that fails is logged by the fonts manager; loading goes on.
        LoadGameFonts(&g_StringsManager, g_szDataFolder);
        if (g_Hooks.loadParticlesAndInterface && FAILED(g_Hooks.loadParticlesAndInterface()))
            LogError(-3, __FILE__, __LINE__, L"Could not load controls! Exiting!");
        break;
    case 2:
        if (g_Hooks.loadLevelSummary) g_Hooks.loadLevelSummary();
        break;
    case 3:
        g_bCustomCursor = g_bCustomCursorSetting;
        g_bCursorSettingApplied = 1;
        ShowCursorFor(g_bCustomCursor != 0);
        break;
    case 4:
        if (FAILED(g_pSoundManager->LoadSoundsXML(DataPath(L"%s/Sounds/sounds.xml").c_str())))
            LogError(-2, __FILE__, __LINE__, L"Failed INITSOUND->LoadSoundsXML()\n");
        g_pSoundManager->SetGroupVolume("sounds", g_fSoundVolume, false);
        g_pSoundManager->SetGroupVolume("music", g_fMusicVolume, false);
        break;
    default: break;
    }
}

void UpdateLoadingStages(float elapsed) {
    switch (g_iLoadingStage) {
    case 0:
        // The slow steps start after the picture has fully faded in, as they would otherwise stall
        // the fade; with no hook they start at once.
        if (!g_Hooks.backIsLoadingShown || g_Hooks.backIsLoadingShown()) {
            g_iLoadingStage = 1;
            g_fLoadingProgress = 0.0f;
        }
        break;
    case 1: {
        const float before = g_fLoadingProgress;
        g_fLoadingProgress += elapsed * LOADING_COUNTER_RATE;
        for (int k = 1; k <= 4; ++k) {
            // A step runs in the frame in which the counter passes its number: 0.9 to 1.1 runs
            // step 1. The break allows one step per frame, so the increment has to stay below 1;
            // going from 0.5 to 2.5 would run step 1 and pass over step 2.
            if (before < static_cast<float>(k) && g_fLoadingProgress >= static_cast<float>(k)) {
                RunLoadingStep(k);
                break;
            }
        }
        if (g_fLoadingProgress >= LOADING_COUNTER_END) {
            // Held at the end value so the bar is drawn full and not beyond.
            g_fLoadingProgress = LOADING_COUNTER_END;
            g_iLoadingStage = 2;
        }
        break;
    }
    case 2: {
        g_bPauseWhenInactive = 1;
        // Raised before the event goes out so that later updates do not post it again.
        g_iLoadingStage = 3;
        auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE, 0.0);
        // StateAfterLoading can open the editor as a side effect, so the hook is called just once.
        e->AddParam(L"newGameState", g_Hooks.stateAfterLoading ? g_Hooks.stateAfterLoading() : GS_MAINMENU);
        e->AddParam(L"arg1", 1);
        g_EventManager.Post(e);
        break;
    }
    default: break;
    }
}

// Frame 0 of the bar goes down first, the filling over it and frame 1 last. Box a tells where the
// filling lies inside the bar; with 400 units of width and a third of the progress it is
// ceil(133.3) = 134 wide. The tint follows the background's fade, so bar and picture appear
// together.
void RenderLoadingBar(plat::RenderDevice* device) {
    SpriteCollection* sprites = g_Hooks.loadingSprites ? g_Hooks.loadingSprites() : nullptr;
    if (!sprites || !sprites->IsLoaded()) return;
    (void)device;
    SpriteRect a, b;
    sprites->GetFrameBBox(&a, 1, 0);
    sprites->GetFrameBBox(&b, 1, 1);
    const float fraction = g_fLoadingProgress / LOADING_COUNTER_END;
    const float x = 683.0f - static_cast<float>(b.w) / 2.0f;
    const float y = 768.0f - 100.0f;
    const float fade = g_Hooks.backGetLoadingFade ? g_Hooks.backGetLoadingFade() : 1.0f;
    const auto level = static_cast<uint32_t>(std::clamp(fade, 0.0f, 1.0f) * 255.0f);
    const uint32_t colour = 0xFF000000u | (level << 16) | (level << 8) | level;
    sprites->DrawFrame(x, y, 1, 0, colour);
    if (g_Hooks.drawSlicedBar)
        g_Hooks.drawSlicedBar(sprites, 2, static_cast<float>(a.x) + x, static_cast<float>(a.y) + y,
                              std::ceil(static_cast<float>(a.w) * fraction), static_cast<float>(a.h), colour);
    sprites->DrawFrame(x, y, 1, 1, colour);
}

void SetRenderStates(plat::RenderDevice* device) {
    // No culling, lighting or depth on this renderer; only the samplers matter.
    device->SetFilter(0, plat::TextureFilter::Linear);
    device->SetFilter(1, plat::TextureFilter::Linear);
}

// Runs create or reset over the table in index order and stops at the first failure, leaving the
// later objects untouched. Empty entries are skipped.
HRESULT CallDeviceObjects(plat::RenderDevice* device, bool reset) {
    for (const DeviceObjectHooks& d : g_Hooks.deviceObjects) {
        HRESULT (*fn)(plat::RenderDevice*) = reset ? d.reset : d.create;
        if (!fn) continue;
        const HRESULT hr = fn(device);
        if (FAILED(hr)) {
            LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
            return hr;
        }
    }
    return S_OK;
}

} // namespace

GameFrameHooks& GetGameFrameHooks() { return g_Hooks; }
// Drops the installed hooks and goes back to the defaults.
void ResetGameFrameHooks() { g_Hooks = MakeDefaultHooks(); }

// The layout is the part of the screen the game uses. In a window, or on a desktop that is not
// wide, it has the design size; in fullscreen on a wide one it takes the real size, so a 1920 by
// 1080 back buffer puts the centre at (960, 540).
void UpdateLayout(bool fullscreen) {
    g_bWideDesktop = IsWideDesktop(false) ? 1 : 0;
    const BackBufferDesc& backBuffer = DXUTGetBackBufferDesc();
    if (fullscreen && g_bWideDesktop && backBuffer.width > 0 && backBuffer.height > 0)
        // The fullscreen back buffer has the desktop's size, unless the window
        // system kept the window at another size: the layout follows the size
        // the screen really has.
        g_rcLayout = {0.0f, 0.0f, static_cast<float>(backBuffer.width), static_cast<float>(backBuffer.height)};
    else if (fullscreen && g_bWideDesktop)
        g_rcLayout = {0.0f, 0.0f, g_rcDesktop.w, g_rcDesktop.h};
    else
        g_rcLayout = {0.0f, 0.0f, g_rcDesign.w, g_rcDesign.h};
    g_vScreenCenter = {g_rcLayout.w / 2.0f, g_rcLayout.h / 2.0f};
}

// Steps a button once per frame: 0 up, 1 just pressed, 2 held, 3 just released. 3 can only follow
// 2, hence the owed frame for a fast click, which reads 1, 2, 3, 0 over four frames.
void StepMouseButton(int32_t& state, bool& releaseOwed, bool held, bool pressed) {
    if (pressed && !held && state == 0) {
        // Pressed and released again since the last frame: show the press
        // now and the button held in the next frame before its release, the
        // shortest click that everything waiting for a release after a press
        // (the displays' buttons) understands.
        state = 1;
        releaseOwed = true;
        return;
    }
    held = held || releaseOwed;
    releaseOwed = false;
    if (held) {
        if (state == 0)
            state = 1;
        else if (state == 1)
            state = 2;
    } else {
        state = state == 2 ? 3 : 0;
    }
}

void UpdateMouseButtons() {
    const unsigned presses = plat::TakeButtonPresses();
    StepMouseButton(g_iLeftState, g_bLeftReleaseOwed, g_bLeftDown != 0, (presses & plat::MouseLeft) != 0);
    StepMouseButton(g_iRightState, g_bRightReleaseOwed, g_bRightDown != 0, (presses & plat::MouseRight) != 0);
}

// Top and bottom are swapped so that y grows downwards, and everything is shifted by half a pixel:
// at width 800, x = 0.5 falls on the left edge and 400.5 on the middle.
plat::Matrix BuildScreenProjection(float width, float height) {
    return plat::MatrixOrthoOffCenterLH(0.5f, width + 0.5f, height + 0.5f, 0.5f, 0.0f, 1.0f);
}

// A call during a running transition replaces its target and starts the fade again from clear.
void BeginGameStateTransition(GameState state, int arg1, int arg2, int /*transitionType*/) {
    GameStateTransition.progress = 0.0f;
    GameStateTransition.phase = 0;
    GameStateTransition.target = state;
    GameStateTransition.arg1 = arg1;
    GameStateTransition.arg2 = arg2;
    g_bTransitionActive = 1;
}

void UpdateGameStateTransition(float elapsed) {
    if (!g_bTransitionActive) return;
    GameStateTransitionRecord& t = GameStateTransition;
    // Phase 0 darkens, phase 1 clears. The switch waits for the update after progress reached 1,
    // so a fully black frame can be drawn before SetGameState runs.
    if (t.phase == 0) {
        if (t.progress >= 1.0f) {
            t.progress = 0.0f;
            // Written before SetGameState, so a transition started from inside it keeps its own
            // values.
            t.phase = 1;
            SetGameState(static_cast<GameState>(t.target), t.arg1, t.arg2);
        }
        t.progress = std::clamp(t.progress + TRANSITION_SPEED * elapsed, 0.0f, 1.0f);
    } else {
        t.progress += TRANSITION_SPEED * elapsed;
        if (t.progress >= 1.0f) {
            g_bTransitionActive = 0;
            t.progress = 0.0f;
        }
    }
}

void RenderTransitionFade(plat::RenderDevice* device) {
    if (!g_bTransitionActive || !device) return;
    // Queued sprites have to reach the screen first, or they would cover the fade.
    if (g_pSprite) g_pSprite->Flush();
    device->SetTexture(0, nullptr);
    const GameStateTransitionRecord& t = GameStateTransition;
    // In phase 1 a progress of 0.25 gives 0.75 * 255 = 191, so the quad is 0xBF000000, black over
    // the scene.
    const float a = t.phase == 0 ? t.progress : 1.0f - t.progress;
    const auto alpha = static_cast<uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
    DrawScreenQuad(device, std::trunc(g_rcLayout.x), std::trunc(g_rcLayout.y), std::trunc(g_rcLayout.w),
                   std::trunc(g_rcLayout.h), alpha << 24);
}

bool OnCheckDevice(const DeviceCaps&, SurfaceFormat, SurfaceFormat backBufferFormat, bool) {
    // The renderer blends textures of the 8-bit-per-channel formats.
    return backBufferFormat == SurfaceFormat::X8R8G8B8 || backBufferFormat == SurfaceFormat::A8R8G8B8;
}

bool OnAdjustDeviceSettings(DXUTDeviceSettings* settings, const DeviceCaps& caps) {
    if (!settings) return true;
    // The vertex processing choices are cleared first, so exactly one is set below. Hardware needs
    // all three capabilities, and the pure device flag is allowed only along with it.
    settings->BehaviorFlags &= ~(VERTEXPROCESSING_MASK | CREATE_PUREDEVICE);
    const bool hardware = caps.hardwareTransformAndLight && caps.vertexShaderVersion > 0 && caps.tweening;
    settings->BehaviorFlags |= hardware ? CREATE_HARDWARE_VERTEXPROCESSING : CREATE_SOFTWARE_VERTEXPROCESSING;
    if (hardware && caps.pureDevice) settings->BehaviorFlags |= CREATE_PUREDEVICE;
    settings->pp.presentationInterval = PRESENT_INTERVAL_DEFAULT;
    return true;
}

HRESULT OnCreateDevice(plat::RenderDevice* device, const BackBufferDesc& backBuffer) {
    g_bFullscreen = DXUTIsWindowed() ? 0 : 1;
    // The layout comes before the device objects, because the background camera reads g_rcLayout
    // when its device is set up.
    UpdateLayout(g_bFullscreen != 0);
    g_mProjection = BuildScreenProjection(static_cast<float>(backBuffer.width), static_cast<float>(backBuffer.height));
    const HRESULT hr = CallDeviceObjects(device, false);
    if (FAILED(hr)) return hr;
    if (device) SetRenderStates(device);
    return S_OK;
}

HRESULT OnResetDevice(plat::RenderDevice* device, const BackBufferDesc& backBuffer) {
    g_bFullscreen = DXUTIsWindowed() ? 0 : 1;
    UpdateLayout(g_bFullscreen != 0);
    if (!device) {
        LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(E_FAIL));
        return E_FAIL;
    }
    // The batch is bound to one device, so it is rebuilt at each reset, before the device objects
    // are told.
    delete g_pSprite;
    g_pSprite = new plat::SpriteBatch(*device);
    g_mProjection = BuildScreenProjection(static_cast<float>(backBuffer.width), static_cast<float>(backBuffer.height));
    const HRESULT hr = CallDeviceObjects(device, true);
    if (FAILED(hr)) return hr;
    SetRenderStates(device);
    return S_OK;
}

void OnLostDevice() {
    for (const DeviceObjectHooks& d : g_Hooks.deviceObjects)
        if (d.lost) d.lost();
    delete g_pSprite;
    // Drawing code tests this pointer, and OnResetDevice deletes it again, so it must not dangle.
    g_pSprite = nullptr;
}

void OnDestroyDevice() {
    for (const DeviceObjectHooks& d : g_Hooks.deviceObjects)
        if (d.destroy) d.destroy();
}

void OnFrameMove(plat::RenderDevice* device, double time, float elapsed) {
    if (!device) return;
    // Below 25 frames per second the game slows down instead of jumping; a
    // clock that went backwards (or gave no number) counts as a long frame.
    if (!(elapsed >= 0.0f && elapsed <= MAX_FRAME_TIME)) elapsed = MAX_FRAME_TIME;
    // A stopped clock freezes everything below, even events and button states; OnFrameRender has
    // its own branch that shows the pause text.
    if (DXUTIsTimeStopped()) return;

    g_TickBank.Update(elapsed);
    GetApplication()->UpdateCamera(elapsed);
    g_pSoundManager->Update(elapsed);
    // Needs last frame's position, which is overwritten only at the end of this method.
    g_fMouseDeltaX = static_cast<float>(g_iMouseX - g_iPrevMouseX);
    g_fMouseDeltaY = static_cast<float>(g_iMouseY - g_iPrevMouseY);
    if (g_Hooks.updateTutorial) g_Hooks.updateTutorial(elapsed);
    if (g_Hooks.controlsSetScreenCenter) g_Hooks.controlsSetScreenCenter(g_vScreenCenter.x, g_vScreenCenter.y);
    if (g_Hooks.controlsUpdate) g_Hooks.controlsUpdate(elapsed);

    switch (g_iGameState) {
    case GS_SPLASHES:
    case GS_DEVSPLASH:
        // The splashes run at double speed.
        Back(elapsed);
        // A second call with the same step, rather than one with twice the time, so no single step
        // exceeds MAX_FRAME_TIME.
        Back(elapsed);
        break;
    case GS_LOADING:
        // Goes first, so UpdateLoadingStages sees this frame's fade.
        Back(elapsed);
        UpdateLoadingStages(elapsed);
        break;
    case GS_MAINMENU:
        Back(elapsed);
        if (g_Hooks.particlesUpdate) g_Hooks.particlesUpdate(elapsed);
        break;
    case GS_LEVEL:
        Back(elapsed);
        if (g_Hooks.boardUpdate) g_Hooks.boardUpdate(elapsed);
        break;
    case GS_MAP:
        if (g_Hooks.mapUpdate) g_Hooks.mapUpdate(elapsed);
        break;
    case GS_EDITOR:
        if (g_Hooks.editorUpdate) g_Hooks.editorUpdate(elapsed);
        break;
    default: break;
    }

    // Comes after the screen's own update, so an event handled here does not replace the screen
    // while it is still working.
    g_EventManager.Update(elapsed, static_cast<float>(time));
    UpdateGameStateTransition(elapsed);
    g_iPrevMouseX = g_iMouseX;
    g_iPrevMouseY = g_iMouseY;
    // Last of all, so each button state holds for one whole update: a press read as 1 by the
    // controls is still 1 for the screen.
    UpdateMouseButtons();
}

void OnFrameRender(plat::RenderDevice* device, double, float) {
    if (!device) {
        AppendErrorLogA("OnFrameRender->pd3dDevice==NULL. QUIT FN! \n");
        return;
    }
    device->Clear(0xFF000000u);
    if (!device->BeginScene()) return;

    if (g_bFullscreen && g_bWideDesktop) {
        plat::Viewport vp;
        vp.x = static_cast<int>(g_rcLayout.x);
        vp.y = static_cast<int>(g_rcLayout.y);
        vp.width = static_cast<int>(g_rcLayout.w);
        vp.height = static_cast<int>(g_rcLayout.h);
        vp.minZ = 0.0f;
        vp.maxZ = 1.0f;
        device->SetViewport(vp);
    }
    device->SetTransform(plat::TransformKind::World, g_mIdentity);
    device->SetTransform(plat::TransformKind::View, g_mIdentity);
    device->SetTransform(plat::TransformKind::Projection, g_mProjection);
    if (g_pSprite) g_pSprite->Begin();
    SetRenderStates(device);

    switch (g_iGameState) {
    case GS_SPLASHES:
    case GS_DEVSPLASH:
        if (g_Hooks.backRender) g_Hooks.backRender(device);
        break;
    case GS_LOADING:
        if (g_Hooks.backRender) g_Hooks.backRender(device);
        RenderLoadingBar(device);
        break;
    case GS_MAINMENU:
        if (g_Hooks.backRender) g_Hooks.backRender(device);
        // The version shows while the mouse is in the top-left corner. The camera's visible
        // rectangle gives that corner in view units, since the text is drawn through the camera.
        if (IsPointInRect(g_iMouseX, g_iMouseY, 0, 0, VERSION_HOT_CORNER, VERSION_HOT_CORNER) && g_Hooks.drawString) {
            const CCameraTransform* camera = GetViewCamera();
            const FloatRect visible = camera ? camera->GetVisibleRect() : FloatRect{0.0f, 0.0f, 0.0f, 0.0f};
            g_Hooks.drawString(device, FONT_S_V2, STR_VERSION, visible.x, visible.y, VERSION_TEXT_FLAGS,
                               VERSION_TEXT_COLOR);
        }
        break;
    case GS_LEVEL:
        if (g_Hooks.backRender) g_Hooks.backRender(device);
        if (g_Hooks.boardRender) g_Hooks.boardRender(device);
        break;
    case GS_MAP:
        if (g_Hooks.mapRender) g_Hooks.mapRender(device);
        break;
    case GS_EDITOR:
        if (g_Hooks.editorRender) g_Hooks.editorRender(device);
        break;
    default: break;
    }

    // Controls, tutorial and fade go on top in this order, so the fade darkens all of them.
    device->SetTransform(plat::TransformKind::World, g_mIdentity);
    if (g_Hooks.controlsRender) g_Hooks.controlsRender(device);
    if (g_Hooks.renderTutorial) g_Hooks.renderTutorial(device);
    RenderTransitionFade(device);
    if (g_pSprite) g_pSprite->SetTransform(g_mIdentity);
    device->SetTransform(plat::TransformKind::World, g_mIdentity);

    // The flag is raised at the end of loading, so no pause screen appears before that.
    if (g_bPauseWhenInactive && DXUTIsTimeStopped() && g_Hooks.fontExists && g_Hooks.fontExists(FONT_XL_V1)) {
        // The dimming quad bypasses the batch, so queued sprites are drawn first to lie beneath
        // it.
        if (g_pSprite) g_pSprite->Flush();
        device->SetTexture(0, nullptr);
        device->SetTransform(plat::TransformKind::World, g_mIdentity);
        device->SetTransform(plat::TransformKind::View, g_mIdentity);
        DrawScreenQuad(device, g_rcLayout.x, g_rcLayout.y, g_rcLayout.w, g_rcLayout.h, PAUSE_DIM_COLOR);
        if (g_Hooks.drawString)
            g_Hooks.drawString(device, FONT_XL_V1, STR_PAUSED, g_vScreenCenter.x, g_vScreenCenter.y, PAUSE_TEXT_FLAGS,
                               0xFFFFFFFFu);
    }

    if (g_pSprite && g_pSprite->IsBegun()) g_pSprite->End();
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->EndScene();
}

// Only stores the input; the button states change once per frame in UpdateMouseButtons, however
// many messages arrive.
void OnMouse(bool left, bool right, bool, bool, bool, int, int x, int y) {
    g_iMouseX = x;
    g_iMouseY = y;
    g_bLeftDown = left ? 1 : 0;
    g_bRightDown = right ? 1 : 0;
}

void OnKeyboard(int key, bool keyDown, bool altDown) {
    if (!keyDown) return;
    // F1 + 3 is F4, as the function key codes are consecutive, so this is Alt+F4.
    if (altDown && key == plat::vk::F1 + 3 && !g_bQuitRequested) {
        g_bQuitRequested = 1;
        plat::PostQuitMessage(0);
        return;
    }
    if (g_Hooks.controlsOnKeyDown) g_Hooks.controlsOnKeyDown(key);
}

long OnWindowMessage(const plat::WindowMessage& m, bool*) {
    using plat::MessageType;
    if (g_iGameState == GS_EDITOR && g_Hooks.editorMessage) g_Hooks.editorMessage(m);
    switch (m.type) {
    case MessageType::Created:
        // The platform reports every leave of the client area unasked.
        break;
    case MessageType::Move:
    case MessageType::Activate:
        GetDesktopRect();
        break;
    case MessageType::Deactivate:
        // A fullscreen window that lost the focus would otherwise go on covering the other
        // programs.
        if (!DXUTIsWindowed() && DXUTGetWindow()) DXUTGetWindow()->Minimize();
        break;
    case MessageType::Close:
        g_bQuitRequested = 1;
        DXUTSetShortcutKeyOptions(true, true);
        plat::SetCursor(g_hPrevCursor);
        break;
    case MessageType::Char:
        if (g_Hooks.controlsOnChar) g_Hooks.controlsOnChar(m.character);
        break;
    case MessageType::MouseLeave:
        g_bMouseOutside = 1;
        plat::SetCursor(g_hArrowCursor);
        break;
    default:
        if (plat::IsMouseActivityMessage(m.type)) {
            ShowCursorFor(g_bCustomCursor != 0);
            if (g_bMouseOutside) {
                g_bMouseOutside = 0;
                // Coming back into the window must not count as one long mouse movement, nor a
                // left press from before leaving as still active.
                g_iPrevMouseX = g_iMouseX;
                g_iPrevMouseY = g_iMouseY;
                g_iLeftState = 0;
            }
        }
        break;
    }
    return 0;
}

// The flag and the layout are renewed before the hook runs, so it sees the new mode.
void OnFullscreenToggled(bool fullscreen) {
    g_bFullscreen = fullscreen ? 1 : 0;
    UpdateLayout(fullscreen);
    if (g_Hooks.showFullscreenChecked) g_Hooks.showFullscreenChecked(fullscreen);
    SaveSettings();
}
