#pragma once
// The one conversion between wide text (wchar_t, UTF-32 on Linux) and UTF-8:
// the platform hands UTF-8 to the system (window titles, message boxes) and
// the layers above use it for pugixml and file names.

#include <string>
#include <string_view>

namespace plat {

// Invalid code points become U+FFFD; a surrogate pair that arrives as two
// units (text read from UTF-16) becomes one character.
std::string Utf8FromWide(std::wstring_view text);

// Invalid or truncated sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

} // namespace plat
