/*
 * Checks the logger's exact record bytes, the message box and quit request of critical errors, and
 * the fallbacks when the log cannot be written, then the in-place text replacement and the program
 * folder query. The fixture freezes the clock, records message boxes in a vector and reads
 * error.log from a temporary user folder. Clock hook, box handler, quit request and g_szUserFolder
 * are shared by the whole process, so the fixture or the test that changes one has to put it back.
 * The later suites need no fixture and work on local buffers.
 */
#include "core/AppFolders.h"
#include "core/Logger.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Single digits on purpose: the expected "07:08:09" also shows that the parts are padded with
// zeros.
LogTimeOfDay FixedClock() {
    return {7, 8, 9};
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Box {
    std::wstring title, text;
    plat::MessageBoxKind kind;
};

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogClockHook(&FixedClock);
        // The handler captures this and writes to boxes, so it must be removed in TearDown before
        // the fixture is destroyed. Returning Ok at once keeps a test from waiting for a user.
        plat::SetMessageBoxHandler([this](const std::wstring& title, const std::wstring& text, plat::MessageBoxKind kind) {
            boxes.push_back({title, text, kind});
            return plat::MessageBoxResult::Ok;
        });
        // Discards a request left pending by an earlier test, which would make the quit checks see
        // the wrong one.
        TakeQuitRequest();
    }
    void TearDown() override {
        SetLogClockHook(nullptr);
        plat::SetMessageBoxHandler({});
        TakeQuitRequest();
    }
    std::string Log() const { return ReadAll(user.File("error.log")); }

    TempFolder user;
    std::vector<Box> boxes;
};

// A record is time, tab, message, line break, level with file and line, line break; a warning
// neither opens a box nor asks to quit.
TEST_F(LoggerTest, WarningRecordBytes) {
    LogError(-2, "src/media/Thing.cpp", 42, L"Could not load %s (%d)", L"font_big.bsx", 3);
    EXPECT_EQ(Log(), "07:08:09\tCould not load font_big.bsx (3)\r\nWARNING in src/media/Thing.cpp line 42\r\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(IsQuitRequestPending());
}

TEST_F(LoggerTest, EveryLevelOtherThanMinusThreeIsAWarning) {
    LogError(-1, "a.cpp", 1, L"one");
    LogError(0, "a.cpp", 2, L"two");
    EXPECT_EQ(Log(), "07:08:09\tone\r\nWARNING in a.cpp line 1\r\n07:08:09\ttwo\r\nWARNING in a.cpp line 2\r\n");
    EXPECT_TRUE(boxes.empty());
}

// The box shows the message and location without the time, uses bare line feeds where the log has
// CR LF, and adds the exit notice. The level itself becomes the quit code.
TEST_F(LoggerTest, CriticalRecordShowsTheBoxAndPostsQuit) {
    LogError(-3, "src/framework/Main.cpp", 7, L"Could not load controls! Exiting!");
    EXPECT_EQ(Log(), "07:08:09\tCould not load controls! Exiting!\r\nCRITICAL ERROR in src/framework/Main.cpp line 7\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"Critical Error!");
    EXPECT_EQ(boxes[0].kind, plat::MessageBoxKind::CriticalError);
    EXPECT_EQ(boxes[0].text, L"Could not load controls! Exiting!\nCRITICAL ERROR in src/framework/Main.cpp line 7\n"
                             L"\nThe Application will now exit!\n");
    int code = 0;
    EXPECT_TRUE(TakeQuitRequest(&code));
    EXPECT_EQ(code, -3);
    // Taking a request clears it, so one critical error leads to one quit.
    EXPECT_FALSE(TakeQuitRequest(&code));  // consumed
}

// Message and suffix share 2047 characters; the time stamp is not counted. With 2040 used, 7
// remain, which hold a line feed and "WARNIN". The line feed counts as one character because it
// becomes CR LF only when written.
TEST_F(LoggerTest, MessageIsCutAt2047CharactersAndSuffixFitsWhatIsLeft) {
    struct Case {
        size_t length;
        std::string tail;  // what follows the message characters in the record
    } cases[] = {
        {3000, ""},                              // already full: no suffix
        {2047, ""},
        {2040, "\r\nWARNIN"},                    // suffix cut to the 7 characters left
        {10, "\r\nWARNING in f.cpp line 5\r\n"},  // whole suffix
    };
    for (const Case& c : cases) {
        std::filesystem::remove(user.File("error.log"));
        LogError(-2, "f.cpp", 5, L"%s", std::wstring(c.length, L'x'));
        const size_t kept = std::min<size_t>(c.length, 2047);
        EXPECT_EQ(Log(), "07:08:09\t" + std::string(kept, 'x') + c.tail) << c.length;
    }
}

// The box text has the same 2047 limit: after 2045 characters just the line feed and "C" fit, and
// the exit notice is lost.
TEST_F(LoggerTest, CriticalBoxTextStaysWithinTheLimit) {
    LogError(-3, "f.cpp", 5, L"%s", std::wstring(2045, L'y'));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::wstring(2045, L'y') + L"\nC");
}

// The message's own line feed is converted as well as those of the suffix. U+00FC, one wide
// character, is stored as the two bytes C3 BC.
TEST_F(LoggerTest, WideTextIsStoredAsUtf8AndLineFeedsAsCrLf) {
    LogError(-2, "f.cpp", 1, L"Profil \u00AB%s\u00BB\nzweite Zeile", L"J\u00FCrgen");
    EXPECT_EQ(Log(), "07:08:09\tProfil \xC2\xAB" "J\xC3\xBCrgen\xC2\xBB\r\nzweite Zeile\r\nWARNING in f.cpp line 1\r\n");
}

// A string given for %d yields the raw format text in place of the message, so the record still
// tells where it came from.
TEST_F(LoggerTest, FormatMismatchLogsTheFormatText) {
    LogError(-2, "f.cpp", 1, L"count %d", L"not a number");
    EXPECT_EQ(Log(), "07:08:09\tcount %d\r\nWARNING in f.cpp line 1\r\n");
}

// These add no level, location or closing line break, so the second record ends right after the 6
// because its format has no line feed.
TEST_F(LoggerTest, DirectWritersAddTimeAndTabOnly) {
    AppendErrorLogA("documents folder query failed with %d\n", 5);
    AppendErrorLogW(L"%s and %d", L"wide", 6);
    EXPECT_EQ(Log(), "07:08:09\tdocuments folder query failed with 5\r\n07:08:09\twide and 6");
}

TEST_F(LoggerTest, RecordBeforeTheUserFolderIsKnownGoesToTheCurrentDirectory) {
    const std::filesystem::path previous = std::filesystem::current_path();
    // Copies the text, since the global buffer itself is overwritten below.
    const std::wstring saved = g_szUserFolder;
    std::filesystem::create_directory(user.File("cwd"));
    std::filesystem::current_path(user.File("cwd"));
    // With an empty folder the log path is the bare file name, which resolves against the current
    // directory.
    g_szUserFolder[0] = L'\0';
    LogError(-2, "f.cpp", 3, L"early");
    std::filesystem::current_path(previous);
    // The extra character is the terminator, without which remains of a longer path could follow
    // the restored one.
    std::wmemcpy(g_szUserFolder, saved.c_str(), saved.size() + 1);
    EXPECT_EQ(ReadAll(user.File("cwd/error.log")), "07:08:09\tearly\r\nWARNING in f.cpp line 3\r\n");
    EXPECT_EQ(Log(), "");
}

// A log that cannot be written (the folder is gone, the disk full or read
// only) used to lose the record with the failure it told of: the record
// goes to standard error instead, time stamp and all.
TEST_F(LoggerTest, UnwritableLogWritesTheRecordToStandardError) {
    const std::wstring saved = g_szUserFolder;
    const std::wstring missing = user.WideFile(L"no/such/folder/");
    std::wmemcpy(g_szUserFolder, missing.c_str(), missing.size() + 1);
    testing::internal::CaptureStderr();
    // One warning and one critical record: both must reach standard error, and the critical one
    // must still open its box and post the quit.
    LogError(-2, "f.cpp", 3, L"lost");
    LogError(-3, "f.cpp", 4, L"lost but still critical");
    const std::string err = testing::internal::GetCapturedStderr();
    std::wmemcpy(g_szUserFolder, saved.c_str(), saved.size() + 1);
    // The logger must not create missing folders to get its file written.
    EXPECT_FALSE(std::filesystem::exists(user.File("no")));
    // Standard error gets bare line feeds, unlike the CR LF of the log file.
    EXPECT_NE(err.find("07:08:09\tlost\nWARNING in f.cpp line 3\n"), std::string::npos) << err;
    EXPECT_NE(err.find("07:08:09\tlost but still critical\nCRITICAL ERROR in f.cpp line 4\n"), std::string::npos)
        << err;
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(TakeQuitRequest());
}

TEST_F(LoggerTest, LogPathThatDoesNotFitIsNotCut) {
    // A user folder of 252 characters: "<folder>error.log" needs 261 with its terminator.
    std::string folder = user.Path();
    folder += std::string(252 - folder.size() - 1, 'u') + "/";
    ASSERT_EQ(folder.size(), 252u);
    std::filesystem::create_directories(folder);
    const std::wstring saved = g_szUserFolder;
    // Widens byte by byte, which gives the right path as long as it is plain ASCII.
    const std::wstring wide(folder.begin(), folder.end());
    std::wmemcpy(g_szUserFolder, wide.c_str(), wide.size() + 1);
    LogError(-2, "f.cpp", 1, L"nowhere to go");
    std::wmemcpy(g_szUserFolder, saved.c_str(), saved.size() + 1);
    // A path cut to fit would have left a file with a shortened name in this folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(ReplaceAllTest, ReplacesEveryOccurrence) {
    // Searching goes on behind the inserted text, so a replacement holding the pattern is not
    // expanded again: "{%1}{%1}" with each part doubled gives four, not more. An empty pattern
    // changes nothing.
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        const wchar_t* replacement;
        const wchar_t* result;
    } cases[] = {
        {L"a {%1} b {%1}", L"{%1}", L"7", L"a 7 b 7"},
        {L"no placeholder here", L"{%1}", L"7", L"no placeholder here"},
        {L"{%1}{%2}{%1}", L"{%1}", L"", L"{%2}"},
        {L"x{%1}y", L"{%1}", L"<{%1}>", L"x<{%1}>y"},  // replacement holding the pattern: no endless loop
        {L"{%1}{%1}", L"{%1}", L"{%1}{%1}", L"{%1}{%1}{%1}{%1}"},
        {L"abc", L"", L"z", L"abc"},
    };
    for (const Case& c : cases) {
        // The call without a size assumes a buffer of this many characters, so a smaller array
        // must pass its own size.
        wchar_t buf[REPLACE_ALL_BUFFER_CHARS];
        std::wcscpy(buf, c.text);
        ReplaceAll(buf, c.pattern, c.replacement);
        EXPECT_STREQ(buf, c.result) << c.text;
    }
}

// The second placeholder starts after more than 1000 characters and must still be found, with the
// long tail between the two kept whole.
TEST(ReplaceAllTest, KeepsTextFollowingAPlaceholderBeyond259Characters) {
    const std::wstring tail(1000, L't');
    std::vector<wchar_t> buf(REPLACE_ALL_BUFFER_CHARS);
    std::wcscpy(buf.data(), (L"{%1}" + tail + L"{%1}").c_str());
    ReplaceAll(buf.data(), L"{%1}", L"Level 12");
    EXPECT_EQ(std::wstring(buf.data()), L"Level 12" + tail + L"Level 12");
}

TEST(ReplaceAllTest, CutsOnlyTheWholeResultAtTheBuffer) {
    std::vector<wchar_t> buf(REPLACE_ALL_BUFFER_CHARS);
    std::wstring text;
    // 4000 characters that would grow to 8000, more than the buffer holds; the result is cut to
    // leave room for the terminator.
    for (int i = 0; i < 1000; ++i) text += L"{%1}";
    std::wcscpy(buf.data(), text.c_str());
    ReplaceAll(buf.data(), L"{%1}", L"abcdefgh");
    const std::wstring result(buf.data());
    ASSERT_EQ(result.size(), REPLACE_ALL_BUFFER_CHARS - 1);
    EXPECT_EQ(result.substr(0, 16), L"abcdefghabcdefgh");
    // A small buffer is never written past.
    wchar_t small[8] = L"ab{%1}";
    // Eight places hold seven characters and the terminator: "ab" and the first five digits.
    ReplaceAll(small, L"{%1}", L"0123456789", 8);
    EXPECT_STREQ(small, L"ab01234");
}

TEST(ExeDirectoryTest, IsTheProgramFolderWithItsTrailingSlash) {
    wchar_t buf[MAX_PATH_CHARS];
    ASSERT_TRUE(GetExeDirectory(buf, MAX_PATH_CHARS));
    const std::wstring dir = buf;
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), L'/');
    char exe[4096] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string expected = std::filesystem::path(exe).parent_path().string() + "/";
    EXPECT_EQ(std::string(dir.begin(), dir.end()), expected);
}

TEST(ExeDirectoryTest, TooSmallBufferFailsInsteadOfCutting) {
    // Starts with text in it, so the empty result shows that a failure clears the buffer instead
    // of leaving old contents or part of a path.
    wchar_t buf[4] = L"old";
    EXPECT_FALSE(GetExeDirectory(buf, 4));
    EXPECT_STREQ(buf, L"");
}

} // namespace
