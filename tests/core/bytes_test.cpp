/*
 * Checks the little-endian byte reader and writer against fixed byte lists and against each other,
 * and then the size and capacity rules of the growable array. A reader moves through its bytes in
 * call order and keeps a failure once it has happened, so a caller can read a whole record and ask
 * ok() once at the end.
 */
#include "core/ByteReader.h"
#include "core/GrowableArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteReaderTest, ReadsLittleEndianFields) {
    const std::vector<uint8_t> bytes = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                                        0x00, 0x00, 0xC0, 0x3F, 0xFF, 0x80};
    // The reads use 1 + 2 + 4 + 4 + 4 + 1 = 16 of the 17 bytes, so one remains. The float comes
    // from 00 00 C0 3F, which is 0x3FC00000, or 1.5.
    ByteReader r(bytes);
    EXPECT_EQ(r.U8(), 0x7F);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_FLOAT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.I8(), -1);
    EXPECT_EQ(r.Remaining(), 1u);
    EXPECT_TRUE(r.ok());
}

TEST(ByteReaderTest, ShortReadReturnsZeroAndStaysFailed) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    ByteReader r(bytes);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // one byte left: no partial value
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(r.U8(), 0);  // later reads fail too, even ones that would fit nothing
    EXPECT_FALSE(r.ok());

    ByteReader skip(bytes);
    skip.Skip(2);
    EXPECT_TRUE(skip.ok());
    skip.Skip(2);
    EXPECT_FALSE(skip.ok());

    ByteReader empty;
    EXPECT_EQ(empty.F32(), 0.0f);
    EXPECT_FALSE(empty.ok());

    uint8_t out[4] = {9, 9, 9, 9};
    ByteReader b(bytes);
    // A failed copy clears the destination, so the caller does not go on with stale data.
    EXPECT_FALSE(b.Bytes(out, 4));
    EXPECT_EQ(out[0], 0);
}

TEST(ByteReaderTest, FixedUtf16FieldRoundTrips) {
    ByteWriter w;
    w.Utf16(L"J\u00FCrgen \U0001F600", 16);
    // The marker behind the field shows that the reader skips all 16 units, padding included, and
    // not just the text. The emoji takes two of those units as a surrogate pair.
    w.U32(0xCAFEBABE);
    ASSERT_EQ(w.size(), 16u * 2 + 4);
    ByteReader r(w.bytes());
    EXPECT_EQ(r.Utf16(16), L"J\u00FCrgen \U0001F600");
    EXPECT_EQ(r.U32(), 0xCAFEBABEu);
    EXPECT_TRUE(r.ok());
}

TEST(ByteReaderTest, Utf16FieldAlwaysKeepsItsTerminator) {
    ByteWriter w;
    // Four units hold three characters and the terminator, so the text is cut to "abc".
    w.Utf16(L"abcdef", 4);
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(w.bytes()[6], 0);
    EXPECT_EQ(w.bytes()[7], 0);
    ByteReader r(w.bytes());
    EXPECT_EQ(r.Utf16(4), L"abc");
    ByteReader tooShort(w.bytes());
    EXPECT_EQ(tooShort.Utf16(5), L"");
    EXPECT_FALSE(tooShort.ok());
}

TEST(ByteWriterTest, WritesLittleEndian) {
    ByteWriter w;
    w.U8(0xAB);
    w.U16(0x1234);
    w.I32(-2);
    w.F32(1.5f);
    const std::vector<uint8_t> expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F};
    EXPECT_EQ(w.bytes(), expected);
}

TEST(GrowableArrayTest, CapacityGrowsByTheRule) {
    struct Step {
        int size;
        int capacity;
    } steps[] = {{1, 16}, {16, 16}, {17, 32}, {40, 64}, {200, 200}, {201, 400}, {3, 400}};
    GrowableArray<int> a;
    for (const Step& s : steps) {
        ASSERT_EQ(a.SetSize(s.size), S_OK);
        EXPECT_EQ(a.GetSize(), s.size);
        EXPECT_EQ(a.GetCapacity(), s.capacity) << s.size;
    }
    EXPECT_EQ(a.SetSize(0), S_OK);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(GrowableArrayTest, NegativeSizeIsAnInvalidArgument) {
    GrowableArray<int> a;
    a.Add(5);
    EXPECT_EQ(a.SetSize(-1), E_INVALIDARG);
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], 5);
}

TEST(GrowableArrayTest, AddRemoveKeepOrderAndNewSlotsAreZero) {
    GrowableArray<int> a;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(a.Add(i), S_OK);
    EXPECT_EQ(a.GetCapacity(), 64);
    EXPECT_EQ(a.Remove(0), S_OK);
    // After the first removal index 10 holds 11, so that value disappears. 38 elements remain and
    // index 38 is just past the end.
    EXPECT_EQ(a.Remove(10), S_OK);
    EXPECT_EQ(a.Remove(38), E_INVALIDARG);
    EXPECT_EQ(a.Remove(-1), E_INVALIDARG);
    ASSERT_EQ(a.GetSize(), 38);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[9], 10);
    EXPECT_EQ(a[10], 12);
    EXPECT_EQ(a.IndexOf(39), 37);
    EXPECT_EQ(a.IndexOf(11), -1);
    a.SetSize(2);
    // Slot 4 held a value before the shrink, so growing again must clear it and not bring the old
    // one back.
    a.SetSize(5);
    EXPECT_EQ(a[4], 0);
}

} // namespace
