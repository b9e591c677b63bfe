#pragma once
// The one line breaker of wrapped text, shared by the wrapped measure and the
// box drawing so both always agree. A line ends at its latest break point
// (a space, or a line feed, which also ends it) once it is wider than the box;
// the last word of a text always stays on its line. A word wider than the box
// with no break point before it on its line is placed alone on its line (the
// line runs to the next break point). Every call consumes at least one glyph,
// so a caller's loop always ends.

#include <cstdint>

class CTexturedFont;

struct TextLine {
    int32_t start = 0;   // first glyph of the line
    int32_t end = 0;     // one past its last drawn glyph (the break character is not drawn)
    int32_t next = 0;    // first glyph of the following line
    int32_t width = 0;   // advances from start to end
    int32_t spaces = 0;  // spaces met on the line, the break space included; 0 after a line feed or the text end
};

// The line starting at glyph start of glyphs[0 .. count); false when start is
// at or past count (no line left).
bool NextWrappedLine(const CTexturedFont& font, const uint16_t* glyphs, int32_t count, int32_t start,
                     int32_t boxWidth, TextLine* line);

// Number of wrapped lines of the text.
int32_t CountWrappedLines(const CTexturedFont& font, const uint16_t* glyphs, int32_t count, int32_t boxWidth);
