#pragma once
// The match-three board: one CPlayground in static storage holds the level's
// two 35 by 35 grids of cells (the board and the scratch copy board), the
// tokens the board cells own, the level's tasks, counters, score and limits,
// and every piece of state the turn machine, the effects and the drawing
// share. The board's own operations are spread over several sources by topic
// (model, level set-up, falls, matches, tokens, effects, powers, combos, turn,
// end of turn, level end, drawing); this header is their one class.

#include "board/BoardServices.h"
#include "core/GrowableArray.h"
#include "core/HResult.h"
#include "media/CameraTransform.h"
#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace plat {
class RenderDevice;
}

struct BoardEffect;
struct BoardCell;
struct LevelDescription;

// Grid size: every level lives in a fixed 35 by 35 grid.
inline constexpr int BOARD_SIZE = 35;
// Board units per cell; the centre of cell (x, y) is (35 + 70x, 35 + 70y).
inline constexpr int CELL_SIZE = 70;
inline constexpr int CELL_HALF = 35;
inline constexpr int MAX_TASKS = 10;
inline constexpr int TASK_COUNTERS = 50;

// A cell address: x column, y row.
struct BoardPos {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const BoardPos& o) const { return x == o.x && y == o.y; }
    bool operator!=(const BoardPos& o) const { return x != o.x || y != o.y; }
};

// Gravity of a cell; unit vectors (0, -1), (1, 0), (0, 1), (-1, 0).
enum : int32_t {
    GRAVITY_NONE = -1,
    GRAVITY_UP = 0,
    GRAVITY_RIGHT = 1,
    GRAVITY_DOWN = 2,
    GRAVITY_LEFT = 3,
};
inline constexpr int GRAVITY_DX[4] = {0, 1, 0, -1};
inline constexpr int GRAVITY_DY[4] = {-1, 0, 1, 0};
inline constexpr int OppositeGravity(int g) { return (g + 2) % 4; }

// Direction bits of conveyors and portals.
enum : int32_t {
    DIR_UP = 1,
    DIR_RIGHT = 2,
    DIR_DOWN = 4,
    DIR_LEFT = 8,
};

// Cell flags.
enum : int32_t {
    CELL_CONVEYOR = 0x01,
    CELL_PORTAL_IN = 0x02,   // what falls into this cell goes on at the portal target
    CELL_PORTAL_OUT = 0x04,  // a portal target
    CELL_BARRIER = 0x08,     // no fall passes through it
    CELL_SPAWN = 0x10,       // new tokens appear here
    CELL_EXIT = 0x20,        // collectables beside it leave the board
    CELL_MORPH = 0x40,       // its token changes colour every turn
};

// Flow state of a cell, set by the fall graph.
enum : int32_t {
    FLOW_NONE = 0,      // outside the flow: never filled
    FLOW_FIXED = 1,     // holds a token that cannot move
    FLOW_SPAWN = 2,     // spawn cell
    FLOW_STRAIGHT = 3,  // fed straight from a spawn cell or a token above
    FLOW_INDIRECT = 4,  // reached only through diagonal links, fed through its straight source
    FLOW_DIAGONAL = 5,  // an indirect cell whose straight source is not indirect: pulls diagonally
};

// Token state.
enum : int32_t {
    TOKEN_IDLE = 0,
    TOKEN_MOVING = 1,     // falling, sliding or arriving
    TOKEN_REMOVING = 2,   // removal timer running
    TOKEN_VANISHING = 3,  // removal finished, fading out before deletion
};

// Token kinds. 0 to 5 are the six colours; a level uses the first iColourCount.
enum TokenKind : int32_t {
    TOKEN_COLOUR_0 = 0,
    TOKEN_COLOUR_1 = 1,
    TOKEN_COLOUR_2 = 2,
    TOKEN_COLOUR_3 = 3,
    TOKEN_COLOUR_4 = 4,
    TOKEN_COLOUR_5 = 5,
    TOKEN_OBSTACLE = 6,         // broken by neighbouring matches; falls and can be swapped
    TOKEN_COLLECTABLE = 7,
    TOKEN_SPREADING = 8,        // spreading obstacle, broken by neighbours
    TOKEN_SPREADING_HARD = 9,   // spreading obstacle, not hit
    TOKEN_FIXED = 10,           // fixed obstacle
    TOKEN_COLOUR_BOMB = 11,
    TOKEN_PLACEHOLDER = 12,     // removed at the level intro
    TOKEN_STAGE_1 = 13,         // obstacle stages: 13 turns into 14, 14 into 15 when hit
    TOKEN_STAGE_2 = 14,
    TOKEN_STAGE_3 = 15,
};
inline constexpr int MAX_COLOURS = 6;

// One row of the kind table: the sprite a kind shows and the three bytes it
// sets (-1: left as it was).
struct TokenKindInfo {
    int32_t anim;
    int32_t frame;  // -1: rand() & 1 (the collectable's two looks)
    bool alphaColour;  // white with the token's alpha; else plain white
    int8_t matchable;
    int8_t movable;
    int8_t isProtected;
};
inline constexpr int TOKEN_KIND_TABLE_SIZE = 16;
extern const TokenKindInfo g_TokenKinds[TOKEN_KIND_TABLE_SIZE];

// Power codes (iPower).
enum : int32_t {
    POWER_NONE = 0,
    POWER_ROW = 1,
    POWER_COLUMN = 2,
    POWER_DIAGONAL_DOWN = 3,  // diagonal line along (1, 1)
    POWER_DIAGONAL_UP = 4,    // diagonal line along (-1, 1)
    POWER_DIAGONALS = 5,      // both diagonals
    POWER_BLOCK = 6,          // 3 by 3 block
    POWER_COLOUR_BOMB = 7,    // only on kind 11
    POWER_PLUS = 19,          // plus-shaped block
};

// Token flags (iFlags). Bits 0 to 2 are removal flags; 4 makes the finished
// removal leave the neighbouring obstacles alone, and a kind-6 obstacle
// absorbs a hit that carries it.
enum : int32_t {
    REMOVE_FLAGS_MASK = 0x7,
    REMOVE_SKIP_NEIGHBOURS = 0x4,
    TOKFLAG_BONUS = 0x8,  // target of a bonus flight of the won-level phase
};

// Task kinds with a rule of their own (others count tokens of kind k, 0 to 15,
// and activations, 20 + activation type).
enum : uint32_t {
    TASK_COLLECT = 7,
    TASK_LAYERS = 40,
    TASK_LAYERS_PRESENT = 41,
    TASK_SCORE = 42,
    TASK_COUNTDOWN_A = 43,
    TASK_COUNTDOWN_B = 44,
    TASK_OBSTACLE_SPAWN = 45,
    TASK_MORPH_LAYERS = 46,
    TASK_MORPH_LAYERS_PRESENT = 47,
};

// Board state (iBoardState) and its sub-states.
enum BoardState : int32_t {
    BOARD_INTRO = 0,
    BOARD_INPUT = 1,
    BOARD_SETTLE = 2,
    BOARD_CONVEYORS = 3,
    BOARD_BOOSTER = 4,
    BOARD_BLOCKERS = 5,
    BOARD_COUNTDOWNS = 6,
    BOARD_RESHUFFLE = 7,
    BOARD_MORPH = 8,
    BOARD_WON = 9,
    BOARD_FAILED = 10,
    BOARD_FINISHED = 11,
};

// Result of the level (iLevelResult).
enum LevelResult : int32_t {
    LEVEL_RESULT_NONE = 0,
    LEVEL_RESULT_WON = 1,
    LEVEL_RESULT_FAILED = 2,    // moves or time used up
    LEVEL_RESULT_NO_MOVES = 3,  // no move found after the reshuffles
};

// One task of the level.
struct LevelTask {
    uint32_t iKind = 0;  // a task kind (counter index)
    uint32_t iTarget = 0;
    uint32_t iParam = 0;
    uint8_t bHidden = 0;  // not shown and not required
    float fHighlight = 0.0f;  // 1.0 when the task changed, fades
};

// A token, owned by the board cell that points to it. Tokens are copied
// member by member (the reshuffles copy whole tokens onto the copy board).
struct BoardToken {
    SpriteAnimInstance sprite;
    BoardCell* pCell = nullptr;
    float fX = 0.0f;
    float fY = 0.0f;
    float fSpeed = 0.0f;
    int32_t iState = TOKEN_IDLE;
    int32_t iKind = 0;
    float fAlpha = 0.0f;  // a new token fades in while it moves
    float fLandOffset = 0.0f;
    float fLandVelocity = 0.0f;
    uint8_t bViaPortal = 0;
    int32_t iPortalFromX = 0;
    int32_t iPortalFromY = 0;
    float fPortalDirX = 0.0f;
    float fPortalDirY = 0.0f;
    float fRemoveTimer = 0.0f;
    float fGlow = 0.0f;
    int32_t iLock = 0;  // 0 none, 1 to 3
    int32_t iPower = POWER_NONE;
    int32_t iCountdownA = 0;
    int32_t iCountdownB = 0;
    int32_t iFlags = 0;
    uint8_t bMatchable = 1;
    uint8_t bMovable = 1;
    uint8_t bProtected = 0;
    uint8_t bDrawn = 1;

    BoardToken();

    // Stores the kind and restarts the sprite as the kind table says.
    void SetKind(int kind);
    // Stores the power; withEffect adds a burst and the power sound.
    void SetPower(int power, bool withEffect);
    // Requests the removal; false when it is refused.
    bool StartRemoval(float delay, int flags);

    static bool IsMovable(const BoardToken* token) { return token && token->bMovable; }
};

// A cell of a grid; a board cell owns its token.
struct BoardCell {
    int32_t iEdgeMask = 0;
    int32_t iCornerMask = 0;
    int32_t iConveyorPiece = -1;
    int32_t iConveyorFlip = 0;
    float fConveyorAngle = 0.0f;
    float fCentreX = 0.0f;
    float fCentreY = 0.0f;
    int32_t iFlags = 0;
    int32_t iConveyorDir = 0;
    int32_t iPortalDir = 0;
    int32_t iExitSides = 0;
    int32_t iPortalLink = 0;
    int32_t iFlowState = FLOW_NONE;
    int32_t iLayers = -1;  // -1 hole, 0 plain tile, n > 0 layers to clear
    int32_t iOpposedEdge = -1;
    int32_t iPortalX = 0;
    int32_t iPortalY = 0;
    int32_t iPortalFromX = 0;
    int32_t iPortalFromY = 0;
    int32_t iX = 0;
    int32_t iY = 0;
    BoardToken* pToken = nullptr;
    int32_t iGravity = GRAVITY_NONE;
    BoardCell* pFallTo[3] = {nullptr, nullptr, nullptr};    // straight, diagonal A, diagonal B
    BoardCell* pFallFrom[3] = {nullptr, nullptr, nullptr};  // straight source, side A, side B
    uint8_t bFallToPortal[3] = {0, 0, 0};                   // 2 through a portal
    uint8_t bFallFromPortal[3] = {0, 0, 0};
    uint8_t bLinked = 0;
    int32_t iPendingScore = 0;
    float fWave = 0.0f;

    bool IsTile() const { return iLayers >= 0; }
};

bool IsObstacleKind(int kind);  // kinds 6 to 10 and 13 to 15
bool IsObstacleToken(const BoardToken* token);
bool IsObstacleCell(const BoardCell* cell);
uint32_t GetTokenColour(const BoardToken* token);

class CPlayground {
public:
    CPlayground();
    ~CPlayground();
    CPlayground(const CPlayground&) = delete;
    CPlayground& operator=(const CPlayground&) = delete;

    // Model.
    BoardCell* GetCell(int x, int y) const;
    BoardToken* GetToken(int x, int y) const;
    BoardToken* GetCopyToken(int x, int y) const;
    BoardCell* GetCopyCell(int x, int y) const;
    bool IsCellMovable(int x, int y) const;
    int CountTokensOfKind(int kind) const;
    static void GetConveyorVector(int dirBits, int* dx, int* dy);
    bool CreateToken(BoardCell* cell, int kind);
    void CopyBoard();
    void FreeBoards();
    // The cell lies in the visible rectangle (margin included).
    bool IsInVisibleRect(int x, int y) const;

    HRESULT OnCreateDevice(plat::RenderDevice* device);
    HRESULT OnResetDevice(plat::RenderDevice* device);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();

    // Level file and set-up.
    HRESULT LoadLevel(int levelIndex);
    // The set-up from the level file's bytes (everything after the sprite
    // sheets): E_FAIL, with a warning and an empty board, when the bytes are
    // refused.
    HRESULT LoadLevelData(int levelIndex, std::span<const uint8_t> bytes);
    bool FindPossibleMove(BoardPos* outA, BoardPos* outB, bool useCopyBoard);
    void ShuffleBoard(bool avoidRuns);
    void ShuffleCopyBoardSilent(bool avoidRuns);
    void ShuffleMorphTokensCopyBoardSilent(bool avoidRuns);
    void InitHoleBorders(int x, int y);
    void InitConveyor(int x, int y);
    void InitPortalDirection(int x, int y);
    // The viewport of the board camera's view fit (beside the HUD panel).
    void GetBoardViewport(float* x, float* y, float* w, float* h) const;

    // Falls and spawning.
    int LinkCell(BoardCell* cell, bool recurse);
    void BuildFallGraph();
    int FillCell(BoardCell* cell, bool pullStraight, bool pullSideA, bool pullSideB);
    bool ApplyGravity();
    void StartGravityWave();

    // Matches, score and tasks.
    int CollectMatches(int x, int y, int* horizontalCount, int* verticalCount);
    static int GetPowerForMatch(int tokens, int horizontalCount, int verticalCount, BoardPos a, BoardPos b);
    int ResolveMatches();
    // The scoring of a player's swap, after CollectMatches on the pressed
    // cell (nA tokens, hA, vA) and on the target cell (nB, hB, vB).
    void ScoreSwapMatches(BoardPos pressedCell, BoardPos targetCell, int nA, int hA, int vA, int nB, int hB,
                          int vB);
    void HitNeighbours(int x, int y);
    void HitCellLayer(BoardCell* cell);
    uint32_t AddScore(uint32_t points, int x, int y, bool showPopup);
    void SetScore(uint32_t score);
    // The score as the task counter, the score goal's highlight and the
    // score text show it.
    void ShowScore();
    void ShowScorePopup(int points, int x, int y, uint32_t colour);
    void AddTaskProgress(uint32_t kind, int amount);

    // --- token life, effects, powers, combos (owned by board2) ---
    // Token life and obstacles.
    static constexpr int SPREAD_GRID_SIZE = 50;
    static constexpr int32_t SPREAD_CAN_COVER = 1;  // the neighbouring kind-10 area may cover the cell
    static constexpr int32_t SPREAD_CAN_TURN = 2;   // the cell may turn into a spreading obstacle
    static constexpr int32_t SPREAD_VISITED = 4;    // visited by the area flood
    static constexpr float MAX_FALL_SPEED = 1600.0f;
    static constexpr float FALL_ACCELERATION = 2200.0f;
    void UpdateTokens(float dt);
    void BurstObstacle(BoardToken* token);
    bool SpreadBlockers();
    void FloodBlockerArea(int32_t (*grid)[SPREAD_GRID_SIZE], int x, int y);
    bool UpdateCountdowns();
    // The one rule for the end of a removal: the timer has fallen to 0.2 s
    // (compared in double precision, so a timer set to 0.2 is not yet due).
    static bool IsRemovalDue(float removeTimer);

    // Board effects (types and record in board/BoardEffect.h).
    void AddEffect(int type, BoardPos a, BoardPos b, struct EventParam first, struct EventParam second, int layer);
    BoardEffect* FindEffect(int type) const;
    void RemoveEffects(int type);
    void FreeEffects();  // called by FreeBoards and the level load
    // Advances every effect; true when no effect ended and none that blocks runs.
    bool UpdateEffects(float dt);

    // Powers and combos (activation types in board/BoardEffect.h).
    static constexpr int BLAST_OFFSET_COUNT = 21;
    static constexpr float STREAK_SPEED = 1800.0f;
    static constexpr float SHAKE_AMPLITUDE = 3.0f;
    static constexpr float SHAKE_DECAY = 8.0f;
    static constexpr uint32_t COLOUR_WHITE = 0xFFFFFFFFu;
    struct CounterStep {
        uint32_t kind;
        int amount;  // 0 ends a row
    };
    static const int s_LineDirections[4][2];
    static const int s_BlastOffsets[BLAST_OFFSET_COUNT][2];
    static const CounterStep s_ActivationCounters[20][6];
    void ActivatePower(int type, int x, int y, int kindA, int kindB, int lineIndex);
    int FindMostFrequentColour() const;
    int GetSwapCombo(const BoardToken* a, const BoardToken* b, int* lineIndex) const;

private:
    void EmitEdgeSpark(BoardCell* cell);
    void EmitPortalTravel(BoardCell* cell, BoardToken* token);
    void UpdateLanding(BoardToken* token, float dt);
    void UpdateMotion(BoardCell* cell, BoardToken* token, float dt);
    void FinishRemoval(BoardCell* cell, BoardToken* token, bool& rebuild);
    void UpdateVanish(BoardCell* cell, BoardToken* token, float dt, bool& rebuild);
    bool AdvanceEffect(BoardEffect* e, float dt);
    bool AdvanceSwap(BoardEffect* e, float dt);
    bool AdvanceStreak(BoardEffect* e, float dt);
    bool AdvanceCover(BoardEffect* e, float dt);
    bool AdvanceMorph(BoardEffect* e, float dt);
    bool AdvanceBoosterSingle(BoardEffect* e, float dt);
    bool AdvanceBoosterArea(BoardEffect* e, float dt);
    bool AdvanceBoosterShuffle(BoardEffect* e, float dt);
    bool AdvanceBonusFlight(BoardEffect* e, float dt);
    static float CellCentre(int cell) { return static_cast<float>(CELL_HALF + CELL_SIZE * cell); }
    static float SweepTimer(int k);
    bool HitPowerCell(int x, int y, float timer, int flags);
    void AddStreak(float startX, float startY, float velX, float velY, uint32_t colour);
    void AddActivationCounters(int type);
    void AddActivationScore(int count, int base, int x, int y);
    int FireColourTargets(int x, int y, int target);
    void FireLine(int type, int x, int y);
    void FireCross(int type, int x, int y);
    void FireBlock(int x, int y);
    void FireColourBomb(int x, int y);
    void FirePlus(int x, int y);
    void FireCombo(int type, int x, int y, int kindA, int kindB, int lineIndex);
    void FireColourWithPlain(int x, int y, int target);
    void FireBlockWithLine(int x, int y, int lineIndex);
    void FireColourWithPower(int type, int x, int y, int target, int lineIndex);
    void FireCrossWithLine(int x, int y);
    void FireWideDiagonals(int type, int x, int y);
    void FireDoubleBlock(int x, int y);
    void FireDoubleColourBomb(int x, int y);
    // What a block-shaped blast differs in: how many of s_BlastOffsets it
    // hits, the score and counters, the flash (0: none), burst and sound.
    struct BlockBlast {
        int cells;
        int scoreBase;
        int activation;
        float flashTime;
        float burstSize;
        int sound;
    };
    void FireBlockBlast(int x, int y, const BlockBlast& blast);

public:
    // --- end token life, effects, powers, combos ---

    // --- turn, end of turn, level end (owned by board3) ---
    // The pointer as the board reads it each frame: the screen position and
    // the edge states of the two buttons (0 up, 1 just pressed, 2 held, 3 just
    // released).
    struct BoardPointer {
        int x = 0;
        int y = 0;
        int left = 0;
        int right = 0;
    };
    // What the turn machine and the level end need from the game around the
    // board: the pointer, the tutorial player, text effects and the particle
    // layers, the level-end layers of the controls manager, the strings'
    // placeholders and the current profile. Each default is the neutral
    // answer: no input, no text effect left, no layer shown, no profile.
    class ITurnServices {
    public:
        virtual ~ITurnServices() = default;
        virtual BoardPointer ReadPointer() { return {}; }
        // The tutorial calls go to the board's tutorial seam unless a
        // service with the full player is installed.
        virtual bool StartTutorial(int id, bool /*force*/) {
            BoardTutorials().StartTutorial(id);
            return BoardTutorials().IsTutorialRunning();
        }
        virtual void StopTutorial(bool /*hideNow*/) { BoardTutorials().StopTutorial(); }
        virtual void SetTutorialPointer(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
        // The script position of the tutorial player, -1 when none runs.
        virtual int GetTutorialPosition() { return BoardTutorials().IsTutorialRunning() ? 0 : -1; }
        // True while the running step is a scripted swap; its two cells.
        virtual bool GetTutorialSwap(BoardPos* /*a*/, BoardPos* /*b*/) { return false; }
        virtual void AddTextEffect(int /*type*/, float /*x*/, float /*y*/, int /*stringIndex*/, int /*font*/,
                                   float /*scale*/, float /*hold*/, uint32_t /*colour*/) {}
        virtual bool HasTextEffect(int /*type*/) { return false; }
        virtual void ClearTextEffects() {}
        // Particles, ribbon tails and text effects advance by the frame.
        virtual void UpdateParticles(float /*dt*/, double /*totalTime*/) {}
        // Shows a layer once; its index, or -1 when it is not there.
        virtual int ShowLayer(const wchar_t* /*layerId*/) { return -1; }
        virtual void SetControlValue(int /*layerIndex*/, const wchar_t* /*controlId*/, int /*what*/, int /*a*/,
                                     int /*b*/) {}
        // Entry dest := entry src with placeholder {%n} replaced by text
        // (the strings manager's own operation unless replaced).
        virtual void SetStringParam(int dest, int src, int n, const std::wstring& text);
        virtual IBoardLevelRecords* GetCurrentProfile() { return nullptr; }
        virtual void SaveUsers() {}
    };
    static void SetTurnServices(ITurnServices* services);  // nullptr restores the defaults
    static ITurnServices& TurnServices();

    // Text effect types, fonts and layer values the level's banners use.
    static constexpr int TEXTFX_POP = 2;
    static constexpr int TEXTFX_BANNER_ICON = 5;
    static constexpr int TEXTFX_BANNER = 6;
    static constexpr int CTRLVAL_NUMSTARS = 28;
    static constexpr int CTRLVAL_LEVELSCORES = 29;
    static constexpr int CTRLVAL_LEVEL = 34;
    static constexpr float HINT_DELAY = 3.0f;
    // A settle whose falls make no progress for this long is ended.
    static constexpr float SETTLE_STALL_SECONDS = 10.0f;

    void Update(float dt);
    void CountMove();
    void CancelSelection();
    void ResetHint();
    void CheckFirstSightTutorials();
    bool AreTasksComplete() const;
    // The bonus steps the won phase starts with.
    int GetWonBonusCount() const;
    void ShowLevelEnd(int result);
    bool FindRandomPlainToken(int* outX, int* outY, bool plainOnly);

private:
    void UpdateViewFit(float dt);
    void UpdateClocks(float dt, const BoardPointer& pointer);
    void UpdateHover(const BoardPointer& pointer);
    void StepIntro(float dt, const BoardPointer& pointer);
    void StepInput(float dt, bool consumed, const BoardPointer& pointer);
    void StepInputIdle(float dt, const BoardPointer& pointer);
    void StepInputSelected(bool consumed, const BoardPointer& pointer);
    void StepSwapDone();
    void StepBooster(const BoardPointer& pointer);
    void StepSettle(bool ready);
    void StepConveyors(float dt);
    void StepCountdowns();
    void StepBlockers();
    void StepReshuffle();
    void StepMorph();
    void StepWaitMorphs();
    // Settles the board again on a fresh fall graph once none of these
    // effects is running.
    void SettleWhenEffectsEnd(std::initializer_list<int> effectTypes);
    void StepWon();
    void StepFailed();
    bool TutorialRefuses(BoardPos cell);
    void TakePress(BoardPos cell);
    bool IsSwapPartner(BoardPos cell) const;
    void EndMove(bool raiseMultiplier);
    void EndLevel(int result, int state);
    void PlayCascadeSound();
    void CopyBoardWithTokenCopies();
    void DeleteCopyTokens();
    void SetGoalText();
    bool IsTimeUp() const { return bTimed && fTimeLeft <= 0.0f; }
    int MovesLeft() const { return iMoveLimit - iMovesUsed; }
    static bool IsShuffleKind(int kind);

    // The pointer's board point of this frame (the press point is taken from it).
    float fPointerWorldX = 0.0f;
    float fPointerWorldY = 0.0f;

public:
    // --- end turn, end of turn, level end ---

    // --- drawing (owned by media) ---
    // What the board's drawing takes from the particle manager, the fonts,
    // the strings and the interface layers. The default draws none of their
    // parts (no particles, ribbons, texts or praise art) and leaves the
    // board's own tiles, tokens, marks and effects untouched.
    class IRenderServices {
    public:
        virtual ~IRenderServices() = default;
        virtual void RenderParticleLayer(int /*layer*/, bool /*additive*/) {}
        virtual void RenderTails() {}
        virtual void RenderFloatingTexts(int /*key*/) {}
        virtual void RenderTextEffects(double /*time*/) {}
        // Draws text with a font of the fonts manager at (x, y) by text flags.
        virtual void DrawText(const char* /*fontId*/, const std::wstring& /*text*/, float /*x*/, float /*y*/,
                              uint32_t /*flags*/, uint32_t /*colour*/) {}
        // String index with placeholder number `placeholder` replaced by value.
        virtual std::wstring FormatStringParamInt(int /*index*/, int /*placeholder*/, int /*value*/) {
            return std::wstring();
        }
        virtual std::wstring GetString(int /*index*/) { return std::wstring(); }
        virtual const SpriteCollection* GetParticleSprites() { return nullptr; }
        virtual const SpriteCollection* GetUISprites() { return nullptr; }
    };
    // nullptr restores the default.
    static void SetRenderServices(IRenderServices* services);
    static IRenderServices& RenderServices();

    // Draws the board of game state 4 inside the frame's sprite batch.
    void Render();
    // Draws the effects of one layer (-1: all).
    void RenderEffects(int layer);
    // --- end drawing ---

    plat::RenderDevice* pDevice = nullptr;
    double dTotalTime = 0.0;
    SpriteCollection tilesSprites;
    SpriteCollection hudSprites;
    CCameraTransform boardCamera;
    int32_t iVisX = 0;
    int32_t iVisY = 0;
    int32_t iVisW = 0;
    int32_t iVisH = 0;
    int32_t iLevelIndex = -1;
    BoardCell** ppBoard = nullptr;      // 35 column pointers, each 35 cells; null without a level
    BoardCell** ppCopyBoard = nullptr;
    float fPhaseTimer = 0.0f;
    int32_t iSettlePhase = 2;
    int32_t iBoardState = BOARD_SETTLE;
    int32_t iSubState = 0;
    float fWaveTimer = 1.0f;
    uint8_t bOddGravity = 0;
    uint8_t bHoverValid = 0;
    BoardPos hovered = {-1, -1};
    BoardPos pressed;
    BoardPos target;
    int32_t iPressX = 0;
    int32_t iPressY = 0;
    BoardHud hud;  // the in-game display, through its seam
    uint8_t bHasConveyors = 0;
    uint8_t bHasPortals = 0;
    uint8_t bHasCollectTask = 0;
    uint8_t bHasMorphTiles = 0;
    int32_t iConveyorFrame = 0;
    float fConveyorFrameTimer = 0.0f;
    int32_t iCollectPeriod = 0;
    int32_t iCollectCounter = 0;
    int32_t iCollectPlaced = 0;
    int32_t iCollectMax = 0;
    int32_t iBoosterSlot = -1;
    uint8_t bHasTask43 = 0;
    uint8_t bHasTask44 = 0;
    uint8_t bHasTask45 = 0;
    uint8_t bCountdownsDone = 0;
    int32_t iTask43Value = 0;
    int32_t iTask43Period = 0;
    int32_t iTask43Counter = 0;
    int32_t iTask44Value = 0;
    int32_t iTask44Period = 0;
    int32_t iTask44Counter = 0;
    int32_t iTask45Period = 0;
    int32_t iTask45Counter = 0;
    uint8_t bHasSpreading = 0;
    uint8_t bSpreadDone = 0;
    uint8_t bSkipSpread = 0;
    uint32_t iTargetScore = 0;
    uint8_t bConveyorsDone = 0;
    uint8_t bMorphDone = 0;
    int32_t iColourCount = 4;
    int32_t iLevelResult = LEVEL_RESULT_NONE;
    int32_t iBonusCount = 0;
    uint8_t bTimed = 0;
    float fTimeLeft = 0.0f;
    float fTimeLimit = 0.0f;
    int32_t iMovesUsed = 0;
    int32_t iMoveLimit = 0;
    int32_t iStars = 0;
    float fLimitPulse = 0.0f;
    float fScorePulse = 0.0f;
    uint32_t iStarScore1 = 0;
    uint32_t iStarScore2 = 0;
    uint32_t iStarScore3 = 0;
    uint32_t iScore = 0;
    int32_t iMultiplier = 0;
    int32_t iCounters[TASK_COUNTERS] = {};
    LevelTask tasks[MAX_TASKS];
    int32_t iTaskCount = 0;
    int32_t iShownTaskCount = 0;
    float fHintDelay = 0.0f;
    float fSelectGlow = 0.0f;
    GrowableArray<BoardEffect*> effects;
    float fSettleDelay = 0.0f;
    // The settle watch: seconds without progress, the fewest empty cells of
    // the flow seen in this settle, the tokens leaving at the last look, and
    // the falls held after a stalled settle.
    float fSettleStall = 0.0f;
    int32_t iSettleLeastEmpty = -1;
    int32_t iSettleLeaving = 0;
    uint8_t bFallsHeld = 0;

private:
    // Frees the grids and effects and puts every level field back to its
    // state before a load (the sprite sheets stay).
    void ResetLevelState(int levelIndex);
    void AllocateBoards();
    void FreeGrids();
    void AppendDerivedTasks();
    HRESULT SetUpBoard(const LevelDescription& level);
    bool MakesRun(BoardCell** grid, int x, int y, int colour) const;
    void ShuffleGrid(BoardCell** grid, bool avoidRuns, bool morphOnly, const wchar_t* warning);
    // Cuts every link of the fall graph that closes a circle (logged): the
    // reader refuses such levels, and a rebuild keeps the same guarantee.
    void BreakFallCircles();
    // Ends a settle whose falls make no progress for SETTLE_STALL_SECONDS:
    // the moving tokens are put in their cells and the falls held until the
    // board next waits for input. Returns whether the board counts as still.
    bool WatchSettle(bool still, float dt);
    int CountEmptyFlowCells() const;
};

// The one board of the program.
extern CPlayground g_Playground;

// Which diagonal side ApplyGravity pulls first; flips after every call in
// which a token moved.
extern bool g_bPullSideAFirst;
