#pragma once
// A list of textures loaded from image files, addressed by a small integer
// handle (the position in the list, stable for the manager's life). The fonts
// manager keeps its font images here and the backgrounds their loose images.
// Textures keep their pixels (managed), so only a new device re-creates them.

#include "core/HResult.h"
#include "platform/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class RenderDevice;
struct DeviceParams;
} // namespace plat

// Surface formats and loader filters callers pass along with a file; kept
// with each entry so a re-created texture is made the same way.
enum TextureFormat : uint32_t {
    TEXFORMAT_UNKNOWN = 0,
    TEXFORMAT_A8R8G8B8 = 21,
};
enum TextureFilterFlags : uint32_t {
    TEXFILTER_DEFAULT = 0,
    TEXFILTER_NONE = 1,
    TEXFILTER_POINT = 2,
    TEXFILTER_LINEAR = 3,
};
enum ImageFileFormat : uint32_t {
    IMAGEFILE_UNKNOWN = 0,
    IMAGEFILE_PNG = 1,
    IMAGEFILE_JPEG = 2,
};
inline constexpr uint32_t RESOURCETYPE_TEXTURE = 3;

// What the image loader reports about the source image (not the padded texture).
struct TextureImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t mipLevels = 0;
    uint32_t format = TEXFORMAT_UNKNOWN;
    uint32_t resourceType = 0;
    uint32_t fileFormat = IMAGEFILE_UNKNOWN;
};

// Creates a texture from an image file the way every sprite sheet and texture
// list does (power-of-two size, one level, kept pixels); fills info. Returns
// null when the file cannot be read or decoded. Shared by CTextureManager and
// SpriteCollection.
std::unique_ptr<plat::Texture> CreateTextureFromFile(plat::RenderDevice* device, const wchar_t* path,
                                                     uint32_t format, TextureImageInfo* info);

struct TextureEntry {
    wchar_t fileName[260] = {};
    std::unique_ptr<plat::Texture> texture;
    uint32_t format = TEXFORMAT_UNKNOWN;
    TextureImageInfo info;
    uint32_t filter = TEXFILTER_DEFAULT;
    uint32_t mipFilter = TEXFILTER_DEFAULT;
};

class CTextureManager {
public:
    CTextureManager() = default;
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // The same exact file name gives the same handle and loads nothing again.
    HRESULT AddTexture(const wchar_t* fileName, int* handle, uint32_t format, uint32_t filter, uint32_t mipFilter);
    HRESULT LoadTexture(int handle);
    plat::Texture* GetTexture(int handle) const;
    const TextureEntry* GetEntry(int handle) const;
    int GetCount() const { return static_cast<int>(entries.size()); }

    HRESULT OnCreateDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnResetDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();
    void Destroy();

    plat::RenderDevice* device = nullptr;
    std::vector<std::unique_ptr<TextureEntry>> entries;
};
