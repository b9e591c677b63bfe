/*
 * Checks how a table of texts is built from XML, looked up, rewritten and emptied. The fixture's
 * tests write a small XML file to disk through Load, then compare return codes, glyph numbers and
 * the messages found in error.log. The default alphabet ABC makes A, B and C glyphs 0, 1 and 2, so
 * other letters count as missing unless a test passes its own alphabet. The last test loads the
 * texts from the source tree instead and checks that the needed indices and placeholders are
 * there.
 */
#include "media/StringsManager.h"

#include "core/HashedString.h"
#include "core/TextConvert.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened reads as an empty string, so a check for an empty log also passes
// when no log was written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A strings file in a temporary folder; error.log lands beside it.
class StringsTest : public ::testing::Test {
protected:
    // The body goes into the XML unescaped, so callers must write a line feed as a character
    // reference. The language tag is deliberately longer than the manager keeps.
    HRESULT Load(const std::string& body, const char* version = "1", const char* alphabet = "ABC") {
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TFTexts Version=\"") +
                                version + "\"><Alphabet>" + alphabet + "</Alphabet><Texts Lang=\"en-longer-tag\">" +
                                body + "</Texts></TFTexts>";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the manager opens it.
        std::ofstream(folder.File("strings.xml"), std::ios::binary) << xml;
        return manager.LoadStringsXML(folder.WideFile(L"strings.xml").c_str());
    }
    std::string Log() const { return ReadAll(folder.File("error.log")); }
    // Copies exactly length glyphs, so the index must name an existing entry.
    std::vector<uint16_t> Glyphs(int index) const {
        const StringEntry* e = manager.GetEntry(index);
        return std::vector<uint16_t>(e->glyphs, e->glyphs + e->length);
    }

    TempFolder folder;
    CStringsManager manager;
};

TEST_F(StringsTest, MapsLettersLineFeedsSpacesAndMissingCharacters) {
    ASSERT_EQ(Load("<S ID=\"one\">A&#10;B C</S><S ID=\"two\">AxB</S>"), S_OK);
    EXPECT_EQ(Glyphs(0), (std::vector<uint16_t>{0, GLYPH_NEWLINE, 1, GLYPH_SPACE, 2}));
    // The x is not dropped: it takes the glyph of a space, so the text keeps its length of 3.
    EXPECT_EQ(Glyphs(1), (std::vector<uint16_t>{0, GLYPH_SPACE, 1}));
    EXPECT_NE(Log().find("(x) chars not found in string two"), std::string::npos);
    StringEntry probe;
    probe.SetText(L"CxyA");
    wchar_t missing[8] = {};
    // The return value counts the missing characters, and the buffer receives them in text order.
    EXPECT_EQ(manager.TextToIndices(&probe, missing, 8), 2);
    EXPECT_STREQ(missing, L"xy");
}

TEST_F(StringsTest, CharacterIndexUsesFirstOccurrence) {
    // A stands at positions 0 and 2 of this alphabet; the lookup must give 0.
    ASSERT_EQ(Load("<S ID=\"a\">A</S>", "1", "ABA"), S_OK);
    const struct {
        wchar_t c;
        int want;
    } cases[] = {{L'A', 0}, {L'B', 1}, {L'\n', GLYPH_NEWLINE}, {L' ', GLYPH_SPACE}, {L'z', -1}};
    for (const auto& c : cases) EXPECT_EQ(manager.GetCharIdx(c.c), c.want) << int(c.c);
}

TEST_F(StringsTest, AppendsTheNotFoundEntryAndFindsByNameOrHash) {
    ASSERT_EQ(Load("<S ID=\"first\">A</S><S ID=\"Second\">B</S><S ID=\"second\">C</S>"), S_OK);
    // Three texts were loaded and the fallback entry follows them, so the count is 4 and failed
    // lookups give index 3.
    ASSERT_EQ(manager.GetCount(), 4);
    EXPECT_EQ(manager.GetNotFoundIndex(), 3);
    EXPECT_STREQ(manager.GetText(3), L"![StringNotFound]!");
    EXPECT_EQ(manager.getStrIdx(L"second"), 1);  // names compare without case, first match wins
    EXPECT_EQ(manager.getStrIdx(GetStringHash(L"first")), 0);
    EXPECT_EQ(manager.getStrIdx(L"missing"), 3);
    // The unsigned suffix selects the lookup by hash instead of the one by name.
    EXPECT_EQ(manager.getStrIdx(12345u), 3);
    const std::string log = Log();
    EXPECT_NE(log.find("getStrIdx->String not found! missing"), std::string::npos);
    EXPECT_NE(log.find("getStrIdx->String hash not found! hash:12345"), std::string::npos);
    EXPECT_STREQ(manager.GetLang(), L"en-longer");  // at most 9 characters kept
}

TEST_F(StringsTest, EmptyTextsAndIdsAreLoggedAndKept) {
    ASSERT_EQ(Load("<S ID=\"blank\"></S><S>A</S>"), S_OK);
    EXPECT_STREQ(manager.GetText(0), L"[EMPTY]");
    // The length counts all 7 characters of the substitute text, although none of them is in the
    // alphabet ABC.
    EXPECT_EQ(manager.GetEntry(0)->length, 7);
    EXPECT_EQ(manager.GetEntry(1)->hash, 0u);
    EXPECT_EQ(manager.GetEntry(1)->name, nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("String XML - Empty string: blank"), std::string::npos);
    EXPECT_NE(log.find("Strings XML - 0 length string name!"), std::string::npos);
}

TEST_F(StringsTest, WrongVersionStillLoadsAndBadFilesAreRefused) {
    EXPECT_EQ(Load("<S ID=\"a\">A</S>", "2"), S_OK);
    EXPECT_NE(Log().find("Strings XML wrong version:"), std::string::npos);
    EXPECT_EQ(manager.GetCount(), 2);

    // The same manager is loaded again, so this also shows that a failed load does not leave the
    // earlier table in place. The temporary string lives until the whole statement ends, which
    // keeps its pointer valid inside Load.
    EXPECT_EQ(Load("<S ID=\"a\">A</S>", "1", std::string(5000, 'Q').c_str()), E_FAIL);
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_NE(Log().find("Failed getting Alphabet length."), std::string::npos);

    EXPECT_EQ(manager.LoadStringsXML(folder.WideFile(L"absent.xml").c_str()), E_FAIL);
    EXPECT_NE(Log().find("Unable to load XML:"), std::string::npos);
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(StringsTest, SetStringFormatsKeepsTheIdAndRefusesEmptyResults) {
    ASSERT_EQ(Load("<S ID=\"score\">A</S>"), S_OK);
    // The result is the number of characters without a glyph, or -1 when the call is refused; a
    // refusal leaves the old text alone.
    EXPECT_EQ(manager.SetString(0, L"%s%d", L"AB", 7), 1);  // '7' is not in the alphabet
    EXPECT_STREQ(manager.GetText(0), L"AB7");
    EXPECT_EQ(manager.getStrIdx(L"score"), 0);
    EXPECT_EQ(manager.SetString(0, L"%s", L""), -1);
    EXPECT_STREQ(manager.GetText(0), L"AB7");
    EXPECT_EQ(manager.SetString(5, L"A"), -1);
    EXPECT_EQ(manager.SetString(-1, L"A"), -1);
    // Longer results are cut, with one place of the buffer left for the terminator.
    manager.SetString(0, L"%s", std::wstring(6000, L'A'));
    EXPECT_EQ(manager.GetEntry(0)->length, STRINGS_FORMAT_CHARS - 1);
}

TEST_F(StringsTest, PlaceholdersAreReplacedEverywhereOnce) {
    ASSERT_EQ(Load("<S ID=\"t\">{%1} and {%1} of {%2}</S><S ID=\"d\">A</S>"), S_OK);
    // The arguments are destination, source, placeholder number and value. Entry 0 stays a
    // template while entry 1 receives the filled text.
    EXPECT_EQ(manager.SetStringParamInt(1, 0, 1, 25), 0);
    EXPECT_STREQ(manager.GetText(1), L"25 and 25 of {%2}");
    EXPECT_EQ(manager.SetStringParam(1, 1, 2, L"B"), 0);
    EXPECT_STREQ(manager.GetText(1), L"25 and 25 of B");
    // The same entry as source and destination: a second pass finds nothing.
    EXPECT_EQ(manager.SetStringParamInt(0, 0, 1, 3), 0);
    EXPECT_STREQ(manager.GetText(0), L"3 and 3 of {%2}");
    // Success does not mean that something was replaced: the first placeholder is already gone,
    // yet the result is still 0.
    EXPECT_EQ(manager.SetStringParamInt(0, 0, 1, 9), 0);
    EXPECT_STREQ(manager.GetText(0), L"3 and 3 of {%2}");
    EXPECT_EQ(manager.SetStringParamInt(0, 7, 1, 9), 1);
    EXPECT_EQ(manager.SetStringParam(9, 0, 1, L"x"), 1);

    StringEntry caller;
    EXPECT_EQ(manager.FormatStringParamInt(&caller, 0, 2, -4), 0);
    EXPECT_STREQ(caller.text, L"3 and 3 of -4");
    EXPECT_EQ(manager.FormatStringParamInt(nullptr, 0, 2, 1), 1);
    // Unlike SetString, formatting into a caller's entry accepts an empty result and leaves a null
    // text with length 0.
    EXPECT_EQ(manager.FormatString(&caller, L"%s", L""), 0);
    EXPECT_EQ(caller.text, nullptr);
    EXPECT_EQ(caller.length, 0);
}

TEST_F(StringsTest, DestroyEmptiesTheTable) {
    ASSERT_EQ(Load("<S ID=\"a\">A</S>"), S_OK);
    manager.Destroy();
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.GetAlphabetLength(), 0);
    // Reading from an empty table gives an empty string, not null.
    EXPECT_STREQ(manager.GetText(0), L"");
}

// The shipped texts: every index the code addresses exists, and every entry
// draws with the alphabet (nothing logged while loading).
TEST(ShippedStrings, HoldEveryAddressedIndexAndDrawWithTheAlphabet) {
    TempFolder folder;
    CStringsManager manager;
    const std::wstring path = Utf8ToWide(std::string(ZOBBO_SOURCE_DIR) + "/content/strings.xml");
    ASSERT_EQ(manager.LoadStringsXML(path.c_str()), S_OK);
    EXPECT_EQ(ReadAll(folder.File("error.log")), "");
    const int used[] = {0,   7,   8,   18,  19,  20,  21,  22,  23,  39,  48,  54,  55,  57,  60,  61,  66,
                        67,  68,  76,  81,  82,  83,  90,  91,  98,  99,  101, 103, 105, 108, 111, 112, 113,
                        114, 115, 116, 117, 122, 130, 140, 149, 152, STR_WINDOW_TITLE, STR_PAUSED, STR_VERSION};
    // The fallback entry is the last one, so a usable index must lie below it.
    for (int i : used) EXPECT_LT(i, manager.GetNotFoundIndex()) << i;
    EXPECT_STREQ(manager.GetText(STR_WINDOW_TITLE), L"Zobbo Nights");
    EXPECT_STREQ(manager.GetText(STR_VERSION), L"v1.1.05");
    const struct {
        int index;
        const wchar_t* placeholder;
    } templates[] = {{7, L"{%1}"},   {19, L"{%1}"},  {66, L"{%1}"},  {108, L"{%1}"}, {114, L"{%1}"},
                     {115, L"{%1}"}, {116, L"{%2}"}, {117, L"{%2}"}};
    // A text without its placeholder would go unnoticed at run time, since filling it in still
    // reports success.
    for (const auto& t : templates)
        EXPECT_NE(std::wstring(manager.GetText(t.index)).find(t.placeholder), std::wstring::npos) << t.index;
}

} // namespace
