#pragma once
// Every identifier of the game is compared by a 32-bit name hash: djb2
// (5381, h = h * 33 + c, 32-bit wrap) over the text with only A-Z lowered.

#include <cstdint>
#include <string>

// Zero-terminated wide text; each UTF-16 unit is one c (characters above
// U+FFFF count as their two surrogate units). Null or empty: 5381.
uint32_t GetStringHash(const wchar_t* text);
// The first count characters of text; count <= 0: 5381.
uint32_t GetStringHashW(const wchar_t* text, int count);
// count bytes, each taken as a signed 8-bit value (0x80-0xFF add -128..-1);
// count <= 0: 5381. Also the signature of whole data files.
uint32_t GetStringHashA(const char* bytes, int count);

inline constexpr int HASHED_STRING_CHARS = 256;  // at most 255 kept

namespace name_hash_detail {

inline constexpr uint32_t kStart = 5381;

constexpr uint32_t Step(uint32_t h, uint32_t c) {
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return h * 33u + c;
}

// Wide characters count as UTF-16 units: a character beyond U+FFFF adds its
// surrogate pair.
constexpr uint32_t StepWide(uint32_t h, wchar_t wc) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0xFFFF && c <= 0x10FFFF) {
        c -= 0x10000;
        h = Step(h, 0xD800 + (c >> 10));
        return Step(h, 0xDC00 + (c & 0x3FF));
    }
    return Step(h, c);
}

} // namespace name_hash_detail

// A bounded wide text with the name hash of the stored text. An empty text
// has hash 0 (not 5381), so no lookup by GetStringHash matches it. Two
// HashedString values are one identifier when their hashes are equal.
struct HashedString {
    wchar_t text[HASHED_STRING_CHARS] = {};
    uint32_t hash = 0;

    constexpr HashedString() = default;
    // Implicit, like the IDs it stands for. constexpr so that the global names
    // are constant-initialised and usable from any static initialiser.
    constexpr HashedString(const wchar_t* source) { Set(source); }
    HashedString(const std::wstring& source) { Set(source.c_str()); }

    // Stores the text (cut at 255 characters) and its hash; null or empty
    // stores the empty text and hash 0.
    constexpr void Set(const wchar_t* source) {
        uint32_t h = name_hash_detail::kStart;
        int n = 0;
        // Forward copy: safe when source lies inside this text.
        for (; source && source[n] && n < HASHED_STRING_CHARS - 1; ++n) {
            text[n] = source[n];
            h = name_hash_detail::StepWide(h, text[n]);
        }
        text[n] = L'\0';
        hash = n ? h : 0;
    }
    // The UTF-8 text converted to wide characters, then as Set.
    void SetFromNarrow(const char* source);

    const wchar_t* c_str() const { return text; }
    uint32_t GetHash() const { return hash; }
    bool IsEmpty() const { return text[0] == L'\0'; }

    bool operator==(const HashedString& other) const { return hash == other.hash; }
    bool operator!=(const HashedString& other) const { return hash != other.hash; }
};
