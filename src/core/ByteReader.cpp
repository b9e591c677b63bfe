/*
 * Turns bytes into integers, floats and text and back, using shifts so that the host's byte order
 * does not matter. Reads go through Take, which checks the bounds, hands out a pointer into the
 * span and moves the position. The reader does not own its bytes, so they must outlive it. The
 * writer appends to its own vector.
 */
#include "core/ByteReader.h"

#include <cstring>

bool ByteReader::Take(size_t n, const uint8_t** out) {
    if (!m_ok || n > Remaining()) {
        // A short read also uses up what is left, so Remaining() becomes 0 and no later read can
        // pick up data at a wrong offset.
        m_ok = false;
        m_pos = m_bytes.size();
        return false;
    }
    *out = m_bytes.data() + m_pos;
    m_pos += n;
    return true;
}

uint8_t ByteReader::U8() {
    const uint8_t* p;
    return Take(1, &p) ? p[0] : 0;
}

uint16_t ByteReader::U16() {
    const uint8_t* p;
    if (!Take(2, &p)) return 0;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::U32() {
    const uint8_t* p;
    if (!Take(4, &p)) return 0;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

float ByteReader::F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::wstring ByteReader::Utf16(size_t units) {
    const uint8_t* p;
    // Comparing with half the remainder first keeps units * 2 from overflowing size_t.
    if (units > Remaining() / 2 || !Take(units * 2, &p)) {
        m_ok = false;
        m_pos = m_bytes.size();
        return {};
    }
    std::wstring out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = p[2 * i] | (p[2 * i + 1] << 8);
        if (c == 0) break;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const uint32_t lo = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // For example, units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
                // surrogate without its partner is kept as it stands.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

bool ByteReader::Bytes(void* dst, size_t n) {
    const uint8_t* p;
    if (!Take(n, &p)) {
        if (dst && n) std::memset(dst, 0, n);
        return false;
    }
    if (n) std::memcpy(dst, p, n);
    return true;
}

void ByteReader::Skip(size_t n) {
    const uint8_t* p;
    Take(n, &p);
}

void ByteWriter::U16(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void ByteWriter::Utf16(const std::wstring& text, size_t units) {
    if (units == 0) return;
    size_t written = 0;
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c == 0) break;
        if (c > 0xFFFF && c <= 0x10FFFF) {
            // One unit is held back for the closing 0, so a field of 8 takes at most 7 units of
            // text. A pair that does not fit whole is dropped, not split.
            if (written + 2 > units - 1) break;
            c -= 0x10000;
            U16(static_cast<uint16_t>(0xD800 + (c >> 10)));
            U16(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
            written += 2;
        } else {
            if (written + 1 > units - 1) break;
            U16(static_cast<uint16_t>(c > 0x10FFFF ? 0xFFFD : c));
            written += 1;
        }
    }
    for (; written < units; ++written) U16(0);
}

void ByteWriter::Bytes(const void* src, size_t n) {
    if (!n) return;
    const auto* p = static_cast<const uint8_t*>(src);
    m_bytes.insert(m_bytes.end(), p, p + n);
}
