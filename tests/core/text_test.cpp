/*
 * Compares the output of the wide-text formatter and of the wide, UTF-8 and path conversions with
 * literal strings. The formatter tests cover arguments that match their format, narrow and enum
 * arguments, mismatches and a fixed-size buffer. The conversion test goes both ways and then feeds
 * in malformed text. The tests share no state and can run in any order.
 */
#include "core/HashedString.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideFormatTest, PercentSTakesEveryFormOfWideText) {
    const std::wstring folder = L"/data/";
    const HashedString name(L"level7");
    EXPECT_EQ(WFormat(L"%slevels/level%d.zob", folder, 12), L"/data/levels/level12.zob");
    EXPECT_EQ(WFormat(L"%s|%s|%s", L"ptr", folder, name), L"ptr|/data/|level7");
    EXPECT_EQ(WFormat(L"%d/%d", 3, 10), L"3/10");
    EXPECT_EQ(WFormat(L"%02d:%02d", 1, 5), L"01:05");
    EXPECT_EQ(WFormat(L"%f", 0.5f), L"0.500000");
    EXPECT_EQ(WFormat(L"%u %x %c %%", 4000000000u, 255, L'\u00E9'), L"4000000000 ff \u00E9 %");
    EXPECT_EQ(WFormat(L"\u00DC%s", L"\U0001F600"), L"\u00DC\U0001F600");
}

TEST(WideFormatTest, NarrowTextAndEnumsAreConverted) {
    enum Kind { KindA = 3 };
    const std::string file = "src/caf\xC3\xA9.cpp";
    const char* null = nullptr;
    EXPECT_EQ(WFormat(L"%s|%s|%s|%d", "narrow", file, null, KindA), L"narrow|src/caf\u00E9.cpp|(null)|3");
}

TEST(WideFormatTest, MismatchedArgumentsGiveAnEmptyResult) {
    // Starts non-empty, so the check below proves that the failed call cleared the string.
    std::wstring out = L"x";
    EXPECT_FALSE(WFormatTo(out, L"%d", L"text"));
    EXPECT_EQ(out, L"");
    EXPECT_EQ(WFormat(L"%d %d", 1), L"");
    EXPECT_FALSE(WFormatTo(out, nullptr));
}

TEST(WideFormatTest, BufferFormFailsInsteadOfCutting) {
    wchar_t buf[260];
    // 259 characters plus the terminator fill all 260 elements, so this is the longest text that
    // fits. Adding ".hash" makes 264, and the buffer then holds an empty string, not the first 259
    // characters.
    const std::wstring fits(259, L'a');
    EXPECT_TRUE(WFormatBuf(buf, 260, L"%s", fits));
    EXPECT_EQ(std::wstring(buf), fits);
    EXPECT_FALSE(WFormatBuf(buf, 260, L"%s.hash", fits));
    EXPECT_STREQ(buf, L"");
    EXPECT_FALSE(WFormatBuf(buf, 0, L"x"));
}

TEST(TextConvertTest, RoundTripsAndReplacesBrokenSequences) {
    const std::wstring wide = L"Caf\u00E9 \u20AC \U0001F600";
    const std::string utf8 = WideToUtf8(wide);
    EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    // Some inputs are split into two literals because a hex escape would otherwise take the
    // following A or b as another digit.
    struct Case {
        std::string in;
        std::wstring out;
    } broken[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},
        {"\xC3" "A", L"\uFFFDA"},
        {"\xE0\x80\x80", L"\uFFFD"},  // overlong
        {"\xED\xA0\x80", L"\uFFFD"},  // surrogate
    };
    for (const Case& c : broken) EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.in;
    // A lone surrogate has no UTF-8 form, so it becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToPath(L"/tmp/\u00E9.dat"), "/tmp/\xC3\xA9.dat");
    EXPECT_EQ(WideToPath(nullptr), "");
}

} // namespace
