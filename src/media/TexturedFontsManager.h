#pragma once
// Owns the bitmap fonts and one texture list for their images, and answers
// font lookups by ID. A font's index is its position in the list and never
// changes: a font that fails to load leaves an empty slot, so the fonts after
// it keep the indices the interface and the game address them by.

#include "core/GrowableArray.h"
#include "core/HResult.h"
#include "media/TextureManager.h"
#include "media/TexturedFont.h"

#include <cstdint>

class CStringsManager;

namespace plat {
class RenderDevice;
struct DeviceParams;
} // namespace plat

class CTexturedFontsManager {
public:
    CTexturedFontsManager() = default;
    ~CTexturedFontsManager();
    CTexturedFontsManager(const CTexturedFontsManager&) = delete;
    CTexturedFontsManager& operator=(const CTexturedFontsManager&) = delete;

    HRESULT SetManagersPtr(CStringsManager* strings);
    // index (may be null): the new font's index, or -1 on failure.
    HRESULT AddFontXML(const wchar_t* path, int* index);

    // -1 when no font has that ID (letter case does not matter).
    int GetFontIdx(const char* name) const;
    int GetFontIdxW(const wchar_t* name) const;
    // Null for an unknown name or index, or an index whose font failed.
    CTexturedFont* GetFont(const char* name) const;
    CTexturedFont* GetFontByIdx(int index) const;
    int GetFontCount() const { return fonts.GetSize(); }
    // Index of a font with that ID hash other than except; -1 when none.
    int FindFontByHash(uint32_t hash, const CTexturedFont* except = nullptr) const;

    HRESULT OnCreateDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnResetDevice(plat::RenderDevice* device, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();
    void Destroy();

    plat::RenderDevice* device = nullptr;
    CStringsManager* stringsManager = nullptr;
    CTextureManager textureManager;
    GrowableArray<CTexturedFont*> fonts;
};

extern CTexturedFontsManager g_TexturedFontsManager;
extern CStringsManager* g_pStringsManager;
extern CTexturedFontsManager* g_pFontsManager;
extern plat::RenderDevice* g_pFontDevice;

// The game's seven fonts, in the order they are added and kept in g_pFonts.
inline constexpr int GAME_FONT_COUNT = 7;
enum GameFont : int32_t {
    FONT_XL_V1 = 0,
    FONT_L_V1 = 1,
    FONT_L_V2 = 2,
    FONT_M_V1 = 3,
    FONT_M_V2 = 4,
    FONT_S_V1 = 5,
    FONT_S_V2 = 6,
};
struct GameFontFile {
    const wchar_t* file;  // under the data folder
    const char* id;       // the FontData ID
};
inline constexpr GameFontFile GAME_FONT_FILES[GAME_FONT_COUNT] = {
    {L"fonts/font_XL_v1.bsx", "FONTID_XL_V1"}, {L"fonts/font_L_v1.bsx", "FONTID_L_V1"},
    {L"fonts/font_L_v2.bsx", "FONTID_L_V2"},   {L"fonts/font_M_v1.bsx", "FONTID_M_V1"},
    {L"fonts/font_M_v2.bsx", "FONTID_M_V2"},   {L"fonts/font_S_v1.bsx", "FONTID_S_V1"},
    {L"fonts/font_S_v2.bsx", "FONTID_S_V2"},
};
extern CTexturedFont* g_pFonts[GAME_FONT_COUNT];

// The font step of loading: SetManagersPtr(strings), the seven fonts from
// dataFolder (with or without a trailing '/') into g_TexturedFontsManager,
// then each g_pFonts slot := GetFont of its ID. Returns the first failure
// (every font is still tried), else S_OK.
HRESULT LoadGameFonts(CStringsManager* strings, const wchar_t* dataFolder);
