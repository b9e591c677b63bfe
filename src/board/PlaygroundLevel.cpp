/*
 * Turns a level file into a board ready for play. LoadLevel loads the sprites and reads the bytes,
 * LoadLevelData parses them, and SetUpBoard builds the grid in passes: cell data, what depends on
 * neighbours, the fall graph, the random fill, the special tokens and at last the derived tasks.
 * MakesRun keeps ready runs out of the fill and the shuffles, and FindPossibleMove decides whether
 * the start board must be shuffled. Both can work on the live or the copy grid. Loading begins
 * with ResetLevelState, and a failed load leaves iLevelIndex at -1.
 */
#include "board/LevelFile.h"
#include "board/Playground.h"

#include "core/AppFolders.h"
#include "core/FileHelpers.h"
#include "core/Logger.h"
#include "core/RandomGenerator.h"
#include "core/WideFormat.h"

#include <array>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// A level file is at most 22 + 13 x 255 + 35 x 35 x 11 bytes; anything past
// that is never read.
constexpr size_t kMaxLevelFileBytes = 1 << 16;

// How many colours in a row may fail the run test before the fill or a shuffle gives up on a cell.
constexpr int kFillRunChecks = 20;
// Of the 20 start shuffles, the first 11 avoid ready runs and the last 9 accept them.
constexpr int kStartShuffles = 20;
constexpr int kAvoidRunShuffles = 11;

// The eight neighbour offsets of the move search; the first four are the
// orthogonal ones.
constexpr int kNeighbourDX[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
constexpr int kNeighbourDY[8] = {0, -1, 0, 1, -1, -1, 1, 1};

bool InGrid(int x, int y) { return x >= 0 && x < BOARD_SIZE && y >= 0 && y < BOARD_SIZE; }

// Takes the grid as an argument so that the live and the copy grid share the same searches.
// Positions outside the grid and empty cells both give null, so callers can probe past the border.
BoardToken* GridToken(BoardCell** grid, int x, int y) {
    if (!grid || !InGrid(x, y)) return nullptr;
    return grid[x][y].pToken;
}

// The size is tested before each read, so 16 full chunks of 4096 bytes reach the limit of 65536
// and end the loop. A longer file is cut there and still returns true.
bool ReadWholeFile(const wchar_t* path, std::vector<uint8_t>* bytes) {
    FILE* file = OpenFileW(path, "rb");
    if (!file) return false;
    bytes->clear();
    uint8_t chunk[4096];
    size_t got = 0;
    while (bytes->size() < kMaxLevelFileBytes && (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

int DirectionBitOfGravity(int gravity) {
    switch (gravity) {
    case GRAVITY_UP: return DIR_UP;
    case GRAVITY_RIGHT: return DIR_RIGHT;
    case GRAVITY_DOWN: return DIR_DOWN;
    case GRAVITY_LEFT: return DIR_LEFT;
    default: return 0;
    }
}

} // namespace

// Puts the state of a level back to its starting values, so a new field of that sort belongs here
// too. The empty visible rectangle makes loops over visible cells do nothing until SetUpBoard sets
// it, and -1 in iSettleLeastEmpty tells WatchSettle to take a new baseline.
void CPlayground::ResetLevelState(int levelIndex) {
    // The previous level's boards and effects go first: a load always starts
    // from a clean board.
    FreeEffects();
    FreeGrids();

    fWaveTimer = 10.0f;
    iLevelIndex = levelIndex;
    bOddGravity = 0;
    for (int& c : iCounters) c = 0;
    for (LevelTask& t : tasks) t = LevelTask();
    iTaskCount = 0;
    iShownTaskCount = 0;
    bTimed = 0;
    fTimeLeft = 0.0f;
    fTimeLimit = 0.0f;
    iMovesUsed = 0;
    iMoveLimit = 0;
    iStarScore1 = iStarScore2 = iStarScore3 = 0;
    SetScore(0);
    fHintDelay = 3.0f;
    fSelectGlow = 0.0f;
    fConveyorFrameTimer = 0.0f;
    iConveyorFrame = 0;
    iMultiplier = 1;
    fSettleDelay = 0.0f;
    fSettleStall = 0.0f;
    iSettleLeastEmpty = -1;
    iSettleLeaving = 0;
    bFallsHeld = 0;
    iBoosterSlot = -1;
    fLimitPulse = 0.0f;
    fScorePulse = 0.0f;
    bHasPortals = bHasConveyors = bHasSpreading = 0;
    bHasTask43 = bHasTask44 = bHasTask45 = 0;
    bHasCollectTask = bHasMorphTiles = 0;
    iTask43Value = iTask43Period = iTask43Counter = 0;
    iTask44Value = iTask44Period = iTask44Counter = 0;
    iTask45Period = iTask45Counter = 0;
    iTargetScore = 0;
    iCollectPeriod = iCollectCounter = iCollectPlaced = iCollectMax = 0;
    bSkipSpread = 0;
    // No end-of-turn phase runs before the first move.
    bConveyorsDone = bSpreadDone = bCountdownsDone = bMorphDone = 1;
    iVisX = iVisY = iVisW = iVisH = 0;
    iColourCount = 4;
}

// The sprites come before the level data because SetUpBoard hands hudSprites to the HUD and
// measures its first frame for the viewport.
HRESULT CPlayground::LoadLevel(int levelIndex) {
    ResetLevelState(levelIndex);
    tilesSprites.Destroy();
    hudSprites.Destroy();

    wchar_t path[MAX_PATH_CHARS];
    const wchar_t* sheets[2] = {L"%s/levels/tiles.bsx", L"%s/interfaces/igm_int.bsx"};
    SpriteCollection* collections[2] = {&tilesSprites, &hudSprites};
    for (int i = 0; i < 2; ++i) {
        // Starting from E_FAIL makes a path that could not be formatted fail like a sheet that did
        // not load.
        HRESULT hr = E_FAIL;
        if (WFormatBuf(path, MAX_PATH_CHARS, sheets[i], g_szDataFolder)) hr = collections[i]->loadSpriteXML(path);
        if (FAILED(hr)) {
            LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
            iLevelIndex = -1;
            return hr;
        }
    }

    std::vector<uint8_t> bytes;
    if (!WFormatBuf(path, MAX_PATH_CHARS, L"%s/levels/level%d.zob", g_szDataFolder, levelIndex) ||
        !ReadWholeFile(path, &bytes)) {
        LogError(-3, __FILE__, __LINE__, L"Could not load file!\n%s", path);
        iLevelIndex = -1;
        return E_FAIL;
    }
    return LoadLevelData(levelIndex, bytes);
}

// Works from bytes in memory and resets the state itself, so it does not depend on LoadLevel
// having done so.
HRESULT CPlayground::LoadLevelData(int levelIndex, std::span<const uint8_t> bytes) {
    ResetLevelState(levelIndex);
    LevelDescription level;
    if (!ParseLevelFile(bytes, &level)) {
        iLevelIndex = -1;
        return E_FAIL;
    }
    HRESULT hr = SetUpBoard(level);
    if (FAILED(hr)) {
        // By now grids may be allocated and partly filled, so everything is reset. After a parse
        // failure nothing has been built yet, and changing the index is enough.
        ResetLevelState(-1);
        return hr;
    }
    return S_OK;
}

// The passes over the grid must keep their order. Borders, belts and exits look at neighbours on
// all sides, so the cell data has to be complete first; the fall graph needs the locks and the
// file's tokens; the fill needs the flow states; and the search for a move needs the finished
// colours and powers.
HRESULT CPlayground::SetUpBoard(const LevelDescription& level) {
    iVisX = 0;
    iVisY = 0;
    iVisW = BOARD_SIZE;
    iVisH = BOARD_SIZE;
    fPhaseTimer = 1.5f;
    iSettlePhase = 2;
    iBoardState = BOARD_INTRO;
    iSubState = 6;
    iLevelResult = LEVEL_RESULT_NONE;
    iBonusCount = 0;
    iStars = 0;
    AllocateBoards();

    iColourCount = level.colourCount;
    iMoveLimit = level.moveLimit;
    bTimed = level.timeLimit > 0 ? 1 : 0;
    fTimeLimit = static_cast<float>(level.timeLimit);
    // The clock starts full; the turn machine counts it down.
    fTimeLeft = fTimeLimit;
    iStarScore3 = level.starScore3;
    iStarScore2 = level.starScore2;
    iStarScore1 = level.starScore1;

    for (const LevelFileTask& ft : level.tasks) {
        LevelTask& t = tasks[iTaskCount++];
        t.iKind = ft.kind;
        t.iTarget = ft.value1;
        t.iParam = ft.value2;
        // Hidden tasks still take a slot in tasks. Some kinds are hidden below whatever the file
        // says, so the shown count is taken after the switch.
        t.bHidden = ft.shown == 0 ? 1 : 0;
        t.fHighlight = 0.0f;
        switch (ft.kind) {
        case TASK_COLLECT:
            bHasCollectTask = 1;
            iCollectMax = static_cast<int32_t>(ft.value1);
            iCollectPeriod = static_cast<int32_t>(ft.value2);
            break;
        case TASK_SCORE:
            t.bHidden = 1;
            iTargetScore = ft.value1;
            break;
        case TASK_COUNTDOWN_A:
            t.bHidden = 1;
            bHasTask43 = 1;
            iTask43Value = static_cast<int32_t>(ft.value1);
            iTask43Period = static_cast<int32_t>(ft.value2);
            iTask43Counter = 0;
            break;
        case TASK_COUNTDOWN_B:
            t.bHidden = 1;
            bHasTask44 = 1;
            iTask44Value = static_cast<int32_t>(ft.value1);
            iTask44Period = static_cast<int32_t>(ft.value2);
            iTask44Counter = 0;
            bHasSpreading = 1;
            break;
        case TASK_OBSTACLE_SPAWN:
            t.bHidden = 1;
            bHasTask45 = 1;
            iTask45Period = static_cast<int32_t>(ft.value1);
            iTask45Counter = 0;
            break;
        default:
            break;
        }
        if (!t.bHidden) ++iShownTaskCount;
    }

    iVisX = level.visX;
    iVisY = level.visY;
    iVisW = level.visW;
    iVisH = level.visH;

    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            BoardCell* cell = GetCell(x, y);
            const LevelFileCell& fc = level.Cell(x, y);
            cell->iX = x;
            cell->iY = y;
            cell->iPendingScore = 0;
            cell->fCentreX = static_cast<float>(CELL_HALF + CELL_SIZE * x);
            cell->fCentreY = static_cast<float>(CELL_HALF + CELL_SIZE * y);
            // The file stores layers and gravity plus one: tile 3 gives two layers and tile 0
            // gives -1. Positive layers are counted here so that AppendDerivedTasks can make a
            // task of them.
            cell->iLayers = static_cast<int32_t>(fc.tile) - 1;
            if (cell->iLayers > 0) AddTaskProgress(TASK_LAYERS_PRESENT, cell->iLayers);
            cell->iGravity = static_cast<int32_t>(fc.gravity) - 1;
            if (cell->iGravity != GRAVITY_DOWN && cell->iGravity != GRAVITY_NONE) bOddGravity = 1;
            cell->iFlowState = FLOW_NONE;
            if (fc.spawn) cell->iFlags |= CELL_SPAWN;
            if (fc.exit) cell->iFlags |= CELL_EXIT;
            if (fc.barrier) cell->iFlags |= CELL_BARRIER;
            if (fc.token > 0) {
                const int kind = fc.token - 1;
                CreateToken(cell, kind);
                if (kind == TOKEN_COLLECTABLE) ++iCollectPlaced;
                if (kind >= TOKEN_SPREADING && kind <= TOKEN_FIXED) bHasSpreading = 1;
            }
            switch (fc.extra) {
            case LEVEL_EXTRA_LOCK3:
            case LEVEL_EXTRA_LOCK2:
            case LEVEL_EXTRA_LOCK1: {
                // A lock needs a token to sit on, so an empty cell gets one first. Clearing
                // bMovable makes BuildFallGraph treat the cell as fixed. The subtraction uses the
                // numeric values of the lock constants, which therefore cannot be renumbered on
                // their own.
                if (!cell->pToken) CreateToken(cell, -1);
                BoardToken* t = cell->pToken;
                t->iLock = 4 - fc.extra;
                t->bMovable = 0;
                if (fc.extra == LEVEL_EXTRA_LOCK3 && !IsObstacleKind(t->iKind)) t->bMatchable = 1;
                break;
            }
            case LEVEL_EXTRA_CONVEYOR_UP:
            case LEVEL_EXTRA_CONVEYOR_RIGHT:
            case LEVEL_EXTRA_CONVEYOR_DOWN:
            case LEVEL_EXTRA_CONVEYOR_LEFT: {
                static constexpr int32_t dirs[4] = {DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_LEFT};
                cell->iFlags |= CELL_CONVEYOR;
                // Relies on the four conveyor constants following each other in the order of dirs.
                cell->iConveyorDir = dirs[fc.extra - LEVEL_EXTRA_CONVEYOR_UP];
                bHasConveyors = 1;
                break;
            }
            case LEVEL_EXTRA_PORTAL: {
                // The reader has bounded the target to the grid.
                BoardCell* target = GetCell(fc.portalX, fc.portalY);
                // The target may come earlier or later in this scan. Its marks survive either way,
                // because the loop only adds bits to iFlags. DIR_DOWN is provisional;
                // InitPortalDirection works out the direction once the neighbours are filled in.
                cell->iFlags |= CELL_PORTAL_IN;
                cell->iPortalX = fc.portalX;
                cell->iPortalY = fc.portalY;
                cell->iPortalLink = fc.portalPair;
                target->iFlags |= CELL_PORTAL_OUT;
                target->iPortalLink = fc.portalPair;
                target->iPortalFromX = x;
                target->iPortalFromY = y;
                cell->iPortalDir = DIR_DOWN;
                target->iPortalDir = DIR_DOWN;
                bHasPortals = 1;
                break;
            }
            default:
                break;
            }
        }
    }

    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            InitHoleBorders(x, y);
            if (bHasConveyors) InitConveyor(x, y);
            if (bHasPortals) InitPortalDirection(x, y);
            BoardCell* cell = GetCell(x, y);
            if (bHasCollectTask && (cell->iFlags & CELL_EXIT)) {
                const BoardCell* l = GetCell(x - 1, y);
                const BoardCell* r = GetCell(x + 1, y);
                const BoardCell* u = GetCell(x, y - 1);
                const BoardCell* d = GetCell(x, y + 1);
                cell->iExitSides = 0;
                // A side is open when the gravity of the tile there points into the exit, so a
                // tile on the left needs gravity right. ApplyGravity reads these bits to find the
                // collectables to take.
                if (l && l->IsTile() && l->iGravity == GRAVITY_RIGHT) cell->iExitSides |= DIR_LEFT;
                if (r && r->IsTile() && r->iGravity == GRAVITY_LEFT) cell->iExitSides |= DIR_RIGHT;
                if (u && u->IsTile() && u->iGravity == GRAVITY_DOWN) cell->iExitSides |= DIR_UP;
                if (d && d->IsTile() && d->iGravity == GRAVITY_UP) cell->iExitSides |= DIR_DOWN;
            }
        }
    }

    // Must come before the fill, which uses FLOW_NONE to recognise cells that should get no random
    // token.
    BuildFallGraph();

    // Opposed edges and the fill without ready runs.
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            BoardCell* cell = GetCell(x, y);
            const BoardCell* below = GetCell(x, y + 1);
            const BoardCell* right = GetCell(x + 1, y);
            if (cell->iGravity == GRAVITY_DOWN && below && below->iGravity == GRAVITY_UP) cell->iOpposedEdge = 2;
            if (cell->iGravity == GRAVITY_RIGHT && right && right->iGravity == GRAVITY_LEFT) cell->iOpposedEdge = 1;

            // Tokens named by the file keep their kind. A token created only to carry a lock is
            // not named there, so its colour is drawn here.
            if (cell->iFlowState == FLOW_NONE || level.Cell(x, y).token > 0) continue;
            if (!cell->pToken)
                CreateToken(cell, -1);
            else
                cell->pToken->SetKind(static_cast<int>(g_Random.Next(static_cast<uint32_t>(iColourCount))));
            BoardToken* t = cell->pToken;
            // Empty neighbours never make a run, so each cell is tested against what has been
            // placed so far. After the twentieth failed test one more colour is drawn, kept
            // without a test and logged.
            for (int check = 1; check <= kFillRunChecks; ++check) {
                if (!MakesRun(ppBoard, x, y, t->iKind)) break;
                t->SetKind(static_cast<int>(g_Random.Next(static_cast<uint32_t>(iColourCount))));
                if (check == kFillRunChecks)
                    LogError(-2, __FILE__, __LINE__, L"Table generated with matches x:%d y:%d", x, y);
            }
        }
    }

    // The file's powers, countdowns and morph tiles.
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            BoardCell* cell = GetCell(x, y);
            BoardToken* t = cell->pToken;
            if (!t) continue;
            t->fAlpha = 1.0f;
            if (IsObstacleKind(t->iKind)) continue;
            // Comes after the fill because a special may be given for a cell without a token in
            // the file; it then goes to the randomly coloured one.
            switch (level.Cell(x, y).special) {
            case LEVEL_SPECIAL_COUNTDOWN_B: t->iCountdownB = iTask44Value; break;
            case LEVEL_SPECIAL_COUNTDOWN_A: t->iCountdownA = iTask43Value; break;
            case LEVEL_SPECIAL_COLUMN: t->SetPower(POWER_COLUMN, false); break;
            case LEVEL_SPECIAL_ROW: t->SetPower(POWER_ROW, false); break;
            case LEVEL_SPECIAL_DIAGONAL_DOWN: t->SetPower(POWER_DIAGONAL_DOWN, false); break;
            case LEVEL_SPECIAL_DIAGONAL_UP: t->SetPower(POWER_DIAGONAL_UP, false); break;
            case LEVEL_SPECIAL_BLOCK: t->SetPower(POWER_BLOCK, false); break;
            case LEVEL_SPECIAL_DIAGONALS: t->SetPower(POWER_DIAGONALS, false); break;
            case LEVEL_SPECIAL_MORPH:
                cell->iFlags |= CELL_MORPH;
                bHasMorphTiles = 1;
                // A morph tile with layers was already counted among the ordinary layers, so it
                // adds to both derived targets.
                AddTaskProgress(TASK_MORPH_LAYERS_PRESENT, cell->iLayers);
                break;
            default: break;
            }
        }
    }

    // Ends as soon as a move exists; after 20 shuffles the level starts with the board as it is.
    for (int shuffles = 0; shuffles < kStartShuffles && !FindPossibleMove(nullptr, nullptr, false);) {
        ++shuffles;
        ShuffleBoard(shuffles <= kAvoidRunShuffles);
    }

    AppendDerivedTasks();

    BoardProfile().MarkLevelPlayed(iLevelIndex);

    BoardStrings().SetString(STR_LEVEL_TITLE,
                             WFormat(L"%s %d", BoardStrings().GetString(STR_LEVEL_WORD), iLevelIndex + 1));

    hud.Init(&hudSprites, iLevelIndex);

    float vx, vy, vw, vh;
    GetBoardViewport(&vx, &vy, &vw, &vh);
    // Frames the visible area without its outer ring of cells. With iVisX 0 and iVisW 10, the
    // centre lies one cell plus eight half cells from the left, which is 5 cells.
    boardCamera.Setup(vx, vy, vw, vh, (iVisH - 2) * CELL_SIZE,
                      static_cast<float>((iVisX + 1) * CELL_SIZE + (iVisW - 2) * CELL_HALF),
                      static_cast<float>((iVisY + 1) * CELL_SIZE + (iVisH - 2) * CELL_HALF), 1.0f);
    return S_OK;
}

// Turns the layers counted during set-up into shown tasks with those counts as targets. It runs
// after the file's tasks and takes the slots they left; when none is free, the task is logged and
// dropped.
void CPlayground::AppendDerivedTasks() {
    auto append = [this](uint32_t kind, int32_t target) {
        if (iTaskCount >= MAX_TASKS) {
            LogError(-2, __FILE__, __LINE__, L"Level %d: no task slot left for task %d", iLevelIndex,
                     static_cast<int>(kind));
            return;
        }
        LevelTask& t = tasks[iTaskCount++];
        t = LevelTask();
        t.iKind = kind;
        t.iTarget = static_cast<uint32_t>(target);
        t.iParam = 0;
        t.bHidden = 0;
        ++iShownTaskCount;
    };
    if (bHasMorphTiles && iCounters[TASK_MORPH_LAYERS_PRESENT] > 0)
        append(TASK_MORPH_LAYERS, iCounters[TASK_MORPH_LAYERS_PRESENT]);
    if (iCounters[TASK_LAYERS_PRESENT] > 0) append(TASK_LAYERS, iCounters[TASK_LAYERS_PRESENT]);
}

// Leaves room on the left for a panel as wide as the first HUD frame, and a margin on all sides.
// With a layout width of 1000, a panel of 200 and a margin of 10, the board starts at 210 and is
// 780 wide. Without HUD frames the panel counts as 0.
void CPlayground::GetBoardViewport(float* x, float* y, float* w, float* h) const {
    float lx, ly, lw, lh;
    BoardScreen().GetLayoutRect(&lx, &ly, &lw, &lh);
    float panel = 0.0f;
    if (hudSprites.GetAnimCount() > 0 && hudSprites.GetFramesCount(0) > 0) {
        SpriteRect box;
        hudSprites.GetFrameBBox(&box, 0, 0);
        panel = BoardHudService().DisplayToScreenWidth(static_cast<float>(box.w));
    }
    const float margin = BoardHudService().DisplayToScreenWidth(10.0f);
    *x = lx + panel + margin;
    *y = ly + margin;
    *w = lw - panel - 2.0f * margin;
    *h = lh - 2.0f * margin;
}

// Records on a non-tile cell which neighbours are tiles. Bits 1, 2, 4 and 8 run clockwise, from
// the top for edges and from the top right for corners; tiles above and to the right give edge
// mask 3.
void CPlayground::InitHoleBorders(int x, int y) {
    BoardCell* cell = GetCell(x, y);
    if (!cell) return;
    cell->iEdgeMask = 0;
    cell->iCornerMask = 0;
    if (cell->IsTile()) return;
    auto tile = [this](int tx, int ty) {
        const BoardCell* c = GetCell(tx, ty);
        return c && c->IsTile();
    };
    const bool up = tile(x, y - 1), right = tile(x + 1, y), down = tile(x, y + 1), left = tile(x - 1, y);
    if (up) cell->iEdgeMask |= 1;
    if (right) cell->iEdgeMask |= 2;
    if (down) cell->iEdgeMask |= 4;
    if (left) cell->iEdgeMask |= 8;
    // A corner counts only when neither side next to it is a tile, so an edge and its adjoining
    // corner are not both set.
    if (!up && !right && tile(x + 1, y - 1)) cell->iCornerMask |= 1;
    if (!right && !down && tile(x + 1, y + 1)) cell->iCornerMask |= 2;
    if (!down && !left && tile(x - 1, y + 1)) cell->iCornerMask |= 4;
    if (!up && !left && tile(x - 1, y - 1)) cell->iCornerMask |= 8;
}

// Chooses the belt piece from the cell's direction and its neighbours. A corner needs a neighbour
// flowing in from the side and a direction on the cell ahead; otherwise the piece is straight. A
// belt going down, with a left neighbour going right and a belt below, gets piece 3 and flip 0.
void CPlayground::InitConveyor(int x, int y) {
    BoardCell* cell = GetCell(x, y);
    if (!cell) return;
    if (!cell->IsTile() || !(cell->iFlags & CELL_CONVEYOR)) {
        cell->iConveyorPiece = -1;
        cell->iConveyorFlip = 0;
        return;
    }
    auto dirOf = [this](int nx, int ny) {
        const BoardCell* c = GetCell(nx, ny);
        if (!c) return 0;
        // A portal can continue a belt, so its direction is used where the cell has no belt of its
        // own.
        return c->iConveyorDir != 0 ? c->iConveyorDir : c->iPortalDir;
    };
    const int L = dirOf(x - 1, y), R = dirOf(x + 1, y), U = dirOf(x, y - 1), D = dirOf(x, y + 1);
    int piece = 0, flip = 0;
    switch (cell->iConveyorDir) {
    case DIR_DOWN:
        if (L == DIR_RIGHT && D != 0) piece = 3, flip = 0;
        else if (R == DIR_LEFT && D != 0) piece = 2, flip = 1;
        else piece = 1, flip = 1;
        break;
    case DIR_UP:
        if (L == DIR_RIGHT && U != 0) piece = 5, flip = 1;
        else if (R == DIR_LEFT && U != 0) piece = 4, flip = 0;
        else piece = 1, flip = 0;
        break;
    case DIR_RIGHT:
        if (D == DIR_UP && R != 0) piece = 2, flip = 0;
        else if (U == DIR_DOWN && R != 0) piece = 4, flip = 1;
        else piece = 0, flip = 0;
        break;
    default:  // left
        if (D == DIR_UP && L != 0) piece = 3, flip = 1;
        else if (U == DIR_DOWN && L != 0) piece = 5, flip = 0;
        else piece = 0, flip = 1;
        break;
    }
    cell->iConveyorPiece = piece;
    cell->iConveyorFlip = flip;
    const float pi = std::numbers::pi_v<float>;
    // Pieces 1 and 3 leave fConveyorAngle as it was.
    if (piece == 0 || piece == 5) cell->fConveyorAngle = pi / 2.0f;
    else if (piece == 2) cell->fConveyorAngle = -pi / 2.0f;
    else if (piece == 4) cell->fConveyorAngle = -pi;
}

// Replaces the provisional direction from SetUpBoard. An entry takes the direction of a neighbour
// leading into it, with belts on all four sides tried before gravity; an exit takes its own belt,
// then its own gravity. A cell that is both counts as an entry, and where nothing matches the
// direction stays 0.
void CPlayground::InitPortalDirection(int x, int y) {
    BoardCell* cell = GetCell(x, y);
    if (!cell) return;
    cell->iPortalDir = 0;
    if (cell->iFlags & CELL_PORTAL_IN) {
        const BoardCell* u = GetCell(x, y - 1);
        const BoardCell* d = GetCell(x, y + 1);
        const BoardCell* l = GetCell(x - 1, y);
        const BoardCell* r = GetCell(x + 1, y);
        if (u && u->iConveyorDir == DIR_DOWN) cell->iPortalDir = DIR_DOWN;
        else if (d && d->iConveyorDir == DIR_UP) cell->iPortalDir = DIR_UP;
        else if (l && l->iConveyorDir == DIR_RIGHT) cell->iPortalDir = DIR_RIGHT;
        else if (r && r->iConveyorDir == DIR_LEFT) cell->iPortalDir = DIR_LEFT;
        else if (u && u->IsTile() && u->iGravity == GRAVITY_DOWN) cell->iPortalDir = DIR_DOWN;
        else if (d && d->IsTile() && d->iGravity == GRAVITY_UP) cell->iPortalDir = DIR_UP;
        else if (l && l->IsTile() && l->iGravity == GRAVITY_RIGHT) cell->iPortalDir = DIR_RIGHT;
        else if (r && r->IsTile() && r->iGravity == GRAVITY_LEFT) cell->iPortalDir = DIR_LEFT;
    } else if (cell->iFlags & CELL_PORTAL_OUT) {
        if (cell->iConveyorDir != 0) cell->iPortalDir = cell->iConveyorDir;
        else if (cell->IsTile()) cell->iPortalDir = DirectionBitOfGravity(cell->iGravity);
    }
}

// Tests whether this colour at (x, y) would complete three in a line: two equal neighbours on one
// side, or one on each side. The cell's own token is not read, so ShuffleGrid can ask before it
// sets the colour.
bool CPlayground::MakesRun(BoardCell** grid, int x, int y, int colour) const {
    auto same = [grid, colour](int ax, int ay, int bx, int by) {
        const BoardToken* a = GridToken(grid, ax, ay);
        const BoardToken* b = GridToken(grid, bx, by);
        return a && b && a->iKind == colour && b->iKind == colour;
    };
    return same(x - 1, y, x - 2, y) || same(x + 1, y, x + 2, y) || same(x, y - 1, x, y - 2) ||
           same(x, y + 1, x, y + 2) || same(x, y - 1, x, y + 1) || same(x - 1, y, x + 1, y);
}

// Looks for specials to combine first, then for ordinary runs, and stops at the first hit. For a
// run, outA is the token to bring in and outB the place it must reach. Either pointer may be null,
// and both targets stay untouched when nothing is found. The random column order varies which of
// several moves is reported.
bool CPlayground::FindPossibleMove(BoardPos* outA, BoardPos* outB, bool useCopyBoard) {
    BoardCell** grid = useCopyBoard ? ppCopyBoard : ppBoard;
    // The column order is drawn even when there is nothing to scan.
    const bool ascending = Rand15() % 1000 >= 500;
    if (!grid) return false;

    // The cells in scan order; the search runs often, so no heap.
    std::array<BoardPos, BOARD_SIZE * BOARD_SIZE> cells;
    size_t count = 0;
    const int x0 = iVisX, y0 = iVisY, w = iVisW, h = iVisH;
    auto addColumn = [&](int x) {
        for (int y = y0 + h - 1; y >= y0; --y)
            if (InGrid(x, y) && count < cells.size()) cells[count++] = {x, y};
    };
    if (ascending)
        for (int x = x0; x <= x0 + w - 2; ++x) addColumn(x);
    else
        for (int x = x0 + w - 1; x >= x0 + 1; --x) addColumn(x);

    const std::span<const BoardPos> scan(cells.data(), count);
    auto found = [&](BoardPos a, BoardPos b) {
        if (outA) *outA = a;
        if (outB) *outB = b;
        return true;
    };
    auto at = [grid](int x, int y) { return GridToken(grid, x, y); };
    auto inRect = [&](int x, int y) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h && InGrid(x, y); };

    for (const BoardPos& p : scan) {
        const BoardToken* t = at(p.x, p.y);
        if (!t || t->iLock != 0) continue;
        // A colour bomb prefers an unlocked neighbour that is another bomb or has one of the
        // listed powers; only without one does it settle for a movable token that is no obstacle.
        if (t->iKind == TOKEN_COLOUR_BOMB) {
            for (int e = 0; e < 8; ++e) {
                const BoardToken* n = at(p.x + kNeighbourDX[e], p.y + kNeighbourDY[e]);
                if (n && n->iLock == 0 &&
                    (n->iPower == POWER_ROW || n->iPower == POWER_COLUMN || n->iPower == POWER_BLOCK ||
                     n->iKind == TOKEN_COLOUR_BOMB))
                    return found(p, {p.x + kNeighbourDX[e], p.y + kNeighbourDY[e]});
            }
            for (int e = 0; e < 8; ++e) {
                const BoardToken* n = at(p.x + kNeighbourDX[e], p.y + kNeighbourDY[e]);
                if (n && n->bMovable && !IsObstacleKind(n->iKind))
                    return found(p, {p.x + kNeighbourDX[e], p.y + kNeighbourDY[e]});
            }
        } else if (t->iPower == POWER_ROW || t->iPower == POWER_COLUMN || t->iPower == POWER_DIAGONALS ||
                   t->iPower == POWER_BLOCK) {
            for (int e = 0; e < 8; ++e) {
                const BoardToken* n = at(p.x + kNeighbourDX[e], p.y + kNeighbourDY[e]);
                if (n && n->iLock == 0 &&
                    (n->iPower == POWER_ROW || n->iPower == POWER_COLUMN || n->iPower == POWER_DIAGONALS ||
                     n->iPower == POWER_BLOCK || n->iKind == TOKEN_COLOUR_BOMB))
                    return found(p, {p.x + kNeighbourDX[e], p.y + kNeighbourDY[e]});
            }
        }
    }

    for (const BoardPos& p : scan) {
        const BoardToken* t = at(p.x, p.y);
        if (!t || !t->bMatchable) continue;
        // Two in a row with a third to bring in. With equal kinds at (3,5) and (4,5), the place to
        // fill is (5,5), and a movable token of that kind around it completes the run. If it
        // stands at (6,4), the result is (6,4) and (5,5).
        for (int d = 0; d < 4; ++d) {
            const int n1x = p.x + kNeighbourDX[d], n1y = p.y + kNeighbourDY[d];
            const int n2x = p.x + 2 * kNeighbourDX[d], n2y = p.y + 2 * kNeighbourDY[d];
            if (!inRect(n1x, n1y) || !inRect(n2x, n2y)) continue;
            const BoardToken* n1 = at(n1x, n1y);
            const BoardToken* n2 = at(n2x, n2y);
            if (!n1 || n1->iKind != t->iKind || !BoardToken::IsMovable(n2)) continue;
            for (int e = 0; e < 8; ++e) {
                const int cx = n2x + kNeighbourDX[e], cy = n2y + kNeighbourDY[e];
                if ((cx == n1x && cy == n1y) || !inRect(cx, cy)) continue;
                const BoardToken* c = at(cx, cy);
                if (BoardToken::IsMovable(c) && c->iKind == t->iKind) return found({cx, cy}, {n2x, n2y});
            }
        }
        if (!t->bMovable) continue;
        // The same search with the gap in the middle: the token at p gives way to a third one
        // between two equal neighbours. Offset o lies opposite d because the first four offsets
        // are ordered in a circle. A pair inside the visible area comes up from both ends, so one
        // matchable token of the two is enough.
        for (int d = 0; d < 4; ++d) {
            const int mx = p.x + kNeighbourDX[d], my = p.y + kNeighbourDY[d];
            const int o = (d + 2) % 4;
            const int px = p.x + kNeighbourDX[o], py = p.y + kNeighbourDY[o];
            if (!inRect(mx, my)) continue;
            const BoardToken* m = at(mx, my);
            const BoardToken* q = at(px, py);
            if (!m || !m->bMatchable || !q || q->iKind != m->iKind) continue;
            for (int e = 0; e < 8; ++e) {
                const int cx = p.x + kNeighbourDX[e], cy = p.y + kNeighbourDY[e];
                if ((cx == mx && cy == my) || (cx == px && cy == py) || !inRect(cx, cy)) continue;
                const BoardToken* c = at(cx, cy);
                if (BoardToken::IsMovable(c) && c->iKind == m->iKind) return found({cx, cy}, p);
            }
        }
    }
    return false;
}

// Redraws colours in place: no token changes cells, and the number of each colour may change.
// Obstacles, placeholders and locked tokens are left alone. The normal mode touches tokens without
// a power, while morphOnly takes morph cells and admits powers up to POWER_BLOCK. The warning text
// must take two integers, x and y.
void CPlayground::ShuffleGrid(BoardCell** grid, bool avoidRuns, bool morphOnly, const wchar_t* warning) {
    if (!grid) return;
    for (int y = iVisY; y < iVisY + iVisH; ++y) {
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            if (!InGrid(x, y)) continue;
            BoardCell* cell = &grid[x][y];
            BoardToken* t = cell->pToken;
            if (!t || IsObstacleKind(t->iKind) || t->iKind == TOKEN_PLACEHOLDER || t->iLock != 0) continue;
            if (morphOnly ? (!(cell->iFlags & CELL_MORPH) || t->iPower > POWER_BLOCK) : t->iPower != POWER_NONE)
                continue;
            int c = static_cast<int>(g_Random.Next(static_cast<uint32_t>(iColourCount)));
            if (!avoidRuns) {
                t->SetKind(c);
                continue;
            }
            // The colour is tested before it is set. If 20 draws all make a run, the token keeps
            // its old kind and the warning is logged, unlike the fill in SetUpBoard, which keeps
            // its last draw.
            for (int check = 1; check <= kFillRunChecks; ++check) {
                if (!MakesRun(grid, x, y, c)) {
                    t->SetKind(c);
                    break;
                }
                if (check == kFillRunChecks)
                    LogError(-2, __FILE__, __LINE__, warning, x, y);
                else
                    c = static_cast<int>(g_Random.Next(static_cast<uint32_t>(iColourCount)));
            }
        }
    }
}

// Works on the live grid. Without avoidRuns each colour is drawn once, and ready runs may appear.
void CPlayground::ShuffleBoard(bool avoidRuns) {
    ShuffleGrid(ppBoard, avoidRuns, false, L"ShuffleBoard::Table Copy generated with matches x:%d y:%d");
}

// Shuffles the copy grid, which FindPossibleMove can then search through useCopyBoard.
void CPlayground::ShuffleCopyBoardSilent(bool avoidRuns) {
    ShuffleGrid(ppCopyBoard, avoidRuns, false, L"ShuffleCopyBoardSilent::Table Copy generated with matches x:%d y:%d");
}

// Redraws only tokens on morph cells of the copy grid; the others keep their kinds but still count
// when runs are tested.
void CPlayground::ShuffleMorphTokensCopyBoardSilent(bool avoidRuns) {
    ShuffleGrid(ppCopyBoard, avoidRuns, true,
                L"ShuffleMorphTokensCopyBoardSilent::Table Copy generated with matches x:%d y:%d");
}
