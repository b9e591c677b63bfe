/*
 * Runs the scripted tutorials: StartTutorial finds a script and puts g_iTutorialPosition on its
 * first opcode, and UpdateTutorial then executes at most one opcode per call. Steps that wait for
 * the player stay at the same position over several frames, with g_bTutorialStepStarted telling
 * the set-up frame from the waiting ones. Advance moves on by the size of the step. The opcodes do
 * not draw: they set the shared box, pointer, camera and fade globals, which RenderTutorial reads.
 * The fade runs apart from the script, so a box can still fade out after its script has ended.
 */
#include "game/Tutorial.h"

#include "board/BoardEffect.h"
#include "board/BoardServices.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "core/Logger.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "game/TutorialScript.h"
#include "game/UserProfile.h"
#include "media/CameraTransform.h"
#include "media/SoundIndices.h"
#include "media/SoundManager.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/TextFlags.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/SpriteBatch.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomInterfaceIGM.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Index of the current opcode among the script words; negative means no script is running, which
// the other functions test before they read operands.
int g_iTutorialPosition = -1;
int g_iTutorialId = 0;
// False on a step's first frame, when it places its box or starts its fade; true while it waits
// for the player or the fade.
bool g_bTutorialStepStarted = false;
bool g_bTutorialContinueMark = false;
bool g_bTutorialInputLock = false;
float g_fTutorialBoxFade = 0.0f;
// -1 fades out, 1 fades in; 0 is at rest hidden and 2 at rest fully shown, and StepFade leaves
// both of those alone.
int g_iTutorialFadeDir = 0;
// String index of the text in the box; a negative value keeps the box from being drawn.
int g_iTutorialString = -1;
CCameraTransform* g_pTutorialCamera = nullptr;
int g_iTutorialAlignX = TUT_ALIGN_NEAR, g_iTutorialAlignY = TUT_ALIGN_NEAR;
int g_iTutorialPortrait = 2;
IntRect g_rcTutorialBox = {TUT_BOX_X, 480, TUT_BOX_WIDTH, 192};
float g_fTutorialPointerX1 = 0.0f, g_fTutorialPointerY1 = 0.0f, g_fTutorialPointerX2 = 0.0f,
      g_fTutorialPointerY2 = 0.0f;
// Click target of the TUT_TEXT_CLICK steps, relative to GetTutorialAnchor rather than to the
// world's origin.
IntRect g_rcTutorialClick = {0, 0, 0, 0};

namespace {

// The 1024 x 768 screen the box is laid out on: the lower half by default,
// the upper half when the spot shown lies low.
constexpr int SCREEN_HALF_H = 384;
constexpr IntRect DEFAULT_BOX = {TUT_BOX_X, 384 + 96, TUT_BOX_WIDTH, 192};
constexpr float FADE_RATE = 3.0f;  // a third of a second in or out
constexpr int DEFAULT_PORTRAIT = 2;
constexpr uint32_t BOX_TEXT_FLAGS = TEXT_WRAP | TEXT_VALIGN_TOP | TEXT_ALIGN_CENTER;

// Null until SetTutorialMapCamera is called; TUT_CAMERA falls back to the application's camera
// while it is null.
CCameraTransform* g_pMapCamera = nullptr;

CCameraTransform* AppCamera() { return GetApplication()->GetCamera(); }
CCameraTransform* TutorialCamera() { return g_pTutorialCamera ? g_pTutorialCamera : AppCamera(); }

// Word k of the current step: 0 is the opcode itself, its operands start at 1. Valid only while a
// script is running.
int32_t Operand(int k) { return GetTutorialWord(g_iTutorialPosition + k); }

// Sets the profile value that StartTutorial checks. Without a profile, or with an id outside the
// value table, nothing is recorded.
void MarkSeen(int id) {
    UserProfile* profile = GetApplication()->GetCurrentProfile();
    if (profile && id >= 0 && id < PROFILE_VALUE_COUNT) profile->values[id] = 1;
}

// On to the next opcode: past this one's operands, into a fresh step.
void Advance() {
    g_iTutorialPosition += GetTutorialStepSize(Operand(0));
    g_bTutorialStepStarted = false;
}

// Fits the box height to the wrapped text and centres it in the lower half of the screen: a text
// 100 high gives y = (384 - 100) / 2 + 384 = 526. Callers that want the upper half subtract 384
// afterwards, here giving 142, so the call has to come before that shift. It also starts the
// fade-in.
void PlaceBox(int stringIndex) {
    g_iTutorialString = stringIndex;
    IntPair extent{0, 0};
    if (const CTexturedFont* font = g_pFonts[FONT_M_V2])
        font->MeasureStringWrapped(&extent, stringIndex, g_rcTutorialBox.w);
    g_rcTutorialBox.h = extent.y;
    g_rcTutorialBox.y = (SCREEN_HALF_H - g_rcTutorialBox.h) / 2 + SCREEN_HALF_H;
    g_iTutorialFadeDir = 1;
}

// The room kept between the in-game display's panel and a box beside it.
constexpr int PANEL_GAP = 8;

// The box as the layout shows it. On a 4:3 layout the in-game display's
// panel at the left edge reaches past the portrait of a box in the upper
// half, which would hide the panel's goals and score while the text shows;
// such a box moves right just far enough to leave the panel in view, as far
// as its continue mark stays on the screen.
void KeepPanelInView() {
    // Starts again from the default x on each call, so that the shift below does not add up from
    // frame to frame.
    g_rcTutorialBox.x = TUT_BOX_X;
    SpriteCollection* ui = g_ControlsManager.GetUISprites();
    if (g_iGameState != GS_LEVEL || g_Playground.iLevelIndex < 0 || !ui) return;
    SpriteRect portrait, panel, mark;
    ui->GetFrameBounds(&portrait, TUT_ANIM_PORTRAIT, TUT_PORTRAIT_BOUNDS_STEP);
    ui->GetFrameBBox(&mark, TUT_ANIM_CONTINUE, 0);
    g_Playground.hudSprites.GetFrameBBox(&panel, IGM_ANIM_PANEL, 0);
    const FloatRect view = AppCamera()->GetVisibleRect();
    const int panelRight = static_cast<int>(view.x) + panel.x + panel.w + PANEL_GAP;
    const int panelBottom = static_cast<int>(view.y) + panel.y + panel.h + PANEL_GAP;
    const IntRect& box = g_rcTutorialBox;
    // The portrait's left edge as RenderTutorial draws it, with the same integer halving; the two
    // have to change together.
    const int left = box.x - 2 * (portrait.w / 2);
    const int top = std::min(box.y, box.y + box.h / 2 - portrait.h / 2);
    if (left >= panelRight || top >= panelBottom) return;
    // Space between the right edge of the continue mark and the right edge of the view; negative
    // when the mark already reaches past it.
    const int room = static_cast<int>(view.x + view.w) - (box.x + box.w + mark.x + mark.w);
    // With the panel ending at 200 and the portrait starting at 120 the box needs 80: room for 100
    // gives it 80, room for 50 only 50. The inner max keeps the clamp's upper limit from falling
    // below its lower one.
    g_rcTutorialBox.x += std::clamp(panelRight - left, 0, std::max(room, 0));
}

void PlayStepSound(int index) {
    if (g_pSoundManager) g_pSoundManager->Play(index);
}

void StepFade(float elapsed) {
    if (g_iTutorialFadeDir == -1) {
        g_fTutorialBoxFade -= FADE_RATE * elapsed;
        if (g_fTutorialBoxFade <= 0.0f) {
            g_fTutorialBoxFade = 0.0f;
            g_iTutorialFadeDir = 0;
        }
    } else if (g_iTutorialFadeDir == 1) {
        g_fTutorialBoxFade += FADE_RATE * elapsed;
        if (g_fTutorialBoxFade >= 1.0f) {
            g_fTutorialBoxFade = 1.0f;
            g_iTutorialFadeDir = 2;
        }
    }
}

// Needs a started step, so a press in the very frame that brings up a box does not also dismiss
// it.
bool ContinueMarkClicked() {
    if (!g_bTutorialStepStarted || !g_bTutorialContinueMark || g_iLeftState != 1) return false;
    plat::Vector2 m;
    // The box is drawn under the application's camera whatever TUT_CAMERA chose, so the mouse is
    // converted with that camera and not with TutorialCamera.
    AppCamera()->ScreenToWorld(&m, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
    SpriteRect b;
    g_ControlsManager.GetUISprites()->GetFrameBBox(&b, TUT_ANIM_CONTINUE, 0);
    const IntRect& box = g_rcTutorialBox;
    if (!IsPointInRect(static_cast<int>(m.x), static_cast<int>(m.y), box.x + box.w + b.x, box.y + b.y, b.w, b.h))
        return false;
    PlayStepSound(SND_CLICK);
    return true;
}

// One opcode at the script position; m is the mouse in the tutorial
// camera's world.
void RunStep(const plat::Vector2& m, bool continueClicked) {
    const int32_t op = Operand(0);
    const bool pressed = g_iLeftState == 1;
    switch (op) {
    case TUT_START: Advance(); break;
    case TUT_NEXT:
        // The fade-out is only started here; the script goes on next frame without waiting for it,
        // unlike TUT_WAIT_FADE.
        g_iTutorialPosition += 1;
        g_iTutorialFadeDir = -1;
        break;
    case TUT_WAIT_FADE:
        if (!g_bTutorialStepStarted) {
            // The first frame only starts the fade-out; later frames hold the script here until
            // the box is fully hidden.
            g_iTutorialFadeDir = -1;
            g_bTutorialStepStarted = true;
        } else if (g_fTutorialBoxFade <= 0.0f) {
            Advance();
        }
        break;
    case TUT_END:
        MarkSeen(g_iTutorialId);
        g_iTutorialPosition = -1;
        g_iTutorialId = 0;
        g_bTutorialInputLock = false;
        // The string and camera are left as they are, since RenderTutorial goes on drawing the box
        // until the fade reaches 0.
        g_iTutorialFadeDir = -1;
        g_bTutorialStepStarted = false;
        break;
    case TUT_TEXT:
        if (!g_bTutorialStepStarted) {
            PlaceBox(Operand(1));
            g_bTutorialStepStarted = true;
            PlayStepSound(SND_PROGRESS);
        } else if (pressed || continueClicked) {
            Advance();
        }
        break;
    case TUT_TEXT_CLICK_UP:
    case TUT_TEXT_CLICK: {
        if (!g_bTutorialStepStarted) {
            g_rcTutorialClick = {Operand(2), Operand(3), Operand(4), Operand(5)};
            PlaceBox(Operand(1));
            // A target whose middle lies in the lower half sends the box to the upper one: y 400
            // and height 100 give 450, which is past 384.
            if (g_rcTutorialClick.y + g_rcTutorialClick.h / 2 > SCREEN_HALF_H) g_rcTutorialBox.y -= SCREEN_HALF_H;
            g_bTutorialStepStarted = true;
            PlayStepSound(SND_PROGRESS);
            break;
        }
        const plat::Vector2 a = GetTutorialAnchor();
        // The two opcodes differ only in the left button state they accept inside the target: 3
        // for TUT_TEXT_CLICK_UP, 1 for TUT_TEXT_CLICK.
        const int wanted = op == TUT_TEXT_CLICK_UP ? 3 : 1;
        const IntRect& r = g_rcTutorialClick;
        const bool inside = IsPointInRect(static_cast<int>(m.x), static_cast<int>(m.y),
                                          static_cast<int>(static_cast<float>(r.x) + a.x),
                                          static_cast<int>(static_cast<float>(r.y) + a.y), r.w, r.h);
        if (continueClicked || (g_iLeftState == wanted && inside)) {
            Advance();
            // Lifts a lock set by an earlier TUT_LOCK_INPUT once the target is clicked or the
            // continue mark is used; the other text steps leave the lock as it is.
            g_bTutorialInputLock = false;
        }
        break;
    }
    case TUT_TEXT_POINTER:
        if (!g_bTutorialStepStarted) {
            PlaceBox(Operand(1));
            g_bTutorialStepStarted = true;
            // Zeros in operands 2 and 3 keep the points already set, which lets SetTutorialPointer
            // supply positions that the script cannot know beforehand.
            if (Operand(2) != 0 || Operand(3) != 0) {
                g_fTutorialPointerX1 = static_cast<float>(Operand(2));
                g_fTutorialPointerY1 = static_cast<float>(Operand(3));
                g_fTutorialPointerX2 = static_cast<float>(Operand(4));
                g_fTutorialPointerY2 = static_cast<float>(Operand(5));
            }
            if (g_fTutorialPointerY1 > SCREEN_HALF_H) g_rcTutorialBox.y -= SCREEN_HALF_H;
            PlayStepSound(SND_PROGRESS);
        } else if (pressed || continueClicked) {
            Advance();
        }
        break;
    case TUT_LOCK_INPUT:
        g_bTutorialInputLock = Operand(1) != 0;
        Advance();
        break;
    case TUT_CONTINUE_MARK:
        g_bTutorialContinueMark = Operand(1) != 0;
        Advance();
        break;
    case TUT_CAMERA: {
        const int32_t cam = Operand(1);
        if (cam == TUT_CAM_BOARD)
            g_pTutorialCamera = &g_Playground.boardCamera;
        else if (cam == TUT_CAM_MAP && g_pMapCamera)
            g_pTutorialCamera = g_pMapCamera;
        else
            g_pTutorialCamera = AppCamera();
        g_iTutorialAlignX = Operand(2);
        g_iTutorialAlignY = Operand(3);
        Advance();
        break;
    }
    case TUT_PORTRAIT:
        g_iTutorialPortrait = Operand(1);
        Advance();
        break;
    case TUT_SWAP:
        if (!g_bTutorialStepStarted) {
            const BoardPos a{Operand(2), Operand(3)}, b{Operand(4), Operand(5)};
            PlaceBox(Operand(1));
            // Clears the playground's own hint and selection before the tutorial's hint effect for
            // the two cells is added.
            g_Playground.ResetHint();
            g_Playground.CancelSelection();
            g_Playground.AddEffect(EFFECT_HINT, a, b, EventParam(0), EventParam(0), 0);
            g_bTutorialStepStarted = true;
            plat::Vector2 screen;
            // Cells are in board coordinates, so the first cell's row goes through the camera to
            // find which half of the screen it is in; the box takes the other half.
            TutorialCamera()->WorldToScreen(&screen, 0.0f, static_cast<float>(a.y * TUT_BOARD_CELL));
            if (screen.y > SCREEN_HALF_H) g_rcTutorialBox.y -= SCREEN_HALF_H;
            PlayStepSound(SND_PROGRESS);
        } else if (continueClicked || g_Playground.FindEffect(EFFECT_SWAP) ||
                   g_Playground.FindEffect(EFFECT_COMBO_SWAP)) {
            Advance();
        }
        break;
    case TUT_LOCK_HUD:
    case TUT_UNLOCK_HUD:
        BoardHudService().Lock(op == TUT_LOCK_HUD);
        g_iTutorialPosition += 1;
        break;
    default: break;
    }
}

// White with the fade as alpha in the top byte: a fade of 0.5 gives 127, so 0x7FFFFFFF. Box, text,
// portrait and pointers share it and fade together.
uint32_t FadeColour() {
    const int alpha = static_cast<int>(g_fTutorialBoxFade * 255.0f);
    return (static_cast<uint32_t>(alpha & 0xFF) << 24) | 0x00FFFFFFu;
}

// The pointer sprite swinging from p back along d, growing as it goes.
void DrawPointer(const plat::Vector2& p, const plat::Vector2& d, float s, uint32_t colour) {
    // For s from 0 to 1 the sprite moves from p to p - d and its scale goes from 0.8 to 1.0; with
    // d = (0, 30) it ends 30 units above p.
    if (!g_pSprite) return;
    const plat::Vector2 t{p.x - d.x * s, p.y - d.y * s};
    g_pSprite->SetTransform(plat::MatrixAffineTransformation2D(0.8f + 0.2f * s, nullptr, GetVectorAngle(d.x, d.y), &t));
    g_ControlsManager.GetUISprites()->DrawFrame(0.0f, 0.0f, TUT_ANIM_POINTER, 0, colour);
    g_pSprite->SetTransform(plat::MatrixIdentity());
}

// Sprites queued so far have to be drawn before the view camera changes, or they would come out
// under the new one.
void FlushSprites() {
    if (g_pSprite) g_pSprite->Flush();
}

} // namespace

// False when a tutorial is already running, even with force, which only overrides the profile's
// seen mark. The presentation defaults are restored before the script is looked up, so an unknown
// id resets them too.
bool StartTutorial(int id, bool force) {
    if (g_iTutorialPosition >= 0) return false;
    UserProfile* profile = GetApplication()->GetCurrentProfile();
    if (!force && profile && id >= 0 && id < PROFILE_VALUE_COUNT && profile->values[id] != 0) return false;

    g_pTutorialCamera = AppCamera();
    g_iTutorialAlignX = TUT_ALIGN_NEAR;
    g_iTutorialAlignY = TUT_ALIGN_NEAR;
    g_iTutorialPortrait = DEFAULT_PORTRAIT;
    g_bTutorialContinueMark = true;
    g_bTutorialInputLock = false;
    g_rcTutorialBox = DEFAULT_BOX;

    const int at = FindTutorialScript(id);
    if (at < 0) {
        LogError(-2, __FILE__, __LINE__, L"Tutorial ID not found: %d", id);
        g_iTutorialPosition = -1;
        g_iTutorialId = 0;
        return false;
    }
    g_iTutorialId = id;
    g_fTutorialBoxFade = 0.0f;
    g_iTutorialPosition = at;
    g_bTutorialStepStarted = false;
    // Marked at the start as well as at TUT_END, so a tutorial stopped halfway does not come back
    // unless forced.
    MarkSeen(id);
    return true;
}

// Without hideNow the text and camera stay for the fade-out that UpdateTutorial carries on; with
// it the box is gone at the next render.
void StopTutorial(bool hideNow) {
    g_iTutorialPosition = -1;
    g_iTutorialId = 0;
    g_bTutorialInputLock = false;
    g_iTutorialFadeDir = -1;
    g_bTutorialStepStarted = false;
    if (hideNow) {
        g_iTutorialString = -1;
        g_fTutorialBoxFade = 0.0f;
        g_pTutorialCamera = AppCamera();
    }
}

// Points are relative to the tutorial anchor. When a pointer step begins later, PlaceBox sets the
// box's y anew and the step chooses the half itself from the y1 stored here.
void SetTutorialPointer(float x1, float y1, float x2, float y2) {
    g_fTutorialPointerX1 = x1;
    g_fTutorialPointerY1 = y1;
    g_fTutorialPointerX2 = x2;
    g_fTutorialPointerY2 = y2;
    if (y1 > SCREEN_HALF_H) g_rcTutorialBox.y -= SCREEN_HALF_H;
}

void UpdateTutorial(float elapsed) {
    if (g_iTutorialPosition >= 0) {
        plat::Vector2 m;
        TutorialCamera()->ScreenToWorld(&m, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
        const bool continueClicked = ContinueMarkClicked();
        RunStep(m, continueClicked);
    }
    // The steps that start a fade-out run it in this same frame.
    StepFade(elapsed);
    // Comes after RunStep, which may have placed or moved the box in this frame.
    KeepPanelInView();
}

// The origin that script coordinates are added to: a corner, edge or centre of the visible area
// for the application's camera, of the camera's bounds for the others. For an area starting at
// -100 and 1224 wide, near is -100, centre 512 and far 1124.
plat::Vector2 GetTutorialAnchor() {
    CCameraTransform* cam = TutorialCamera();
    FloatRect r;
    if (cam == AppCamera())
        r = cam->GetVisibleRect();
    else
        r = {cam->fBoundsX, cam->fBoundsY, cam->fBoundsW, cam->fBoundsH};
    auto along = [](int align, float start, float size) {
        if (align == TUT_ALIGN_CENTRE) return start + size / 2.0f;
        if (align == TUT_ALIGN_FAR) return start + size;
        return start;
    };
    return {along(g_iTutorialAlignX, r.x, r.w), along(g_iTutorialAlignY, r.y, r.h)};
}

// Gives the two cells only while the script stands on a TUT_SWAP step; either pointer may be null.
bool GetTutorialSwap(BoardPos* a, BoardPos* b) {
    if (g_iTutorialPosition < 0 || Operand(0) != TUT_SWAP) return false;
    if (a) *a = BoardPos{Operand(2), Operand(3)};
    if (b) *b = BoardPos{Operand(4), Operand(5)};
    return true;
}

bool IsTutorialInputLocked() { return g_bTutorialInputLock; }

void SetTutorialMapCamera(CCameraTransform* camera) { g_pMapCamera = camera; }

void RenderTutorial(plat::RenderDevice* device, float time) {
    // Goes on after the script has ended until the box has faded out.
    if (g_iTutorialPosition < 0 && g_fTutorialBoxFade <= 0.0f) return;
    FlushSprites();
    CCameraTransform* app = AppCamera();
    CCameraTransform* cam = TutorialCamera();
    SetViewCamera(device, app);
    const plat::Vector2 a = GetTutorialAnchor();
    // Swings between 0 and 1 and back about every 0.8 seconds, since the absolute sine repeats
    // after pi / 4.
    const float s = std::fabs(std::sin(4.0f * time));
    const uint32_t colour = FadeColour();
    SpriteCollection* ui = g_ControlsManager.GetUISprites();

    if (g_iTutorialPosition >= 0) {
        const int32_t op = Operand(0);
        if (op == TUT_TEXT_CLICK_UP || op == TUT_TEXT_CLICK) {
            const IntRect& r = g_rcTutorialClick;
            plat::Vector2 p;
            // The target lies in the tutorial camera's world but the pointer is drawn under the
            // application's camera, so the point is carried from one to the other.
            cam->WorldToCamera(&p, static_cast<float>(r.x + r.w / 2) + a.x, static_cast<float>(r.y) + a.y, app);
            DrawPointer(p, plat::Vector2{0.0f, 30.0f}, s, colour);
        } else if (op == TUT_TEXT_POINTER) {
            plat::Vector2 p1, p2;
            cam->WorldToCamera(&p1, g_fTutorialPointerX1 + a.x, g_fTutorialPointerY1 + a.y, app);
            cam->WorldToCamera(&p2, g_fTutorialPointerX2 + a.x, g_fTutorialPointerY2 + a.y, app);
            // With p1 - p2 as direction the pointer swings from p1 to p2: points (100, 100) and
            // (100, 60) give d = (0, 40), and s = 1 lands on (100, 60).
            DrawPointer(p1, plat::Vector2{p1.x - p2.x, p1.y - p2.y}, s, colour);
        } else if (op == TUT_SWAP && g_pSprite) {
            FlushSprites();
            // The arrow is drawn in board coordinates, centred on the first cell; the flush before
            // switching back keeps it under the board's camera.
            SetViewCamera(device, &g_Playground.boardCamera);
            const int x1 = Operand(2), y1 = Operand(3), x2 = Operand(4), y2 = Operand(5);
            const bool straight = x1 == x2 || y1 == y2;
            const float angle = GetDirectionAngle(static_cast<float>(x1), static_cast<float>(y1),
                                                  static_cast<float>(x2), static_cast<float>(y2)) +
                                (straight ? std::numbers::pi_v<float> / 2.0f : std::numbers::pi_v<float> / 4.0f);
            const int frame = straight ? TUT_ARROW_FRAME_STRAIGHT : TUT_ARROW_FRAME_DIAGONAL;
            const int half = TUT_BOARD_CELL / 2;
            const plat::Vector2 t{static_cast<float>(TUT_BOARD_CELL * x1 + half),
                                  static_cast<float>(TUT_BOARD_CELL * y1 + half)};
            g_pSprite->SetTransform(plat::MatrixAffineTransformation2D(1.0f, nullptr, angle, &t));
            SetBlendAdditive(device);
            g_Playground.tilesSprites.DrawFrame(0.0f, 0.0f, TUT_TILES_ANIM_ARROW, frame, colour);
            SetBlendNormal(device);
            g_pSprite->SetTransform(plat::MatrixIdentity());
            FlushSprites();
            SetViewCamera(device, app);
        }
    }

    if (g_fTutorialBoxFade > 0.1f && g_iTutorialString >= 0) {
        SpriteRect bounds;
        ui->GetFrameBounds(&bounds, TUT_ANIM_PORTRAIT, TUT_PORTRAIT_BOUNDS_STEP);
        const int h21 = bounds.w / 2;
        const IntRect& box = g_rcTutorialBox;
        // The box reaches half a portrait further left than the text area, so its edge runs
        // through the portrait's middle: a portrait 120 wide starts at box.x - 120, the box at
        // box.x - 60.
        DrawSlicedBox(ui, TUT_ANIM_BOX, IntRect{box.x - h21, box.y, box.w + h21, box.h}, colour);
        if (g_bTutorialContinueMark)
            ui->DrawFrame(static_cast<float>(box.x + box.w), static_cast<float>(box.y), TUT_ANIM_CONTINUE, 0, colour);
        if (const CTexturedFont* font = g_pFonts[FONT_M_V2])
            font->DrawStringBox(g_iTutorialString, box.x, box.y, box.w, box.h, BOX_TEXT_FLAGS, colour);
        ui->DrawFrame(static_cast<float>(box.x - 2 * h21), static_cast<float>(box.y + box.h / 2 - bounds.h / 2),
                      TUT_ANIM_PORTRAIT, g_iTutorialPortrait, colour);
    }
    FlushSprites();
}

void RenderTutorialFrame(plat::RenderDevice* device) { RenderTutorial(device, static_cast<float>(DXUTGetTime())); }

void ResetTutorial() { StopTutorial(true); }

void StopTutorialNow() { StopTutorial(true); }
