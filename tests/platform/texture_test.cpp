/*
 * Exercises texture loading end to end: images are built in memory or encoded to temporary files,
 * read back through LoadImageFile or Texture::LoadFromFile, and compared for size, colour and
 * position. PNGs come from SavePng and JPEGs straight from libjpeg, so the JPEG decoder is checked
 * against an independent encoder. The device's texture count is the shared state that shows
 * whether refused loads and released textures leave something behind. Files go to the test
 * directory and are removed at the end of each test that writes them.
 */
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using namespace plat;

namespace {

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "texture_test_" + name; }

// Each pixel encodes its own position, red as x * 2 and green as y * 3 with opaque alpha, so a
// shifted, flipped or transposed decode shows up. The values stay within a byte up to x = 127 and
// y = 85; at 100 by 60 the largest are 198 and 177. Beyond that red would spill into alpha and
// green into red.
Image Pattern(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels[size_t(y) * w + x] = 0xFF000000u | (uint32_t(x * 2) << 16) | (uint32_t(y * 3) << 8) | 0x40u;
    return img;
}

// A baseline JPEG of one flat colour (so the lossy coding keeps it close).
bool WriteJpeg(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error, so false covers only the
    // file's own open and close.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality comes afterwards
    // because the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    // jpeg_write_scanlines advances next_scanline itself, which ends the loop. The same row serves
    // for every line because the picture is one colour.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // libjpeg leaves the stream open. Closing it writes out what stdio still buffers, so a full
    // disk may show only here.
    return std::fclose(f) == 0;
}

// Replaces what the file held before, which lets a test read a good file, cut it and write it back
// under the same name.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators take the raw bytes without skipping whitespace. A file that cannot be
// opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Texture, NextPowerOfTwoRoundsUp) {
    // Covers zero, which gives 1, exact powers, which stay as they are, and values just past a
    // power, such as 1025, which goes to 2048.
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {60, 64}, {64, 64}, {100, 128}, {1025, 2048}};
    for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

// SDL's software renderer takes any size, so its textures are their images:
// no power-of-two padding to hold (a tenth of the game's texture memory).
TEST(Texture, LoadsPngAndJpegAtTheirImageSizeOnTheSoftwareRenderer) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    const std::string png = TempPath("100x60.png");
    const std::string jpg = TempPath("33x17.jpg");
    ASSERT_TRUE(SavePng(png, Pattern(100, 60)));
    ASSERT_TRUE(WriteJpeg(jpg, 33, 17, 200, 40, 90));

    struct Case {
        std::string path;
        int imageW, imageH, texW, texH;
    };
    const Case cases[] = {{png, 100, 60, 100, 60}, {jpg, 33, 17, 33, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto t = Texture::LoadFromFile(screen.Device(), c.path, &error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->ImageWidth(), c.imageW);
        EXPECT_EQ(t->ImageHeight(), c.imageH);
        EXPECT_EQ(t->Width(), c.texW);
        EXPECT_EQ(t->Height(), c.texH);
        ASSERT_NE(t->Texels(), nullptr);
        // Rows are stepped by the pitch, which may exceed the width, so the checks below multiply
        // by TexelPitch() and not by texW.
        ASSERT_GE(t->TexelPitch(), c.texW);
        // The image's last column and row are the texture's (opaque; no
        // transparent padding in their place).
        EXPECT_EQ(t->Texels()[size_t(0) * t->TexelPitch() + c.texW - 1] >> 24, 0xFFu);
        EXPECT_EQ(t->Texels()[size_t(c.texH - 1) * t->TexelPitch() + 0] >> 24, 0xFFu);
    }
    std::remove(png.c_str());
    std::remove(jpg.c_str());
}

TEST(Texture, DecodedPixelsKeepPositionAndColour) {
    const std::string png = TempPath("pattern.png");
    const Image src = Pattern(5, 3);
    ASSERT_TRUE(SavePng(png, src));
    Image back;
    ASSERT_TRUE(LoadImageFile(png, back));
    ASSERT_EQ(back.width, 5);
    ASSERT_EQ(back.height, 3);
    // PNG is lossless, so the whole pixel array must match exactly, alpha included.
    EXPECT_EQ(back.pixels, src.pixels);

    const std::string jpg = TempPath("flat.jpg");
    ASSERT_TRUE(WriteJpeg(jpg, 8, 8, 200, 40, 90));
    ASSERT_TRUE(LoadImageFile(jpg, back));
    // Column 4 of row 3, an inner pixel. The channels are compared within 4 steps because JPEG's
    // colour conversion and quantisation round; alpha must be exact, as JPEG carries none and the
    // loader supplies it.
    const uint32_t p = back.pixels[3 * 8 + 4];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 40, 4);
    EXPECT_NEAR(int(p & 0xFF), 90, 4);
    std::remove(png.c_str());
    std::remove(jpg.c_str());
}

TEST(Texture, RefusesMissingTruncatedAndUnknownFiles) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok());
    const std::string good = TempPath("good.png");
    ASSERT_TRUE(SavePng(good, Pattern(20, 20)));
    std::vector<uint8_t> bytes = ReadBytes(good);
    // Guards the fixed offsets used below: the cut at 50 bytes and the header edits, which reach
    // byte 32.
    ASSERT_GT(bytes.size(), 60u);

    const std::string truncatedPng = TempPath("truncated.png");
    // The signature and header chunk take the first 33 bytes, so this file starts as a valid PNG
    // and breaks off only later.
    WriteBytes(truncatedPng, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 50));
    const std::string truncatedJpg = TempPath("truncated.jpg");
    ASSERT_TRUE(WriteJpeg(truncatedJpg, 16, 16, 1, 2, 3));
    std::vector<uint8_t> jbytes = ReadBytes(truncatedJpg);
    WriteBytes(truncatedJpg, std::vector<uint8_t>(jbytes.begin(), jbytes.begin() + 20));
    const std::string text = TempPath("text.png");
    WriteBytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    // A PNG header claiming a 100000 by 100000 image.
    std::vector<uint8_t> huge = bytes;
    // 100000 is 0x000186A0, stored high byte first as PNG requires. Width sits at bytes 16 to 19
    // and height at 20 to 23.
    const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
    for (int i = 0; i < 4; ++i) huge[16 + i] = huge[20 + i] = side[i];
    // Keep the header's checksum right so the size check is what refuses it.
    const uLong crc = crc32(0L, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    const std::string hugePath = TempPath("huge.png");
    WriteBytes(hugePath, huge);

    const std::string cases[] = {TempPath("missing.png"), truncatedPng, truncatedJpg, text, hugePath};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(Texture::LoadFromFile(screen.Device(), path, &error));
        EXPECT_FALSE(error.empty());
    }
    // A refused load must not leave a half-made texture registered with the device.
    EXPECT_EQ(screen.Device().TextureCount(), 0u);
    for (const std::string& path : cases) std::remove(path.c_str());
    std::remove(good.c_str());
}

TEST(Texture, ReleasedTextureLeavesTheDeviceAndOutlivedDeviceIsForgotten) {
    auto screen = std::make_unique<HeadlessRenderer>(16, 16);
    ASSERT_TRUE(screen->Ok());
    auto a = screen->SolidTexture(3, 3, 0xFFFFFFFF);
    auto b = screen->SolidTexture(3, 3, 0xFFFFFFFF);
    EXPECT_EQ(screen->Device().TextureCount(), 2u);
    // Bound before its release, so that the null binding below proves the device dropped it.
    screen->Device().SetTexture(0, a.get());
    a.reset();
    EXPECT_EQ(screen->Device().TextureCount(), 1u);
    EXPECT_EQ(screen->Device().GetTexture(0), nullptr) << "a released texture is no longer bound";
    screen.reset();
    EXPECT_EQ(b->Device(), nullptr);
    EXPECT_EQ(b->Width(), 3);
    // The software renderer held the texels; they stay with the texture.
    ASSERT_NE(b->Texels(), nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b->Texels()[i], 0xFFFFFFFFu) << i;
}
