#pragma once
// A bitmap font read from a sprite-sheet file with a FontData element: glyph
// i is the i-th placed module and stands for alphabet character i of the
// strings file, so texts are drawn straight from their glyph indices. Loading
// and measuring live in TexturedFont.cpp, drawing in TexturedFontDraw.cpp and
// the one line breaker in TextLayout.cpp.

#include "core/HResult.h"
#include "core/HashedString.h"
#include "core/Utils.h"
#include "media/TextFlags.h"

#include <cstdint>
#include <vector>

struct StringEntry;

inline constexpr int FONT_PATH_CHARS = 260;
inline constexpr int32_t FONT_DEFAULT_LETTER_SPACING = 0;
inline constexpr int32_t FONT_DEFAULT_ROW_SPACING = 15;
inline constexpr int32_t FONT_DEFAULT_ROW_HEIGHT = 20;
inline constexpr int32_t FONT_DEFAULT_SPACE_SIZE = 5;
// Glyph indices 0xFFFE and 0xFFFF are the line feed and the space.
inline constexpr int32_t FONT_MAX_GLYPHS = 0xFFFE;

struct FontGlyphRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct FontGlyphBox {
    int32_t x = 0, y = 0, w = 0, h = 0;  // w is the advance
};

class CTexturedFont {
public:
    CTexturedFont() = default;
    ~CTexturedFont();
    CTexturedFont(const CTexturedFont&) = delete;
    CTexturedFont& operator=(const CTexturedFont&) = delete;

    HRESULT LoadFontXML(const wchar_t* path);
    void Destroy();

    // Extents are IntPair: x the width, y the height.
    // One line: the advances of all lines together; RowHeight plus a row per
    // line feed (a line feed adds no width).
    void MeasureText(IntPair* out, const StringEntry* text) const;
    void MeasureString(IntPair* out, int stringIndex) const;
    // Line feeds counted as spaces; height RowHeight.
    void MeasureStringByHash(IntPair* out, uint32_t hash) const;
    // Width := width; height := lines x (RowSpacing + RowHeight).
    void MeasureTextWrapped(IntPair* out, const StringEntry* text, int32_t width) const;
    void MeasureStringWrapped(IntPair* out, int stringIndex, int32_t width) const;

    // Drawing through the frame's sprite batch (TexturedFontDraw.cpp); each
    // returns the drawn width where it returns anything.
    int32_t DrawText(const StringEntry* text, float x, float y, uint32_t flags, uint32_t colour) const;
    int32_t DrawString(int stringIndex, float x, float y, uint32_t flags, uint32_t colour) const;
    int32_t DrawStringClipped(int stringIndex, float x, float y, int32_t clipX, int32_t clipY, int32_t clipW,
                              int32_t clipH, uint32_t flags, uint32_t colour) const;
    void DrawTextBox(const StringEntry* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                     uint32_t colour) const;
    void DrawStringBox(int stringIndex, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                       uint32_t colour) const;
    int32_t DrawTextFit(const StringEntry* text, int32_t x, int32_t y, int32_t maxWidth, uint32_t flags,
                        uint32_t colour) const;
    int32_t DrawStringFit(int stringIndex, int32_t x, int32_t y, int32_t maxWidth, uint32_t flags,
                          uint32_t colour) const;
    int32_t DrawStringBoxFit(int stringIndex, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                             uint32_t colour) const;
    void DrawTextShine(const StringEntry* text, int32_t x, int32_t y, float shinePos, float shineWidth,
                       uint32_t flags, uint32_t colour) const;
    void DrawStringShine(int stringIndex, int32_t x, int32_t y, float shinePos, float shineWidth, uint32_t flags,
                         uint32_t colour) const;

    // A glyph index at or past the glyph count is laid out as a space.
    bool IsGlyph(uint16_t glyph) const { return glyph < static_cast<uint32_t>(glyphCount); }
    // Advance of a drawable glyph including LetterSpacing; SpaceSize for the rest.
    int32_t Advance(uint16_t glyph) const {
        return IsGlyph(glyph) ? box[glyph].w + LetterSpacing : SpaceSize;
    }
    // One-line width with spaces and line feeds advancing by SpaceSize, and the
    // ascent (largest -OY of the drawable glyphs, 0 when none rises).
    void MeasureLine(const StringEntry* text, int32_t* width, int32_t* ascent) const;

    bool IsLoaded() const { return loaded; }
    uint32_t GetIDHash() const { return IDHash; }

    bool loaded = false;
    int32_t textureIdx = -1;
    wchar_t imagePath[FONT_PATH_CHARS] = {};
    wchar_t fontPath[FONT_PATH_CHARS] = {};
    int32_t glyphCount = 0;
    std::vector<int32_t> OX, OY;
    std::vector<FontGlyphRect> source;
    std::vector<int32_t> W, H;
    std::vector<FontGlyphBox> box;
    HashedString ID;
    uint32_t IDHash = 0;
    int32_t LetterSpacing = FONT_DEFAULT_LETTER_SPACING;
    int32_t RowSpacing = FONT_DEFAULT_ROW_SPACING;
    int32_t RowHeight = FONT_DEFAULT_ROW_HEIGHT;
    int32_t SpaceSize = FONT_DEFAULT_SPACE_SIZE;

private:
    void FreeGlyphs();
};
