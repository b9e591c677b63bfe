/*
 * Loads image files as textures and hands them out by list position. Adding a name returns its
 * existing entry or appends a new one, which is loaded at once if a device is known and otherwise
 * waits for OnCreateDevice. Losing or resetting the device only changes the device pointer.
 * Destroying it frees the textures but keeps the entries, so the next device rebuilds them under
 * the same handles.
 */
#include "media/TextureManager.h"

#include "core/Logger.h"
#include "core/TextConvert.h"
#include "platform/Texture.h"

#include <cstdio>
#include <cwchar>
#include <new>

namespace {

// Goes by the file's leading bytes, not its extension. A file that can't be opened, or is too
// short for a signature, counts as unknown.
uint32_t SniffImageFormat(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return IMAGEFILE_UNKNOWN;
    unsigned char head[4] = {};
    const size_t n = std::fread(head, 1, sizeof(head), f);
    std::fclose(f);
    if (n >= 4 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') return IMAGEFILE_PNG;
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) return IMAGEFILE_JPEG;
    return IMAGEFILE_UNKNOWN;
}

} // namespace

std::unique_ptr<plat::Texture> CreateTextureFromFile(plat::RenderDevice* device, const wchar_t* path,
                                                     uint32_t format, TextureImageInfo* info) {
    if (!device || !path) return nullptr;
    const std::string narrow = WideToPath(path);
    auto texture = plat::Texture::LoadFromFile(*device, narrow);
    if (!texture) return nullptr;
    // Filled only on success. The size is the source image's, while the format is simply the one
    // the caller asked for.
    if (info) {
        info->width = texture->ImageWidth();
        info->height = texture->ImageHeight();
        info->depth = 1;
        info->mipLevels = 1;
        info->format = format;
        info->resourceType = RESOURCETYPE_TEXTURE;
        info->fileFormat = SniffImageFormat(narrow);
    }
    return texture;
}

CTextureManager::~CTextureManager() { Destroy(); }

HRESULT CTextureManager::AddTexture(const wchar_t* fileName, int* handle, uint32_t format, uint32_t filter,
                                    uint32_t mipFilter) {
    if (handle) *handle = -1;
    // An empty name still returns S_OK, so callers must look at the handle, which stays -1, and
    // not only at the result.
    if (!fileName || !fileName[0]) {
        LogError(-2, __FILE__, __LINE__, L"AddTexture:fileName is empty! No texture added.");
        return S_OK;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Compares as many characters as an entry can store, and upper and lower case differ.
        if (std::wcsncmp(entries[i]->fileName, fileName, 259) == 0) {
            if (handle) *handle = static_cast<int>(i);
            return S_OK;
        }
    }
    auto* entry = new (std::nothrow) TextureEntry;
    if (!entry) return E_OUTOFMEMORY;
    std::wcsncpy(entry->fileName, fileName, 259);
    // wcsncpy writes no terminator when the name fills all 259 characters.
    entry->fileName[259] = L'\0';
    entry->format = format;
    entry->filter = filter;
    entry->mipFilter = mipFilter;
    entries.emplace_back(entry);
    const int index = static_cast<int>(entries.size()) - 1;
    if (handle) *handle = index;
    // If the load fails, the entry and its handle remain and the error is returned.
    if (device) return LoadTexture(index);
    return S_OK;
}

HRESULT CTextureManager::LoadTexture(int handle) {
    if (handle < 0 || handle >= GetCount()) return E_INVALIDARG;
    TextureEntry& e = *entries[handle];
    if (!e.fileName[0]) return S_OK;
    // The old texture is released before the new one is made. After a failure the entry holds
    // none, and GetTexture returns null for it.
    e.texture.reset();
    e.texture = CreateTextureFromFile(device, e.fileName, e.format, &e.info);
    if (!e.texture) {
        LogError(-2, __FILE__, __LINE__,
                 L"[CTextureManager::LoadTexture] D3DXCreateTextureFromFileEx\n -Could not load texture %s\n",
                 e.fileName);
        return E_FAIL;
    }
    return S_OK;
}

plat::Texture* CTextureManager::GetTexture(int handle) const {
    if (handle < 0 || handle >= GetCount()) return nullptr;
    return entries[handle]->texture.get();
}

const TextureEntry* CTextureManager::GetEntry(int handle) const {
    if (handle < 0 || handle >= GetCount()) return nullptr;
    return entries[handle].get();
}

HRESULT CTextureManager::OnCreateDevice(plat::RenderDevice* dev, const plat::DeviceParams*) {
    device = dev;
    for (int i = 0; i < GetCount(); ++i) {
        // The first failure ends the loop and is returned to the caller.
        const HRESULT hr = LoadTexture(i);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CTextureManager::OnResetDevice(plat::RenderDevice* dev, const plat::DeviceParams*) {
    device = dev;
    return S_OK;
}

HRESULT CTextureManager::OnLostDevice() {
    device = nullptr;
    return S_OK;
}

HRESULT CTextureManager::OnDestroyDevice() {
    // Textures go before the device pointer is dropped.
    for (auto& e : entries) e->texture.reset();
    device = nullptr;
    return S_OK;
}

void CTextureManager::Destroy() {
    for (auto& e : entries) e->texture.reset();
    // Unlike OnDestroyDevice, this forgets the entries too, so all earlier handles become invalid.
    entries.clear();
    entries.shrink_to_fit();
}
