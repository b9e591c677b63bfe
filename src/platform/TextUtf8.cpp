/*
 * Converts text one code point at a time in both directions, replacing what is invalid instead of
 * failing. Utf8FromWide joins surrogate pairs before AppendUtf8 encodes them; WideFromUtf8 repeats
 * DecodeUtf8, which moves the index forward even on bad input, so the loop ends.
 */
#include "platform/TextUtf8.h"

#include <cstdint>

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    // Lone surrogates that Utf8FromWide could not pair are caught here, as are values past the
    // last code point.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go in the lead byte, then 6 bits in each of the
        // next two.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<char32_t>(static_cast<uint32_t>(text[i]));
        // A surrogate pair that arrived as two units (text read from UTF-16).
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            auto lo = static_cast<char32_t>(static_cast<uint32_t>(text[i + 1]));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool DecodeUtf8(std::string_view text, size_t& i, char32_t& c) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up and would pass the
    // ASCII test.
    const auto b = static_cast<uint8_t>(text[i]);
    int extra;
    char32_t min;
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this length; C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, min = 0x10000;
    } else {
        ++i;
        return false;
    }
    size_t j = i + 1;
    bool good = true;
    for (int k = 0; k < extra; ++k, ++j) {
        // The byte that breaks a sequence is not consumed: E2 41 gives one U+FFFD and then a
        // normal A.
        if (j >= text.size() || (static_cast<uint8_t>(text[j]) & 0xC0) != 0x80) {
            good = false;
            break;
        }
        c = (c << 6) | (static_cast<uint8_t>(text[j]) & 0x3F);
    }
    i = j;  // past the sequence, or at the byte that broke it (j > i always)
    return good && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        out += static_cast<wchar_t>(DecodeUtf8(text, i, c) ? c : kReplacement);
    }
    return out;
}

} // namespace plat
