/*
 * Keeps the board's two cell grids, sets up the tokens on them and passes render device events to
 * two sprite sheets. AllocateBoards has to run first, since the cell lookups return null until the
 * grids exist. CreateToken then fills a cell, with SetKind choosing sprite and flags from
 * g_TokenKinds and going through SetPower when a power is involved. After CopyBoard both grids
 * point to the same tokens, but the main grid alone owns them.
 */
#include "board/Playground.h"

#include "core/Logger.h"
#include "core/RandomGenerator.h"
#include "media/SoundIndices.h"

#include <initializer_list>

CPlayground g_Playground;

// Kinds 0 to 5 are the colour row (animation = kind); any kind outside the
// table uses that row too.
const TokenKindInfo g_TokenKinds[TOKEN_KIND_TABLE_SIZE] = {
    {0, 0, false, -1, -1, -1},   {1, 0, false, -1, -1, -1},  {2, 0, false, -1, -1, -1},
    {3, 0, false, -1, -1, -1},   {4, 0, false, -1, -1, -1},  {5, 0, false, -1, -1, -1},
    {38, 0, true, 0, 1, -1},     // 6 obstacle broken by neighbouring matches
    {11, -1, true, 0, 1, 1},     // 7 collectable
    {14, 0, true, 0, 0, -1},     // 8 spreading obstacle, broken by neighbours
    {27, 0, true, 0, 0, 1},      // 9 spreading obstacle, not hit
    {16, 0, true, 0, 0, 0},      // 10 fixed obstacle
    {6, 0, true, 0, 1, -1},      // 11 colour bomb
    {15, 0, true, 0, 0, 1},      // 12 placeholder
    {37, 0, true, 0, 0, -1},     // 13 to 15 obstacle stages
    {37, 1, true, 0, 0, -1},     {37, 2, true, 0, 0, -1},
};

namespace {

constexpr uint32_t kTokenColours[MAX_COLOURS] = {0xFFD70FD2u, 0xFFFF004Du, 0xFFA9DC00u,
                                                 0xFF527CFFu, 0xFFFCA800u, 0xFF00C2AAu};

// Clamps alpha to 0..1 and truncates it into the top byte: 0.5 gives 127, so the colour is
// 0x7FFFFFFF.
uint32_t AlphaWhite(float alpha) {
    float a = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    return (static_cast<uint32_t>(a * 255.0f) << 24) | 0x00FFFFFFu;
}

// Nulls the caller's pointer through the reference, so a second call on the same grid does
// nothing. Of two grids that share tokens, pass deleteTokens for one only, or the tokens are
// deleted twice.
void DeleteGrid(BoardCell**& grid, bool deleteTokens) {
    if (!grid) return;
    for (int x = 0; x < BOARD_SIZE; ++x) {
        if (!grid[x]) continue;
        for (int y = 0; y < BOARD_SIZE; ++y) {
            if (deleteTokens) delete grid[x][y].pToken;
            grid[x][y].pToken = nullptr;
        }
        delete[] grid[x];
    }
    delete[] grid;
    grid = nullptr;
}

bool InGrid(int x, int y) { return x >= 0 && x < BOARD_SIZE && y >= 0 && y < BOARD_SIZE; }

} // namespace

// Kinds 11 and 12 (colour bomb and placeholder) sit in the gap and are not obstacles. The level
// reader tests the same ranges on the file's token byte, which is one higher (byte 7 is kind 6),
// so keep both in step.
bool IsObstacleKind(int kind) { return (kind >= 6 && kind <= 10) || (kind >= 13 && kind <= 15); }

bool IsObstacleToken(const BoardToken* token) { return token && IsObstacleKind(token->iKind); }

bool IsObstacleCell(const BoardCell* cell) { return cell && IsObstacleToken(cell->pToken); }

// A null token or a kind without a colour gives opaque white, which also keeps the table index in
// range.
uint32_t GetTokenColour(const BoardToken* token) {
    if (!token || token->iKind < 0 || token->iKind >= MAX_COLOURS) return 0xFFFFFFFFu;
    return kTokenColours[token->iKind];
}

BoardToken::BoardToken() { sprite.StartAtFrame(0, 0.0f, 0.0f, 0, 0xFFFFFFFFu); }

// Colour kinds return before the flags are touched, and a table value of -1 leaves its flag alone,
// so those flags keep what the token had before.
void BoardToken::SetKind(int kind) {
    iKind = kind;
    const bool special = kind >= MAX_COLOURS && kind < TOKEN_KIND_TABLE_SIZE;
    if (!special) {
        sprite.StartAtFrame(kind, 0.0f, 0.0f, 0, 0xFFFFFFFFu);
        // A power follows the new colour (its sprite is the colour's).
        if (iPower != POWER_NONE) SetPower(iPower, false);
        return;
    }
    const TokenKindInfo& info = g_TokenKinds[kind];
    // A negative frame asks for a random one: the low bit picks frame 0 or 1. In the table only
    // kind 7 uses this.
    const int frame = info.frame < 0 ? (Rand15() & 1) : info.frame;
    sprite.StartAtFrame(info.anim, 0.0f, 0.0f, frame, info.alphaColour ? AlphaWhite(fAlpha) : 0xFFFFFFFFu);
    if (info.matchable >= 0) bMatchable = static_cast<uint8_t>(info.matchable);
    if (info.movable >= 0) bMovable = static_cast<uint8_t>(info.movable);
    if (info.isProtected >= 0) bProtected = static_cast<uint8_t>(info.isProtected);
    if (kind == TOKEN_SPREADING) {
        iPower = POWER_NONE;
        iCountdownA = 0;
        iCountdownB = 0;
    } else if (kind == TOKEN_COLOUR_BOMB) {
        // SetPower writes iKind itself instead of calling SetKind, so the two do not recurse.
        SetPower(POWER_COLOUR_BOMB, false);
    }
}

// Any call, POWER_NONE included, returns the token to idle and clears its removal timer and both
// countdowns. Set a countdown after the power, not before.
void BoardToken::SetPower(int power, bool withEffect) {
    fRemoveTimer = 0.0f;
    iState = TOKEN_IDLE;
    iPower = power;
    iCountdownA = 0;
    iCountdownB = 0;
    if (withEffect) {
        BoardBurstArgs burst;
        burst.kind = BoardBurst::Power;
        burst.x = fX;
        burst.y = fY;
        // Read before the switch below, because a colour bomb replaces iKind with a kind that has
        // no colour and the burst would turn white.
        burst.colour = GetTokenColour(this);
        burst.layer = PARTICLE_LAYER_BOARD_TOP;
        BoardParticles().AddBurst(burst);
        BoardSound().Play(SND_POWER_CREATED, 0);
    }
    // Restarting the sprite takes a colour, so the current one is saved here and survives the
    // change of animation.
    const uint32_t colour = sprite.dwColor;
    switch (power) {
    case POWER_NONE:
        sprite.StartAtFrame(iKind, 0.0f, 0.0f, 0, colour);
        break;
    // Powered sprites lie at a fixed offset from the colour: kind 2 uses animation 30 here and 20
    // for block or plus.
    case POWER_DIAGONALS:
        sprite.StartAtFrame(iKind + 28, 0.0f, 0.0f, 0, colour);
        break;
    case POWER_BLOCK:
    case POWER_PLUS:
        sprite.StartAtFrame(iKind + 18, 0.0f, 0.0f, 0, colour);
        break;
    case POWER_COLOUR_BOMB:
        sprite.StartAtFrame(6, 0.0f, 0.0f, 0, colour);
        bMatchable = 0;
        iKind = TOKEN_COLOUR_BOMB;
        break;
    default:
        break;  // line and diagonal powers draw overlays on the colour sprite
    }
}

CPlayground::CPlayground() = default;

// For the global g_Playground this runs at program exit and calls hud.Release(), so the installed
// HUD service must still exist then.
CPlayground::~CPlayground() {
    FreeBoards();
    effects.RemoveAll();
}

// Grids are indexed column first, [x][y], unlike the level description's [y][x].
BoardCell* CPlayground::GetCell(int x, int y) const {
    if (!ppBoard || !InGrid(x, y)) return nullptr;
    return &ppBoard[x][y];
}

BoardCell* CPlayground::GetCopyCell(int x, int y) const {
    if (!ppCopyBoard || !InGrid(x, y)) return nullptr;
    return &ppCopyBoard[x][y];
}

// Null means either no such cell or an empty one; use GetCell to tell them apart.
BoardToken* CPlayground::GetToken(int x, int y) const {
    BoardCell* cell = GetCell(x, y);
    return cell ? cell->pToken : nullptr;
}

BoardToken* CPlayground::GetCopyToken(int x, int y) const {
    BoardCell* cell = GetCopyCell(x, y);
    return cell ? cell->pToken : nullptr;
}

bool CPlayground::IsCellMovable(int x, int y) const { return BoardToken::IsMovable(GetToken(x, y)); }

// The margin ring counts as visible. With iVisX 2 and iVisW 5, columns 2 to 6 pass.
bool CPlayground::IsInVisibleRect(int x, int y) const {
    return x >= iVisX && x < iVisX + iVisW && y >= iVisY && y < iVisY + iVisH && InGrid(x, y);
}

int CPlayground::CountTokensOfKind(int kind) const {
    int count = 0;
    for (int x = iVisX; x < iVisX + iVisW; ++x)
        for (int y = iVisY; y < iVisY + iVisH; ++y) {
            const BoardToken* t = GetToken(x, y);
            if (t && t->iKind == kind) ++count;
        }
    return count;
}

// Y grows downwards, so up is -1. Anything but a single direction gives (0, 0), and either output
// pointer may be null.
void CPlayground::GetConveyorVector(int dirBits, int* dx, int* dy) {
    int vx = 0, vy = 0;
    switch (dirBits) {
    case DIR_LEFT: vx = -1; break;
    case DIR_RIGHT: vx = 1; break;
    case DIR_UP: vy = -1; break;
    case DIR_DOWN: vy = 1; break;
    default: break;
    }
    if (dx) *dx = vx;
    if (dy) *dy = vy;
}

// Deletes the cell's old token first, so a copy-board pointer to it is stale until CopyBoard runs
// again.
bool CPlayground::CreateToken(BoardCell* cell, int kind) {
    if (!cell) return false;
    delete cell->pToken;
    cell->pToken = nullptr;
    BoardToken* token = new BoardToken();
    // The colour is drawn in every case, so a given kind keeps the sequence.
    const int colour = static_cast<int>(g_Random.Next(static_cast<uint32_t>(iColourCount > 0 ? iColourCount : 0)));
    // A negative kind asks for the random colour drawn above.
    token->SetKind(kind < 0 ? colour : kind);
    token->pCell = cell;
    token->fX = cell->fCentreX;
    token->fY = cell->fCentreY;
    token->bViaPortal = 0;
    cell->pToken = token;
    return true;
}

// Later changes to a token show through both grids, while moving it to another cell shows only in
// the main one.
void CPlayground::CopyBoard() {
    if (!ppBoard || !ppCopyBoard) return;
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) ppCopyBoard[x][y] = ppBoard[x][y];
}

void CPlayground::FreeGrids() {
    DeleteGrid(ppBoard, true);
    // The copy board only borrows tokens: they are never deleted through it.
    DeleteGrid(ppCopyBoard, false);
}

void CPlayground::AllocateBoards() {
    FreeGrids();
    ppBoard = new BoardCell*[BOARD_SIZE];
    ppCopyBoard = new BoardCell*[BOARD_SIZE];
    for (int x = 0; x < BOARD_SIZE; ++x) {
        ppBoard[x] = new BoardCell[BOARD_SIZE];
        ppCopyBoard[x] = new BoardCell[BOARD_SIZE];
    }
}

void CPlayground::FreeBoards() {
    FreeEffects();
    FreeGrids();
    tilesSprites.Destroy();
    hudSprites.Destroy();
    hud.Release();
}

namespace {

// Hands the device to the tiles sheet, then the display's sheet; the first
// failure is logged and returned.
HRESULT ForBothSheets(SpriteCollection& tiles, SpriteCollection& hud,
                      HRESULT (SpriteCollection::*step)(plat::RenderDevice*, const plat::DeviceParams*),
                      plat::RenderDevice* device) {
    // When the tiles sheet fails, the display's sheet is not tried.
    for (SpriteCollection* sheet : {&tiles, &hud}) {
        const HRESULT hr = (sheet->*step)(device, nullptr);
        if (FAILED(hr)) {
            LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
            return hr;
        }
    }
    return S_OK;
}

} // namespace

HRESULT CPlayground::OnCreateDevice(plat::RenderDevice* device) {
    pDevice = device;
    return ForBothSheets(tilesSprites, hudSprites, &SpriteCollection::OnCreateDevice, device);
}

HRESULT CPlayground::OnResetDevice(plat::RenderDevice* device) {
    pDevice = device;
    return ForBothSheets(tilesSprites, hudSprites, &SpriteCollection::OnResetDevice, device);
}

// The device pointer stays null until OnCreateDevice or OnResetDevice supplies one again.
HRESULT CPlayground::OnLostDevice() {
    pDevice = nullptr;
    tilesSprites.OnLostDevice();
    hudSprites.OnLostDevice();
    return S_OK;
}

HRESULT CPlayground::OnDestroyDevice() {
    pDevice = nullptr;
    tilesSprites.OnDestroyDevice();
    hudSprites.OnDestroyDevice();
    return S_OK;
}
