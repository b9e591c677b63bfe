#pragma once
// The program's sprite sheet, read from a .bsx file: images cut into modules,
// modules placed into frames, frames sequenced into timed animation steps,
// each step optionally carrying anchor points. Animations are addressed by
// their position in the file or found by the name hash of their ID. The
// drawing operations live in SpriteDraw.cpp.

#include "core/HResult.h"
#include "media/SpriteAnimInstance.h"
#include "media/TextureManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class RenderDevice;
struct DeviceParams;
} // namespace plat

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

// Opens a sheet file (sprite sheets and fonts are both SpriteCollection XML,
// version 2) into doc and its root element. False, logged with what the file
// is (L"Sprites", L"Font") and the path as shown, when it cannot be read or
// has another version.
bool OpenSpriteCollectionXml(const char* file, const wchar_t* what, const wchar_t* shownPath, pugi::xml_document* doc,
                             pugi::xml_node* root);

inline constexpr uint32_t ANIMFLAG_LOOP = 0x1;
// A frame keeps its module count in 8 bits; a file asking for more is refused.
inline constexpr int SPRITE_MAX_FRAME_MODULES = 255;

struct SpriteImage {
    std::unique_ptr<plat::Texture> texture;
    TextureImageInfo info;
    wchar_t path[260] = {};
};

struct SpriteFrameModule {
    int32_t OX = 0, OY = 0;
    uint32_t Flags = 0;
    uint16_t imageIdx = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // source rectangle
    int32_t X = 0, Y = 0, W = 0, H = 0;
};

struct SpritePoint {
    int32_t X = 0, Y = 0, Flags = 0;
};

struct SpriteRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

struct SpriteAnimFrame {
    int32_t DX = 0, DY = 0;
    uint32_t Flags = 0;
    int32_t Duration = 0; // hundredths of a second
    SpriteRect BBox;
    int32_t pointCount = 0;
    std::vector<SpritePoint> points;
    uint8_t frameModuleCount = 0;
    std::vector<int32_t> frameModules;
    SpriteRect bounds; // extent of the frame modules, computed at load
};

struct SpriteAnim {
    int32_t frameCount = 0;
    std::vector<int32_t> frames; // animation-frame indices
    uint32_t Flags = 0;
    wchar_t ID[256] = {};
    uint32_t IDHash = 0;
};

class SpriteCollection {
public:
    SpriteCollection() = default;
    ~SpriteCollection();
    SpriteCollection(const SpriteCollection&) = delete;
    SpriteCollection& operator=(const SpriteCollection&) = delete;

    HRESULT loadSpriteXML(const wchar_t* path);
    void Destroy();

    int GetAnimIdx(const wchar_t* name) const;
    int GetFramesCount(int anim) const;
    bool IsAnimLooped(int anim) const;
    int GetPointsCount(int anim, int step) const;
    HRESULT GetPoint(int anim, int step, int point, SpritePoint* out) const;
    void GetFrameBBox(SpriteRect* out, int anim, int step) const;
    void GetFrameBounds(SpriteRect* out, int anim, int step) const;

    HRESULT OnCreateDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnResetDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();

    // Drawing (SpriteDraw.cpp): through the frame's sprite batch, positions in
    // the units of the camera on the device, colour ARGB.
    void DrawFrame(float x, float y, int anim, int step, uint32_t colour) const;
    void DrawFrameModule(float x, float y, int anim, int step, int k, uint32_t colour) const;
    void DrawFrameClipped(float x, float y, int anim, int step, int clipX, int clipY, int clipW, int clipH,
                          uint32_t colour) const;
    // clip: x, y, w, h; null draws the module untrimmed at its float position.
    void DrawFrameModuleClipped(float x, float y, int anim, int step, int k, const SpriteRect* clip,
                                uint32_t colour) const;
    void DrawFrameModuleTiled(float x, float y, int anim, int step, int k, uint32_t colour, int w, int h) const;

    bool IsLoaded() const { return loaded; }
    const SpriteAnimFrame& GetAnimFrame(int anim, int step) const;
    const SpriteFrameModule& GetFrameModule(int index) const { return frameModules[index]; }
    const plat::Texture* GetImageTexture(int image) const;
    int GetAnimCount() const { return static_cast<int>(animations.size()); }
    int GetImageCount() const { return static_cast<int>(images.size()); }

    bool loaded = false;
    wchar_t path[260] = {};
    std::vector<SpriteImage> images;
    std::vector<SpriteFrameModule> frameModules;
    std::vector<SpriteAnimFrame> animFrames;
    std::vector<SpriteAnim> animations;
    plat::RenderDevice* device = nullptr;

private:
    HRESULT CreateTextures(const char* context);
};
