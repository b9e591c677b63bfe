// The drawing operations of CTexturedFont: one textured rectangle per glyph
// through the frame's sprite batch. Nothing here allocates.

#include "media/TexturedFont.h"

#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TextLayout.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace {

// DrawText and the string forms measure under different flags; with
// TEXT_VALIGN_TOP alone the first puts the baseline RowHeight below y and the
// others the measured ascent below y.
constexpr uint32_t kTextMeasureFlags = TEXT_ALIGN_CENTER | TEXT_ALIGN_RIGHT | TEXT_VALIGN_BOTTOM | TEXT_VALIGN_CENTER;
// TEXT_VALIGN_BOTTOM is left out because PlaceLine then puts the baseline at y and needs no
// ascent; the horizontal flags still force a measure, since their offset comes from the width.
constexpr uint32_t kStringMeasureFlags = TEXT_ALIGN_CENTER | TEXT_ALIGN_RIGHT | TEXT_VALIGN_TOP | TEXT_VALIGN_CENTER;

bool HasText(const StringEntry* text) { return text && text->glyphs && text->length > 0; }

const StringEntry* TableEntry(int index) { return g_pStringsManager ? g_pStringsManager->GetEntry(index) : nullptr; }

// The font holds only an index into the manager's texture list, so its image is looked up afresh
// for each draw; the result is null when no manager is set.
const plat::Texture* FontTexture(const CTexturedFont& font) {
    return g_pFontsManager ? g_pFontsManager->textureManager.GetTexture(font.textureIdx) : nullptr;
}

struct LinePlace {
    float pen;        // pen position of the first glyph
    int32_t baseline;
};

// One line at a point: x offset by the alignment, baseline by the vertical
// flags; without measuring the ascent is RowHeight and the width 0.
LinePlace PlaceLine(const CTexturedFont& font, const StringEntry* text, float x, float y, uint32_t flags,
                    bool measure) {
    int32_t width = 0, ascent = font.RowHeight;
    if (measure) font.MeasureLine(text, &width, &ascent);
    int32_t xOffset = 0;
    if (flags & TEXT_ALIGN_RIGHT)
        xOffset = width;
    else if (flags & TEXT_ALIGN_CENTER)
        xOffset = width / 2;
    // With an ascent of 15 the baseline lands at y + 15 by default, at y + 7 for centre and at y
    // for bottom; bottom wins when both flags are set.
    float baseline = y + static_cast<float>(ascent);
    if (flags & TEXT_VALIGN_BOTTOM)
        baseline = y;
    else if (flags & TEXT_VALIGN_CENTER)
        baseline = y + static_cast<float>(ascent / 2);
    return {x - static_cast<float>(xOffset), PixelOf(baseline)};
}

// Draws every glyph on one line from the place; clip (left, top, right,
// bottom) trims each glyph at integer positions. Returns the advance. The
// advances are summed in 64 bits and each pen position is taken from the
// sum, so a long line of wide glyphs never wraps round onto the screen.
int32_t DrawLineGlyphs(const CTexturedFont& font, const StringEntry* text, LinePlace place, uint32_t colour,
                       const int32_t* clip) {
    const plat::Texture* texture = FontTexture(font);
    int64_t advance = 0;
    for (int32_t i = 0; i < text->length; ++i) {
        const uint16_t g = text->glyphs[i];
        if (font.IsGlyph(g)) {
            const FontGlyphRect& s = font.source[g];
            const float pen = place.pen + static_cast<float>(advance);
            if (clip) {
                TrimmedModule t;
                if (TrimModuleToClip(PixelOf(pen + static_cast<float>(font.OX[g])), place.baseline + font.OY[g],
                                     s.left, s.top, s.right, s.bottom, clip[0], clip[1], clip[2], clip[3], &t))
                    SubmitSourceRect(texture, t.left, t.top, t.right, t.bottom, t.x, t.y, colour);
            } else {
                SubmitSourceRect(texture, s.left, s.top, s.right, s.bottom, pen + static_cast<float>(font.OX[g]),
                                 static_cast<float>(place.baseline + font.OY[g]), colour);
            }
        }
        advance += font.Advance(g);
    }
    return SaturateInt32(advance);
}

int32_t DrawOneLine(const CTexturedFont& font, const StringEntry* text, float x, float y, uint32_t flags,
                    uint32_t colour, uint32_t measureFlags, const int32_t* clip) {
    if (!HasText(text)) return 0;
    const LinePlace place = PlaceLine(font, text, x, y, flags, (flags & measureFlags) != 0);
    return DrawLineGlyphs(font, text, place, colour, clip);
}

void SetSpriteTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

// A point p ends up at p * scale + (x, y), so callers draw around the origin and let the matrix
// carry the text to its place.
plat::Matrix ScaleThenMove(float scale, float x, float y) {
    const plat::Vector2 move{x, y};
    return plat::MatrixAffineTransformation2D(scale, nullptr, 0.0f, &move);
}

} // namespace

int32_t CTexturedFont::DrawText(const StringEntry* text, float x, float y, uint32_t flags, uint32_t colour) const {
    return DrawOneLine(*this, text, x, y, flags, colour, kTextMeasureFlags, nullptr);
}

int32_t CTexturedFont::DrawString(int stringIndex, float x, float y, uint32_t flags, uint32_t colour) const {
    return DrawOneLine(*this, TableEntry(stringIndex), x, y, flags, colour, kStringMeasureFlags, nullptr);
}

int32_t CTexturedFont::DrawStringClipped(int stringIndex, float x, float y, int32_t clipX, int32_t clipY,
                                         int32_t clipW, int32_t clipH, uint32_t flags, uint32_t colour) const {
    // The far edges are summed in 64 bits and held to the 32-bit range: clipX 2147483000 with
    // clipW 1000 gives 2147483647 instead of wrapping to a negative edge.
    const int32_t clip[4] = {clipX, clipY, SaturateInt32(int64_t{clipX} + clipW), SaturateInt32(int64_t{clipY} + clipH)};
    return DrawOneLine(*this, TableEntry(stringIndex), x, y, flags, colour, kStringMeasureFlags, clip);
}

void CTexturedFont::DrawTextBox(const StringEntry* text, int32_t x, int32_t y, int32_t w, int32_t h,
                                uint32_t flags, uint32_t colour) const {
    if (!HasText(text)) return;
    const plat::Texture* texture = FontTexture(*this);
    const bool clip = (flags & TEXT_CLIP) != 0;
    // Pen and baseline positions are summed in 64 bits: the advances of a
    // long text of wide glyphs, or the rows of many lines, would wrap a
    // 32-bit sum round and bring far glyphs back into the box.
    const int64_t left = x, top = y, right = left + w, bottom = top + h;

    if (!(flags & TEXT_WRAP)) {
        // For h = 100 and RowHeight = 20 the baseline lies 20 below top by default, 100 for bottom
        // and (100 + 20) / 2 = 60 for centre, which puts a row 20 high at 40 to 60.
        int64_t baseline = top + RowHeight;
        if (flags & TEXT_VALIGN_BOTTOM)
            baseline = bottom;
        else if (flags & TEXT_VALIGN_CENTER)
            baseline = top + ((int64_t{h} + RowHeight) >> 1);
        int32_t width = 0;
        // Left-aligned text skips this extra pass over the glyphs. A line wider than the box makes
        // the offset negative when centred or right-aligned, so it starts left of the box.
        if (flags & (TEXT_ALIGN_CENTER | TEXT_ALIGN_RIGHT)) MeasureLine(text, &width, nullptr);
        int64_t pen = left;
        if (flags & TEXT_ALIGN_RIGHT)
            pen = right - width;
        else if (flags & TEXT_ALIGN_CENTER)
            pen = left + ((int64_t{w} - width) >> 1);
        for (int32_t i = 0; i < text->length; ++i) {
            const uint16_t g = text->glyphs[i];
            if (IsGlyph(g)) {
                const FontGlyphRect& s = source[g];
                const int64_t span = box[g].w;
                if (!clip) {
                    SubmitSourceRect(texture, s.left, s.top, s.right, s.bottom, static_cast<float>(pen + OX[g]),
                                     static_cast<float>(baseline + OY[g]), colour);
                } else if (pen <= right && pen + span >= left) {
                    // A glyph spans pen .. pen + advance; what lies outside the
                    // box on either side is cut away. Both cuts are at most
                    // the glyph's span, so the trimmed edges fit 32 bits.
                    int64_t cutLeft = s.left, cutRight = s.right, shift = 0;
                    // With left = 10 and pen = 4, shift is 6: six source columns are dropped and
                    // the rest is drawn six pixels further right, so the visible part stays where
                    // it was.
                    if (pen < left) {
                        shift = left - pen;
                        cutLeft += shift;
                    }
                    if (pen + span > right) cutRight -= pen + span - right;
                    if (cutRight > cutLeft)
                        SubmitSourceRect(texture, static_cast<int32_t>(cutLeft), s.top, static_cast<int32_t>(cutRight),
                                         s.bottom, static_cast<float>(pen + OX[g] + shift),
                                         static_cast<float>(baseline + OY[g]), colour);
                }
            }
            pen += Advance(g);
        }
        return;
    }

    int64_t offset = 0;
    // Only these flags need the height of the whole text, so only they measure it first. At the
    // default 35 per line three lines take 105; in a box 200 high the offset is 95 for bottom and
    // 47 for centre. Text taller than the box gives a negative offset and starts above it.
    if (flags & (TEXT_VALIGN_BOTTOM | TEXT_VALIGN_CENTER)) {
        IntPair size{};
        MeasureTextWrapped(&size, text, w);
        offset = int64_t{h} - size.y;
        if (!(flags & TEXT_VALIGN_BOTTOM)) offset /= 2;
    }
    int64_t baseline = top + RowHeight + offset;
    TextLine line;
    // Each pass draws line.start up to but not including line.end and resumes at line.next, so
    // characters between the two are not drawn.
    for (int32_t start = 0; NextWrappedLine(*this, text->glyphs, text->length, start, w, &line);
         start = line.next) {
        int64_t gap = 0;
        int64_t pen = left;
        const int64_t room = int64_t{w} - line.width;
        // Two spaces are needed to keep the divisor above zero. A room of 30 with 4 spaces adds 30
        // / 3 = 10 to each; a room of 60 would add 20 but is capped at 15 when SpaceSize is 5. A
        // negative room clamps to 0. Lines with fewer spaces fall through to centre or right
        // alignment.
        if ((flags & TEXT_JUSTIFY) && line.spaces >= 2) {
            gap = std::clamp<int64_t>(room / (line.spaces - 1), 0, 3 * int64_t{SpaceSize});
        } else if (flags & TEXT_ALIGN_CENTER) {
            pen = left + (room >> 1);
        } else if (flags & TEXT_ALIGN_RIGHT) {
            pen = left + room;
        }
        for (int32_t i = line.start; i < line.end; ++i) {
            const uint16_t g = text->glyphs[i];
            if (!IsGlyph(g)) {
                pen += SpaceSize + gap;
                continue;
            }
            const FontGlyphRect& s = source[g];
            const int64_t glyphTop = baseline + OY[g];
            int64_t cutBottom = s.bottom;
            bool show = true;
            if (clip) {
                const int64_t glyphBottom = glyphTop + H[g];
                // A glyph crossing the bottom edge loses its lowest source rows: glyphTop = 90, a
                // height of 20 and bottom = 100 cut 10 rows. If no row remains, the test on
                // cutBottom drops the glyph.
                show = glyphTop <= bottom && glyphBottom >= top;
                if (glyphBottom > bottom) cutBottom -= glyphBottom - bottom;
                show = show && cutBottom > s.top;
            }
            if (show)
                SubmitSourceRect(texture, s.left, s.top, s.right, static_cast<int32_t>(cutBottom),
                                 static_cast<float>(pen + OX[g]), static_cast<float>(glyphTop), colour);
            pen += Advance(g);
        }
        baseline += int64_t{RowSpacing} + RowHeight;
    }
}

void CTexturedFont::DrawStringBox(int stringIndex, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                                  uint32_t colour) const {
    DrawTextBox(TableEntry(stringIndex), x, y, w, h, flags, colour);
}

int32_t CTexturedFont::DrawTextFit(const StringEntry* text, int32_t x, int32_t y, int32_t maxWidth, uint32_t flags,
                                   uint32_t colour) const {
    IntPair size{};
    MeasureText(&size, text);
    // Text that fits is drawn unscaled and returns its advance; the zero-width test also keeps the
    // division below from dividing by zero. Otherwise a maxWidth of 150 for a text 200 wide gives
    // a scale of 0.75.
    if (maxWidth >= size.x || size.x <= 0) return DrawText(text, static_cast<float>(x), static_cast<float>(y), flags, colour);
    const float scale = static_cast<float>(maxWidth) / static_cast<float>(size.x);
    SetSpriteTransform(ScaleThenMove(scale, static_cast<float>(x), static_cast<float>(y)));
    DrawText(text, 0.0f, 0.0f, flags, colour);
    // The sprite batch is shared, so a transform left in place would shrink and move whatever is
    // drawn next.
    SetSpriteTransform(plat::MatrixIdentity());
    return maxWidth;
}

int32_t CTexturedFont::DrawStringFit(int stringIndex, int32_t x, int32_t y, int32_t maxWidth, uint32_t flags,
                                     uint32_t colour) const {
    return DrawTextFit(TableEntry(stringIndex), x, y, maxWidth, flags, colour);
}

int32_t CTexturedFont::DrawStringBoxFit(int stringIndex, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                                        uint32_t colour) const {
    const StringEntry* text = TableEntry(stringIndex);
    IntPair size{};
    MeasureText(&size, text);
    if (w < size.x) {
        const float scale = static_cast<float>(w) / static_cast<float>(size.x);
        SetSpriteTransform(ScaleThenMove(scale, static_cast<float>(int64_t{x} + w / 2), static_cast<float>(int64_t{y} + h / 2)));
        // The origin now sits in the middle of the box. For w = 100 and an unwrapped text 200 wide
        // the pen starts at -50 + (100 - 200) / 2 = -100; scaled by 0.5 the text covers -50 to 50,
        // exactly the box. That holds only for centred text, so the left and right flags are
        // replaced.
        const uint32_t centred = (flags & ~(TEXT_ALIGN_LEFT | TEXT_ALIGN_RIGHT)) | TEXT_ALIGN_CENTER;
        DrawTextBox(text, -w / 2, -h / 2, w, h, centred, colour);
        SetSpriteTransform(plat::MatrixIdentity());
        return w;
    }
    DrawTextBox(text, x, y, w, h, flags, colour);
    // Zero tells the caller that the text was not shrunk, not that nothing was drawn.
    return 0;
}

// Draws the line normally, then adds a second pass of the same glyphs in white, whose alpha peaks
// at u and fades to zero at a distance of t.
void CTexturedFont::DrawTextShine(const StringEntry* text, int32_t x, int32_t y, float shinePos, float shineWidth,
                                  uint32_t flags, uint32_t colour) const {
    if (!HasText(text)) return;
    int32_t width = 0;
    MeasureLine(text, &width, nullptr);
    const LinePlace place = PlaceLine(*this, text, static_cast<float>(x), static_cast<float>(y), flags, true);
    DrawLineGlyphs(*this, text, place, colour, nullptr);

    const float x0 = place.pen;
    const float u = x0 + shinePos * static_cast<float>(width);
    const float t = shineWidth;
    // shinePos is a fraction of the line width. With a width of 200 and t = 40, a value at or
    // below -0.2 or at or above 1.2 ends here, before the blend state is touched, so a sweep can
    // start and finish outside the text.
    if (u <= x0 - t || u >= x0 + static_cast<float>(width) + t) return;

    const plat::Texture* texture = FontTexture(*this);
    SetBlendAdditive(g_pFontDevice);
    int64_t advance = 0;
    for (int32_t i = 0; i < text->length; ++i) {
        const uint16_t g = text->glyphs[i];
        if (IsGlyph(g)) {
            const float pen = x0 + static_cast<float>(advance);
            // Distance is taken from the glyph's pen, so a whole glyph gets one brightness. Ten
            // pixels from the peak with t = 40 gives a = 0.75, an alpha of 191 and the colour
            // 0xBFFFFFFF.
            const float a = 1.0f - std::fabs(u - pen) / t;
            if (a > 0.0f) {
                const auto alpha = static_cast<uint32_t>(std::min(a, 1.0f) * 255.0f);
                const FontGlyphRect& s = source[g];
                SubmitSourceRect(texture, s.left, s.top, s.right, s.bottom, pen + static_cast<float>(OX[g]),
                                 static_cast<float>(place.baseline + OY[g]), (alpha << 24) | 0x00FFFFFFu);
            }
        }
        advance += Advance(g);
    }
    // Additive blending must not leak into later sprites, so no return may be put between the
    // switch above and this line.
    SetBlendNormal(g_pFontDevice);
}

void CTexturedFont::DrawStringShine(int stringIndex, int32_t x, int32_t y, float shinePos, float shineWidth,
                                    uint32_t flags, uint32_t colour) const {
    DrawTextShine(TableEntry(stringIndex), x, y, shinePos, shineWidth, flags, colour);
}
