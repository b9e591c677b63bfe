// The end of a level: whether the goals are met, the won phase (the moves or
// seconds left become bonus flights, then every power left fires), the
// failure banners, and the result written into the current profile.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "core/WideFormat.h"
#include "media/SoundIndices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Paid when a bonus step finds no plain token left to fly to.
constexpr uint32_t kBonusStepPoints = 2000;
constexpr float kBonusTimeStep = 5.0f;  // seconds taken off per bonus tick
constexpr int STR_FAILED_TITLE = 105;
constexpr int STR_FAILED_TEXT = 103;
constexpr int STR_LEVEL_DONE = 76;
constexpr int STR_LEVEL_DONE_FORMAT = 7;
constexpr int STR_FAILED_VALUE_A = 67;
constexpr int STR_FAILED_VALUE_B = 68;
// Failures are counted since the last recorded win, because a win sets the counter in the record
// back to 0.
constexpr int kSkipAfterFailures = 3;

} // namespace

// With a target score the level runs to the end of its moves or time before it can count as
// complete, and only then is the score compared. The listed tasks must be met as well. With
// neither a target score nor a task that counts, the answer is true.
bool CPlayground::AreTasksComplete() const {
    if (iTargetScore > 0) {
        if (!bTimed && iMovesUsed < iMoveLimit) return false;
        if (bTimed && fTimeLeft > 0.0f) return false;
        if (iScore < iTargetScore) return false;
    }
    for (int i = 0; i < std::min(iTaskCount, MAX_TASKS); ++i) {
        const LevelTask& t = tasks[i];
        // Hidden tasks never hold up a win, and the range test on the kind must come before it is
        // used as an index into iCounters.
        if (t.bHidden || t.iKind >= static_cast<uint32_t>(TASK_COUNTERS)) continue;
        if (static_cast<uint32_t>(iCounters[t.iKind]) < t.iTarget) return false;
    }
    return true;
}

// A target score level pays by stars, since its limit is already spent: 3 stars give 6. A timed
// level pays one flight per full five seconds, so 23.9 seconds give 4. Otherwise two moves buy one
// flight, so 7 moves give 3, and a single last move still gives 1 where halving would give 0.
int CPlayground::GetWonBonusCount() const {
    if (iTargetScore > 0) return 2 * iStars;
    if (bTimed) return static_cast<int>(fTimeLeft) / 5;
    const int left = std::max(0, MovesLeft());
    return left == 1 ? 1 : left / 2;
}

// Gathers every eligible visible cell first and draws once, so each candidate competes in the same
// draw. The outputs are written only when the result is true.
bool CPlayground::FindRandomPlainToken(int* outX, int* outY, bool plainOnly) {
    if (!plainOnly) return false;
    std::vector<BoardPos> cells;
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            const BoardToken* t = GetToken(x, y);
            // TOKFLAG_BONUS marks a token that already has a flight heading for it, which keeps
            // two flights from sharing a target.
            if (!t || IsObstacleKind(t->iKind) || (t->iFlags & TOKFLAG_BONUS) || t->iLock != 0 ||
                t->iPower != POWER_NONE)
                continue;
            cells.push_back({x, y});
        }
    if (cells.empty()) return false;
    const BoardPos& pick = cells[static_cast<size_t>(Rand15()) % cells.size()];
    *outX = pick.x;
    *outY = pick.y;
    return true;
}

// Runs once per step of the won phase. Sub-state 6 prepares it and 5 repeats: drain the limit,
// launch the flights, wait for them to finish, fire the remaining powers, and show the result once
// no power can be started.
void CPlayground::StepWon() {
    if (iSubState == 6) {
        // Taken before the drain below begins, because the count is worked out from the moves or
        // seconds still left.
        iBonusCount = GetWonBonusCount();
        for (int x = 0; x < BOARD_SIZE; ++x)
            for (int y = 0; y < BOARD_SIZE; ++y)
                if (BoardToken* t = ppBoard[x][y].pToken) t->iFlags &= ~TOKFLAG_BONUS;
        iSubState = 5;
        AddEffect(EFFECT_PRAISE, BoardPos{683, 384}, BoardPos{683, 384}, EventParam(3.0f),
                  EventParam(iBonusCount > 0 ? -1 : 0), 1);
        BoardSound().Play(SND_PRAISE, 0);
        return;
    }
    if (iSubState != 5) return;

    // One tick drives both the drain and the launches. With 7 moves left, the first three ticks
    // each use a move and launch a flight, and four more ticks use up the rest.
    const bool tick = g_TickBank.Fired(100);
    if (!bTimed) {
        if (MovesLeft() > 0 && tick) {
            iMovesUsed += 1;
            fLimitPulse = 1.0f;
        }
    } else if (fTimeLeft > 0.0f && tick) {
        fTimeLeft = std::max(0.0f, fTimeLeft - kBonusTimeStep);
        fLimitPulse = 1.0f;
    }
    const bool limitDone = bTimed ? fTimeLeft <= 0.0f : MovesLeft() <= 0;

    if (iBonusCount >= 1) {
        if (!tick) return;
        int x = 0, y = 0;
        if (FindRandomPlainToken(&x, &y, true)) {
            const float cx = static_cast<float>(CELL_SIZE * x + CELL_HALF);
            const float cy = static_cast<float>(CELL_SIZE * y + CELL_HALF);
            // The start point is the cell centre pushed a further L pixels away from the middle of
            // the visible area, L being its longer side, so the flight comes in from outside. The
            // length test avoids a division by zero; such a flight would start on its target. The
            // start is in pixels while the target is a cell.
            const float bx = static_cast<float>((iVisX + iVisW / 2) * CELL_SIZE);
            const float by = static_cast<float>((iVisY + iVisH / 2) * CELL_SIZE);
            const float L = static_cast<float>(CELL_SIZE * std::max(iVisW, iVisH));
            float dx = cx - bx, dy = cy - by;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (len > 0.0f) {
                dx /= len;
                dy /= len;
            }
            const BoardPos start{static_cast<int32_t>(cx + L * dx), static_cast<int32_t>(cy + L * dy)};
            AddEffect(EFFECT_BONUS_FLIGHT, start, BoardPos{x, y}, EventParam(1.0f), EventParam(-1), 0);
            // Marked at launch, so that the next tick picks another token. The pointer is valid
            // because the search has just found a token here.
            GetToken(x, y)->iFlags |= TOKFLAG_BONUS;
        } else {
            AddScore(kBonusStepPoints, 0, 0, false);
        }
        // Counted down whether a flight or points were given, so the phase ends even on a board
        // without plain tokens.
        iBonusCount -= 1;
        return;
    }

    // Powers wait until no flight is in progress and the limit shown to the player has run out.
    if (FindEffect(EFFECT_BONUS_FLIGHT) || !limitDone) return;
    int started = 0;
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            BoardToken* t = GetToken(x, y);
            if (!t || t->iLock != 0 || t->iPower == POWER_NONE) continue;
            // The random part spreads the removals over time. Only granted removals are counted,
            // so a power that refuses cannot keep the level from ending.
            if (t->StartRemoval(0.6f + static_cast<float>(Rand15()) / 54611.664f, REMOVE_SKIP_NEIGHBOURS)) ++started;
        }
    // The board has to settle after the powers go off, so the win is not shown or recorded on this
    // pass.
    if (started > 0) {
        iSettlePhase = 0;
        fSettleDelay = 1.0f;
        iBoardState = BOARD_SETTLE;
        iSubState = 0;
        return;
    }
    ShowLevelEnd(LEVEL_RESULT_WON);
    iSettlePhase = 2;
    iBoardState = BOARD_FINISHED;
    // 6 is the value that StepWon and StepFailed both treat as their first step.
    iSubState = 6;
}

// Sub-state 6 shows the banners and changes the sound once. Sub-state 5 then waits for the banner
// text to disappear before the window opens. iLevelResult has to be set by then, as it selects the
// window.
void CPlayground::StepFailed() {
    ITurnServices& s = TurnServices();
    if (iSubState == 6) {
        s.AddTextEffect(TEXTFX_BANNER, 683, 384, STR_FAILED_TITLE, 0, 1.0f, 2.0f, COLOUR_WHITE);
        s.AddTextEffect(TEXTFX_POP, 683, 404, STR_FAILED_TEXT, 4, 1.0f, 2.0f, COLOUR_WHITE);
        iSubState = 5;
        s.StopTutorial(false);
        BoardSound().Stop(SND_LEVEL_MUSIC);
        BoardSound().Play(SND_LEVEL_FAILED, 0);
        return;
    }
    if (iSubState != 5 || s.HasTextEffect(TEXTFX_BANNER)) return;
    ShowLevelEnd(iLevelResult);
    iBoardState = BOARD_FINISHED;
    iSubState = 6;
    s.StopTutorial(false);
}

// Opens the window for the result and updates the level record. Without a profile or a record the
// window still opens, but nothing is saved.
void CPlayground::ShowLevelEnd(int result) {
    ITurnServices& s = TurnServices();
    IBoardLevelRecords* profile = s.GetCurrentProfile();
    LevelRecord* record = profile ? profile->GetLevelRecord(iLevelIndex) : nullptr;
    switch (result) {
    case LEVEL_RESULT_WON: {
        const int layer = s.ShowLayer(L"LAYER_ID_LEVEL_WIN");
        if (layer >= 0) {
            s.SetStringParam(STR_LEVEL_DONE, STR_LEVEL_DONE_FORMAT, 1, WFormat(L"%d", iLevelIndex + 1));
            s.SetControlValue(layer, L"CTRL_LEVELFINISHED_WINDOW", CTRLVAL_NUMSTARS, iStars, 0);
        }
        // The win is recorded even when the window cannot be shown.
        if (record) {
            // A replay can only improve stars and best score: 1 star after an earlier 3 leaves 3.
            record->iStars = static_cast<uint8_t>(std::clamp<int>(std::max<int>(record->iStars, iStars), 0, 3));
            record->iBestScore = std::max(record->iBestScore, iScore);
            record->iFailures = 0;
            // Progress only moves forward. Winning index 4 at progress 4 makes it 5, while
            // replaying index 2 leaves it alone.
            if (iLevelIndex >= profile->GetProgress()) profile->SetProgress(iLevelIndex + 1);
            profile->UpdateTotals();
            s.SaveUsers();
        }
        // Sent after the record is updated, so the best score shown already includes this win.
        if (layer >= 0)
            s.SetControlValue(layer, L"CTRL_LEVELFINISHED_WINDOW", CTRLVAL_LEVELSCORES, static_cast<int>(iScore),
                              record ? static_cast<int>(record->iBestScore) : 0);
        BoardSound().Stop(SND_LEVEL_MUSIC);
        BoardSound().Play(SND_LEVEL_WON, 0);
        break;
    }
    case LEVEL_RESULT_FAILED: {
        if (record) {
            // One byte: it stays at 255 rather than wrapping back to 0.
            if (record->iFailures < 255) record->iFailures += 1;
            s.SaveUsers();
        }
        BoardStrings().SetString(STR_FAILED_VALUE_A, WFormat(L"%d", 5));
        BoardStrings().SetString(STR_FAILED_VALUE_B, WFormat(L"%d", 9));
        // The counter was raised just above, so the third failure already offers the skip window.
        // It is offered only for a level at or past the current progress, not for a replay of an
        // earlier one. Testing record first also guards profile, since a record exists only with a
        // profile.
        const bool skip = record && record->iFailures >= kSkipAfterFailures && iLevelIndex >= profile->GetProgress();
        const int layer = s.ShowLayer(skip ? L"LAYER_ID_LEVELFAILED_SKIP" : L"LAYER_ID_LEVELFAILED");
        if (layer >= 0) s.SetControlValue(layer, L"CTRL_LEVELTASKS", CTRLVAL_LEVEL, iLevelIndex, 0);
        break;
    }
    // Running out of possible moves does not count as a failure in the record.
    case LEVEL_RESULT_NO_MOVES: s.ShowLayer(L"LAYER_ID_NO_MOVES"); break;
    default: break;
    }
}
