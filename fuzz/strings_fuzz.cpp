// strings.xml: the reader, the glyph indices of every text, and the
// placeholder replacement the interface uses.

#include "FuzzSupport.h"

#include "core/TextConvert.h"
#include "media/StringsManager.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring path = Utf8ToWide(fuzz::WriteInput("strings.xml", data, size));
    CStringsManager strings;
    if (FAILED(strings.LoadStringsXML(path.c_str()))) return 0;
    const int count = strings.GetCount();
    for (int i = 0; i < count && i < 400; ++i) {
        const StringEntry* e = strings.GetEntry(i);
        if (!e || e->length < 0) fuzz::Fail("an entry without its text");
        for (int32_t k = 0; k < e->length; ++k) {
            const uint16_t g = e->glyphs[k];
            // The space and newline marks are not alphabet indices, so they are excused first;
            // with 50 letters the other glyphs must be 0 to 49.
            if (g != GLYPH_SPACE && g != GLYPH_NEWLINE && g >= strings.GetAlphabetLength())
                fuzz::Fail("a glyph index past the alphabet");
        }
        // The inserted text holds {%1} itself, so a replacement that scanned its own output again
        // would meet the mark anew.
        strings.SetStringParam(i, i, 1, L"{%1}x");
        // One above the lowest 32-bit int, it needs 11 characters with its sign, the longest such
        // a number gets.
        strings.SetStringParamInt(i, i, 2, -2147483647);
    }
    strings.getStrIdx(L"STR_NONE");
    return 0;
}
