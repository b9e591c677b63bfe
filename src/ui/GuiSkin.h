#pragma once
// The look of the interface editor's GUI kit: texture 0 (the skin image the
// data generator draws, see GuiSkinLayout.h) and font 0 (one of the game's
// bitmap fonts drawn at a fixed height), with the drawing the kit's dialogs
// and controls share: sliced boxes, flat fills, the handle image and one
// line of text. Everything goes through the frame's sprite batch in the units
// of the device's current transforms (screen dots in the editor).

#include "ui/GuiSkinLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStringsManager;
class CTexturedFont;
class CTexturedFontsManager;

namespace plat {
class RenderDevice;
class Texture;
} // namespace plat

enum class GuiAlign { Left, Center };

class GuiSkin {
public:
    GuiSkin();
    ~GuiSkin();
    GuiSkin(const GuiSkin&) = delete;
    GuiSkin& operator=(const GuiSkin&) = delete;

    // Texture 0 := GUI_SKIN_PATH_FORMAT under the program folder; font 0 :=
    // the font fontId of fonts, drawn height units tall, its texts turned
    // into glyphs by strings. Forgets a texture loaded from an older path.
    void InitDefaultElements(const wchar_t* programFolder, CTexturedFontsManager* fonts, CStringsManager* strings,
                             const char* fontId, float height);
    // Loads texture 0 for the device unless it is loaded for it already.
    // False when there is no device or the file cannot be read (logged once
    // per path).
    bool PrepareTexture(plat::RenderDevice* device);

    // A box element stretched over w by h with its corners kept.
    void DrawBox(const GuiSkinElement& e, float x, float y, float w, float h, uint32_t colour) const;
    // A flat element stretched over w by h.
    void DrawFlat(const GuiSkinElement& e, float x, float y, float w, float h, uint32_t colour) const;
    // An element at its own size with its top-left at (x, y).
    void DrawImage(const GuiSkinElement& e, float x, float y, uint32_t colour) const;

    float LineHeight() const { return m_fHeight; }
    // The advance of each character of text at the kit's height.
    std::vector<float> CharAdvances(const std::wstring& text) const;
    // One line whose vertical centre is centreY and whose left edge (Left) or
    // middle (Center) is x; a line wider than maxWidth (when above 0) is
    // shrunk to it.
    void DrawText(const std::wstring& text, float x, float centreY, GuiAlign align, float maxWidth,
                  uint32_t colour) const;

private:
    const CTexturedFont* Font() const;
    float Scale() const;
    void DrawPart(int sx, int sy, int sw, int sh, float x, float y, float w, float h, uint32_t colour) const;

    std::wstring m_TexturePath;
    std::wstring m_FailedPath;
    std::unique_ptr<plat::Texture> m_pTexture;
    CTexturedFontsManager* m_pFonts = nullptr;
    CStringsManager* m_pStrings = nullptr;
    std::string m_FontId;
    float m_fHeight = 13.0f;
};
