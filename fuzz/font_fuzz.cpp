// A font file (.bsx with FontData): the reader, then the measures over a
// long text of every glyph, with line feeds and spaces, wrapped and not.

#include "FuzzSupport.h"

#include "core/TextConvert.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring path = Utf8ToWide(fuzz::WriteInput("font.bsx", data, size));
    static CStringsManager strings;
    static CTexturedFontsManager fonts;
    fonts.Destroy();
    fonts.SetManagersPtr(&strings);
    int index = -1;
    if (FAILED(fonts.AddFontXML(path.c_str(), &index)) || index < 0) return 0;
    const CTexturedFont* font = fonts.GetFontByIdx(index);

    std::vector<uint16_t> glyphs;
    for (int round = 0; round < 4; ++round) {
        for (int g = 0; g < 300; ++g) glyphs.push_back(static_cast<uint16_t>(g));
        glyphs.push_back(GLYPH_SPACE);
        glyphs.push_back(GLYPH_NEWLINE);
    }
    StringEntry text;
    text.glyphs = glyphs.data();
    text.length = static_cast<int32_t>(glyphs.size());
    IntPair measured;
    font->MeasureText(&measured, &text);
    font->MeasureTextWrapped(&measured, &text, 200);
    font->MeasureTextWrapped(&measured, &text, 0);
    font->DrawText(&text, 10.0f, 10.0f, TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, 0xFFFFFFFFu);
    font->DrawTextBox(&text, 0, 0, 400, 300, TEXT_WRAP | TEXT_CLIP | TEXT_JUSTIFY, 0xFFFFFFFFu);
    text.glyphs = nullptr;  // owned by the vector
    text.length = 0;
    fonts.Destroy();
    return 0;
}
