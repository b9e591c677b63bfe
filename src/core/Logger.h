#pragma once
// The failure channel: LogError writes a record to error.log in the per-user
// folder and, for a critical failure (level -3), shows the critical error box
// and asks the message pump to quit. Logging never fails its caller; a record
// that error.log cannot take is written to standard error instead.
//
// Levels: -3 critical; every other level (-2, -1) is a warning.
//
// error.log record: local time "hh:mm:ss", a tab, the message. Line feeds are
// stored as CR LF. A LogError message ends with its suffix line
// "\nWARNING in <file> line <n>\n" or "\nCRITICAL ERROR in <file> line <n>\n".

#include "core/WideFormat.h"

#include <cstddef>
#include <string>

inline constexpr int LOG_MESSAGE_MAX_CHARS = 2047;  // the message buffer holds 2,048 with the terminator
inline constexpr size_t REPLACE_ALL_BUFFER_CHARS = 4096;

// LogError with an already formatted message (cut to 2,047 characters here).
void LogErrorMessage(int level, const char* sourcePath, int line, const std::wstring& message);

// LogError(level, __FILE__, __LINE__, L"format %s %d", args...): a wide
// printf-style format (see WideFormat.h). When the format does not match its
// arguments, the format text itself is logged.
template <typename... Args>
void LogError(int level, const char* sourcePath, int line, const wchar_t* format, const Args&... args) {
    std::wstring message;
    if (!WFormatTo(message, format, args...)) message = format ? format : L"";
    LogErrorMessage(level, sourcePath, line, message);
}

// Direct writers of one error.log record (time, tab, text) for the places that
// log outside LogError.
void AppendErrorLogTextA(const std::string& text);   // UTF-8 text
void AppendErrorLogTextW(const std::wstring& text);  // stored as UTF-8

// Narrow printf-style format (fmt::sprintf rules, %s takes narrow text).
template <typename... Args>
void AppendErrorLogA(const char* format, const Args&... args) {
    if (!format) return;
    std::string text;
    try {
        text = fmt::sprintf(format, args...);
    } catch (const std::exception&) {
        text = format;
    }
    AppendErrorLogTextA(text);
}

// Wide printf-style format (WideFormat.h rules).
template <typename... Args>
void AppendErrorLogW(const wchar_t* format, const Args&... args) {
    std::wstring text;
    if (!WFormatTo(text, format, args...)) text = format ? format : L"";
    AppendErrorLogTextW(text);
}

// The time of day written at the start of each record. Tests inject a fixed
// clock; nullptr restores the local time.
struct LogTimeOfDay {
    int hour;
    int minute;
    int second;
};
using LogClockHook = LogTimeOfDay (*)();
void SetLogClockHook(LogClockHook hook);

// The program's "post the quit message": a critical LogError posts -3; Alt+F4,
// the window's destruction and the exit dialog post 0. The framework's message
// loop calls TakeQuitRequest at every look at its queue; true means a quit was
// posted since the last call (the request is consumed) and *exitCode receives
// the code of the latest post. The code is not the program's exit code: that
// stays the framework's.
void PostQuitRequest(int exitCode);
bool IsQuitRequestPending();
bool TakeQuitRequest(int* exitCode = nullptr);

// The program's folder with its trailing '/', into buffer (capacity in
// characters, terminator included). A folder that does not fit leaves the
// buffer empty and returns false.
bool GetExeDirectory(wchar_t* buffer, int capacity);

// Replaces every occurrence of pattern in text (a zero-terminated buffer of
// capacity characters) by replacement. The search goes on after each inserted
// replacement, so a replacement that contains the pattern is not replaced
// again; a result longer than capacity - 1 characters is cut there. An empty
// pattern changes nothing.
void ReplaceAll(wchar_t* text, const wchar_t* pattern, const wchar_t* replacement,
                size_t capacity = REPLACE_ALL_BUFFER_CHARS);
