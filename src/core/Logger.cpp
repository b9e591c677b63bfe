#include "core/Logger.h"

#include "core/AppFolders.h"
#include "core/TextConvert.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <ctime>
#include <cwchar>

namespace {

LogClockHook g_logClock = nullptr;
bool g_quitPending = false;
int g_quitCode = 0;

LogTimeOfDay LocalTimeOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

// Appends piece to message, cut so that the whole stays within the message
// limit; nothing when the message is already full.
void AppendBounded(std::wstring& message, const std::wstring& piece) {
    if (message.size() >= static_cast<size_t>(LOG_MESSAGE_MAX_CHARS)) return;
    message.append(piece, 0, LOG_MESSAGE_MAX_CHARS - message.size());
}

// One record: time, tab, text, each line feed stored as CR LF (the log was a
// text-mode file). When error.log cannot be written (a full or read-only
// disk, a folder that is gone), the record goes to standard error instead,
// so the failure it tells of is not lost with it.
void WriteRecord(const std::string& utf8) {
    const LogTimeOfDay t = g_logClock ? g_logClock() : LocalTimeOfDay();
    const std::string stamp = fmt::sprintf("%02d:%02d:%02d\t", t.hour, t.minute, t.second);
    std::wstring path;
    FILE* file = nullptr;
    if (WFormatTo(path, L"%serror.log", g_szUserFolder) && path.size() < static_cast<size_t>(MAX_PATH_CHARS))
        file = std::fopen(WideToPath(path.c_str()).c_str(), "ab");
    if (file) {
        std::string record = stamp;
        record.reserve(record.size() + utf8.size() + 16);
        for (char c : utf8) {
            if (c == '\n') record += '\r';
            record += c;
        }
        const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
        if (std::fclose(file) == 0 && written) return;
    }
    std::fprintf(stderr, "%s%s%s", stamp.c_str(), utf8.c_str(), !utf8.empty() && utf8.back() == '\n' ? "" : "\n");
    std::fflush(stderr);
}

} // namespace

void SetLogClockHook(LogClockHook hook) {
    g_logClock = hook;
}

void AppendErrorLogTextA(const std::string& text) {
    WriteRecord(text);
}

void AppendErrorLogTextW(const std::wstring& text) {
    WriteRecord(WideToUtf8(text));
}

void LogErrorMessage(int level, const char* sourcePath, int line, const std::wstring& formatted) {
    std::wstring message = formatted.substr(0, LOG_MESSAGE_MAX_CHARS);

    std::wstring path = Utf8ToWide(sourcePath ? sourcePath : "");
    if (path.size() > static_cast<size_t>(MAX_PATH_CHARS - 1)) path.resize(MAX_PATH_CHARS - 1);

    const bool critical = level == -3;
    std::wstring suffix = WFormat(critical ? L"\nCRITICAL ERROR in %s line %d\n" : L"\nWARNING in %s line %d\n", path, line);
    if (suffix.size() > static_cast<size_t>(MAX_PATH_CHARS - 1)) suffix.resize(MAX_PATH_CHARS - 1);
    AppendBounded(message, suffix);

    AppendErrorLogW(L"%s", message);
    if (!critical) return;

    AppendBounded(message, L"\nThe Application will now exit!\n");
    plat::ShowMessageBox(L"Critical Error!", message, plat::MessageBoxKind::CriticalError);
    PostQuitRequest(-3);
}

void PostQuitRequest(int exitCode) {
    g_quitPending = true;
    g_quitCode = exitCode;
}

bool IsQuitRequestPending() {
    return g_quitPending;
}

bool TakeQuitRequest(int* exitCode) {
    if (!g_quitPending) return false;
    if (exitCode) *exitCode = g_quitCode;
    g_quitPending = false;
    return true;
}

bool GetExeDirectory(wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return false;
    buffer[0] = L'\0';
    std::wstring folder = Utf8ToWide(plat::ProgramFolder());
    const size_t slash = folder.rfind(L'/');
    // Keep the text up to and with the last separator; without one only the
    // first character stays.
    folder.resize(slash == std::wstring::npos ? (folder.empty() ? 0 : 1) : slash + 1);
    if (folder.size() >= static_cast<size_t>(capacity)) return false;
    std::wmemcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}

void ReplaceAll(wchar_t* text, const wchar_t* pattern, const wchar_t* replacement, size_t capacity) {
    if (!text || !pattern || !*pattern || capacity == 0) return;
    const size_t limit = capacity - 1;
    std::wstring work(text, wcsnlen(text, limit));
    const std::wstring_view pat(pattern);
    const std::wstring_view rep(replacement ? replacement : L"");

    size_t found = work.find(pat);
    if (found == std::wstring::npos) return;
    while (found != std::wstring::npos && found < limit) {
        work.replace(found, pat.size(), rep);
        // Go on after the inserted text, so a replacement that contains the
        // pattern is not replaced again.
        found = work.find(pat, found + rep.size());
    }
    if (work.size() > limit) work.resize(limit);
    std::wmemcpy(text, work.c_str(), work.size() + 1);
}
