/*
 * Loads the text table from XML and keeps each text twice, as characters and as glyph indices into
 * the alphabet. The alphabet must be in place before any text is converted, so loading reads it
 * first. Lookups compare hashes and fall back to an extra entry appended after those of the file.
 * Texts changed at run time take the same two steps, SetText and then TextToIndices, because
 * SetText alone leaves the glyphs of the old text behind.
 */
#include "media/StringsManager.h"

#include "core/Logger.h"
#include "core/TextConvert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

CStringsManager g_StringsManager;

namespace {

// The caller owns the array and frees it with delete[]. The extra character copied is the
// terminator.
wchar_t* CopyText(const std::wstring& value) {
    auto* out = new wchar_t[value.size() + 1];
    std::wmemcpy(out, value.c_str(), value.size() + 1);
    return out;
}

const wchar_t kEmptyText[] = L"[EMPTY]";
const wchar_t kNotFoundText[] = L"![StringNotFound]!";

} // namespace

StringEntry::~StringEntry() {
    FreeText();
    delete name;
    name = nullptr;
}

// Until TextToIndices runs, glyphs still has the size of the old text, so length must not be used
// to walk it.
void StringEntry::SetText(const std::wstring& value) {
    delete[] text;
    text = CopyText(value);
    length = static_cast<int32_t>(value.size());
}

// Leaves hash and name alone, so the entry keeps its identity.
void StringEntry::FreeText() {
    delete[] glyphs;
    glyphs = nullptr;
    delete[] text;
    text = nullptr;
    length = 0;
}

CStringsManager::~CStringsManager() { Destroy(); }

// The table owns its entries through raw pointers, so they are deleted before the array is
// emptied. Pointers obtained from GetEntry, GetText or GetAlphabet are invalid afterwards.
void CStringsManager::Destroy() {
    delete[] alphabet;
    alphabet = nullptr;
    alphabetLength = 0;
    for (int i = 0; i < entries.GetSize(); ++i) delete entries[i];
    entries.RemoveAll();
    notFoundIndex = 0;
    loaded = false;
}

// The old table goes first, so a failed load leaves an empty one with loaded false.
HRESULT CStringsManager::LoadStringsXML(const wchar_t* path) {
    Destroy();
    const std::wstring widePath = path ? path : L"";
    pugi::xml_document doc;
    if (!doc.load_file(WideToPath(path).c_str())) {
        LogError(-2, __FILE__, __LINE__, L"Unable to load XML:%s\n", widePath);
        return E_FAIL;
    }
    pugi::xml_node root = doc.child("TFTexts");
    if (root.attribute("Version").as_int() != 1)
        LogError(-2, __FILE__, __LINE__, L"Strings XML wrong version:%s\n", widePath);

    const std::wstring alpha = Utf8ToWide(root.child("Alphabet").child_value());
    // The longest alphabet has 4,999 characters, so positions stay far below the two reserved
    // glyph values and fit in 16 bits.
    if (alpha.size() >= static_cast<size_t>(STRINGS_ALPHABET_MAX_CHARS)) {
        LogError(-2, __FILE__, __LINE__, L"Failed getting Alphabet length.\n", widePath);
        return E_FAIL;
    }
    alphabet = CopyText(alpha);
    alphabetLength = static_cast<int32_t>(alpha.size());

    pugi::xml_node texts = root.child("Texts");
    std::wstring lang = Utf8ToWide(texts.attribute("Lang").value());
    if (lang.size() > STRINGS_LANG_CHARS - 1) lang.resize(STRINGS_LANG_CHARS - 1);
    // Clearing the whole array supplies the terminator, as at most nine characters are copied.
    std::wmemset(Lang, 0, STRINGS_LANG_CHARS);
    std::wmemcpy(Lang, lang.c_str(), lang.size());

    for (pugi::xml_node node = texts.first_child(); node; node = node.next_sibling()) {
        // Comments and whitespace nodes must not become entries: they would shift the positions
        // that constants such as STR_PAUSED rely on.
        if (node.type() != pugi::node_element) continue;
        auto* entry = new StringEntry;
        std::wstring id = Utf8ToWide(node.attribute("ID").value());
        // An element without an ID still takes its place, with hash 0 and no name, so the
        // positions after it hold.
        if (!id.empty()) {
            if (id.size() > STRINGS_ID_CHARS) id.resize(STRINGS_ID_CHARS);
            entry->hash = GetStringHashW(id.c_str(), static_cast<int>(id.size()));
            entry->name = new HashedString(id);
        } else {
            LogError(-2, __FILE__, __LINE__, L"Strings XML - 0 length string name! %s\n", widePath);
        }
        std::wstring text = Utf8ToWide(node.child_value());
        if (text.empty()) {
            text = kEmptyText;
            LogError(-2, __FILE__, __LINE__, L"String XML - Empty string: %s\nReplaced with [EMPTY]", id);
        } else if (text.size() >= static_cast<size_t>(STRINGS_FORMAT_CHARS)) {
            // Beyond the format's measure: kept, cut to what a formatted text may hold.
            LogError(-2, __FILE__, __LINE__, L"String XML - Very long string: %s", id);
            text.resize(STRINGS_FORMAT_CHARS - 1);
        }
        entry->SetText(text);
        wchar_t missing[STRINGS_MISSING_CHARS] = {};
        if (TextToIndices(entry, missing, STRINGS_MISSING_CHARS) > 0)
            LogError(-2, __FILE__, __LINE__, L"(%s) chars not found in string %s\n", missing, id);
        entries.Add(entry);
    }

    // Added last so that it moves no entry of the file: with 100 texts at 0 to 99 it gets index
    // 100.
    auto* notFound = new StringEntry;
    notFound->SetText(kNotFoundText);
    TextToIndices(notFound);
    entries.Add(notFound);
    notFoundIndex = entries.GetSize() - 1;
    loaded = true;
    return S_OK;
}

// Only hashes are compared, and the first match wins. On an empty table the result is 0, for which
// GetEntry returns null.
int CStringsManager::getStrIdx(const wchar_t* name) {
    const wchar_t* n = name ? name : L"";
    const uint32_t hash = GetStringHashW(n, static_cast<int>(std::wcslen(n)));
    for (int i = 0; i < entries.GetSize(); ++i)
        if (entries[i]->hash == hash) return i;
    LogError(-2, __FILE__, __LINE__, L"getStrIdx->String not found! %s", n);
    return notFoundIndex;
}

int CStringsManager::getStrIdx(uint32_t hash) {
    for (int i = 0; i < entries.GetSize(); ++i)
        if (entries[i]->hash == hash) return i;
    // The hash is printed as a signed number, so 0xFFFFFFFF appears as -1.
    LogError(-2, __FILE__, __LINE__, L"getStrIdx->String hash not found! hash:%d", static_cast<int32_t>(hash));
    return notFoundIndex;
}

int CStringsManager::GetCharIdx(wchar_t c) const {
    // Line feed and space are tested before the alphabet, so they get their reserved values even
    // if it contains them.
    if (c == L'\n') return GLYPH_NEWLINE;
    if (c == L' ') return GLYPH_SPACE;
    for (int i = 0; i < alphabetLength; ++i)
        if (alphabet[i] == c) return i;
    return -1;
}

// With the alphabet ABC, the text "A B?" becomes 0, GLYPH_SPACE, 1, GLYPH_SPACE and the result is
// 1. The glyph array has no terminator; its size is the entry's length. A repeated missing
// character is counted and listed each time.
int CStringsManager::TextToIndices(StringEntry* entry, wchar_t* missing, int missingCapacity) {
    if (!entry) return 0;
    delete[] entry->glyphs;
    entry->glyphs = nullptr;
    int listed = 0;
    if (missing && missingCapacity > 0) missing[0] = L'\0';
    if (!entry->text || entry->length <= 0) return 0;
    entry->glyphs = new uint16_t[entry->length];
    int count = 0;
    for (int i = 0; i < entry->length && entry->text[i]; ++i) {
        const int idx = GetCharIdx(entry->text[i]);
        if (idx >= 0) {
            entry->glyphs[i] = static_cast<uint16_t>(idx);
            continue;
        }
        entry->glyphs[i] = GLYPH_SPACE;
        ++count;
        if (missing && listed < missingCapacity - 1) {
            missing[listed++] = entry->text[i];
            missing[listed] = L'\0';
        }
    }
    return count;
}

StringEntry* CStringsManager::GetEntry(int index) const {
    if (index < 0 || index >= entries.GetSize()) return nullptr;
    return entries[index];
}

const wchar_t* CStringsManager::GetText(int index) const {
    const StringEntry* e = GetEntry(index);
    return e && e->text ? e->text : L"";
}

int CStringsManager::SetStringText(int index, const std::wstring& text) {
    StringEntry* entry = GetEntry(index);
    if (!entry) return -1;
    std::wstring value = text;
    if (value.size() > STRINGS_FORMAT_CHARS - 1) value.resize(STRINGS_FORMAT_CHARS - 1);
    // Tested before SetText, so that an empty result leaves the old text and glyphs in place.
    if (value.empty()) return -1;
    entry->SetText(value);
    return TextToIndices(entry);
}

// Empties the entry and clears its hash before looking at the new text, so an entry of the table
// passed here could no longer be found by its ID.
int CStringsManager::FormatStringText(StringEntry* entry, const std::wstring& text) {
    if (!entry) return -1;
    entry->FreeText();
    entry->hash = 0;
    std::wstring value = text;
    if (value.size() > STRINGS_FORMAT_CHARS - 1) value.resize(STRINGS_FORMAT_CHARS - 1);
    if (value.empty()) return 0;
    entry->SetText(value);
    return TextToIndices(entry);
}

// Indexes entries directly, so callers check src first. The result is a separate string, which
// lets dst and src be the same entry.
std::wstring CStringsManager::ReplacedText(int src, int n, const std::wstring& replacement) const {
    std::vector<wchar_t> work(REPLACE_ALL_BUFFER_CHARS, L'\0');
    const StringEntry* source = entries[src];
    const int take = std::min<int>(source->length, STRINGS_PARAM_SOURCE_CHARS);
    if (source->text && take > 0) std::wmemcpy(work.data(), source->text, take);
    work[take] = L'\0';
    // The doubled percent sign yields a literal one: n 1 gives {%1}.
    const std::wstring placeholder = WFormat(L"{%%%d}", n);
    ReplaceAll(work.data(), placeholder.c_str(), replacement.c_str(), work.size());
    return std::wstring(work.data());
}

int CStringsManager::SetStringParam(int dst, int src, int n, const wchar_t* text) {
    if (!GetEntry(dst) || !GetEntry(src)) return 1;
    // The text goes in as an argument, not as the format, so percent signs in it stay as they are.
    // The count of missing characters is dropped.
    SetString(dst, L"%s", ReplacedText(src, n, text ? text : L""));
    return 0;
}

int CStringsManager::SetStringParamInt(int dst, int src, int n, int value) {
    if (!GetEntry(dst) || !GetEntry(src)) return 1;
    SetString(dst, L"%s", ReplacedText(src, n, WFormat(L"%d", value)));
    return 0;
}

int CStringsManager::FormatStringParamInt(StringEntry* entry, int src, int n, int value) {
    if (!entry || !GetEntry(src)) return 1;
    FormatString(entry, L"%s", ReplacedText(src, n, WFormat(L"%d", value)));
    return 0;
}
