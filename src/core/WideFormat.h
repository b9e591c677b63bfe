#pragma once
// The one printf-style formatter for wide text. The formats keep the game's
// conventions: %s takes wide text (const wchar_t*, std::wstring, or anything
// with a c_str() returning const wchar_t*, such as HashedString), %d/%u/%x
// integers, %f/%g floats, %c a character. Narrow text (UTF-8 const char*,
// std::string) given to %s is converted to wide text; enums print as their
// numbers. Never hand wide text to glibc's
// swprintf: it reads %s as narrow text.

#include "core/TextConvert.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <cstddef>
#include <cwchar>
#include <string>
#include <type_traits>
#include <utility>

namespace wideformat_detail {

template <typename T>
concept HasWideCStr = requires(const T& v) {
    { v.c_str() } -> std::convertible_to<const wchar_t*>;
};

// Wide-text objects go to fmt as plain pointers so one %s serves every form.
template <typename T>
decltype(auto) Arg(const T& v) {
    if constexpr (HasWideCStr<T>)
        return static_cast<const wchar_t*>(v.c_str());
    else if constexpr (std::is_convertible_v<const T&, const char*>) {
        const char* narrow = v;
        return Utf8ToWide(narrow ? std::string_view(narrow) : std::string_view("(null)"));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
        return Utf8ToWide(v);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(v);
    else
        return (v);
}

} // namespace wideformat_detail

// Formats into out; false (out empty) when the format and the arguments do
// not match.
template <typename... Args>
bool WFormatTo(std::wstring& out, const wchar_t* format, const Args&... args) {
    out.clear();
    if (!format) return false;
    try {
        out = fmt::sprintf(std::wstring_view(format), wideformat_detail::Arg(args)...);
        return true;
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
}

// The formatted text; empty when the format and the arguments do not match.
template <typename... Args>
std::wstring WFormat(const wchar_t* format, const Args&... args) {
    std::wstring out;
    WFormatTo(out, format, args...);
    return out;
}

// Formats into a fixed buffer of capacity characters (terminator included).
// A result that does not fit is an error, not a cut text: the buffer is left
// empty and false returned, so a cut-off path is never opened.
template <typename... Args>
bool WFormatBuf(wchar_t* buf, size_t capacity, const wchar_t* format, const Args&... args) {
    if (!buf || capacity == 0) return false;
    buf[0] = L'\0';
    std::wstring out;
    if (!WFormatTo(out, format, args...) || out.size() >= capacity) return false;
    std::wmemcpy(buf, out.c_str(), out.size() + 1);
    return true;
}
