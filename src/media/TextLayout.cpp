#include "media/TextLayout.h"

#include "media/StringsManager.h"
#include "media/TexturedFont.h"

#include "core/Utils.h"

bool NextWrappedLine(const CTexturedFont& font, const uint16_t* glyphs, int32_t count, int32_t start,
                     int32_t boxWidth, TextLine* line) {
    if (!glyphs || start < 0 || start >= count) return false;
    // Widths are summed in 64 bits: a long text of wide glyphs must not wrap
    // the sum round.
    int64_t width = 0;
    int32_t spaces = 0;
    // The latest break point on this line: its index, and the width (without
    // the break character) and the space count (with it) up to there.
    int32_t breakAt = -1, breakSpaces = 0;
    int64_t breakWidth = 0;
    for (int32_t i = start; i < count; ++i) {
        const uint16_t g = glyphs[i];
        const bool lineFeed = g == GLYPH_NEWLINE;
        const bool space = !lineFeed && !font.IsGlyph(g);
        if (i == count - 1) {
            // The end of the text is the break point: the last word stays.
            *line = {start, count, count, SaturateInt32(width + (lineFeed ? 0 : font.Advance(g))), 0};
            return true;
        }
        if (lineFeed || space) {
            // The words up to here are measured at each break point.
            if (width > boxWidth && breakAt >= 0) {
                *line = {start, breakAt, breakAt + 1, SaturateInt32(breakWidth), breakSpaces};
                return true;
            }
            if (width > boxWidth || lineFeed) {
                // A line feed ends its line; so does the break after a word
                // wider than the box, which stands alone on its line.
                *line = {start, i, i + 1, SaturateInt32(width), lineFeed ? 0 : spaces + 1};
                return true;
            }
            breakAt = i;
            breakWidth = width;
            breakSpaces = ++spaces;
            width += font.SpaceSize;
        } else {
            width += font.Advance(g);
        }
    }
    return false;  // not reached: the last glyph always ends a line
}

int32_t CountWrappedLines(const CTexturedFont& font, const uint16_t* glyphs, int32_t count, int32_t boxWidth) {
    int32_t lines = 0;
    TextLine line;
    for (int32_t start = 0; NextWrappedLine(font, glyphs, count, start, boxWidth, &line); start = line.next) ++lines;
    return lines;
}
