/*
 * Runs the shared hash step over text or bytes, starting from 5381, so that a hash made here
 * equals the one HashedString stores for the same non-empty text of up to 255 characters. "A"
 * gives 5381 * 33 + 97 = 177670.
 */
#include "core/HashedString.h"

#include "core/TextConvert.h"

using name_hash_detail::kStart;
using name_hash_detail::Step;
using name_hash_detail::StepWide;

uint32_t GetStringHash(const wchar_t* text) {
    uint32_t h = kStart;
    if (!text) return h;
    for (; *text; ++text) h = StepWide(h, *text);
    return h;
}

uint32_t GetStringHashW(const wchar_t* text, int count) {
    uint32_t h = kStart;
    if (!text) return h;
    for (int i = 0; i < count; ++i) h = StepWide(h, text[i]);
    return h;
}

uint32_t GetStringHashA(const char* bytes, int count) {
    uint32_t h = kStart;
    if (!bytes) return h;
    for (int i = 0; i < count; ++i) {
        // Signed, as the data files' signatures were made: 0x80-0xFF add -128..-1.
        const auto c = static_cast<int32_t>(static_cast<signed char>(bytes[i]));
        // A negative byte becomes a large unsigned number here, so it cannot fall in the A-Z range
        // that Step lowers.
        h = Step(h, static_cast<uint32_t>(c));
    }
    return h;
}

void HashedString::SetFromNarrow(const char* source) {
    if (!source) {
        Set(nullptr);
        return;
    }
    Set(Utf8ToWide(source).c_str());
}
