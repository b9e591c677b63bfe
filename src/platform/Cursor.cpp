/*
 * Turns .cur and .ico bytes into one ARGB picture, wraps it in a Cursor and shows it through SDL.
 * ParseCursorFile checks the directory, picks an entry and decodes it as PNG or DIB; the SDL
 * cursor is made only when SetCursor shows it with video running. One static state holds the
 * current cursor and the shown and clipped flags. It keeps a plain pointer, so a Cursor being
 * destroyed first takes itself out of that state.
 */
#include "platform/Cursor.h"

#include "platform/SdlPrivate.h"
#include "platform/Texture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace plat {
namespace {

constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 16;
constexpr size_t kInfoHeader = 40;
constexpr int kMaxCursorSide = 256;
constexpr int kPreferredSide = 32;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift, as p[3] << 24 in a signed int would overflow from 128 up.
// Reading by bytes also works at unaligned offsets and on either byte order.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Returns false so that a check can report and leave in one statement; error may be null.
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

struct Entry {
    int width;
    int height;
    int hotX;
    int hotY;
    uint32_t size;
    uint32_t offset;
    bool png;
    int depth; // bits per pixel as the image data says
};

bool IsPng(const uint8_t* p, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 8) return false;
    for (int i = 0; i < 8; ++i)
        if (p[i] != sig[i]) return false;
    return true;
}

bool DecodeDib(const uint8_t* data, uint32_t size, const Entry& e, CursorImage& out, std::string* error) {
    if (size < kInfoHeader) return Fail(error, "image header is cut short");
    const uint32_t headerSize = Le32(data);
    const auto width = static_cast<int32_t>(Le32(data + 4));
    const auto height2 = static_cast<int32_t>(Le32(data + 8));
    const uint16_t planes = Le16(data + 12);
    const uint16_t bpp = Le16(data + 14);
    const uint32_t compression = Le32(data + 16);
    if (headerSize < kInfoHeader || headerSize > size) return Fail(error, "bad image header size");
    if (planes != 1) return Fail(error, "bad plane count");
    if (compression != 0) return Fail(error, "compressed bitmaps are not read");
    if (bpp != 32 && bpp != 24) return Fail(error, "unsupported colour depth");
    // The header's height counts the colour rows and the mask rows together, so a 32 by 32 cursor
    // says 64 and an odd value is malformed. Limiting both sides here also keeps the size sums
    // below small.
    if (width <= 0 || width > kMaxCursorSide || height2 <= 0 || (height2 % 2) != 0 || height2 / 2 > kMaxCursorSide)
        return Fail(error, "image size out of range");
    const int height = height2 / 2;
    if (width != e.width || height != e.height) return Fail(error, "directory and image sizes disagree");
    // Rows are padded to 4 bytes. At width 33 and 24 bits, 792 bits become 25 words or 100 bytes;
    // the mask row, one bit per dot, takes 2 words or 8 bytes.
    const size_t xorStride = ((size_t(width) * bpp + 31) / 32) * 4;
    const size_t andStride = ((size_t(width) + 31) / 32) * 4;
    const size_t xorBytes = xorStride * height;
    const size_t andBytes = andStride * height;
    // A 32-bit image may lack its mask because it can carry alpha; a 24-bit one has no other
    // source of transparency and is refused below.
    const bool hasMask = size_t(headerSize) + xorBytes + andBytes <= size;
    if (size_t(headerSize) + xorBytes > size) return Fail(error, "pixel data runs past the entry");
    if (bpp == 24 && !hasMask) return Fail(error, "mask runs past the entry");
    const uint8_t* pixels = data + headerSize;
    const uint8_t* mask = hasMask ? pixels + xorBytes : nullptr;

    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = pixels + xorStride * (height - 1 - row); // bottom-up
        uint32_t* dst = out.pixels.data() + size_t(row) * width;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = src + x * (bpp / 8);
            // 24-bit dots leave alpha at 0, so anyAlpha stays false and the mask pass below always
            // handles them.
            const uint32_t a = bpp == 32 ? p[3] : 0;
            if (a) anyAlpha = true;
            dst[x] = (a << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
    if (!anyAlpha) {
        // No alpha channel in use: the AND mask says which dots are clear.
        for (int row = 0; row < height; ++row) {
            const uint8_t* m = mask ? mask + andStride * (height - 1 - row) : nullptr;
            uint32_t* dst = out.pixels.data() + size_t(row) * width;
            for (int x = 0; x < width; ++x) {
                // The highest bit is the leftmost dot: x = 10 reads bit 5 of byte 1. A set bit
                // clears the dot; without a mask every dot becomes opaque.
                const bool clear = m && ((m[x / 8] >> (7 - (x % 8))) & 1);
                dst[x] = clear ? 0u : (dst[x] | 0xFF000000u);
            }
        }
    }
    return true;
}

} // namespace

// out is written only at the very end, so a failed parse leaves the caller's picture untouched.
// Each directory entry is checked, and one bad entry rejects the file even if another would have
// been picked.
bool ParseCursorFile(const uint8_t* bytes, size_t size, CursorImage& out, std::string* error) {
    if (!bytes || size < kDirectoryHeader) return Fail(error, "file too short for a cursor directory");
    const uint16_t reserved = Le16(bytes);
    const uint16_t type = Le16(bytes + 2);
    const uint16_t count = Le16(bytes + 4);
    if (reserved != 0 || (type != 1 && type != 2)) return Fail(error, "not a cursor or icon file");
    if (count == 0) return Fail(error, "no images in the file");
    // Must hold before any entry is read: two entries need 6 + 2 * 16 = 38 bytes.
    if (kDirectoryHeader + size_t(count) * kDirectoryEntry > size) return Fail(error, "directory runs past the file");

    std::vector<Entry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* d = bytes + kDirectoryHeader + i * kDirectoryEntry;
        Entry e{};
        // One byte cannot hold 256, so the format writes it as 0.
        e.width = d[0] ? d[0] : 256;
        e.height = d[1] ? d[1] : 256;
        e.size = Le32(d + 8);
        e.offset = Le32(d + 12);
        if (e.offset < kDirectoryHeader + size_t(count) * kDirectoryEntry)
            return Fail(error, "image data overlaps the directory");
        // Added in 64 bits, since two large 32-bit values could wrap round and pass the check.
        if (uint64_t(e.offset) + e.size > size) return Fail(error, "image data runs past the file");
        if (e.size < 8) return Fail(error, "image data too small");
        const uint8_t* data = bytes + e.offset;
        e.png = IsPng(data, e.size);
        // The depth lies at bytes 14 and 15 of a DIB header, so shorter data counts as depth 0.
        // PNG entries rank as 32 bits.
        e.depth = e.png ? 32 : (e.size >= 16 ? Le16(data + 14) : 0);
        // Only cursor files keep a hot spot in these fields; in an icon they mean something else,
        // so its centre is used.
        if (type == 2) {
            e.hotX = Le16(d + 4);
            e.hotY = Le16(d + 6);
        } else {
            e.hotX = e.width / 2;
            e.hotY = e.height / 2;
        }
        entries.push_back(e);
    }

    const Entry* best = nullptr;
    int bestDistance = 0;
    for (const Entry& e : entries) {
        // A 48 by 48 and a 16 by 16 entry both score 32 and the deeper one wins; on a full tie the
        // earlier entry stays.
        const int distance = std::abs(e.width - kPreferredSide) + std::abs(e.height - kPreferredSide);
        if (!best || distance < bestDistance || (distance == bestDistance && e.depth > best->depth)) {
            best = &e;
            bestDistance = distance;
        }
    }

    CursorImage image;
    const uint8_t* data = bytes + best->offset;
    if (best->png) {
        Image decoded;
        std::string why;
        if (!DecodePng(data, best->size, decoded, &why)) return Fail(error, "PNG entry does not decode");
        if (decoded.width > kMaxCursorSide || decoded.height > kMaxCursorSide)
            return Fail(error, "image size out of range");
        if (decoded.width != best->width || decoded.height != best->height)
            return Fail(error, "directory and image sizes disagree");
        image.width = decoded.width;
        image.height = decoded.height;
        image.pixels = std::move(decoded.pixels);
    } else if (!DecodeDib(data, best->size, *best, image, error)) {
        return false;
    }
    if (best->hotX >= image.width || best->hotY >= image.height) return Fail(error, "hot spot outside the image");
    image.hotX = best->hotX;
    image.hotY = best->hotY;
    out = std::move(image);
    return true;
}

namespace {
struct CursorState {
    const Cursor* current = nullptr;
    bool shown = true;
    bool clipped = false;
};

CursorState& State() {
    static CursorState state;
    return state;
}

// The pointer is visible only when it is shown and a cursor is set, so both SetCursor and
// ShowCursor end here.
void ApplyVisibility() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const CursorState& s = State();
    SDL_ShowCursor(s.shown && s.current ? SDL_ENABLE : SDL_DISABLE);
}
} // namespace

Cursor::Cursor() : native_(std::make_unique<Native>()) {}

// The surface borrows the pixels of image_, so it is freed in this body, before the members go.
Cursor::~Cursor() {
    if (State().current == this) SetCursor(nullptr);
    if (native_->cursor) SDL_FreeCursor(native_->cursor);
    if (native_->surface) SDL_FreeSurface(native_->surface);
}

std::unique_ptr<Cursor> Cursor::LoadFromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CursorImage image;
    if (!ParseCursorFile(bytes.data(), bytes.size(), image, error)) return nullptr;
    return FromImage(image);
}

std::unique_ptr<Cursor> Cursor::FromImage(const CursorImage& image) {
    // SetCursor hands these pixels to SDL with a row length of width * 4, so a short vector would
    // be read past its end.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * image.height)
        return nullptr;
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->image_ = image;
    return cursor;
}

std::unique_ptr<Cursor> Cursor::SystemArrow() {
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->systemArrow_ = true;
    return cursor;
}

void SetCursor(const Cursor* cursor) {
    CursorState& s = State();
    s.current = cursor;
    // Before video starts only the pointer is remembered. SetCursor has to be called again
    // afterwards to give SDL the shape.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (cursor) {
        // The system cursor is made on first use: it needs the video system.
        Cursor::Native& n = *cursor->native_;
        if (!n.cursor) {
            if (cursor->systemArrow_) {
                n.cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
            } else {
                // A video driver without colour cursors refuses every try: the
                // surface is made once and kept for the next try, never again.
                const CursorImage& img = cursor->image_;
                if (!n.surface)
                    n.surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.pixels.data()),
                                                                   img.width, img.height, 32, img.width * 4,
                                                                   SDL_PIXELFORMAT_ARGB8888);
                if (n.surface) n.cursor = SDL_CreateColorCursor(n.surface, img.hotX, img.hotY);
            }
        }
        if (n.cursor) SDL_SetCursor(n.cursor);
    }
    ApplyVisibility();
}

const Cursor* CurrentCursor() { return State().current; }

void ShowCursor(bool show) {
    State().shown = show;
    ApplyVisibility();
}

bool IsCursorShown() { return State().shown; }

void ClipCursorToWindow(Window* window, bool clip) {
    // A null or closed window leaves the flag false whatever clip says, and SDL is not called.
    State().clipped = clip && window && window->IsOpen();
    if (window && window->IsOpen()) SDL_SetWindowGrab(window->impl()->window, clip ? SDL_TRUE : SDL_FALSE);
}

bool IsCursorClipped() { return State().clipped; }

} // namespace plat
