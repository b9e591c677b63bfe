/*
 * Builds cursor and icon files in memory, byte by byte, and checks what ParseCursorFile makes of
 * them: size, hot spot, pixels, choice of entry and refusal of damaged input. MakeFile lays out
 * the header and directory and appends image data from MakeDib, PngBytes or the test itself. The
 * refusal cases each start from a small file and change one thing, so their offsets depend on that
 * layout. The last tests load Cursor objects from disk and follow which one is current.
 */
#include "platform/Cursor.h"
#include "platform/Texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Stores the low 16 bits with the low byte first, as the file format wants. Nothing checks the
// range, so the vector must already reach at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The defaults describe a valid 2x2 cursor with its hot spot inside. Tests fill the fields by
// position, so their order matters. When data is given, width and height still go into the
// directory.
struct EntrySpec {
    int width = 2;
    int height = 2;
    int hotX = 1;
    int hotY = 0;
    int bpp = 32;
    std::vector<uint8_t> data; // empty: made from width, height, bpp
};

// A bottom-up DIB whose dot (x, y) is 0xAARRGGBB = A:80+x, R:10*y, G:x, B:y,
// with an AND mask that clears dot (0, 0).
std::vector<uint8_t> MakeDib(int w, int h, int bpp) {
    // Rows are padded to whole 4-byte units. Three dots at 24 bits are 72 bits, which round up to
    // 12 bytes; the mask has one bit per dot, so the same row needs 4 bytes there.
    const size_t xorStride = ((size_t(w) * bpp + 31) / 32) * 4;
    const size_t andStride = ((size_t(w) + 31) / 32) * 4;
    std::vector<uint8_t> d(40 + xorStride * h + andStride * h, 0);
    Put32(d, 0, 40);
    Put32(d, 4, uint32_t(w));
    // The header's height counts the colour rows and the mask rows together, hence twice the image
    // height.
    Put32(d, 8, uint32_t(h * 2));
    Put16(d, 12, 1);
    Put16(d, 14, uint32_t(bpp));
    for (int y = 0; y < h; ++y) {
        // Row 0 is the top of the picture and goes last in memory.
        uint8_t* row = d.data() + 40 + xorStride * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + x * (bpp / 8);
            p[0] = uint8_t(y);
            p[1] = uint8_t(x);
            p[2] = uint8_t(10 * y);
            if (bpp == 32) p[3] = uint8_t(80 + x);
        }
    }
    uint8_t* mask = d.data() + 40 + xorStride * h;
    // The highest bit of a mask byte is the leftmost of its eight dots.
    mask[andStride * (h - 1)] = 0x80; // top row (stored last), first dot
    return d;
}

// Writes a 6-byte header, 16 bytes of directory per entry, then the image data in the same order.
// With one entry the data starts at byte 22. Type 2 is a cursor and 1 an icon.
std::vector<uint8_t> MakeFile(const std::vector<EntrySpec>& entries, uint16_t type = 2) {
    std::vector<uint8_t> f(6 + 16 * entries.size(), 0);
    Put16(f, 2, type);
    Put16(f, 4, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntrySpec& e = entries[i];
        std::vector<uint8_t> data = e.data.empty() ? MakeDib(e.width, e.height, e.bpp) : e.data;
        const size_t at = 6 + 16 * i;
        // The directory has one byte for each side, so 256 is stored as 0, which is how the format
        // writes 256.
        f[at] = uint8_t(e.width & 0xFF);
        f[at + 1] = uint8_t(e.height & 0xFF);
        // A cursor's directory entry keeps the hot spot in these two fields, which leaves no place
        // for the bit depth; that has to come from the image itself.
        Put16(f, at + 4, uint32_t(e.hotX));
        Put16(f, at + 6, uint32_t(e.hotY));
        Put32(f, at + 8, uint32_t(data.size()));
        // The offset is the file's length so far, so it must be written before the data is
        // appended.
        Put32(f, at + 12, uint32_t(f.size()));
        f.insert(f.end(), data.begin(), data.end());
    }
    return f;
}

// Goes through SavePng and a temporary file to get real PNG bytes. A failed save is reported, but
// the function still returns whatever it could read.
std::vector<uint8_t> PngBytes(int w, int h, uint32_t argb) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * h, argb);
    // One name per process: test runs of other builds share the temporary folder.
    const std::string path = ::testing::TempDir() + "cursor_test_entry_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(SavePng(path, img));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

} // namespace

TEST(CursorFile, Reads32BitEntryTopDownWithAlphaAndHotSpot) {
    const std::vector<uint8_t> file = MakeFile({EntrySpec{3, 2, 2, 1, 32, {}}});
    CursorImage img;
    std::string error;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img, &error)) << error;
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.hotX, 2);
    EXPECT_EQ(img.hotY, 1);
    ASSERT_EQ(img.pixels.size(), 6u);
    // Rows come out top first; the alpha channel is used as it stands.
    EXPECT_EQ(img.pixels[0], 0x50000000u);
    // Dot (2, 0) has alpha 80 + 2 = 0x52 and green 2. Dot (0, 0) above keeps its alpha of 0x50
    // although the mask marks it, so the mask is not applied when the entry has alpha.
    EXPECT_EQ(img.pixels[2], 0x52000200u);
    EXPECT_EQ(img.pixels[3 + 1], 0x510A0101u);
}

TEST(CursorFile, Reads24BitEntryWithTransparencyFromMask) {
    const std::vector<uint8_t> file = MakeFile({EntrySpec{2, 2, 0, 0, 24, {}}});
    CursorImage img;
    std::string error;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img, &error)) << error;
    EXPECT_EQ(img.pixels[0], 0u) << "the mask clears the top-left dot";
    // A 24-bit entry has no alpha, so dots the mask leaves alone come out as 0xFF. Index 2 below
    // is dot (0, 1), with red 10 and blue 1.
    EXPECT_EQ(img.pixels[1], 0xFF000100u);
    EXPECT_EQ(img.pixels[2], 0xFF0A0001u);
}

TEST(CursorFile, ReadsPngEntry) {
    const std::vector<uint8_t> file = MakeFile({EntrySpec{4, 4, 3, 3, 32, PngBytes(4, 4, 0xC0123456)}});
    CursorImage img;
    std::string error;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img, &error)) << error;
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.pixels[5], 0xC0123456u);
    // A PNG entry still takes its hot spot from the directory.
    EXPECT_EQ(img.hotX, 3);
}

TEST(CursorFile, PicksEntryNearest32AndDeeperColourOnTies) {
    // The two 32-dot entries tie on size and differ in depth. Their hot spots differ as well,
    // which shows which one was taken: 5, 6 would mean the 24-bit entry and 7, 8 the 32-bit one.
    const std::vector<uint8_t> file =
        MakeFile({EntrySpec{16, 16, 0, 0, 32, {}}, EntrySpec{32, 32, 5, 6, 24, {}}, EntrySpec{32, 32, 7, 8, 32, {}},
                  EntrySpec{48, 48, 0, 0, 32, {}}});
    CursorImage img;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img));
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.hotX, 7);
    EXPECT_EQ(img.hotY, 8);
}

TEST(CursorFile, IconHotSpotIsTheCentre) {
    // The directory fields hold zeros here, so 2 and 3 can only come from halving the 4x6 size.
    const std::vector<uint8_t> file = MakeFile({EntrySpec{4, 6, 0, 0, 32, {}}}, 1);
    CursorImage img;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img));
    EXPECT_EQ(img.hotX, 2);
    EXPECT_EQ(img.hotY, 3);
}

TEST(CursorFile, RefusesMalformedFiles) {
    // One 2x2 entry at 32 bits: 22 bytes of header and directory, then a 40-byte image header, 16
    // bytes of colour and 8 of mask, 86 in all. In the cases below, 6 + n is a directory field and
    // 22 + n a field of the image header.
    const std::vector<uint8_t> good = MakeFile({EntrySpec{}});
    struct Case {
        const char* name;
        // The makers capture the good file by reference and return a changed copy, so cases cannot
        // affect each other.
        std::function<std::vector<uint8_t>()> make;
    };
    // Some values are chosen to slip past a careless check. Offset 0xFFFFFFF0 plus the 64 data
    // bytes wraps in 32 bits to 48, which looks in range. A size of 86 is no more than the file's
    // length but runs past its end from offset 22. A hot spot of 2 is just outside a width of 2,
    // and a height of 3 cannot be halved into colour and mask.
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"header cut short", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 5); }},
        {"directory cut short", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 20); }},
        {"pixel data cut short", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 3); }},
        {"zero entries", [&] { auto b = good; Put16(b, 4, 0); return b; }},
        {"huge entry count", [&] { auto b = good; Put16(b, 4, 0xFFFF); return b; }},
        {"reserved field set", [&] { auto b = good; Put16(b, 0, 1); return b; }},
        {"unknown type", [&] { auto b = good; Put16(b, 2, 3); return b; }},
        {"offset past the end", [&] { auto b = good; Put32(b, 6 + 12, uint32_t(b.size() + 10)); return b; }},
        {"offset wraps around", [&] { auto b = good; Put32(b, 6 + 12, 0xFFFFFFF0u); return b; }},
        {"size past the end", [&] { auto b = good; Put32(b, 6 + 8, uint32_t(b.size())); return b; }},
        {"offset inside the directory", [&] { auto b = good; Put32(b, 6 + 12, 4); return b; }},
        {"directory size disagrees", [&] { auto b = good; b[6] = 3; return b; }},
        {"hot spot outside", [&] { auto b = good; Put16(b, 6 + 4, 2); return b; }},
        {"8-bit palette entry", [] { return MakeFile({EntrySpec{2, 2, 0, 0, 8, {}}}); }},
        {"compressed bitmap", [&] { auto b = good; Put32(b, 22 + 16, 1); return b; }},
        {"image header size too large", [&] { auto b = good; Put32(b, 22, 4000); return b; }},
        {"odd image height", [&] { auto b = good; Put32(b, 22 + 8, 3); return b; }},
        {"24-bit entry without room for its mask",
         [] {
             std::vector<uint8_t> dib = MakeDib(2, 2, 24);
             // The mask of a 2x2 image is two rows of 4 bytes, so this removes exactly the mask
             // and leaves the colour rows whole.
             dib.resize(dib.size() - 8);
             return MakeFile({EntrySpec{2, 2, 0, 0, 24, dib}});
         }},
        {"corrupt PNG entry",
         [] {
             std::vector<uint8_t> png = PngBytes(4, 4, 0xFF000000);
             // The 8-byte PNG signature survives, so the entry still looks like a PNG, but the cut
             // falls inside its first chunk.
             png.resize(30);
             return MakeFile({EntrySpec{4, 4, 0, 0, 32, png}});
         }},
    };
    // The untouched fixture is accepted, so each refusal below is the change's.
    CursorImage img;
    ASSERT_TRUE(ParseCursorFile(good.data(), good.size(), img));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.make();
        CursorImage out;
        // A marker that no case would produce, used to show that the output was not touched.
        out.width = 77;
        std::string error;
        EXPECT_FALSE(ParseCursorFile(bytes.data(), bytes.size(), out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out.width, 77) << "a refused file leaves the output alone";
    }
}

TEST(Cursor, MissingFileGivesNoCursorAndNullCursorHidesTheShape) {
    std::string error;
    EXPECT_FALSE(Cursor::LoadFromFile(::testing::TempDir() + "no_such.cur", &error));
    EXPECT_FALSE(error.empty());
    auto arrow = Cursor::SystemArrow();
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->IsSystemArrow());
    // Only a raw pointer is handed over. The test keeps ownership, and destroying the cursor has
    // to clear the current one, as the end of this test checks.
    SetCursor(arrow.get());
    EXPECT_EQ(CurrentCursor(), arrow.get());
    SetCursor(nullptr);
    EXPECT_EQ(CurrentCursor(), nullptr);
    SetCursor(arrow.get());
    arrow.reset();
    EXPECT_EQ(CurrentCursor(), nullptr) << "a destroyed cursor is no longer current";
}

TEST(Cursor, LoadsFileWrittenToDisk) {
    const std::vector<uint8_t> file = MakeFile({EntrySpec{32, 32, 4, 5, 32, {}}});
    const std::string path = ::testing::TempDir() + "cursor_test.cur";
    {
        // The inner block closes the stream, so all bytes are on disk before the file is loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    std::string error;
    auto c = Cursor::LoadFromFile(path, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_FALSE(c->IsSystemArrow());
    EXPECT_EQ(c->Image().width, 32);
    EXPECT_EQ(c->Image().hotY, 5);
    std::remove(path.c_str());
}

TEST(Cursor, GeneratedCustomCursorLoadsWithItsHotSpotOnTheArrowTip) {
    // The data generator writes custom.cur beside the executables, where the
    // tests run.
    std::string error;
    // A relative path, so this depends on the directory the test is started from.
    auto c = Cursor::LoadFromFile("custom.cur", &error);
    ASSERT_TRUE(c) << error;
    const CursorImage& img = c->Image();
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.height, 32);
    EXPECT_EQ(img.hotX, 1);
    EXPECT_EQ(img.hotY, 1);
    // Rows are 32 dots wide, so the tip at (1, 1) is index 33. The shift leaves the alpha, which
    // must be more than half opaque.
    EXPECT_GT(img.pixels[size_t(img.hotY) * 32 + img.hotX] >> 24, 0x80u) << "the tip is drawn";
    EXPECT_EQ(img.pixels[31 * 32 + 31] >> 24, 0u) << "the corner away from the arrow is clear";
}
