#pragma once
// Conversions between the game's wide text (wchar_t, UTF-32 on Linux) and the
// UTF-8 the system, pugixml and file names use.

#include <string>
#include <string_view>

// Invalid code points become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Invalid or truncated sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

// A wide path to the narrow path handed to fopen and std::filesystem. Null
// gives the empty path.
std::string WideToPath(const wchar_t* path);
