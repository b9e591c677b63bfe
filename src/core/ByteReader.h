#pragma once
// Little-endian readers and writers over memory, used by every binary file
// parser and writer. A read past the end returns 0 and turns ok() false for
// good, so a parser reads a whole record and checks once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int8_t I8() { return static_cast<int8_t>(U8()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();

    // A fixed field of `units` little-endian UTF-16 units; the text ends at
    // the first 0 unit. Surrogate pairs become one wide character.
    std::wstring Utf16(size_t units);

    // Copies n bytes; false (and dst zeroed) when fewer remain.
    bool Bytes(void* dst, size_t n);

    // Skipping past the end is a short read.
    void Skip(size_t n);

    size_t Remaining() const { return m_bytes.size() - m_pos; }
    size_t Position() const { return m_pos; }
    bool ok() const { return m_ok; }

private:
    bool Take(size_t n, const uint8_t** out);

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);

    // A fixed field of `units` UTF-16 units: the text (cut so that a 0 unit
    // always ends it), then 0 units up to the field size.
    void Utf16(const std::wstring& text, size_t units);

    void Bytes(const void* src, size_t n);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t>& bytes() { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};
