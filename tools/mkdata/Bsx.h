#pragma once
// Writer of sprite sheets (.bsx) for the data generator.
//
// A sheet is built in the order the game addresses it:
//   modules        rectangles of an atlas image, painted with cairo (AddModule)
//                  or copied from ARGB pixels (AddModulePixels, e.g. FreeType glyphs);
//   frame modules  a module placed at an offset from a frame's origin;
//   frames         an ordered list of frame modules, a bounding box and anchor points;
//   animation frames  one timed step showing a frame, with the step's move (DX, DY);
//   animations     an ID, a loop flag and the list of animation frames.
// Every Add* call returns the index of the new record, which is its position in
// the written file. Modules are shelf-packed into square atlas images named
// "<imagePrefix><n>.png" beside the .bsx file; each image is written as tall as
// its content (the game's loader rounds sizes up to powers of two).
//
// Typical use (one centred 60 by 60 picture looping as animation 0):
//   mkdata::BsxSheet sheet("tokens");
//   int f = sheet.AddPictureFrame(60, 60, -30, -30, [](cairo_t* cr) { ... });
//   sheet.AddAnimation("token", {sheet.AddAnimFrame(f)}, true);
//   sheet.Write(ctx.Data() / "levels" / "tokens.bsx");
// Font sheets add their FontData element through SetRootExtra.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace mkdata {

// An anchor point of a frame and a rectangle (bounding boxes), in frame units.
struct BsxPoint {
    int x = 0, y = 0, flags = 0;
};
struct BsxRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class BsxSheet {
public:
    using Point = BsxPoint;
    using Rect = BsxRect;
    // Paints one module in its own coordinates: (0, 0) is the module's top-left
    // corner and drawing is clipped to the module's w by h.
    using Painter = std::function<void(cairo_t*)>;

    // atlasSize: width and maximum height of each atlas image; padding: empty
    // dots kept around every module so linear filtering never bleeds.
    explicit BsxSheet(std::string imagePrefix, int atlasSize = 1024, int padding = 2);
    ~BsxSheet();
    BsxSheet(const BsxSheet&) = delete;
    BsxSheet& operator=(const BsxSheet&) = delete;

    // A painted module of w by h dots; -1 when it cannot fit an atlas image.
    int AddModule(int w, int h, const Painter& paint);
    // A module copied from premultiplied ARGB32 pixels (stride in pixels).
    int AddModulePixels(int w, int h, const uint32_t* argb, int stride);

    int AddFrameModule(int module, int ox, int oy, unsigned flags = 0);
    int AddFrame(const std::vector<int>& frameModules, Rect bbox, const std::vector<Point>& points = {});
    // One painted module placed with its top-left at (ox, oy) from the frame
    // origin; the bounding box is the picture's rectangle.
    int AddPictureFrame(int w, int h, int ox, int oy, const Painter& paint,
                        const std::vector<Point>& points = {});
    // A frame without modules (draws nothing), for positions a table must fill.
    int AddEmptyFrame(Rect bbox = {});

    // duration in hundredths of a second.
    int AddAnimFrame(int frame, int duration = 10, int dx = 0, int dy = 0, unsigned flags = 0);
    int AddAnimation(const std::string& id, const std::vector<int>& animFrames, bool loop = false);
    // An animation with one step per frame, each of the same duration.
    int AddFramesAnimation(const std::string& id, const std::vector<int>& frames, int duration = 10,
                           bool loop = false);

    // Extra content written under the root after the standard lists.
    void SetRootExtra(std::function<void(pugi::xml_node&)> extra);

    int ModuleCount() const { return static_cast<int>(modules_.size()); }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int AnimationCount() const { return static_cast<int>(anims_.size()); }

    // Writes the images and the description; false (with a message on stderr)
    // when a file cannot be written.
    bool Write(const std::filesystem::path& bsxPath) const;

private:
    struct Atlas;
    struct Module {
        int image, x, y, w, h;
    };
    struct FrameModule {
        int module, ox, oy;
        unsigned flags;
    };
    struct Frame {
        std::vector<int> fmodules;
        Rect bbox;
        std::vector<Point> points;
    };
    struct AnimFrame {
        int frame, duration, dx, dy;
        unsigned flags;
    };
    struct Anim {
        std::string id;
        std::vector<int> steps;
        bool loop;
    };

    bool Place(int w, int h, int* image, int* x, int* y);

    std::string prefix_;
    int atlasSize_;
    int padding_;
    std::vector<std::unique_ptr<Atlas>> atlases_;
    std::vector<Module> modules_;
    std::vector<FrameModule> fmodules_;
    std::vector<Frame> frames_;
    std::vector<AnimFrame> animFrames_;
    std::vector<Anim> anims_;
    std::function<void(pugi::xml_node&)> extra_;
};

} // namespace mkdata
