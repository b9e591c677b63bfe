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

// The code point whose sequence starts at text[i] (i < text.size()); i moves
// past the sequence. False for an invalid, overlong or truncated one, with i
// then at the byte that broke it (always at least one byte further).
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& c);

} // namespace plat
