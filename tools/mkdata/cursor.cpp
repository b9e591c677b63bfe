// The custom mouse cursor, custom.cur beside the executable: a 32 by 32
// arrow with a warm lantern-gold body, a deep plum outline and a small
// sparkle, stored as one 32-bit BGRA bitmap with an AND mask in the .cur
// container (hot spot at the arrow's tip).

#include "Generator.h"
#include "Paint.h"

#include "core/ByteReader.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kSide = 32;
// The tip is drawn at (1.5, 1.5), the middle of dot (1, 1), so the click point and the picture
// agree.
constexpr int kHotX = 1;
constexpr int kHotY = 1;

// Adds to the current path without clearing it, so the previous shape must have been filled or
// stroked away first.
void ArrowPath(cairo_t* cr) {
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, 1.5, 23.5);
    cairo_line_to(cr, 7.0, 18.5);
    cairo_line_to(cr, 10.5, 27.0);
    cairo_line_to(cr, 14.5, 25.3);
    cairo_line_to(cr, 11.0, 17.0);
    cairo_line_to(cr, 18.5, 17.0);
    cairo_close_path(cr);
}

void Sparkle(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy - r);
    // Both control points coincide near the centre, which pulls each side inward into a thin
    // four-pointed star; with r at 5 they sit 0.75 from the centre on each axis.
    cairo_curve_to(cr, cx + r * 0.15, cy - r * 0.15, cx + r * 0.15, cy - r * 0.15, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.15, cy + r * 0.15, cx + r * 0.15, cy + r * 0.15, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.15, cy + r * 0.15, cx - r * 0.15, cy + r * 0.15, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.15, cy - r * 0.15, cx - r * 0.15, cy - r * 0.15, cx, cy - r);
    cairo_close_path(cr);
}

// Straight-alpha ARGB dots, rows top to bottom.
bool DrawCursor(std::vector<uint32_t>& out) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);

    // A soft drop shadow keeps the arrow readable on light backgrounds.
    cairo_save(cr);
    // Applied before the path is built so that the shadow alone is offset; the restore brings the
    // arrow back to its own place.
    cairo_translate(cr, 1.3, 1.6);
    ArrowPath(cr);
    cairo_set_source_rgba(cr, 0.05, 0.0, 0.1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);

    ArrowPath(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 1, 10, 27);
    cairo_pattern_add_color_stop_rgb(body, 0.0, 1.0, 0.93, 0.62);
    cairo_pattern_add_color_stop_rgb(body, 0.55, 0.98, 0.74, 0.25);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 0.90, 0.47, 0.12);
    cairo_set_source(cr, body);
    // The path is kept so the outline follows the very same edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.4);
    cairo_set_source_rgb(cr, 0.27, 0.08, 0.30);
    cairo_stroke(cr);

    // A thin highlight along the arrow's left edge.
    cairo_move_to(cr, 3.2, 5.5);
    cairo_line_to(cr, 3.2, 18.0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1.0, 1.0, 0.9, 0.7);
    cairo_stroke(cr);

    Sparkle(cr, 22.5, 7.5, 5.0);
    mkdata::FillAndOutline(cr, {1.0, 0.98, 0.85}, 1.0, {0.27, 0.08, 0.30}, 0.8, 0.8);

    cairo_destroy(cr);
    // Pending drawing must reach memory before the dots are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.assign(size_t(kSide) * kSide, 0);
    for (int y = 0; y < kSide; ++y) {
        // Rows are found by the stride cairo reports, which need not equal the width times four.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kSide; ++x) {
            // cairo keeps premultiplied colour; the cursor file wants it straight.
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Clear dots stay zero from the assign above, and skipping them avoids dividing by
            // zero.
            if (a == 0) continue;
            // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
            // The cap keeps a channel from spilling into its neighbour.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            out[size_t(y) * kSide + x] =
                (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    }
    // Released only now, because row points into the surface's own memory.
    cairo_surface_destroy(surface);
    return true;
}

// Expects kSide * kSide dots, top row first, and lays out the directory, header, colour rows and
// mask in that order. The sizes are computed up front because the directory states them before the
// data.
std::vector<uint8_t> BuildCurFile(const std::vector<uint32_t>& argb) {
    constexpr uint32_t kInfoHeader = 40;
    constexpr uint32_t xorBytes = kSide * kSide * 4;
    // Mask rows hold one bit per dot, padded to four bytes: 32 dots take 4 bytes, 33 would take 8.
    constexpr uint32_t andStride = ((kSide + 31) / 32) * 4;
    constexpr uint32_t andBytes = andStride * kSide;
    // 40 + 4096 + 128 = 4264 bytes, which follow the 22 bytes of directory.
    constexpr uint32_t imageBytes = kInfoHeader + xorBytes + andBytes;
    constexpr uint32_t imageOffset = 6 + 16;

    ByteWriter w;
    // Directory: reserved, type 2 (cursor), one entry.
    w.U16(0);
    w.U16(2);
    w.U16(1);
    w.U8(kSide);
    w.U8(kSide);
    w.U8(0);  // no palette
    w.U8(0);
    w.U16(kHotX);
    w.U16(kHotY);
    w.U32(imageBytes);
    w.U32(imageOffset);
    // Bitmap header; the height counts the colour rows and the mask rows.
    w.U32(kInfoHeader);
    w.I32(kSide);
    w.I32(kSide * 2);
    w.U16(1);
    w.U16(32);
    w.U32(0); // uncompressed
    w.U32(xorBytes + andBytes);
    w.I32(0);
    w.I32(0);
    w.U32(0);
    w.U32(0);
    for (int y = kSide - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < kSide; ++x) {
            const uint32_t p = argb[size_t(y) * kSide + x];
            // Lowest byte first turns the ARGB word into the file's blue, green, red, alpha order.
            w.U8(uint8_t(p));
            w.U8(uint8_t(p >> 8));
            w.U8(uint8_t(p >> 16));
            w.U8(uint8_t(p >> 24));
        }
    }
    for (int y = kSide - 1; y >= 0; --y) {
        uint8_t row[andStride] = {};
        for (int x = 0; x < kSide; ++x)
            if ((argb[size_t(y) * kSide + x] >> 24) == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        w.Bytes(row, andStride);
    }
    return w.bytes();
}

// Draws and packs everything in memory before opening the file, so a drawing failure leaves an
// existing cursor untouched. The output folder must already exist, as it is not created here.
bool BuildCursor(const mkdata::Context& ctx) {
    std::vector<uint32_t> argb;
    if (!DrawCursor(argb)) {
        std::fprintf(stderr, "cursor: cairo could not draw\n");
        return false;
    }
    const std::vector<uint8_t> bytes = BuildCurFile(argb);
    const auto path = ctx.out / "custom.cur";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the single test below catches a failed open, write or flush.
    f.close();
    if (!f) {
        std::fprintf(stderr, "cursor: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

// The static object registers the generator during program start-up, before main can use the
// registry.
MKDATA_GENERATOR("cursor", 90, BuildCursor);
