// The end-of-turn phases: the conveyor shift (with the portal hand-off read
// from the copy board), countdowns, spreading obstacles, the morph tiles and
// the reshuffle that ends the level when no arrangement gives a move.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "core/TickBank.h"
#include "media/SoundIndices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kConveyorSpeed = 200.0f;  // units per second
// These come on top of the first shuffle, so up to 21 arrangements are made.
constexpr int kExtraShuffles = 20;
constexpr int kAvoidingShuffles = 11;     // extra shuffles that still avoid ready runs
constexpr int STR_RESHUFFLE_TITLE = 60;
constexpr int STR_RESHUFFLE_TEXT = 61;
constexpr int PARTICLE_ANIM_SPARKLE = 11;

} // namespace

// Gives the copy board its own tokens, so a trial shuffle can change them without touching the
// live ones. Each call must be paired with DeleteCopyTokens on every way out.
void CPlayground::CopyBoardWithTokenCopies() {
    CopyBoard();
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            const BoardToken* t = ppBoard[x][y].pToken;
            ppCopyBoard[x][y].pToken = t ? new BoardToken(*t) : nullptr;
        }
}

// Call this only after CopyBoardWithTokenCopies. After a plain CopyBoard the copy points at the
// live tokens, which StepConveyors depends on, and this would delete them.
void CPlayground::DeleteCopyTokens() {
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            delete ppCopyBoard[x][y].pToken;
            ppCopyBoard[x][y].pToken = nullptr;
        }
}

// Slides the belt tokens a little per call and, once they have covered one cell, moves them all in
// the board data. fPhaseTimer counts distance here, not seconds. The copy board must still hold
// the belt as it was before the slide.
void CPlayground::StepConveyors(float dt) {
    const float step = kConveyorSpeed * dt;
    fPhaseTimer = std::min(fPhaseTimer + step, static_cast<float>(CELL_SIZE));
    const bool sparkle = g_TickBank.Fired(100);

    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell || !cell->IsTile() || !(cell->iFlags & CELL_CONVEYOR) || !cell->pToken) continue;
            BoardToken* t = cell->pToken;
            int dx, dy;
            GetConveyorVector(cell->iConveyorDir, &dx, &dy);
            // Unlike the timer this step is not clamped, so the last one may overshoot; the snap
            // to the cell centre after the moves corrects it.
            t->fX += step * static_cast<float>(dx);
            t->fY += step * static_cast<float>(dy);
            t->fLandOffset = 0.0f;
            const BoardCell* next = GetCell(x + dx, y + dy);
            if (!next || !(next->iFlags & CELL_PORTAL_IN)) continue;
            const BoardCell* out = GetCell(next->iPortalX, next->iPortalY);
            if (!out) continue;
            int ox, oy;
            GetConveyorVector(out->iConveyorDir, &ox, &oy);
            t->iPortalFromX = out->iX;
            t->iPortalFromY = out->iY;
            // Marks the token as passing through a portal for the rest of the slide; the final
            // move resets this to 0. The stored direction is the reverse of the exit belt's, so
            // (1, 0) becomes (-1, 0).
            t->bViaPortal = 2;
            t->fPortalDirX = -static_cast<float>(ox);
            t->fPortalDirY = -static_cast<float>(oy);
            if (sparkle) {
                // Two sparkles where the token goes in, two where it comes out.
                const float inX = cell->fCentreX + CELL_HALF * dx, inY = cell->fCentreY + CELL_HALF * dy;
                // The exit point lies half a cell behind the exit's centre, against its belt,
                // while the entry point lies half a cell ahead of the token's own cell.
                const float outX = out->fCentreX - CELL_HALF * ox, outY = out->fCentreY - CELL_HALF * oy;
                const float angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
                const float points[2][2] = {{inX, inY}, {outX, outY}};
                for (const auto& p : points)
                    for (int i = 0; i < 2; ++i) {
                        BoardParticle s;
                        s.anim = PARTICLE_ANIM_SPARKLE;
                        s.startFrame = i == 0 ? 3 : 5;
                        s.x = p[0];
                        s.y = p[1];
                        s.lifetime = i == 0 ? 0.3f : 0.4f;
                        s.angle = angle;
                        s.fadeIn = 0.05f;
                        s.fadeOut = 0.1f;
                        s.layer = PARTICLE_LAYER_BOARD_TOP;
                        BoardParticles().AddParticle(s);
                    }
            }
        }

    if (fPhaseTimer < static_cast<float>(CELL_SIZE)) return;

    iBoardState = BOARD_SETTLE;
    iSubState = 5;

    // Every belt token moves one cell at once, read from the copy. A move is
    // kept back when its destination is not a tile, holds a token that stays,
    // or is also the destination of an earlier move, so no token is ever lost
    // or owned by two cells whatever the belt layout.
    struct Move {
        BoardCell* from;
        BoardCell* to;
        BoardToken* token;
        bool go;
    };
    std::vector<Move> moves;
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            const BoardCell& copy = ppCopyBoard[x][y];
            if (!(copy.iFlags & CELL_CONVEYOR) || !copy.pToken) continue;
            BoardCell* from = GetCell(x, y);
            // The copy shares its token pointers with the live board, so a mismatch means the
            // token has left this cell since the copy was made, and it is not moved.
            if (from->pToken != copy.pToken) continue;
            int dx, dy;
            GetConveyorVector(copy.iConveyorDir, &dx, &dy);
            BoardCell* to = GetCell(x + dx, y + dy);
            // A portal entrance is never a resting place: the move goes straight on to the linked
            // exit cell.
            if (to && (to->iFlags & CELL_PORTAL_IN)) to = GetCell(to->iPortalX, to->iPortalY);
            // Without a destination the token moves onto its own cell, which keeps it in the list
            // and still snaps it to the centre.
            if (!to) to = from;
            moves.push_back({from, to, copy.pToken, true});
        }
    // Cancelling one move leaves a token in place, which may block the token behind it, so passes
    // repeat until none cancels anything. If A moves to B and B to a cell that is no tile, B is
    // stopped first and A then follows. Moves are never switched back on, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < moves.size(); ++i) {
            Move& m = moves[i];
            if (!m.go) continue;
            bool blocked = !m.to->IsTile();
            if (!blocked && m.to->pToken && m.to != m.from) {
                // An occupied destination is fine as long as its token is leaving too, which lets
                // a full belt or a closed ring advance together.
                auto leaving = std::find_if(moves.begin(), moves.end(),
                                            [&](const Move& o) { return o.go && o.token == m.to->pToken; });
                blocked = leaving == moves.end();
            }
            for (size_t j = 0; j < i && !blocked; ++j) blocked = moves[j].go && moves[j].to == m.to;
            if (blocked) {
                m.go = false;
                changed = true;
            }
        }
    }
    // All sources are emptied before any destination is filled. In a single loop, clearing a cell
    // could wipe out the token that had just moved into it.
    for (Move& m : moves)
        if (m.go) m.from->pToken = nullptr;
    for (Move& m : moves) {
        BoardCell* home = m.go ? m.to : m.from;
        home->pToken = m.token;
        m.token->bViaPortal = 0;
        m.token->pCell = home;
        m.token->fX = home->fCentreX;
        m.token->fY = home->fCentreY;
    }

    BuildFallGraph();
    // A shift that forms matches counts as a cascade step: it raises the multiplier and starts the
    // settle phases again.
    if (ResolveMatches() >= 1) {
        PlayCascadeSound();
        iMultiplier += 1;
        iSettlePhase = 0;
    }
}

// Sub-state 6 does the work once and sub-state 5 waits for its effects. When UpdateCountdowns
// returns false there is nothing to wait for, and the board settles at once.
void CPlayground::StepCountdowns() {
    if (iSubState == 6) {
        if (UpdateCountdowns()) {
            iSubState = 5;
        } else {
            iSettlePhase = 0;
            iBoardState = BOARD_SETTLE;
        }
        return;
    }
    SettleWhenEffectsEnd({EFFECT_COVER, EFFECT_TURN_BLOCKER});
}

void CPlayground::StepBlockers() {
    if (iSubState == 6) {
        // The flag is used up here, so it skips the spreading for one turn only.
        if (bSkipSpread) {
            bSkipSpread = 0;
            iSettlePhase = 0;
            iBoardState = BOARD_SETTLE;
            return;
        }
        SpreadBlockers();
        iSubState = 5;
        return;
    }
    SettleWhenEffectsEnd({EFFECT_COVER, EFFECT_TURN_BLOCKER});
}

void CPlayground::StepWaitMorphs() { SettleWhenEffectsEnd({EFFECT_SHUFFLE_MORPH}); }

// Called again on each step: it changes nothing while an effect of a given type is in the list,
// then rebuilds the fall graph, since those effects may have changed tokens, and lets the board
// settle.
void CPlayground::SettleWhenEffectsEnd(std::initializer_list<int> effectTypes) {
    for (const int type : effectTypes)
        if (FindEffect(type)) return;
    BuildFallGraph();
    iSettlePhase = 0;
    iBoardState = BOARD_SETTLE;
}

// Sub-state 6 is the reshuffle with banner texts, 7 the one started by the booster, and 5 waits
// for the morphs. The arrangements are tried on the copy board; the live tokens change only
// through the effects added at the end.
void CPlayground::StepReshuffle() {
    if (iSubState == 5) {
        StepWaitMorphs();
        return;
    }
    if (iSubState != 6 && iSubState != 7) return;
    ITurnServices& s = TurnServices();
    s.StopTutorial(true);
    CopyBoardWithTokenCopies();

    ShuffleCopyBoardSilent(true);
    bool found = FindPossibleMove(nullptr, nullptr, true);
    // The first 11 extra shuffles still avoid ready runs; the remaining 9 accept them, which makes
    // an arrangement with a move easier to find.
    for (int k = 1; !found && k <= kExtraShuffles; ++k) {
        ShuffleCopyBoardSilent(k <= kAvoidingShuffles);
        found = FindPossibleMove(nullptr, nullptr, true);
    }
    if (!found) {
        // The copies must be freed on this early way out as well.
        DeleteCopyTokens();
        EndLevel(LEVEL_RESULT_NO_MOVES, BOARD_FAILED);
        return;
    }
    if (iSubState == 6) {
        s.AddTextEffect(TEXTFX_BANNER_ICON, 683, 384, STR_RESHUFFLE_TITLE, 0, 1.0f, 1.0f, COLOUR_WHITE);
        s.AddTextEffect(TEXTFX_POP, 683, 404, STR_RESHUFFLE_TEXT, 4, 1.0f, 1.0f, COLOUR_WHITE);
    }
    const int type = iSubState == 6 ? EFFECT_SHUFFLE_MORPH : EFFECT_TILE_MORPH;
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            // The copy holds the new kind for this cell; AddEffect gives it to the live token in
            // the same place.
            const BoardToken* t = GetCopyToken(x, y);
            if (!t || !IsShuffleKind(t->iKind) || t->iLock != 0 || t->iPower != POWER_NONE) continue;
            // The delay grows to the right and downward, so the change runs across the board as a
            // diagonal wave: two cells right and one down gives 0.5 + 0.2 + 0.1 = 0.8.
            const float delay = 0.5f + 0.1f * static_cast<float>(x - iVisX) + 0.1f * static_cast<float>(y - iVisY);
            AddEffect(type, BoardPos{x, y}, BoardPos{x, y}, EventParam(t->iKind), EventParam(delay), 0);
        }
    iSubState = 5;
    // The effects received the kinds as plain values, so the copies are no longer needed.
    DeleteCopyTokens();
}

// Works like StepReshuffle but shuffles only the morph tokens, and it never ends the level: if no
// attempt yields a move, the last arrangement is used.
void CPlayground::StepMorph() {
    if (iSubState == 5) {
        StepWaitMorphs();
        return;
    }
    if (iSubState != 6) return;
    TurnServices().StopTutorial(true);
    CopyBoardWithTokenCopies();
    ShuffleMorphTokensCopyBoardSilent(true);
    // Each arrangement is tested before the next shuffle, so the loop stops at the first one that
    // has a move.
    for (int k = 1; k <= kExtraShuffles && !FindPossibleMove(nullptr, nullptr, true); ++k)
        ShuffleMorphTokensCopyBoardSilent(k <= kAvoidingShuffles);
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            const BoardCell* cell = GetCell(x, y);
            const BoardToken* t = GetCopyToken(x, y);
            if (!cell || !(cell->iFlags & CELL_MORPH) || !t) continue;
            // Less strict than the reshuffle, which wants POWER_NONE: powers up to POWER_BLOCK are
            // let through here.
            if (!IsShuffleKind(t->iKind) || t->iLock != 0 || t->iPower > POWER_BLOCK) continue;
            // Three cells right and two down gives 1.0 + 0.12 + 0.08 = 1.2, which is 0.1 s of
            // waiting at the tile morph's double speed.
            const float delay = 1.0f + 0.04f * static_cast<float>(x - iVisX) + 0.04f * static_cast<float>(y - iVisY);
            AddEffect(EFFECT_TILE_MORPH, BoardPos{x, y}, BoardPos{x, y}, EventParam(t->iKind), EventParam(delay), 0);
        }
    iSubState = 5;
    DeleteCopyTokens();
}
