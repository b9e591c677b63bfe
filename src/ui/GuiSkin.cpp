/*
 * Draws the kit's boxes, fills, images and text lines through the global sprite batch.
 * InitDefaultElements only stores the path, font and height; PrepareTexture must then succeed
 * before image parts appear, while text needs only the font and the batch. Boxes, fills and images
 * all end in DrawPart, which places its piece through the batch's transform and then restores it,
 * as DrawText does for text. When the texture, font or batch is absent, the drawing is skipped
 * without an error.
 */
#include "ui/GuiSkin.h"

#include "core/Logger.h"
#include "core/WideFormat.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TextureManager.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"

#include <algorithm>

// Defined here, where the texture type is complete, because the header only declares it and the
// unique_ptr member must be able to delete it.
GuiSkin::GuiSkin() = default;
GuiSkin::~GuiSkin() = default;

void GuiSkin::InitDefaultElements(const wchar_t* programFolder, CTexturedFontsManager* fonts,
                                  CStringsManager* strings, const char* fontId, float height) {
    // The format puts no separator after the folder, so programFolder must end with one.
    const std::wstring path = WFormat(GUI_SKIN_PATH_FORMAT, programFolder ? programFolder : L"");
    if (path != m_TexturePath) m_pTexture.reset();
    m_TexturePath = path;
    // Both managers are kept as plain pointers and used at each measuring or drawing of text, so
    // they must outlive that use.
    m_pFonts = fonts;
    m_pStrings = strings;
    m_FontId = fontId ? fontId : "";
    m_fHeight = height > 0.0f ? height : 13.0f;
}

bool GuiSkin::PrepareTexture(plat::RenderDevice* device) {
    if (!device) return false;
    // A texture keeps its pixels through a reset; only a new device (or none
    // left) needs the file again.
    if (m_pTexture && m_pTexture->Device() == device) return true;
    m_pTexture.reset();
    if (m_TexturePath.empty()) return false;
    m_pTexture = CreateTextureFromFile(device, m_TexturePath.c_str(), TEXFORMAT_A8R8G8B8, nullptr);
    // Only the message is limited to one per path; the load itself is tried again at each call.
    if (!m_pTexture && m_FailedPath != m_TexturePath) {
        m_FailedPath = m_TexturePath;
        LogError(-2, __FILE__, __LINE__, L"Could not load the interface editor's skin %s", m_TexturePath.c_str());
    }
    return m_pTexture != nullptr;
}

void GuiSkin::DrawPart(int sx, int sy, int sw, int sh, float x, float y, float w, float h, uint32_t colour) const {
    // The size tests also keep the scale below from dividing by zero, and let DrawBox pass middle
    // parts that have shrunk to nothing.
    if (!g_pSprite || !m_pTexture || sw <= 0 || sh <= 0 || w <= 0.0f || h <= 0.0f) return;
    const plat::Matrix base = g_pSprite->GetTransform();
    // The part is scaled about its own corner, then moved to (x, y), then put through the caller's
    // transform; moving it first would scale the position as well.
    g_pSprite->SetTransform(plat::MatrixScaling(w / static_cast<float>(sw), h / static_cast<float>(sh), 1.0f) *
                            plat::MatrixTranslation(x, y, 0.0f) * base);
    const plat::SourceRect src{sx, sy, sx + sw, sy + sh};
    const plat::Vector3 origin{0.0f, 0.0f, 0.0f};
    g_pSprite->Draw(m_pTexture.get(), &src, nullptr, &origin, colour);
    g_pSprite->SetTransform(base);
}

void GuiSkin::DrawBox(const GuiSkinElement& e, float x, float y, float w, float h, uint32_t colour) const {
    // Corners shrink together when the box is smaller than two of them.
    const float b = std::min({static_cast<float>(e.border), w / 2.0f, h / 2.0f});
    if (b <= 0.0f) {
        DrawFlat(e, x, y, w, h, colour);
        return;
    }
    const int eb = e.border;
    const int sx[3] = {e.x, e.x + eb, e.x + e.w - eb};
    const int sy[3] = {e.y, e.y + eb, e.y + e.h - eb};
    const int sw[3] = {eb, e.w - 2 * eb, eb};
    const int sh[3] = {eb, e.h - 2 * eb, eb};
    const float dx[3] = {x, x + b, x + w - b};
    const float dy[3] = {y, y + b, y + h - b};
    const float dw[3] = {b, w - 2.0f * b, b};
    const float dh[3] = {b, h - 2.0f * b, b};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            DrawPart(sx[col], sy[row], sw[col], sh[row], dx[col], dy[row], dw[col], dh[row], colour);
}

void GuiSkin::DrawFlat(const GuiSkinElement& e, float x, float y, float w, float h, uint32_t colour) const {
    // A 12 by 12 element is read from its inner 8 by 8 dots.
    const int i = GUI_SKIN_FLAT_INSET;
    DrawPart(e.x + i, e.y + i, e.w - 2 * i, e.h - 2 * i, x, y, w, h, colour);
}

void GuiSkin::DrawImage(const GuiSkinElement& e, float x, float y, uint32_t colour) const {
    DrawPart(e.x, e.y, e.w, e.h, x, y, static_cast<float>(e.w), static_cast<float>(e.h), colour);
}

// Looked up at each use, so a font that becomes loaded later is picked up. The row height test
// protects the division in Scale.
const CTexturedFont* GuiSkin::Font() const {
    if (!m_pFonts || !m_pStrings || m_FontId.empty()) return nullptr;
    const CTexturedFont* font = m_pFonts->GetFont(m_FontId.c_str());
    return font && font->IsLoaded() && font->RowHeight > 0 ? font : nullptr;
}

float GuiSkin::Scale() const {
    const CTexturedFont* font = Font();
    return font ? m_fHeight / static_cast<float>(font->RowHeight) : 1.0f;
}

std::vector<float> GuiSkin::CharAdvances(const std::wstring& text) const {
    // There is one entry for each character in every case; without a font, or past the formatted
    // entry's length, the advance stays 0.
    std::vector<float> out(text.size(), 0.0f);
    const CTexturedFont* font = Font();
    if (!font || text.empty()) return out;
    StringEntry entry;
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    m_pStrings->FormatString(&entry, L"%s", text);
    const float s = Scale();
    for (size_t i = 0; i < out.size() && static_cast<int32_t>(i) < entry.length; ++i)
        out[i] = static_cast<float>(font->Advance(entry.glyphs[i])) * s;
    return out;
}

void GuiSkin::DrawText(const std::wstring& text, float x, float centreY, GuiAlign align, float maxWidth,
                       uint32_t colour) const {
    const CTexturedFont* font = Font();
    if (!font || !g_pSprite || text.empty()) return;
    StringEntry entry;
    m_pStrings->FormatString(&entry, L"%s", text);
    int32_t width = 0, ascent = 0;
    font->MeasureLine(&entry, &width, &ascent);
    float s = Scale();
    if (maxWidth > 0.0f && static_cast<float>(width) * s > maxWidth && width > 0)
        s = maxWidth / static_cast<float>(width);
    const uint32_t flags = (align == GuiAlign::Center ? TEXT_ALIGN_CENTER : TEXT_ALIGN_LEFT) | TEXT_VALIGN_CENTER;
    const plat::Matrix base = g_pSprite->GetTransform();
    g_pSprite->SetTransform(plat::MatrixScaling(s, s, 1.0f) * plat::MatrixTranslation(x, centreY, 0.0f) * base);
    // Drawn at the origin because the transform already holds the position; the flags align the
    // line around that point.
    font->DrawText(&entry, 0.0f, 0.0f, flags, colour);
    g_pSprite->SetTransform(base);
}
