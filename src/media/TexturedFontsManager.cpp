/*
 * Holds the shared font state that the drawing code reads and keeps it in step with the manager's
 * own list. SetManagersPtr must come first, since AddFontXML refuses to load without a strings
 * manager. A loaded font belongs to the list until Destroy, and lookups go from a name to its hash
 * to a list index. The device callbacks pass the event to the texture manager and, once there are
 * fonts, update g_pFontDevice, which is null while the device is lost. LoadGameFonts runs the
 * whole sequence and caches the results in g_pFonts.
 */
#include "media/TexturedFontsManager.h"

#include "core/HashedString.h"
#include "core/Logger.h"
#include "media/StringsManager.h"

#include <cstring>
#include <new>
#include <string>

CTexturedFontsManager g_TexturedFontsManager;
CStringsManager* g_pStringsManager = nullptr;
CTexturedFontsManager* g_pFontsManager = nullptr;
plat::RenderDevice* g_pFontDevice = nullptr;
CTexturedFont* g_pFonts[GAME_FONT_COUNT] = {};

CTexturedFontsManager::~CTexturedFontsManager() {
    Destroy();
    // Another manager may have registered itself since, so the pointer is cleared only if it still
    // names this one; FontTexture then returns null.
    if (g_pFontsManager == this) g_pFontsManager = nullptr;
}

HRESULT CTexturedFontsManager::SetManagersPtr(CStringsManager* strings) {
    stringsManager = strings;
    g_pStringsManager = strings;
    g_pFontsManager = this;
    return S_OK;
}

HRESULT CTexturedFontsManager::AddFontXML(const wchar_t* path, int* index) {
    if (index) *index = -1;
    if (!stringsManager) {
        LogError(-2, __FILE__, __LINE__,
                 L"CTexturedFontsManager::AddFontXML -> global strings manager pointer not set!\nCall "
                 L"SetManagersPtr(strMgr) first!");
        return E_FAIL;
    }
    auto* font = new (std::nothrow) CTexturedFont;
    if (!font) return E_OUTOFMEMORY;
    g_pFontDevice = device;
    const HRESULT hr = font->LoadFontXML(path);
    if (FAILED(hr)) {
        delete font;
        // The slot stays taken, so the fonts added after it keep their indices.
        fonts.Add(nullptr);
        return hr;
    }
    // Until Add succeeds the list does not own the font, so it must be freed here.
    if (FAILED(fonts.Add(font))) {
        delete font;
        return E_OUTOFMEMORY;
    }
    g_pStringsManager = stringsManager;
    g_pFontsManager = this;
    if (index) *index = fonts.GetSize() - 1;
    return S_OK;
}

int CTexturedFontsManager::FindFontByHash(uint32_t hash, const CTexturedFont* except) const {
    for (int i = 0; i < fonts.GetSize(); ++i)
        if (fonts[i] && fonts[i] != except && fonts[i]->IDHash == hash) return i;
    return -1;
}

int CTexturedFontsManager::GetFontIdx(const char* name) const {
    if (!name) return -1;
    return FindFontByHash(GetStringHashA(name, static_cast<int>(std::strlen(name))));
}

int CTexturedFontsManager::GetFontIdxW(const wchar_t* name) const {
    if (!name) return -1;
    return FindFontByHash(GetStringHash(name));
}

CTexturedFont* CTexturedFontsManager::GetFont(const char* name) const { return GetFontByIdx(GetFontIdx(name)); }

CTexturedFont* CTexturedFontsManager::GetFontByIdx(int index) const {
    if (index < 0 || index >= fonts.GetSize()) return nullptr;
    return fonts[index];
}

HRESULT CTexturedFontsManager::OnCreateDevice(plat::RenderDevice* newDevice, const plat::DeviceParams* backBuffer) {
    device = newDevice;
    textureManager.OnCreateDevice(newDevice, backBuffer);
    // A manager without fonts leaves the shared pointer alone, as another manager may have set it.
    if (fonts.GetSize() > 0) g_pFontDevice = newDevice;
    return S_OK;
}

HRESULT CTexturedFontsManager::OnResetDevice(plat::RenderDevice* newDevice, const plat::DeviceParams* backBuffer) {
    device = newDevice;
    textureManager.OnResetDevice(newDevice, backBuffer);
    if (fonts.GetSize() > 0) g_pFontDevice = newDevice;
    return S_OK;
}

HRESULT CTexturedFontsManager::OnLostDevice() {
    textureManager.OnLostDevice();
    if (fonts.GetSize() > 0) g_pFontDevice = nullptr;
    return S_OK;
}

HRESULT CTexturedFontsManager::OnDestroyDevice() {
    textureManager.OnDestroyDevice();
    // The device is gone: a font added later must not hand it to the shine.
    device = nullptr;
    if (fonts.GetSize() > 0) g_pFontDevice = nullptr;
    return S_OK;
}

void CTexturedFontsManager::Destroy() {
    for (CTexturedFont* font : fonts) {
        // The g_pFonts entries are plain copies of the list's pointers, so they are cleared before
        // the font is deleted or they would dangle.
        for (CTexturedFont*& slot : g_pFonts)
            if (slot == font) slot = nullptr;
        delete font;
    }
    fonts.RemoveAll();
    textureManager.Destroy();
}

HRESULT LoadGameFonts(CStringsManager* strings, const wchar_t* dataFolder) {
    g_TexturedFontsManager.SetManagersPtr(strings);
    std::wstring folder = dataFolder ? dataFolder : L"";
    // Turns "data" into "data/"; an empty folder stays empty, so the file names are then used as
    // relative paths.
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    HRESULT first = S_OK;
    for (const GameFontFile& f : GAME_FONT_FILES) {
        const HRESULT hr = g_TexturedFontsManager.AddFontXML((folder + f.file).c_str(), nullptr);
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    // Slots are matched by ID, not by load position; an ID that is not found leaves null, which
    // users of g_pFonts must expect.
    for (int i = 0; i < GAME_FONT_COUNT; ++i) g_pFonts[i] = g_TexturedFontsManager.GetFont(GAME_FONT_FILES[i].id);
    return first;
}
