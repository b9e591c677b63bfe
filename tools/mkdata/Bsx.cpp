/*
 * Collects the parts of a sprite sheet in memory and writes them out as PNG images and one XML
 * description. Pictures are painted into an atlas surface as soon as they are added, while the
 * other records are just appended to vectors and refer to each other by index. Those indices are
 * not checked, so a caller builds from modules upwards and passes on only what earlier calls
 * returned. Write changes none of this state; it saves the images first and then the lists in
 * index order.
 */
#include "Bsx.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace mkdata {

// One atlas image: a cairo surface filled shelf by shelf, top to bottom.
struct BsxSheet::Atlas {
    cairo_surface_t* surface = nullptr;
    // shelfX is the next free column, shelfY the top of the current shelf, shelfH its tallest
    // module so far and usedH the lowest row reached in the image. All of them include padding.
    int shelfX = 0, shelfY = 0, shelfH = 0, usedH = 0;
    ~Atlas() {
        if (surface) cairo_surface_destroy(surface);
    }
};

BsxSheet::BsxSheet(std::string imagePrefix, int atlasSize, int padding)
    : prefix_(std::move(imagePrefix)), atlasSize_(atlasSize), padding_(padding) {}

// Defined here, where Atlas is a complete type, because destroying the vector of unique_ptr needs
// its destructor.
BsxSheet::~BsxSheet() = default;

// Finds room on the last atlas, or on a new one if that is full; earlier atlases are not searched
// again. With the default size 1024 and padding 2, a 60 by 60 module takes 64 by 64: the first
// lands at (2, 2), the second at (66, 2), and the seventeenth opens a new shelf at (2, 66).
bool BsxSheet::Place(int w, int h, int* image, int* x, int* y) {
    const int pw = w + 2 * padding_, ph = h + 2 * padding_;
    // Anything too large for an empty atlas is refused before a surface is made. With the defaults
    // the largest side is 1020.
    if (w <= 0 || h <= 0 || pw > atlasSize_ || ph > atlasSize_) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (atlases_.empty() || attempt == 1) {
            auto a = std::make_unique<Atlas>();
            a->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, atlasSize_, atlasSize_);
            atlases_.push_back(std::move(a));
        }
        Atlas& a = *atlases_.back();
        if (a.shelfX + pw > atlasSize_) { // next shelf
            a.shelfY += a.shelfH;
            a.shelfX = 0;
            a.shelfH = 0;
        }
        // The shelf may already have moved on here, but usedH has not, so the full image is still
        // written only as tall as its content.
        if (a.shelfY + ph > atlasSize_) continue; // this image is full
        *image = static_cast<int>(atlases_.size()) - 1;
        *x = a.shelfX + padding_;
        *y = a.shelfY + padding_;
        a.shelfX += pw;
        a.shelfH = std::max(a.shelfH, ph);
        a.usedH = std::max(a.usedH, a.shelfY + a.shelfH);
        return true;
    }
    return false;
}

int BsxSheet::AddModule(int w, int h, const Painter& paint) {
    int image, x, y;
    // A refused module adds no record, so the indices handed out before and after stay in step
    // with the list.
    if (!Place(w, h, &image, &x, &y)) {
        std::fprintf(stderr, "bsx %s: module %dx%d does not fit an atlas\n", prefix_.c_str(), w, h);
        return -1;
    }
    cairo_t* cr = cairo_create(atlases_[image]->surface);
    // Moving the origin and then clipping gives the painter its own coordinates and keeps it off
    // neighbouring modules and their padding.
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    paint(cr);
    cairo_destroy(cr);
    modules_.push_back({image, x, y, w, h});
    return static_cast<int>(modules_.size()) - 1;
}

int BsxSheet::AddModulePixels(int w, int h, const uint32_t* argb, int stride) {
    return AddModule(w, h, [&](cairo_t* cr) {
        cairo_surface_t* target = cairo_get_target(cr);
        // Cairo must finish pending drawing before its memory is touched directly, and must be
        // told afterwards through mark_dirty that the dots changed.
        cairo_surface_flush(target);
        double ox = 0, oy = 0;
        // The painter is not told where the module was placed, so the position is read back from
        // the translation: the module's (0, 0) maps to its corner in the atlas.
        cairo_user_to_device(cr, &ox, &oy);
        unsigned char* data = cairo_image_surface_get_data(target);
        const int tstride = cairo_image_surface_get_stride(target);
        for (int row = 0; row < h; ++row) {
            // Writing to memory bypasses cairo's clip, so only the loop bounds keep the copy
            // inside the module. The target stride is in bytes and the source stride in pixels,
            // which is why the row is added before the cast and the column after it.
            auto* dst = reinterpret_cast<uint32_t*>(data + (static_cast<int>(oy) + row) * tstride) +
                        static_cast<int>(ox);
            std::memcpy(dst, argb + static_cast<size_t>(row) * stride, sizeof(uint32_t) * w);
        }
        cairo_surface_mark_dirty(target);
    });
}

int BsxSheet::AddFrameModule(int module, int ox, int oy, unsigned flags) {
    fmodules_.push_back({module, ox, oy, flags});
    return static_cast<int>(fmodules_.size()) - 1;
}

int BsxSheet::AddFrame(const std::vector<int>& frameModules, Rect bbox, const std::vector<Point>& points) {
    frames_.push_back({frameModules, bbox, points});
    return static_cast<int>(frames_.size()) - 1;
}

int BsxSheet::AddPictureFrame(int w, int h, int ox, int oy, const Painter& paint,
                              const std::vector<Point>& points) {
    const int m = AddModule(w, h, paint);
    // Stops before a frame module could refer to index -1.
    if (m < 0) return -1;
    return AddFrame({AddFrameModule(m, ox, oy)}, {ox, oy, w, h}, points);
}

int BsxSheet::AddEmptyFrame(Rect bbox) { return AddFrame({}, bbox); }

int BsxSheet::AddAnimFrame(int frame, int duration, int dx, int dy, unsigned flags) {
    animFrames_.push_back({frame, duration, dx, dy, flags});
    return static_cast<int>(animFrames_.size()) - 1;
}

int BsxSheet::AddAnimation(const std::string& id, const std::vector<int>& animFrames, bool loop) {
    anims_.push_back({id, animFrames, loop});
    return static_cast<int>(anims_.size()) - 1;
}

int BsxSheet::AddFramesAnimation(const std::string& id, const std::vector<int>& frames, int duration,
                                 bool loop) {
    std::vector<int> steps;
    // Each entry gets its own animation frame, even when a frame is repeated. With six records
    // already present, frames {3, 3} give steps 6 and 7.
    for (int f : frames) steps.push_back(AddAnimFrame(f, duration));
    return AddAnimation(id, steps, loop);
}

namespace {

// The long long values accept both int and unsigned fields inside braces without a narrowing
// error.
void SetAttributes(pugi::xml_node node, std::initializer_list<std::pair<const char*, long long>> attributes) {
    for (const auto& [name, value] : attributes) node.append_attribute(name) = value;
}

} // namespace

void BsxSheet::SetRootExtra(std::function<void(pugi::xml_node&)> extra) { extra_ = std::move(extra); }

bool BsxSheet::Write(const std::filesystem::path& bsxPath) const {
    std::error_code ec;
    // The error is not examined here; if the folder is missing, saving a file below fails and
    // reports it.
    std::filesystem::create_directories(bsxPath.parent_path(), ec);
    const auto folder = bsxPath.parent_path();

    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("SpriteCollection");
    root.append_attribute("Version") = 2;

    for (size_t i = 0; i < atlases_.size(); ++i) {
        // Only the bare name goes into the description, and the Image elements follow atlas order
        // because ImageIdx counts them.
        const std::string name = prefix_ + std::to_string(i) + ".png";
        const Atlas& a = *atlases_[i];
        const int h = std::max(1, a.usedH);
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, atlasSize_, h);
        cairo_t* cr = cairo_create(out);
        cairo_set_source_surface(cr, a.surface, 0, 0);
        // Copies colour and alpha as they are instead of blending. The crop keeps the full width:
        // one shelf of 64 dots gives an image 1024 by 64 with the default size.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        const auto status = cairo_surface_write_to_png(out, (folder / name).c_str());
        cairo_surface_destroy(out);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "bsx: cannot write %s: %s\n", (folder / name).c_str(),
                         cairo_status_to_string(status));
            // Leaves the images already saved on disk but writes no description.
            return false;
        }
        root.append_child("Image").text().set(name.c_str());
    }

    auto modules = root.append_child("Modules");
    for (const Module& m : modules_) {
        SetAttributes(modules.append_child("Module"),
                      {{"X", m.x}, {"Y", m.y}, {"W", m.w}, {"H", m.h}, {"ImageIdx", m.image}});
    }
    auto fmodules = root.append_child("FrameModules");
    for (const FrameModule& f : fmodules_) {
        SetAttributes(fmodules.append_child("FrameModule"),
                      {{"ModuleIdx", f.module}, {"OX", f.ox}, {"OY", f.oy}, {"Flags", f.flags}});
    }
    auto frames = root.append_child("Frames");
    for (const Frame& f : frames_) {
        auto n = frames.append_child("Frame");
        SetAttributes(n, {{"BBoxX", f.bbox.x}, {"BBoxY", f.bbox.y}, {"BBoxW", f.bbox.w}, {"BBoxH", f.bbox.h}});
        // A frame without modules still gets its Frame element, so later frames keep their
        // indices; only the empty list is left out.
        if (!f.fmodules.empty()) {
            auto list = n.append_child("FModules");
            for (int idx : f.fmodules) list.append_child("FM").append_attribute("Idx") = idx;
        }
        if (!f.points.empty()) {
            auto list = n.append_child("Points");
            for (const Point& p : f.points) {
                SetAttributes(list.append_child("Point"), {{"X", p.x}, {"Y", p.y}, {"Flags", p.flags}});
            }
        }
    }
    auto aframes = root.append_child("AnimationFrames");
    for (const AnimFrame& a : animFrames_) {
        SetAttributes(aframes.append_child("AnimationFrame"), {{"FrameIdx", a.frame},
                                                               {"Duration", a.duration},
                                                               {"DX", a.dx},
                                                               {"DY", a.dy},
                                                               {"Flags", a.flags}});
    }
    auto anims = root.append_child("Animations");
    for (const Anim& a : anims_) {
        auto n = anims.append_child("Animation");
        n.append_attribute("ID") = a.id.c_str();
        n.append_attribute("Flags") = a.loop ? 1u : 0u;
        for (int s : a.steps) n.append_child("Step").append_attribute("Idx") = s;
    }
    // Runs on each call to Write, on that call's new document, so whatever the function captured
    // must still be valid then.
    if (extra_) extra_(root);

    if (!doc.save_file(bsxPath.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        std::fprintf(stderr, "bsx: cannot write %s\n", bsxPath.c_str());
        return false;
    }
    return true;
}

} // namespace mkdata
