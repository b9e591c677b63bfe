#pragma once
// The world map of the map game state: two scrolling pages of 80 level
// nodes, the cover over the levels out of reach, ambient particles, the
// current level's glow and marker, and the map's heads-up display.

#include "core/GrowableArray.h"
#include "core/HResult.h"
#include "media/CameraTransform.h"
#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"
#include "ui/CustomInterfaceMap.h"

#include <cstdint>

namespace plat {
class RenderDevice;
struct DeviceParams;
}

inline constexpr int MAP_LEVELS_PER_PAGE = 80;
inline constexpr int MAP_LEVELS_PER_CHAPTER = 20;
inline constexpr int MAP_LEVEL_COUNT = 160;

// Animation indices the map draws.
inline constexpr int MAP_ANIM_PAGE = 0;        // page sheet: background, node points
inline constexpr int MAP_ANIM_ORNAMENT_A = 1;  // page sheet
inline constexpr int MAP_ANIM_ORNAMENT_B = 2;  // page sheet
inline constexpr int MAP_ANIM_NODE = 0;        // common sheet: 0 locked, 1 current, 2 played, 3 three stars
inline constexpr int MAP_ANIM_NODE_STARS = 1;  // common sheet: step s - 1 for s stars
inline constexpr int MAP_ANIM_COVER = 2;       // common sheet: cover pieces
inline constexpr int MAP_ANIM_MARKER = 4;      // common sheet: marker on the current node
inline constexpr int MAP_NODE_LOCKED = 0;
inline constexpr int MAP_NODE_CURRENT = 1;
inline constexpr int MAP_NODE_PLAYED = 2;
inline constexpr int MAP_NODE_THREE_STARS = 3;

// What the map needs from the application and the tutorial player, which
// live beside it; installed by whoever wires the game together.
struct MapServices {
    // The current profile's progress (0..160) and a level's record.
    int (*progress)() = nullptr;
    int (*stars)(int level) = nullptr;
    uint32_t (*bestScore)(int level) = nullptr;
    bool (*startTutorial)(int tutorial, bool force) = nullptr;
    bool (*inputLocked)() = nullptr;
};
void SetMapServices(const MapServices& services);

class CMap {
public:
    CMap();
    ~CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    HRESULT Load(int page, int chapter, int level);
    HRESULT SelectPage(int page, int chapter, int level);
    void Release();
    void Update(float elapsed);
    void Render();
    HRESULT OnCreateDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer);
    HRESULT OnResetDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();
    void BeginPageChange(int chapter);
    int GetSelectedLevel() const { return selectedLevel; }
    void SetSelectedLevel(int level) { selectedLevel = level; }
    CCameraTransform* GetCamera() { return &camera; }

    // The node sprite step of a level for the current progress and stars.
    int GetNodeStep(int level) const;

    double time = 0.0;
    int32_t pageChangeState = 0;
    int32_t pageChangePhase = 0;
    CCameraTransform camera;
    int32_t page = -1;
    int32_t selectedLevel = 0;
    int32_t chapter = 0;
    int32_t targetPage = 0;
    float fade = 0.0f;
    plat::RenderDevice* device = nullptr;
    SpriteCollection pageSheet;
    SpriteCollection commonSheet;
    SpriteCollection interfaceSheet;
    GrowableArray<SpriteAnimInstance*> decorations;
    CCustomInterfaceMap hud;
    bool dragged = false;

private:
    void ClearDecorations();
    void BuildCover();
    void EmitAmbient();
    void PressNode();
};

extern CMap g_Map;

// The frame hooks' entry points for the map.
void MapUpdate(float elapsed);
void MapRender(plat::RenderDevice* device);
void MapLoad(int page, int chapter, int progress);
void MapRelease();
HRESULT MapCreateDevice(plat::RenderDevice* device);
HRESULT MapResetDevice(plat::RenderDevice* device);
void MapLostDevice();
void MapDestroyDevice();
