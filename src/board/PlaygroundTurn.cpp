// The board's frame: the view fit, clocks and pulses, the pointer, effects
// and tokens, then one step of the turn state machine (intro, input and
// swaps, boosters, the settle with its cascades and the choice of the next
// end-of-turn phase).

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "core/TickBank.h"
#include "core/Utils.h"
#include "core/WideFormat.h"
#include "media/SoundIndices.h"
#include "media/StringsManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

CPlayground::ITurnServices g_DefaultTurnServices;
// Never null: SetTurnServices puts the default back when it is given null, so TurnServices can
// dereference it without a test. The pointer is borrowed, so a replacement must live until it is
// swapped out again.
CPlayground::ITurnServices* g_pTurnServices = &g_DefaultTurnServices;

// Drag sectors 0 to 7 and the neighbour each one points at.
constexpr int kSectorDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read in pairs with the row above: 0 is down, 2 right, 4 up and 6 left, with the diagonals on the
// odd numbers. The angle formula in StepInputSelected depends on this order.
constexpr int kSectorDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// Kept squared, 35 * 35, so the drag length can be compared without a square root.
constexpr float kDragThresholdSq = 1225.0f;  // 35 units
constexpr float kMinViewSize = 770.0f;
constexpr int kVirtualCentreX = 683;
constexpr int kVirtualCentreY = 384;
constexpr int kGoalTextY = 404;
constexpr int kFontBanner = 0;
constexpr int kFontGoal = 4;

// Strings of the level banners (strings.xml order is a contract).
constexpr int STR_LEVEL_GOAL = 67;
constexpr int STR_GOAL_SCORE_MOVES = 116;
constexpr int STR_GOAL_SCORE_TIME = 117;
constexpr int STR_GOAL_MOVES = 114;
constexpr int STR_GOAL_TIME = 115;

// Tutorials the first levels start, by level index.
struct LevelTutorial {
    int level;
    int tutorial;
};
constexpr LevelTutorial kLevelTutorials[] = {{0, 108}, {1, 109}, {2, 116}, {3, 110}, {4, 111}, {9, 112}, {14, 113}};

constexpr int TUT_GRAVITY = 114;
constexpr int TUT_MORPH = 115;

} // namespace

void CPlayground::ITurnServices::SetStringParam(int dest, int src, int n, const std::wstring& text) {
    g_StringsManager.SetStringParam(dest, src, n, text.c_str());
}

void CPlayground::SetTurnServices(ITurnServices* services) {
    g_pTurnServices = services ? services : &g_DefaultTurnServices;
}

CPlayground::ITurnServices& CPlayground::TurnServices() {
    return *g_pTurnServices;
}

// Timed levels count their moves too, but only a move limit makes the counter pulse.
void CPlayground::CountMove() {
    iMovesUsed += 1;
    if (!bTimed) fLimitPulse = 1.0f;
}

// Only a bare selection can be dropped. In the later sub-states a swap has been chosen or is
// running and must play to its end.
void CPlayground::CancelSelection() {
    if (iBoardState == BOARD_INPUT && iSubState == 1) iSubState = 0;
}

void CPlayground::ResetHint() {
    fHintDelay = HINT_DELAY;
    RemoveEffects(EFFECT_HINT);
}

bool CPlayground::IsShuffleKind(int kind) {
    return kind != TOKEN_PLACEHOLDER && !IsObstacleKind(kind);
}

// The order matters: pointer and hover come before the state step that uses them, and effects,
// tokens and gravity come before it too, so the step judges the board as it stands after this
// frame's movement.
void CPlayground::Update(float dt) {
    const bool consumed = hud.Update(dt);
    if (!ppBoard) return;
    UpdateViewFit(dt);
    // Blocking controls freeze everything below, the level clock included, while the HUD and the
    // camera fit above keep running.
    if (BoardControls().IsBlocking()) return;

    // Read once, so that hover and state step work on the same input.
    const BoardPointer pointer = TurnServices().ReadPointer();
    UpdateClocks(dt, pointer);
    UpdateHover(pointer);
    TurnServices().UpdateParticles(dt, dTotalTime);
    for (int i = 0; i < MAX_TASKS; ++i) tasks[i].fHighlight = std::max(0.0f, tasks[i].fHighlight - 2.0f * dt);

    const bool effectsIdle = UpdateEffects(dt);
    UpdateTokens(dt);

    bool still = true;
    // The frame that uses up the delay can go straight on to gravity below, which then replaces
    // this false with its own answer.
    if (fSettleDelay > 0.0f) {
        fSettleDelay -= dt;
        still = false;
    }
    // Falls held after a stalled settle start again once the turn is over.
    if (iBoardState == BOARD_INPUT) bFallsHeld = 0;
    // While falls are held this is skipped and still stays true, which lets a stalled settle go on
    // to its end.
    if (fSettleDelay <= 0.0f && iBoardState == BOARD_SETTLE && !bFallsHeld) still = WatchSettle(ApplyGravity(), dt);
    const bool ready = still && effectsIdle;

    switch (iBoardState) {
    case BOARD_INTRO: StepIntro(dt, pointer); break;
    case BOARD_INPUT: StepInput(dt, consumed, pointer); break;
    case BOARD_SETTLE: StepSettle(ready); break;
    case BOARD_CONVEYORS: StepConveyors(dt); break;
    case BOARD_BOOSTER: StepBooster(pointer); break;
    case BOARD_BLOCKERS: StepBlockers(); break;
    case BOARD_COUNTDOWNS: StepCountdowns(); break;
    case BOARD_RESHUFFLE: StepReshuffle(); break;
    case BOARD_MORPH: StepMorph(); break;
    case BOARD_WON: StepWon(); break;
    case BOARD_FAILED: StepFailed(); break;
    default: break;
    }
}

void CPlayground::UpdateViewFit(float dt) {
    float vx, vy, vw, vh;
    GetBoardViewport(&vx, &vy, &vw, &vh);
    // The one-cell ring around the visible area is left out: the view starts one cell in and is
    // two cells smaller each way.
    const float X = static_cast<float>((iVisX + 1) * CELL_SIZE);
    const float Y = static_cast<float>((iVisY + 1) * CELL_SIZE);
    const float W = static_cast<float>((iVisW - 2) * CELL_SIZE);
    const float H = static_cast<float>((iVisH - 2) * CELL_SIZE);
    const float sW = std::max(W, kMinViewSize);
    const float sH = std::max(H, kMinViewSize);
    // A viewport narrower in shape than the board is fitted by width, otherwise by height. A board
    // of 700 by 900 counts as 770 by 900, a ratio of 0.86; in a viewport of 1366 by 768, ratio
    // 1.78, the height decides. The minimum size stops small boards from being enlarged too far.
    if (vh > 0.0f && vw / vh < sW / sH)
        boardCamera.SetBounds(X, Y, W, H, false, CAMLIMIT_WIDTH, sW, sW);
    else
        boardCamera.SetBounds(X, Y, W, H, false, CAMLIMIT_HEIGHT, sH, sH);

    plat::Vector2 centre{X + W / 2.0f, Y + H / 2.0f};
    if (iBoardState == BOARD_INTRO) {
        // One board width plus half a viewport puts the whole board out of sight. The camera waits
        // there while the timer is above 1 and glides to the centre during the last second, the
        // same limit StepIntro uses to leave its first sub-state.
        const float D = W + vw / 2.0f;
        centre.x -= fPhaseTimer > 1.0f ? D : D * (1.0f - EaseOutOvershoot(1.0f - fPhaseTimer));
    }
    boardCamera.SetTarget(&centre, 1.0f);
    boardCamera.SetViewport(vx, vy, vw, vh);
    boardCamera.Update(dt, false, 0.0f, 0.0f, 0.0f);
}

void CPlayground::UpdateClocks(float dt, const BoardPointer& /*pointer*/) {
    dTotalTime += dt;

    if (bOddGravity) {
        fWaveTimer = std::max(0.0f, fWaveTimer - dt);
        // The timer rests at 0 until the board is idle with nothing selected, so no wave starts in
        // the middle of a swap or a settle.
        if (fWaveTimer <= 0.0f && iBoardState == BOARD_INPUT && iSubState == 0) StartGravityWave();
    }

    fScorePulse = std::max(0.0f, fScorePulse - 2.0f * dt);
    fLimitPulse = std::max(0.0f, fLimitPulse - 2.0f * dt);
    if (iBoardState == BOARD_INPUT && iSubState == 1)
        fSelectGlow = std::min(1.0f, fSelectGlow + 2.0f * dt);
    else
        fSelectGlow = std::max(0.0f, fSelectGlow - 2.0f * dt);

    if (bTimed) {
        // In the other states, such as the intro, the reshuffle and the countdown phase, the clock
        // stands still.
        const bool running = iBoardState == BOARD_INPUT || iBoardState == BOARD_SETTLE ||
                             iBoardState == BOARD_CONVEYORS || iBoardState == BOARD_BOOSTER ||
                             iBoardState == BOARD_MORPH;
        const int wholeBefore = static_cast<int>(fTimeLeft);
        if (running && iLevelResult == LEVEL_RESULT_NONE) fTimeLeft = std::max(0.0f, fTimeLeft - dt);
        // Time can end the level here only while the player is choosing. During a swap, a settle
        // or a running booster it is left at 0, and the check follows when the turn is over.
        const bool canTimeOut = (iBoardState == BOARD_INPUT && (iSubState == 0 || iSubState == 1)) ||
                                (iBoardState == BOARD_BOOSTER && iSubState == 0);
        if (canTimeOut && fTimeLeft <= 0.0f && iLevelResult == LEVEL_RESULT_NONE) {
            ResetHint();
            iBoosterSlot = -1;
            hud.Lock(true);
            iSubState = 6;
            // Finished tasks win even when the clock has just run out. The new state is set before
            // the switch in Update, so its step runs in this same frame.
            if (AreTasksComplete()) {
                iLevelResult = LEVEL_RESULT_WON;
                iBoardState = BOARD_WON;
            } else {
                iLevelResult = LEVEL_RESULT_FAILED;
                iBoardState = BOARD_FAILED;
            }
        }
        // From 20 seconds down, each change of the whole second starts a pulse: going from 15.01
        // to 14.99 changes 15 to 14. That is why the old value is taken before the subtraction.
        if (fTimeLeft <= 20.0f && iLevelResult == LEVEL_RESULT_NONE && static_cast<int>(fTimeLeft) != wholeBefore)
            fLimitPulse = 1.0f;
    } else if (MovesLeft() <= 5 && fLimitPulse <= 0.0f && iTargetScore == 0 && iLevelResult == LEVEL_RESULT_NONE &&
               g_TickBank.Fired(1000)) {
        fLimitPulse = 1.0f;
    }

    if (bHasConveyors) {
        // Thirty steps per second through nine frames. One update advances a single frame at most:
        // a dt of 0.05 adds 1.5, of which 0.5 is carried over.
        fConveyorFrameTimer += 30.0f * dt;
        if (fConveyorFrameTimer >= 1.0f) {
            fConveyorFrameTimer -= 1.0f;
            iConveyorFrame = (iConveyorFrame + 1) % 9;
        }
    }
}

void CPlayground::UpdateHover(const BoardPointer& pointer) {
    plat::Vector2 world{};
    boardCamera.ScreenToWorld(&world, static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    fPointerWorldX = world.x;
    fPointerWorldY = world.y;
    bHoverValid = 1;
    const FloatRect visible = boardCamera.GetVisibleRect();
    if (IsPointInRectF(world.x, world.y, &visible)) {
        hovered = {static_cast<int32_t>(world.x / CELL_SIZE), static_cast<int32_t>(world.y / CELL_SIZE)};
        const BoardCell* cell = GetCell(hovered.x, hovered.y);
        // A point left of or above the grid truncates towards 0, so the
        // sign of the world point is tested as well.
        bHoverValid = world.x >= 0.0f && world.y >= 0.0f && cell && cell->IsTile();
    } else {
        // hovered keeps the last cell it had, so only this flag tells that it is stale.
        bHoverValid = 0;
    }
}

void CPlayground::SetGoalText() {
    ITurnServices& s = TurnServices();
    wchar_t time[32];
    FormatTime(time, 32, fTimeLeft);
    if (iTargetScore > 0) {
        s.SetStringParam(STR_LEVEL_GOAL, bTimed ? STR_GOAL_SCORE_TIME : STR_GOAL_SCORE_MOVES, 1,
                         WFormat(L"%u", iTargetScore));
        // The second call takes STR_LEVEL_GOAL as its own source, so it adds parameter 2 to the
        // text in which the call above has already filled in the score. The two calls cannot
        // change places.
        s.SetStringParam(STR_LEVEL_GOAL, STR_LEVEL_GOAL, 2, bTimed ? std::wstring(time) : WFormat(L"%d", iMoveLimit));
    } else if (bTimed) {
        s.SetStringParam(STR_LEVEL_GOAL, STR_GOAL_TIME, 1, time);
    } else {
        s.SetStringParam(STR_LEVEL_GOAL, STR_GOAL_MOVES, 1, WFormat(L"%d", iMoveLimit));
    }
}

void CPlayground::StepIntro(float dt, const BoardPointer& pointer) {
    ITurnServices& s = TurnServices();
    // The intro starts in sub-state 6, with the board held out of view. Sub-state 5 then covers
    // the slide and the wait for the banner.
    if (iSubState == 6) {
        fPhaseTimer -= dt;
        if (fPhaseTimer > 1.0f) return;
        for (int y = iVisY; y < iVisY + iVisH; ++y)
            for (int x = iVisX; x < iVisX + iVisW; ++x) {
                BoardCell* cell = GetCell(x, y);
                if (cell && cell->IsTile() && cell->pToken && cell->pToken->iKind == TOKEN_PLACEHOLDER) {
                    // Placeholders are removed just as the slide begins, so gravity finds their
                    // cells empty when the board settles after the intro.
                    delete cell->pToken;
                    cell->pToken = nullptr;
                }
            }
        s.AddTextEffect(TEXTFX_BANNER_ICON, kVirtualCentreX, kVirtualCentreY, STR_LEVEL_TITLE, kFontBanner, 1.0f, 2.0f,
                        COLOUR_WHITE);
        SetGoalText();
        s.AddTextEffect(TEXTFX_POP, kVirtualCentreX, kGoalTextY, STR_LEVEL_GOAL, kFontGoal, 1.0f, 2.0f, COLOUR_WHITE);
        iSubState = 5;
        return;
    }
    fPhaseTimer -= dt;
    if (fPhaseTimer > 0.0f) return;
    fPhaseTimer = 0.0f;
    // The level waits for the banner to end. A click clears the texts, and play goes on in a later
    // frame because this one returns either way.
    if (s.HasTextEffect(TEXTFX_BANNER_ICON)) {
        if (pointer.left != 0) s.ClearTextEffects();
        return;
    }
    bool levelTutorial = false;
    for (const LevelTutorial& t : kLevelTutorials)
        if (t.level == iLevelIndex) {
            s.StartTutorial(t.tutorial, false);
            levelTutorial = true;
        }
    // A level with its own tutorial does not look for new pieces as well.
    if (!levelTutorial) CheckFirstSightTutorials();
    // Play begins through a settle, so opening falls and matches are dealt with before the first
    // input.
    iSettlePhase = 0;
    fWaveTimer = 1.0f;
    iBoardState = BOARD_SETTLE;
}

void CPlayground::CheckFirstSightTutorials() {
    ITurnServices& s = TurnServices();
    // A tutorial that is already running is not replaced.
    if (s.GetTutorialPosition() >= 0) return;
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            const BoardCell* cell = GetCell(x, y);
            if (!cell) continue;
            const float px = static_cast<float>((x - iVisX) * CELL_SIZE - CELL_HALF);
            const float py = static_cast<float>((y - iVisY) * CELL_SIZE - CELL_HALF);
            bool started = false;
            if (cell->iFlags & CELL_MORPH) {
                started = s.StartTutorial(TUT_MORPH, false);
            } else if (cell->iGravity != GRAVITY_DOWN && cell->iGravity != GRAVITY_NONE) {
                s.StartTutorial(TUT_GRAVITY, false);
                // Left false, so this tutorial neither sets the pointer nor ends the scan; the
                // cell's token is still looked at.
                started = false;
            }
            if (const BoardToken* t = cell->pToken) {
                int id = -1;
                switch (t->iKind) {
                case TOKEN_OBSTACLE: id = 101; break;
                case TOKEN_COLLECTABLE: id = 104; break;
                case TOKEN_SPREADING: id = 107; break;
                case TOKEN_SPREADING_HARD: id = 102; break;
                case TOKEN_FIXED: id = 103; break;
                case TOKEN_STAGE_1:
                case TOKEN_STAGE_2:
                case TOKEN_STAGE_3: id = 100; break;
                default:
                    // Locks are considered only for kinds without a case above, so a locked
                    // obstacle is introduced as an obstacle.
                    if (t->iLock == 1 || t->iLock == 2) id = 105;
                    else if (t->iLock == 3) id = 106;
                    break;
                }
                if (id >= 0) started = s.StartTutorial(id, false);
            }
            if (started) {
                // The first tutorial that really starts gets the pointer and ends the scan.
                s.SetTutorialPointer(px, py, px, py - 30.0f);
                return;
            }
        }
}

// While a tutorial asks for a certain swap, only its two cells are accepted. Without one, nothing
// is refused.
bool CPlayground::TutorialRefuses(BoardPos cell) {
    BoardPos a, b;
    if (!TurnServices().GetTutorialSwap(&a, &b)) return false;
    return cell != a && cell != b;
}

void CPlayground::TakePress(BoardPos cell) {
    pressed = cell;
    iPressX = static_cast<int32_t>(fPointerWorldX);
    iPressY = static_cast<int32_t>(fPointerWorldY);
}

// Two tokens of the same kind are refused, since exchanging them changes nothing, unless both
// carry a power and can combine. The pressed token's own movability is not tested here because the
// press already required it.
bool CPlayground::IsSwapPartner(BoardPos cell) const {
    const BoardToken* a = GetToken(pressed.x, pressed.y);
    const BoardToken* b = GetToken(cell.x, cell.y);
    if (!a || !b || !b->bMovable) return false;
    return a->iKind != b->iKind || (a->iPower != POWER_NONE && b->iPower != POWER_NONE);
}

// The path is 0 idle, 1 selected, 5 swap chosen, then 2 for a combination or 3 for a plain swap,
// and 4 when the swap is played back.
void CPlayground::StepInput(float dt, bool consumed, const BoardPointer& pointer) {
    switch (iSubState) {
    case 0: StepInputIdle(dt, pointer); break;
    case 1: StepInputSelected(consumed, pointer); break;
    case 5: {
        BoardToken* a = GetToken(pressed.x, pressed.y);
        BoardToken* b = GetToken(target.x, target.y);
        // The choice was made in an earlier frame, and either token may be gone by now.
        if (!a || !b) {
            iSubState = 0;
            break;
        }
        int line = 0;
        const int combo = GetSwapCombo(a, b, &line);
        if (combo) {
            AddEffect(EFFECT_COMBO_SWAP, pressed, target, EventParam(combo), EventParam(line), 0);
            iSubState = 2;
        } else {
            AddEffect(EFFECT_SWAP, pressed, target, EventParam(0), EventParam(0), 0);
            iSubState = 3;
        }
        break;
    }
    case 2:
        if (FindEffect(EFFECT_COMBO_SWAP)) break;
        // A combination needs no matches; it counts as a successful move once its effect has
        // ended.
        EndMove(true);
        break;
    case 3:
        if (FindEffect(EFFECT_SWAP)) break;
        StepSwapDone();
        break;
    case 4:
        if (FindEffect(EFFECT_SWAP)) break;
        // Settles without EndMove, so a swap that was played back costs no move and does not open
        // the end-of-turn phases again.
        iSettlePhase = 0;
        iBoardState = BOARD_SETTLE;
        iSubState = 0;
        break;
    default: break;
    }
}

void CPlayground::StepInputIdle(float dt, const BoardPointer& pointer) {
    // When the wait is over, the same search either supplies the hint or shows that no move is
    // left, which leads to a reshuffle. While a hint is showing the search is not repeated, and
    // during a tutorial the wait does not run down.
    if (fHintDelay - dt < 0.0f && !FindEffect(EFFECT_HINT)) {
        BoardPos a, b;
        if (FindPossibleMove(&a, &b, false)) {
            AddEffect(EFFECT_HINT, a, b, EventParam(0), EventParam(0), 0);
        } else {
            ResetHint();
            iBoardState = BOARD_RESHUFFLE;
            iSubState = 6;
            return;
        }
    } else if (TurnServices().GetTutorialPosition() < 0) {
        fHintDelay = std::max(0.0f, fHintDelay - dt);
    }

    if (pointer.left == 1 && bHoverValid && IsCellMovable(hovered.x, hovered.y)) {
        if (TutorialRefuses(hovered)) return;
        TakePress(hovered);
        iSubState = 1;
        ResetHint();
    }

    if (pointer.right == 1 && bHoverValid) {
        if (BoardToken* t = GetToken(hovered.x, hovered.y)) t->StartRemoval(0.2f, 0);
        iSettlePhase = 0;
        iBoardState = BOARD_SETTLE;
    }
}

void CPlayground::StepInputSelected(bool consumed, const BoardPointer& pointer) {
    // The HUD has taken this input, so the selection is dropped and the click does not reach the
    // board.
    if (consumed) {
        iSubState = 0;
        ResetHint();
        return;
    }
    if (!bHoverValid || !IsCellMovable(hovered.x, hovered.y)) return;

    if (pointer.left == 1) {
        if (TutorialRefuses(hovered)) return;
        const int dx = hovered.x - pressed.x;
        const int dy = hovered.y - pressed.y;
        // Diagonal neighbours count as well, so a cell has up to eight partners.
        const bool neighbour = std::abs(dx) + std::abs(dy) == 1 || (std::abs(dx) == 1 && std::abs(dy) == 1);
        if (hovered == pressed) {
            iSubState = 0;
        } else if (neighbour && IsSwapPartner(hovered)) {
            target = hovered;
            iSubState = 5;
        } else {
            // A click on any other movable cell moves the selection there instead of dropping it.
            TakePress(hovered);
        }
        return;
    }

    if (pointer.left == 2 && hovered != pressed) {
        const float dragX = static_cast<float>(iPressX) - fPointerWorldX;
        const float dragY = static_cast<float>(iPressY) - fPointerWorldY;
        if (dragX * dragX + dragY * dragY <= kDragThresholdSq) return;
        const double pi = std::numbers::pi;
        // The vector runs from the pointer back to the press, and pi / 8 centres each sector on
        // its direction. A drag of 40 to the right gives atan2(-40, 0) = -pi/2, then 5pi/8, then
        // 2.5, so sector 2. Straight down gives 8.5 and needs the modulo to become sector 0.
        const double a = std::fabs(std::atan2(static_cast<double>(dragX), static_cast<double>(dragY)) + pi + pi / 8.0);
        const int sector = static_cast<int>(std::floor(a / (2.0 * pi) * 8.0)) % 8;
        const BoardPos candidate{pressed.x + kSectorDx[sector], pressed.y + kSectorDy[sector]};
        if (TutorialRefuses(candidate)) return;
        // The target is the neighbour in the drag's direction, not the cell under the pointer, so
        // a long, quick drag still works.
        if (IsCellMovable(candidate.x, candidate.y) && IsSwapPartner(candidate)) {
            target = candidate;
            iSubState = 5;
        }
    }
}

void CPlayground::StepSwapDone() {
    int hA = 0, vA = 0, hB = 0, vB = 0;
    const int nA = GetToken(pressed.x, pressed.y) ? CollectMatches(pressed.x, pressed.y, &hA, &vA) : 0;
    const int nB = GetToken(target.x, target.y) ? CollectMatches(target.x, target.y, &hB, &vB) : 0;
    // The counts of both ends are added, and a missing token counts as 0: one run of three at
    // either end is enough.
    if (nA + nB < 3) {
        const BoardToken* a = GetToken(pressed.x, pressed.y);
        const BoardToken* b = GetToken(target.x, target.y);
        // The swap can be played back only if both tokens are still there and at rest. Otherwise
        // it stands and costs a move, but does not raise the multiplier.
        if (a && b && a->iState == TOKEN_IDLE && b->iState == TOKEN_IDLE) {
            AddEffect(EFFECT_SWAP, pressed, target, EventParam(0), EventParam(0), 0);
            iSubState = 4;
        } else {
            EndMove(false);
        }
        return;
    }
    // Scored before EndMove, which raises the multiplier.
    ScoreSwapMatches(pressed, target, nA, hA, vA, nB, hB, vB);
    EndMove(true);
}

// Clearing the four flags lets each end-of-turn phase run once more for this move. Settle phase 0
// makes the settle begin with a fresh fall graph.
void CPlayground::EndMove(bool raiseMultiplier) {
    iSettlePhase = 0;
    iBoardState = BOARD_SETTLE;
    bConveyorsDone = 0;
    bSpreadDone = 0;
    bCountdownsDone = 0;
    bMorphDone = 0;
    CountMove();
    if (raiseMultiplier) iMultiplier += 1;
}

void CPlayground::StepBooster(const BoardPointer& pointer) {
    if (iSubState == 0) {
        // This slot needs no target, so it fires at once, while slots 0 and 1 wait for a click on
        // a tile.
        if (iBoosterSlot == 2) {
            AddEffect(EFFECT_BOOSTER_SHUFFLE, hovered, hovered, EventParam(1.0f), EventParam(-1), 0);
            BoardSound().Play(SND_BOOSTER_USED, 0);
            // The slot number is needed here, so it may be reset to -1 only afterwards.
            hud.EmptyCharge(iBoosterSlot);
            iSubState = 5;
            iBoosterSlot = -1;
            CountMove();
            return;
        }
        if ((iBoosterSlot == 0 || iBoosterSlot == 1) && pointer.left == 1 && bHoverValid) {
            const BoardToken* t = GetToken(hovered.x, hovered.y);
            // The booster stays armed and charged when the chosen token is not allowed.
            if (!t || t->iKind == TOKEN_COLLECTABLE || t->iKind == TOKEN_SPREADING_HARD) return;
            AddEffect(iBoosterSlot == 0 ? EFFECT_BOOSTER_SINGLE : EFFECT_BOOSTER_AREA, hovered, BoardPos{0, 0},
                      EventParam(0), EventParam(0), 0);
            BoardSound().Play(SND_BOOSTER_USED, 0);
            hud.EmptyCharge(iBoosterSlot);
            CountMove();
            iSubState = 5;
            iBoosterSlot = -1;
        }
        return;
    }
    if (iSubState == 5) {
        if (FindEffect(EFFECT_BOOSTER_SINGLE)) return;
        // A booster counts as a move but does not clear the phase flags as EndMove does.
        iSettlePhase = 0;
        iBoardState = BOARD_SETTLE;
        iSubState = 0;
    }
}

void CPlayground::PlayCascadeSound() {
    // Each step of the multiplier raises the pitch by a tenth: 1 gives 1.0, 3 gives 1.2.
    const float frequency = iMultiplier <= 1 ? 1.0f : 1.0f + 0.1f * static_cast<float>(iMultiplier - 1);
    BoardSound().SetFrequency(SND_CASCADE, frequency);
    BoardSound().Play(SND_CASCADE, 0);
}

void CPlayground::EndLevel(int result, int state) {
    ResetHint();
    iBoosterSlot = -1;
    hud.Lock(true);
    iLevelResult = result;
    iBoardState = state;
    iSubState = 6;
}

void CPlayground::StepSettle(bool ready) {
    // Any frame with movement or a running effect sends the settle back to phase 0, so matches are
    // looked for only after two ready frames in a row.
    if (!ready) {
        fHintDelay = HINT_DELAY;
        iSettlePhase = 0;
        RemoveEffects(EFFECT_HINT);
        return;
    }
    if (iSettlePhase == 0) {
        iSettlePhase = 1;
        // The graph is rebuilt and the frame ends, which gives gravity a chance to start new falls
        // before matches are resolved.
        BuildFallGraph();
        ResetHint();
        return;
    }
    iSettlePhase = 2;
    const int runs = ResolveMatches();
    if (runs >= 1) {
        // The sound comes before the raise, so its pitch belongs to the current multiplier. The
        // removals then have to settle again from phase 0.
        PlayCascadeSound();
        iMultiplier += 1;
        iSettlePhase = 0;
        return;
    }
    // A level already won skips the end-of-turn phases and the limit checks below.
    if (iLevelResult == LEVEL_RESULT_WON) {
        iBoardState = BOARD_WON;
        iSubState = 5;
        return;
    }
    if (bHasConveyors && !bConveyorsDone) {
        // This branch returns before the multiplier is reset, so matches made by the conveyors
        // continue the same chain.
        CopyBoard();
        fPhaseTimer = 0.0f;
        iBoardState = BOARD_CONVEYORS;
        bConveyorsDone = 1;
        return;
    }
    // One phase is chosen per pass: countdowns, then spreading, then morphing. The flag is set at
    // the start, so the next finished settle moves on to the following one.
    if (!bCountdownsDone && (bHasTask43 || bHasTask44)) {
        fPhaseTimer = 0.0f;
        iBoardState = BOARD_COUNTDOWNS;
        iSubState = 6;
        bCountdownsDone = 1;
    } else if (bHasSpreading && !bSpreadDone) {
        fPhaseTimer = 0.0f;
        iBoardState = BOARD_BLOCKERS;
        iSubState = 6;
        bSpreadDone = 1;
    } else if (bHasMorphTiles && !bMorphDone) {
        fPhaseTimer = 0.0f;
        iBoardState = BOARD_MORPH;
        iSubState = 6;
        bMorphDone = 1;
    } else {
        // Input is the default outcome, set first so that the end of the level or a reshuffle can
        // replace it; EndLevel also locks the HUD again.
        iBoardState = BOARD_INPUT;
        iSubState = 0;
        hud.Lock(false);
        // Tasks are checked before the limits, so completing them with the last move wins.
        if (AreTasksComplete()) {
            EndLevel(LEVEL_RESULT_WON, BOARD_WON);
        } else if (iMovesUsed >= iMoveLimit || IsTimeUp()) {
            EndLevel(LEVEL_RESULT_FAILED, BOARD_FAILED);
        } else if (!FindPossibleMove(nullptr, nullptr, false)) {
            iBoardState = BOARD_RESHUFFLE;
            iSubState = 6;
        }
    }
    const bool roomLeft = bTimed ? fTimeLeft > 3.0f : MovesLeft() > 1;
    // EndMove's raise and three passes with matches take the multiplier from 1 to 5, enough for
    // praise. It is held back when the level has just ended or is about to.
    if (iLevelResult == LEVEL_RESULT_NONE && roomLeft && iMultiplier > 4) {
        AddEffect(EFFECT_PRAISE, BoardPos{kVirtualCentreX, kVirtualCentreY}, BoardPos{kVirtualCentreX, kVirtualCentreY},
                  EventParam(3.0f), EventParam(iMultiplier), 1);
        BoardSound().Play(SND_PRAISE, 0);
    }
    iMultiplier = 1;
}
