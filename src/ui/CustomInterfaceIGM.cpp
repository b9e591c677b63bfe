// The level's heads-up display.

#include "ui/CustomInterfaceIGM.h"

#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/Utils.h"
#include "core/WideFormat.h"
#include "media/ParticlesManager.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/FrameState.h"
#include "ui/InterfaceIds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Shows the level's score, limit and tasks, and lets the player charge and arm three powerup
// slots. Update eases the shown score and charges towards the real ones and writes slot presses
// into the board's state; Render draws from those eased values and from the board. Gameplay feeds
// charge in from outside, and a full slot stays full until it is emptied explicitly. Slot
// positions and particle bursts are kept relative to the panel, and Render adds the panel's
// current offset, so they follow it while it slides in. Init has to run first, with the board
// already set, because the choice of slot types depends on its colour count.
inline constexpr int kStringTaskCounter = 55;
inline constexpr int kStringMovesLabel = 54;
inline constexpr int kStringTimeLabel = 51;
inline constexpr int kStringScore = 111;
inline constexpr int kParticleLayerHud = 6;
inline constexpr int kParticleLayerHudAdd = 7;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr int kTaskLayersCleared = 40;
inline constexpr int kCounterLayersAtLoad = 41;
inline constexpr int kTaskKindSameTarget = 46;
inline constexpr float kScoreFitWidth = 200.0f;

int Trunc(float v) { return static_cast<int>(std::trunc(v)); }

// What is left of a goal: an over-fulfilled task (its tick already shows it
// done) reads 0, never a negative count.
int RemainingCount(int target, int done) { return std::max(0, target - done); }

// Guards the sheet lookups in Box and Point, so a null sheet or a missing frame is never asked
// for.
bool HasStep(const SpriteCollection* s, int anim, int step) {
    return s && anim >= 0 && anim < s->GetAnimCount() && step >= 0 && step < s->GetFramesCount(anim);
}

SpriteRect Box(const SpriteCollection* s, int anim, int step) {
    SpriteRect r;
    if (HasStep(s, anim, step)) s->GetFrameBBox(&r, anim, step);
    return r;
}

// On failure x and y keep their old values, so callers preset them when they need a defined
// position.
bool Point(const SpriteCollection* s, int anim, int step, int point, float* x, float* y) {
    if (!HasStep(s, anim, step)) return false;
    SpritePoint p;
    if (FAILED(s->GetPoint(anim, step, point, &p))) return false;
    *x = static_cast<float>(p.X);
    *y = static_cast<float>(p.Y);
    return true;
}

// The index is not checked here, and the result can be null for a font that is not loaded; callers
// test it before drawing.
CTexturedFont* Font(int i) { return g_pFonts[i]; }

void SetTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

// Expects a in 0 to 1: 0.5 gives 127, so 0x7FFFFFFF, while a value above 1 would wrap through the
// mask instead of saturating.
uint32_t AlphaWhite(float a) { return (static_cast<uint32_t>(Trunc(a * 255.0f)) & 0xFF) << 24 | 0x00FFFFFFu; }

// A text at (x, y), pulsed through the wobble of `pulse` (scaled by `fit`)
// with a second additive pass while the pulse runs.
template <typename DrawFn>
void DrawPulsed(plat::RenderDevice* device, float x, float y, float pulse, float fit, DrawFn draw) {
    // The still text ignores fit, so a caller that needs fitting has to handle this case itself,
    // as DrawFitted does.
    if (pulse <= 0.0f) {
        draw(x, y, kWhite);
        return;
    }
    float a = 1.0f, b = 1.0f;
    GetWobbleScale(pulse, &a, &b);
    // Scaling comes before the translation and the text is drawn at 0, 0, so it grows about its
    // own point instead of drifting across the panel.
    SetTransform(plat::MatrixScaling(a * fit, b * fit, 1.0f) * plat::MatrixTranslation(x, y, 0.0f));
    draw(0.0f, 0.0f, kWhite);
    // The second pass uses the pulse as its alpha, so the glow dies away together with the wobble.
    // Normal blending has to be restored before anything else is drawn.
    SetBlendAdditive(device);
    draw(0.0f, 0.0f, AlphaWhite(pulse));
    SetBlendNormal(device);
    // Resets to identity, not to the transform found on entry, so this must not be called inside
    // another transform that is still needed.
    SetTransform(plat::MatrixIdentity());
}

// A centred text at (x, y) no wider than maxWidth: a wider one is scaled
// down about its point, also through a pulse.
void DrawFitted(plat::RenderDevice* device, CTexturedFont* f, const StringEntry* text, float x, float y, float maxWidth,
                float pulse) {
    constexpr uint32_t kCentre = TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER;
    if (pulse <= 0.0f) {
        f->DrawTextFit(text, Trunc(x), Trunc(y), Trunc(maxWidth), kCentre, kWhite);
        return;
    }
    IntPair size{};
    f->MeasureText(&size, text);
    const float width = static_cast<float>(size.x);
    // A 250 wide text with a limit of 200 gets 0.8. An empty text has width 0 and takes the 1.0
    // branch, so nothing is divided by zero.
    const float fit = width > maxWidth ? maxWidth / width : 1.0f;
    DrawPulsed(device, x, y, pulse, fit, [&](float dx, float dy, uint32_t c) { f->DrawText(text, dx, dy, kCentre, c); });
}

} // namespace

void CCustomInterfaceIGM::Init(SpriteCollection* sheet_, int levelIndex) {
    time = 0.0f;
    shownScore = 0.0f;
    sheet = sheet_;
    startDelay = 1.5f;
    for (int i = 0; i < IGM_SLOT_COUNT; ++i) {
        PowerupSlot& s = slots[i];
        s.charge = s.shownCharge = 0.0f;
        s.locked = 0;
        s.anim = IGM_ANIM_SLOT;
        s.step = i;
        s.pulse = 0.0f;
        // Needs the sheet assigned above. The slot's place is a point of the overlay frame,
        // without the panel offset.
        Point(sheet, IGM_ANIM_OVERLAY, 0, i, &s.x, &s.y);
    }
    int types[6] = {0, 1, 2, 3, 4, 5};
    // Without a board this is 1, the swaps below do nothing and the slots get types 0, 1 and 2.
    const unsigned c = board ? static_cast<unsigned>(std::clamp(board->iColourCount, 1, 6)) : 1u;
    // Only the first c entries are mixed, so with 5 colours the slots receive three different
    // types out of 0 to 4 and type 5 cannot appear. With 2 colours the third slot always keeps
    // type 2.
    for (int k = 0; k < 50; ++k) {
        const unsigned a = static_cast<unsigned>(Rand15()) % c;
        const unsigned b = static_cast<unsigned>(Rand15()) % c;
        std::swap(types[a], types[b]);
    }
    const int needed[IGM_SLOT_COUNT] = {20, 30, 40};
    // Compared with the level index: index 8 opens the first slot only, index 9 the first two, and
    // from 14 on all three are open.
    const int unlockAt[IGM_SLOT_COUNT] = {4, 9, 14};
    for (int i = 0; i < IGM_SLOT_COUNT; ++i) {
        slots[i].type = types[i];
        slots[i].needed = needed[i];
        slots[i].locked = levelIndex < unlockAt[i] ? 1 : 0;
    }
    // Init may run again for another level, so the previous bar is freed first; deleting null does
    // nothing.
    delete menuBar;
    menuBar = new CMenuBar();
    SetupCamera();
}

void CCustomInterfaceIGM::Release() {
    delete menuBar;
    // Cleared so that a second Release is harmless and the null tests elsewhere skip the bar.
    menuBar = nullptr;
}

// Update calls this every frame with a value taken from the board state, so a setting made from
// outside lasts only until the next full Update.
void CCustomInterfaceIGM::SetEnabled(bool enabled) {
    if (menuBar) {
        if (!enabled) menuBar->Close();
        for (int i = 0; i < menuBar->buttons.GetSize(); ++i) menuBar->buttons[i]->disabled = enabled ? 0 : 1;
    }
    for (PowerupSlot& s : slots) s.disabled = enabled ? 0 : 1;
}

void CCustomInterfaceIGM::Lock(bool locked) { SetEnabled(!locked); }

bool CCustomInterfaceIGM::Update(float elapsed) {
    if (!board || board->iLevelIndex < 0) return false;
    time += elapsed;
    int mx = 0, my = 0;
    // The order matters: the menu bar and the slots both use the converted mouse, and the bar's
    // answer decides whether a slot may react.
    StepCamera(elapsed, &mx, &my);
    const bool consumed = UpdateMenuBar(elapsed, mx, my);

    for (int i = 0; i < IGM_SLOT_COUNT; ++i) {
        PowerupSlot& s = slots[i];
        // Covers a share of the remaining gap: with elapsed = 0.02 that is a tenth, so a jump from
        // 0 to 0.5 shows 0.05 after one frame. Gaps of 0.01 or less are closed at once, since
        // easing alone would crawl towards the end.
        if (std::fabs(s.shownCharge - s.charge) > 0.01f) s.shownCharge += (s.charge - s.shownCharge) * elapsed * 5.0f;
        else s.shownCharge = s.charge;
        if (s.pulse > 0.0f) s.pulse = std::max(0.0f, s.pulse - 2.0f * elapsed);
        // The open menu bar lies over the slots: a press it takes is not a slot's.
        if (g_iLeftState != 1 || s.disabled || consumed) continue;
        const SpriteRect b = Box(sheet, s.anim, s.step);
        // UpdateMenuBar has left the origin at the top-left corner of the view, which is what the
        // panel-relative slot position needs.
        const int rx = b.x + Trunc(s.x + static_cast<float>(g_HudOriginX));
        const int ry = b.y + Trunc(s.y + static_cast<float>(g_HudOriginY));
        if (!IsPointInRect(mx, my, rx, ry, b.w, b.h)) continue;
        PlayControlSound(SND_CLICK);
        // A press while a booster is armed cancels it. The charge is untouched by arming and
        // cancelling, so the slot can be used again straight away.
        if (board->iBoardState == BOARD_BOOSTER) {
            board->iBoardState = BOARD_INPUT;
            board->iSubState = 0;
            board->iBoosterSlot = -1;
            s.pulse = 1.0f;
        } else if (s.locked) {
            s.pulse = 1.0f;
            g_ControlsManager.ShowLayerOnce("LAYER_ID_POWERUP_LOCKED", 0.0f, 0, 0);
        } else if (s.charge >= 1.0f) {
            s.pulse = 1.0f;
            // Arming only records the slot in the board; the charge goes when EmptyCharge is
            // called.
            board->iBoardState = BOARD_BOOSTER;
            board->iSubState = 0;
            board->iBoosterSlot = i;
        }
    }

    // Slots and menu buttons work only while the board waits for input in sub-state 0 or 1.
    // Running after the slot loop, it makes a slot armed in this frame take effect on the others
    // at once.
    SetEnabled(board->iBoardState == BOARD_INPUT && (board->iSubState == 0 || board->iSubState == 1));
    // The armed slot is the exception: it stays enabled so that pressing it again can cancel the
    // booster.
    if (board->iBoosterSlot >= 0 && board->iBoosterSlot < IGM_SLOT_COUNT) slots[board->iBoosterSlot].disabled = 0;

    // For the first 1.5 seconds the score does not count up and a press elsewhere does not close
    // the menu bar; slots and the bar itself have already been handled above.
    if (startDelay > 0.0f) {
        startDelay = std::max(0.0f, startDelay - elapsed);
        return consumed;
    }

    const float score = static_cast<float>(board->iScore);
    if (score > shownScore) {
        const float previous = shownScore;
        // Moves by a share of the gap: from 900 towards 1900 with elapsed = 0.02 the shown score
        // becomes 1100. A real score that drops leaves the shown one where it is.
        shownScore += (score - shownScore) * elapsed * 10.0f;
        const SpriteRect bar = Box(sheet, IGM_ANIM_BAR_BACK, 0);
        // Highest first, and the loop stops at the first hit, so a jump over several thresholds in
        // one frame gives one burst and one sound, at the highest star passed.
        const uint32_t thresholds[3] = {board->iStarScore3, board->iStarScore2, board->iStarScore1};
        for (uint32_t t : thresholds) {
            const float tf = static_cast<float>(t);
            // The last test keeps a zero top score from being used as the divisor of the bar
            // position.
            if (previous <= tf && tf <= shownScore && board->iStarScore3 > 0) {
                const float x = static_cast<float>(bar.x) +
                                std::ceil(tf / static_cast<float>(board->iStarScore3) * static_cast<float>(bar.w));
                g_ParticlesManager.AddStarBurst(x, static_cast<float>(bar.y + bar.h / 2), kWhite, kParticleLayerHudAdd);
                PlayControlSound(SND_STAR_REACHED);
                break;
            }
        }
        // Takes back any overshoot from a long frame: with elapsed = 0.2 a step from 0 towards 100
        // lands on 200 and is set to 100 here.
        if (score <= shownScore) shownScore = score;
    }
    // A press that the bar did not take closes it, including one that landed on a slot.
    if (g_iLeftState == 1 && !consumed && menuBar) menuBar->Close();
    return consumed;
}

void CCustomInterfaceIGM::AddCharge(int powerupType, int amount) {
    if (powerupType > 5) return;
    for (int i = 0; i < IGM_SLOT_COUNT; ++i) {
        PowerupSlot& s = slots[i];
        // Full slots are skipped, so the burst, sound and tutorial below happen once per filling.
        // Types differ between slots, so at most one slot gains.
        if (s.type != powerupType || s.charge >= 1.0f || s.locked) continue;
        // With needed = 20 an amount of 5 adds 0.25, so four such calls fill the slot; anything
        // beyond 1 is cut off below and not carried over.
        s.charge += static_cast<float>(amount) / static_cast<float>(s.needed);
        if (s.charge < 1.0f) continue;
        s.charge = 1.0f;
        float x = 0.0f, y = 0.0f;
        Point(sheet, IGM_ANIM_OVERLAY, 0, i, &x, &y);
        g_ParticlesManager.AddFlashBurst(x, y, 1.5f, kWhite, kParticleLayerHudAdd);
        g_ParticlesManager.AddStarBurst(x, y, kWhite, kParticleLayerHudAdd);
        PlayControlSound(SND_SLOT_CHARGED);
        // The conditions run left to right: the start hook is called only when the first slot
        // fills, and the pointer is placed only if that hook returned true.
        if (i == 0 && g_pfnHudStartTutorial && g_pfnHudStartTutorial(IGM_TUTORIAL_SLOT_CHARGED, false) &&
            g_pfnHudSetTutorialPointer)
            g_pfnHudSetTutorialPointer(39, 330, 39, 300);
    }
}

void CCustomInterfaceIGM::EmptyCharge(int slot) {
    // Only the real charge drops; Update then drains the shown one, so the fill sinks instead of
    // vanishing. Slot -1, meaning no booster, is ignored.
    if (slot >= 0 && slot < IGM_SLOT_COUNT) slots[slot].charge = 0.0f;
}

void CCustomInterfaceIGM::PlayTaskEffect() {
    float x = 0.0f, y = 0.0f;
    // Point 4 of the panel is where Render draws the task icon, so the burst appears on it.
    Point(sheet, IGM_ANIM_PANEL, 0, 4, &x, &y);
    g_ParticlesManager.AddFlashBurst(x, y, 2.0f, kWhite, kParticleLayerHudAdd);
    g_ParticlesManager.AddStarBurst(x, y, kWhite, kParticleLayerHudAdd);
}

std::wstring HudLimitText(const CPlayground& board) {
    if (!board.bTimed) return WFormat(L"%d", board.iMoveLimit - board.iMovesUsed);
    // Whole seconds rounded up, so 0:00 shows only once the time is up.
    wchar_t time[32];
    FormatTime(time, 32, std::ceil(board.fTimeLeft));
    return time;
}

int HudLimitLabel(const CPlayground& board) { return board.bTimed ? kStringTimeLabel : kStringMovesLabel; }

void CCustomInterfaceIGM::Render(plat::RenderDevice* device) {
    if (!board || !sheet) return;
    // Sprites queued so far belong to the previous camera and have to be drawn before it is
    // replaced.
    if (g_pSprite) g_pSprite->Flush();
    SetViewCamera(device, &camera);
    const FloatRect v = camera.GetVisibleRect();
    float px = v.x;
    const float py = v.y;
    if (startDelay > 0.0f) {
        // The delay starts at 1.5, so t holds at 1 for half a second and then falls to 0 over the
        // last second, while the panel moves in from the left.
        const float t = std::clamp(startDelay, 0.0f, 1.0f);
        plat::Vector2 w{};
        camera.WorldToScreenSize(&w, static_cast<float>(Box(sheet, IGM_ANIM_PANEL, 0).w), 0.0f);
        px -= (1.0f - EaseOutOvershoot(1.0f - t)) * w.x;
    }
    // At least 1, because the fill and the star markers divide by it.
    const float star3 = static_cast<float>(std::max<uint32_t>(board->iStarScore3, 1));
    const float fill = std::clamp(shownScore / star3, 0.0f, 1.0f);
    // Cut to whole units once and shared by everything below, so that panel, bar, texts and slots
    // move in step during the slide.
    const int ox = Trunc(px), oy = Trunc(py);
    const float fx = static_cast<float>(ox), fy = static_cast<float>(oy);
    // Zeroes the result first because Point leaves it alone on failure; a missing point then falls
    // on the panel's origin instead of the previous item's place.
    auto at = [&](int point, float* x, float* y) {
        *x = 0.0f;
        *y = 0.0f;
        Point(sheet, IGM_ANIM_PANEL, 0, point, x, y);
        *x += fx;
        *y += fy;
    };

    sheet->DrawFrame(fx, fy, IGM_ANIM_PANEL, 0, kWhite);
    sheet->DrawFrame(fx, fy, IGM_ANIM_BAR_BACK, 0, kWhite);
    SpriteRect bar = Box(sheet, IGM_ANIM_BAR_BACK, 0);
    bar.x += ox;
    bar.y += oy;
    // Rounded up, so even a small score shows: 1 of 1000 on a 300 wide bar gives 0.3 and is drawn
    // 1 wide.
    DrawSlicedBar(sheet, IGM_ANIM_BAR_FILL, {bar.x, bar.y, Trunc(std::ceil(static_cast<float>(bar.w) * fill)), bar.h},
                  kWhite);
    for (uint32_t t : {board->iStarScore1, board->iStarScore2, board->iStarScore3}) {
        const float tf = static_cast<float>(t);
        // Uses the same rounding as the star burst in Update: a threshold of 500 out of 2000 on a
        // 300 wide bar sits at 75.
        const int mxp = bar.x + Trunc(std::ceil(tf / star3 * static_cast<float>(bar.w)));
        sheet->DrawFrame(static_cast<float>(mxp), static_cast<float>(bar.y + bar.h / 2), IGM_ANIM_STAR_MARKER,
                         tf <= shownScore ? 1 : 0, kWhite);
    }

    float x = 0.0f, y = 0.0f;
    constexpr uint32_t kCentre = TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER;
    at(0, &x, &y);
    if (CTexturedFont* f = Font(FONT_L_V2)) {
        StringEntry text;
        g_StringsManager.FormatStringText(&text, HudLimitText(*board));
        DrawFitted(device, f, &text, x, y, IGM_LIMIT_FIT_WIDTH, board->fLimitPulse);
    }

    // The first task that is not hidden is the one shown. If all are hidden the block below is
    // skipped, limit label included.
    int first = 0;
    while (first < board->iTaskCount && first < MAX_TASKS && board->tasks[first].bHidden) ++first;
    if (board->iTaskCount > 0 && first < board->iTaskCount && first < MAX_TASKS) {
        const LevelTask& task = board->tasks[first];
        const LevelTask& last = board->tasks[std::min(board->iTaskCount, MAX_TASKS) - 1];
        // A task kind without a counter reads as 0 instead of indexing past the array.
        const auto counter = [&](uint32_t kind) {
            return kind < static_cast<uint32_t>(TASK_COUNTERS) ? board->iCounters[kind] : 0;
        };
        // The figure presents the last task beside the first visible one, so it is left out when
        // the last has no target or when a kind 46 task has that same target.
        const bool figure = task.iKind != kTaskLayersCleared && board->iCounters[kCounterLayersAtLoad] > 0 &&
                            last.iTarget != 0 && !(task.iKind == kTaskKindSameTarget && task.iTarget == last.iTarget);
        if (figure) {
            at(6, &x, &y);
            sheet->DrawFrame(x, y, IGM_ANIM_LAYER_FIGURE, 0, kWhite);
            const int done = counter(last.iKind);
            if (done == static_cast<int>(last.iTarget)) {
                sheet->DrawFrame(x, y, IGM_ANIM_TICK, 1, kWhite);
            } else if (CTexturedFont* f = Font(FONT_M_V2)) {
                StringEntry text;
                g_StringsManager.FormatString(&text, L"%d", RemainingCount(static_cast<int>(last.iTarget), done));
                f->DrawText(&text, x, y, kCentre, kWhite);
            }
        }
        at(1, &x, &y);
        if (CTexturedFont* f = Font(FONT_S_V2)) f->DrawString(HudLimitLabel(*board), x, y, kCentre, kWhite);
        at(4, &x, &y);
        sheet->DrawFrame(x, y, IGM_ANIM_TASK_ICONS, static_cast<int>(task.iKind), kWhite);
        const int done = counter(task.iKind);
        if (done >= static_cast<int>(task.iTarget)) sheet->DrawFrame(x, y, IGM_ANIM_TICK, 0, kWhite);
        // With target 12 and 5 done this reads 5/12 beside the figure and 7 without it. The text
        // is stored under a string index that the draw below looks up, so it has to be written
        // first.
        if (figure) g_StringsManager.SetString(kStringTaskCounter, L"%d/%d", done, static_cast<int>(task.iTarget));
        else g_StringsManager.SetString(kStringTaskCounter, L"%d", RemainingCount(static_cast<int>(task.iTarget), done));
        at(5, &x, &y);
        if (CTexturedFont* f = Font(FONT_M_V2))
            DrawPulsed(device, x, y, task.fHighlight, 1.0f, [&](float dx, float dy, uint32_t c) {
                f->DrawString(kStringTaskCounter, dx, dy, kCentre, c);
            });
    }
    at(2, &x, &y);
    if (CTexturedFont* f = Font(FONT_S_V2)) f->DrawString(UI_STRING_SCORE_LABEL, x, y, kCentre, kWhite);
    at(3, &x, &y);
    if (CTexturedFont* f = Font(FONT_L_V2))
        DrawFitted(device, f, g_StringsManager.GetEntry(kStringScore), x, y, kScoreFitWidth, board->fScorePulse);
    // Drawn after the bar and texts, so it covers them, and before the slots, which lie on top.
    sheet->DrawFrame(fx, fy, IGM_ANIM_OVERLAY, 0, kWhite);

    for (int i = 0; i < IGM_SLOT_COUNT; ++i) {
        const PowerupSlot& s = slots[i];
        // The badge art carries the token colour; the slot only greys when it takes no press.
        const uint32_t colour = (s.disabled || s.locked) ? 0xFFAAAAAAu : kWhite;
        plat::Matrix m = plat::MatrixTranslation(static_cast<float>(Trunc(s.x) + ox), static_cast<float>(Trunc(s.y) + oy), 0.0f);
        if (s.pulse > 0.0f) {
            float a = 1.0f, b = 1.0f;
            GetWobbleScale(s.pulse, &a, &b);
            m = plat::MatrixScaling(a, b, 1.0f) * m;
        }
        SetTransform(m);
        // Frames 3 to 5 are the slots' backing; the matching frame 0 to 2 goes over it, whole or
        // in part.
        sheet->DrawFrame(0.0f, 0.0f, s.anim, s.step + 3, colour);
        if (!s.locked) {
            const SpriteRect b = Box(sheet, s.anim, s.step);
            if (s.charge >= 1.0f) {
                sheet->DrawFrame(0.0f, 0.0f, s.anim, s.step, colour);
                // The glow marks a slot that can be used now. Its alpha swings between 0.2 and 0.6
                // about every 1.6 seconds, and it stops for all slots once one is armed.
                if (!s.disabled && board->iBoosterSlot == -1) {
                    SetBlendAdditive(device);
                    const float a = std::sin(time * 4.0f) * 0.2f + 0.4f;
                    sheet->DrawFrame(0.0f, 0.0f, s.anim, s.step,
                                     (AlphaWhite(a) & 0xFF000000u) | (colour & 0x00FFFFFFu));
                    SetBlendNormal(device);
                }
            } else {
                // Cuts from the top, so the slot fills upwards: at 0.25 with a height of 80 the
                // upper 60 rows are dropped and the lower 20 drawn.
                const int cut = Trunc((1.0f - s.shownCharge) * static_cast<float>(b.h));
                sheet->DrawFrameClipped(0.0f, 0.0f, s.anim, s.step, b.x, b.y + cut, b.w, b.h - cut, colour);
            }
            float bx = 0.0f, by = 0.0f;
            if (Point(sheet, s.anim, s.step, 0, &bx, &by))
                sheet->DrawFrame(bx, by, IGM_ANIM_TYPE_BADGES, s.type, colour);
        } else {
            sheet->DrawFrame(0.0f, 0.0f, IGM_ANIM_SLOT_LOCK, 0, kWhite);
        }
    }
    // The last slot's transform must not reach the particles, which get the panel offset as
    // arguments.
    SetTransform(plat::MatrixIdentity());
    g_ParticlesManager.RenderLayerOffset(kParticleLayerHud, fx, fy, false);
    g_ParticlesManager.RenderLayerOffset(kParticleLayerHudAdd, fx, fy, true);

    // The menu bar hangs from the bottom-left corner, so the origin moves there and stays there
    // after Render; Update sets it anew before its hit tests. The x value includes the slide, so
    // the bar comes in with the panel.
    g_HudOriginX = ox;
    g_HudOriginY = Trunc(v.y + v.h);
    if (menuBar) menuBar->Render();
    SetTransform(plat::MatrixIdentity());
}

// A display without a sheet passes a null device, which is never used because Render returns early
// in that case.
void CBoardHudAdapter::Render() { hud->Render(hud->sheet ? hud->sheet->device : nullptr); }

float CBoardHudAdapter::DisplayToScreenWidth(float width) {
    plat::Vector2 w{};
    hud->camera.WorldToScreenSize(&w, width, 0.0f);
    return w.x;
}
