#pragma once
// The level's heads-up display: score bar with star markers, moves, score,
// the first task's figure, three booster slots charged by removed tokens,
// and the menu bar. It reads the board and writes its booster state.

#include "board/BoardServices.h"
#include "ui/CustomInterface.h"

#include <cstdint>
#include <string>

class CPlayground;

// Animation indices of the in-game sheet.
inline constexpr int IGM_ANIM_PANEL = 0;
inline constexpr int IGM_ANIM_OVERLAY = 1;  // step 0 points 0-2: slot anchors
inline constexpr int IGM_ANIM_SLOT = 2;
inline constexpr int IGM_ANIM_SLOT_LOCK = 3;
inline constexpr int IGM_ANIM_BAR_BACK = 4;
inline constexpr int IGM_ANIM_STAR_MARKER = 5;
inline constexpr int IGM_ANIM_BAR_FILL = 6;
inline constexpr int IGM_ANIM_TICK = 7;
inline constexpr int IGM_ANIM_TASK_ICONS = 8;
inline constexpr int IGM_ANIM_LAYER_FIGURE = 9;
inline constexpr int IGM_ANIM_TYPE_BADGES = 10;

inline constexpr int IGM_SLOT_COUNT = 3;
inline constexpr int IGM_TUTORIAL_SLOT_CHARGED = 117;
// The limit counter is drawn no wider than this, the room inside the rim of
// the panel's 92 units wide moves box; a wider one is scaled down.
inline constexpr float IGM_LIMIT_FIT_WIDTH = 84.0f;

struct PowerupSlot {
    float charge = 0.0f;
    float shownCharge = 0.0f;
    uint8_t locked = 0;
    uint8_t disabled = 0;
    int32_t type = 0;
    int32_t needed = 0;
    int32_t anim = IGM_ANIM_SLOT;
    int32_t step = 0;
    float pulse = 0.0f;
    float x = 0.0f, y = 0.0f;
};

class CCustomInterfaceIGM : public CCustomInterface {
public:
    explicit CCustomInterfaceIGM(CPlayground* board) : board(board) {}
    ~CCustomInterfaceIGM() { Release(); }
    CCustomInterfaceIGM(const CCustomInterfaceIGM&) = delete;
    CCustomInterfaceIGM& operator=(const CCustomInterfaceIGM&) = delete;

    void Init(SpriteCollection* sheet, int levelIndex);
    bool Update(float elapsed) override;
    void Render(plat::RenderDevice* device) override;
    void Release() override;
    void AddCharge(int powerupType, int amount);
    void Lock(bool locked);
    void PlayTaskEffect();
    // The charge of slot i := 0 (its shown charge eases down); other slots
    // and indices outside 0..2 change nothing.
    void EmptyCharge(int slot);

    float shownScore = 0.0f;
    float startDelay = 0.0f;
    PowerupSlot slots[IGM_SLOT_COUNT];
    CPlayground* board = nullptr;

private:
    void SetEnabled(bool enabled);
};

// What the limit counter at the panel's point 0 shows: the moves left, or on
// a timed level the time left as m:ss; and the string of the label beside it.
std::wstring HudLimitText(const CPlayground& board);
int HudLimitLabel(const CPlayground& board);

// The board's display seam served by a CCustomInterfaceIGM: install with
// SetBoardHud(&adapter).
class CBoardHudAdapter : public IBoardHud {
public:
    explicit CBoardHudAdapter(CCustomInterfaceIGM* hud) : hud(hud) {}
    void Init(SpriteCollection* sheet, int levelIndex) override { hud->Init(sheet, levelIndex); }
    void Release() override { hud->Release(); }
    bool Update(float elapsed) override { return hud->Update(elapsed); }
    void Render() override;
    void Lock(bool locked) override { hud->Lock(locked); }
    void AddCharge(int powerupType, int amount) override { hud->AddCharge(powerupType, amount); }
    void PlayTaskEffect() override { hud->PlayTaskEffect(); }
    void EmptyCharge(int slot) override { hud->EmptyCharge(slot); }
    float DisplayToScreenWidth(float width) override;

    CCustomInterfaceIGM* hud;
};
