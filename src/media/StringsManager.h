#pragma once
// Every text the game shows: the entries of Data/strings.xml, addressed by
// position or by the name hash of their ID, and texts set at run time. Each
// text is kept as wide characters and as glyph indices into the alphabet, the
// shared character order of every bitmap font, so drawing never searches.

#include "core/GrowableArray.h"
#include "core/HResult.h"
#include "core/HashedString.h"
#include "core/WideFormat.h"

#include <cstdint>
#include <string>

inline constexpr uint16_t GLYPH_NEWLINE = 0xFFFE;
inline constexpr uint16_t GLYPH_SPACE = 0xFFFF;  // also any character the alphabet lacks

inline constexpr int STRINGS_ALPHABET_MAX_CHARS = 5000;
inline constexpr int STRINGS_FORMAT_CHARS = 5000;       // formatted texts keep at most 4,999
inline constexpr int STRINGS_PARAM_SOURCE_CHARS = 4095; // template text copied for placeholders
inline constexpr int STRINGS_ID_CHARS = 259;
inline constexpr int STRINGS_MISSING_CHARS = 260;
inline constexpr int STRINGS_LANG_CHARS = 10;

// One text; also a caller's temporary text that is never in the table.
struct StringEntry {
    uint32_t hash = 0;
    uint16_t* glyphs = nullptr;
    wchar_t* text = nullptr;
    int32_t length = 0;
    HashedString* name = nullptr;

    StringEntry() = default;
    ~StringEntry();
    StringEntry(const StringEntry&) = delete;
    StringEntry& operator=(const StringEntry&) = delete;

    // Replaces the text (the glyphs are left to the manager).
    void SetText(const std::wstring& value);
    void FreeText();
};

class CStringsManager {
public:
    CStringsManager() = default;
    ~CStringsManager();
    CStringsManager(const CStringsManager&) = delete;
    CStringsManager& operator=(const CStringsManager&) = delete;

    HRESULT LoadStringsXML(const wchar_t* path);

    // Index of the first entry with that ID; else the not-found index.
    int getStrIdx(const wchar_t* name);
    int getStrIdx(uint32_t hash);

    // GLYPH_NEWLINE for a line feed, GLYPH_SPACE for a space, the alphabet
    // position, or -1 when absent.
    int GetCharIdx(wchar_t c) const;

    // Rebuilds the entry's glyphs from its text; the characters the alphabet
    // lacks are counted and, when missing is given, listed there (at most
    // missingCapacity - 1 of them, zero-terminated).
    int TextToIndices(StringEntry* entry, wchar_t* missing = nullptr, int missingCapacity = STRINGS_MISSING_CHARS);

    // Formats into entry index (wide printf rules); the missing count, or -1
    // for a bad index or an empty result (the entry then stays as it was).
    template <typename... Args>
    int SetString(int index, const wchar_t* format, const Args&... args) {
        std::wstring out;
        WFormatTo(out, format, args...);
        return SetStringText(index, out);
    }
    // The same into a caller's entry; an empty result leaves it empty.
    template <typename... Args>
    int FormatString(StringEntry* entry, const wchar_t* format, const Args&... args) {
        std::wstring out;
        WFormatTo(out, format, args...);
        return FormatStringText(entry, out);
    }

    // Entry dst := text of entry src with every {%n} replaced; 0, or 1 for a
    // bad index.
    int SetStringParam(int dst, int src, int n, const wchar_t* text);
    int SetStringParamInt(int dst, int src, int n, int value);
    // Into a caller's entry; 1 when the entry is null or the index bad.
    int FormatStringParamInt(StringEntry* entry, int src, int n, int value);

    void Destroy();

    int GetCount() const { return entries.GetSize(); }
    // Null outside the table.
    StringEntry* GetEntry(int index) const;
    // The entry's text; "" outside the table.
    const wchar_t* GetText(int index) const;
    bool IsLoaded() const { return loaded; }
    int GetNotFoundIndex() const { return notFoundIndex; }
    const wchar_t* GetAlphabet() const { return alphabet ? alphabet : L""; }
    int GetAlphabetLength() const { return alphabetLength; }
    const wchar_t* GetLang() const { return Lang; }

    int SetStringText(int index, const std::wstring& text);
    int FormatStringText(StringEntry* entry, const std::wstring& text);

    bool loaded = false;
    int32_t notFoundIndex = 0;
    wchar_t* alphabet = nullptr;
    int32_t alphabetLength = 0;
    wchar_t Lang[STRINGS_LANG_CHARS] = {};
    GrowableArray<StringEntry*> entries;

private:
    std::wstring ReplacedText(int src, int n, const std::wstring& replacement) const;
};

extern CStringsManager g_StringsManager;

// String indices the shell addresses directly.
inline constexpr int STR_WINDOW_TITLE = 0;
inline constexpr int STR_PAUSED = 39;
inline constexpr int STR_VERSION = 82;
