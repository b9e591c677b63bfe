#pragma once
// Mouse cursors: the system arrow and colour cursors read from .cur/.ico
// files (the container is parsed here and every offset and size is checked
// against the file), showing, hiding and clipping to the window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Window;

// One cursor picture: ARGB pixels (straight alpha), rows top to bottom.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};

// Reads a .cur or .ico file held in memory and picks the entry nearest to
// 32 by 32 dots (the deepest colour on equal sizes). Entries are 32-bit
// bottom-up DIBs with an AND mask (24-bit ones take their transparency from
// the mask) or PNG images. False, with the reason in error, for anything
// malformed: a short header, zero entries, more entries than the file can
// hold, an entry whose data lies outside the file, sizes that disagree.
bool ParseCursorFile(const uint8_t* bytes, size_t size, CursorImage& out, std::string* error = nullptr);

class Cursor {
public:
    // Null when the file is missing or fails the checks.
    static std::unique_ptr<Cursor> LoadFromFile(const std::string& path, std::string* error = nullptr);
    static std::unique_ptr<Cursor> FromImage(const CursorImage& image);
    static std::unique_ptr<Cursor> SystemArrow();

    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool IsSystemArrow() const { return systemArrow_; }
    // The picture of a file or image cursor (empty for the system arrow).
    const CursorImage& Image() const { return image_; }

    struct Native;

private:
    Cursor();
    bool systemArrow_ = false;
    CursorImage image_;
    std::unique_ptr<Native> native_;
    friend void SetCursor(const Cursor* cursor);
};

// Makes cursor the shape shown over the window; null shows no cursor shape.
void SetCursor(const Cursor* cursor);
const Cursor* CurrentCursor();
void ShowCursor(bool show);
bool IsCursorShown();
// Keeps the pointer inside the window (or frees it).
void ClipCursorToWindow(Window* window, bool clip);
bool IsCursorClipped();

} // namespace plat
