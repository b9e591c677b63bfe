// The interface editor's skin (ControlsEd/dxutcontrols.dds beside the
// program): the dialog background and caption, the edit and list boxes, the
// selected-row bar, a white patch and the resize handle, each drawn with
// cairo into the rectangle the editor's kit cuts it from.

#include "Generator.h"
#include "Paint.h"

#include "ui/GuiSkinLayout.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>

namespace {

struct Rgba {
    double r, g, b, a;
};

void SetColour(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// A box with a one-dot outline, its corners rounded by radius.
void Box(cairo_t* cr, const GuiSkinElement& e, double radius, const Rgba& top, const Rgba& bottom,
         const Rgba& outline) {
    mkdata::RoundedRect(cr, e.x + 0.5, e.y + 0.5, e.w - 1.0, e.h - 1.0, radius);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, e.y, 0, e.y + e.h);
    cairo_pattern_add_color_stop_rgba(fill, 0.0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(fill, 1.0, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1.0);
    SetColour(cr, outline);
    cairo_stroke(cr);
}

void Flat(cairo_t* cr, const GuiSkinElement& e, const Rgba& colour) {
    cairo_rectangle(cr, e.x, e.y, e.w, e.h);
    SetColour(cr, colour);
    cairo_fill(cr);
}

void Handle(cairo_t* cr, const GuiSkinElement& e) {
    cairo_rectangle(cr, e.x, e.y, e.w, e.h);
    cairo_set_source_rgb(cr, 0.08, 0.06, 0.16);
    cairo_fill(cr);
    cairo_rectangle(cr, e.x + 1, e.y + 1, e.w - 2, e.h - 2);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill(cr);
}

bool BuildEditorSkin(const mkdata::Context& ctx) {
    const std::filesystem::path path = ctx.out / GUI_SKIN_RELATIVE_PATH;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "editor_skin: cannot create %s: %s\n", path.parent_path().c_str(), ec.message().c_str());
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, GUI_SKIN_WIDTH, GUI_SKIN_HEIGHT);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);

    // Night-blue glass panels with a pale rim; gold marks what has the keys.
    Box(cr, GUI_SKIN_PANEL, 5.0, {0.09, 0.11, 0.22, 0.92}, {0.05, 0.06, 0.14, 0.92}, {0.46, 0.55, 0.86, 0.95});
    Box(cr, GUI_SKIN_CAPTION, 4.0, {0.27, 0.36, 0.66, 1.0}, {0.15, 0.20, 0.42, 1.0}, {0.55, 0.64, 0.95, 1.0});
    Box(cr, GUI_SKIN_EDIT, 2.0, {0.01, 0.02, 0.05, 0.95}, {0.04, 0.05, 0.10, 0.95}, {0.38, 0.44, 0.62, 1.0});
    Box(cr, GUI_SKIN_EDIT_FOCUS, 2.0, {0.03, 0.03, 0.06, 0.98}, {0.07, 0.06, 0.10, 0.98}, {0.98, 0.78, 0.32, 1.0});
    Box(cr, GUI_SKIN_LIST, 2.0, {0.02, 0.03, 0.08, 0.88}, {0.03, 0.04, 0.10, 0.88}, {0.32, 0.38, 0.56, 1.0});
    Flat(cr, GUI_SKIN_ROW_SELECTED, {0.27, 0.44, 0.88, 0.90});
    Flat(cr, GUI_SKIN_SOLID, {1.0, 1.0, 1.0, 1.0});
    Handle(cr, GUI_SKIN_HANDLE);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "editor_skin: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

MKDATA_GENERATOR("editor_skin", 95, BuildEditorSkin);
