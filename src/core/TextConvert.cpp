/*
 * Hands each conversion to the platform layer; the null check keeps a null path from becoming a
 * string_view.
 */
#include "core/TextConvert.h"

#include "platform/TextUtf8.h"

std::string WideToUtf8(std::wstring_view text) { return plat::Utf8FromWide(text); }

std::wstring Utf8ToWide(std::string_view text) { return plat::WideFromUtf8(text); }

std::string WideToPath(const wchar_t* path) {
    if (!path) return {};
    return WideToUtf8(path);
}
