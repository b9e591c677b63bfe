// Image decoding and encoding for textures, cursors and screenshots.

#include "platform/Texture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <jpeglib.h>
}

namespace plat {
namespace {

// Larger images are refused before any allocation: nothing the game draws
// comes near this, and it keeps a corrupt header from asking for gigabytes.
constexpr int kMaxImageSide = 16384;
// 67,108,864 dots, or 256 MB at four bytes each: 16384 by 4096 just passes, 16384 by 4097 does
// not.
constexpr size_t kMaxImagePixels = size_t(8192) * 8192;

// The sides are checked before the product, so it is at most 2^28 when it is formed and cannot
// overflow. The wide parameters take libpng's unsigned sizes without a change of sign.
bool SizeAcceptable(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide &&
           static_cast<size_t>(w) * static_cast<size_t>(h) <= kMaxImagePixels;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// A reading position in the caller's bytes, which are not copied. pos stays at or below size; the
// subtraction in PngRead depends on that.
struct PngReadSource {
    const uint8_t* bytes;
    size_t size;
    size_t pos;
};

// libpng's read callback has no way to return a short count: it delivers all of count or fails
// through png_error, which does not return but jumps back to DecodePngInto by way of PngFail.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
    // Compared with what is left, since pos + count could wrap round for a huge count.
    if (count > src->size - src->pos) png_error(png, "read past the end of the data");
    std::memcpy(out, src->bytes + src->pos, count);
    src->pos += count;
}

// Replaces libpng's own handler, which would print to stderr.
void PngWarning(png_structp, png_const_charp) {}

// Shared by reading and writing. libpng requires that an error handler does not return, so the
// message is stored in the string given at creation and control jumps to the setjmp of the
// function at work.
void PngFail(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "PNG error";
    png_longjmp(png, 1);
}

// Runs the libpng read in its own frame so that nothing with a destructor
// lives across the setjmp.
bool DecodePngInto(const uint8_t* bytes, size_t size, Image& out, std::string& why) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, PngFail, PngWarning);
    if (!png) {
        why = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return false;
    }
    PngReadSource src{bytes, size, 0};
    // Volatile because it is assigned after setjmp and read after a longjmp; an ordinary local
    // would have an indeterminate value there.
    png_bytep* volatile rows = nullptr;
    // Any libpng error below lands here with why already filled in by PngFail. rows is still null
    // if the error came before its allocation, and delete[] accepts that.
    if (setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!SizeAcceptable(w, h)) {
        why = "image size out of range";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Everything becomes 8-bit BGRA in memory, i.e. 0xAARRGGBB words on a
    // little-endian machine.
    if (depth == 16) png_set_strip_16(png);
    // From here to the filler, each colour layout is brought to three colour channels and an
    // alpha: palette indices become RGB, and grey is widened to 8 bits and then tripled.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Transparent palette entries or a single transparent colour become a real alpha channel,
    // which the filler below then leaves alone.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Gives images still without alpha an opaque fourth byte.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Lets png_read_image run all the passes of an interlaced file; like the other settings it has
    // to come before png_read_update_info.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below lie w dots apart, so a longer row would run into the next one and the
    // last past the end. A width of 100 must give exactly 400 bytes.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        why = "unexpected PNG row layout";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.assign(size_t(w) * h, 0);
    rows = new png_bytep[h];
    // libpng writes straight into the image through these pointers, so pixels must not be resized
    // until the read is over.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t(y) * w);
    png_read_image(png, rows);
    // Reads the chunks after the image data too, so a file cut off there is refused.
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// base has to stay the first member: libjpeg knows only a pointer to it, and JpegFail casts that
// back to the whole struct.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's default handler, which ends the program. The message is formatted
// before the jump, while cinfo is still intact.
void JpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Swallows warnings as well as trace output, so a damaged stream that libjpeg can patch up still
// decodes.
void JpegSilent(j_common_ptr, int) {}

// One pass over a JPEG stream. Without out it reads only the header, into w
// and h, so the caller can size the buffers outside the setjmp frame; with
// out (pixels and row already sized) it decodes into them.
bool ReadJpeg(const uint8_t* bytes, size_t size, int& w, int& h, Image* out, std::vector<uint8_t>* row, char* why) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    err.base.emit_message = JpegSilent;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::snprintf(why, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The bytes are read in place and must outlive the decoding; the cast is for libjpeg headers
    // that declare the parameter non-const.
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(bytes), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!out) {
        w = static_cast<int>(cinfo.image_width);
        h = static_cast<int>(cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(why, JMSG_LENGTH_MAX, "image size out of range");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg converts greyscale and YCbCr to RGB itself. It has no conversion from CMYK, so such
    // a file fails in jpeg_start_decompress.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        std::snprintf(why, JMSG_LENGTH_MAX, "unexpected JPEG colour layout");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    w = static_cast<int>(cinfo.output_width);
    h = static_cast<int>(cinfo.output_height);
    out->width = w;
    out->height = h;
    // Only checked, not resized: the buffers belong to DecodeJpeg, because a longjmp out of this
    // function would skip destructors.
    if (out->pixels.size() != size_t(w) * h) {
        std::snprintf(why, JMSG_LENGTH_MAX, "scratch buffers not prepared");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW line = row->data();
        const int y = static_cast<int>(cinfo.output_scanline);
        // Should the loop stop early, jpeg_finish_decompress raises an error for the missing rows,
        // and the image is refused.
        if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) break;
        uint32_t* dst = out->pixels.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const uint8_t* rgb = row->data() + x * 3;
            // JPEG has no alpha, so each dot is made opaque: bytes 12, 34, 56 (hex) become
            // 0xFF123456.
            dst[x] = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// A short write, as on a full disk, becomes a libpng error and so a false from EncodePng.
void PngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, count, file) != count) png_error(png, "write failed");
}

void PngFlush(png_structp png) { std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))); }

// The row pointers are built by SavePng, outside the setjmp frame. The error text stays in why;
// the caller learns only whether it worked.
bool EncodePng(std::FILE* file, const Image& image, const std::vector<png_bytep>& rows) {
    std::string why;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, PngFail, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The words 0xAARRGGBB lie in little-endian memory as B, G, R, A, so libpng has to swap red
    // and blue as it writes.
    png_set_bgr(png);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// The smallest power of two not below value: 300 gives 512, 256 stays 256, and zero or less gives
// 1. Doubling stops at 2^30, the largest power an int holds, so a greater value gets a result
// smaller than itself.
int NextPowerOfTwo(int value) {
    int p = 1;
    while (p < value && p < (1 << 30)) p <<= 1;
    return p;
}

// Decodes into a local image and moves it out at the end, so out is unchanged on failure.
bool DecodePng(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
    std::string why;
    Image image;
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        SetError(error, "not a PNG image");
        return false;
    }
    if (!DecodePngInto(bytes, size, image, why)) {
        SetError(error, "PNG: " + why);
        return false;
    }
    out = std::move(image);
    return true;
}

// Two passes over the same bytes: the first reads the header for the size, the second decodes into
// buffers made here in between. out changes only on success.
bool DecodeJpeg(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
    char why[JMSG_LENGTH_MAX] = {};
    if (!bytes || size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
        SetError(error, "not a JPEG image");
        return false;
    }
    int w = 0, h = 0;
    if (!ReadJpeg(bytes, size, w, h, nullptr, nullptr, why)) {
        SetError(error, std::string("JPEG: ") + why);
        return false;
    }
    if (!SizeAcceptable(w, h)) {
        SetError(error, "JPEG: image size out of range");
        return false;
    }
    Image image;
    image.pixels.assign(size_t(w) * h, 0);
    std::vector<uint8_t> row(size_t(w) * 3);
    if (!ReadJpeg(bytes, size, w, h, &image, &row, why)) {
        SetError(error, std::string("JPEG: ") + why);
        return false;
    }
    out = std::move(image);
    return true;
}

// Chooses by the leading bytes, whatever the file is called. Two bytes are enough here while
// DecodeJpeg wants a third, so FF D8 00 is reported as "not a JPEG image", not as an unknown
// format.
bool DecodeImage(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
    if (bytes && size >= 8 && png_sig_cmp(bytes, 0, 8) == 0) return DecodePng(bytes, size, out, error);
    if (bytes && size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes, size, out, error);
    SetError(error, "unknown image format");
    return false;
}

// An empty file opens well, yields no bytes and ends as "unknown image format".
bool LoadImageFile(const std::string& path, Image& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeImage(bytes.data(), bytes.size(), out, error);
}

// The pixel count must match the size, since the row pointers are worked out from width and height
// alone.
bool SavePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * image.height)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(image.pixels.data() + size_t(y) * image.width));
    const bool ok = EncodePng(file, image, rows);
    // Closed whether or not the encoding worked. Buffered bytes may reach the disk only now, so a
    // failure here also makes the save fail.
    const bool closed = std::fclose(file) == 0;
    return ok && closed;
}

} // namespace plat
