// The seven bitmap fonts: every character of the strings alphabet, in
// alphabet order, rasterised from DejaVu through FreeType and dressed with a
// dark outline and a soft drop shadow so text reads over busy backgrounds.
// Style v1 is a light fill the caller's colour tints freely; v2 a warm golden
// fill. Each font is one sheet with one image and a FontData element.

#include "Bsx.h"
#include "Generator.h"
#include "Paint.h"

#include "core/TextConvert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

using mkdata::Rgb;

struct FontStyle {
    Rgb top, bottom;  // fill gradient from the cap line to the baseline
    Rgb outline;
};
// Light, nearly white, so a tint shows true; and gold.
constexpr FontStyle kLight{{1.0, 1.0, 1.0}, {0.86, 0.90, 0.97}, {0.06, 0.07, 0.16}};
constexpr FontStyle kGold{{1.0, 0.96, 0.70}, {0.97, 0.66, 0.16}, {0.22, 0.10, 0.02}};

struct FontSpec {
    const char* file;  // under Data/fonts, without extension
    const char* id;
    const char* face;
    int pixels;           // em size
    double outline;       // outline radius in dots
    int shadow;           // drop shadow offset in dots
    const FontStyle* style;
};
// The game adds them in this order; the IDs are the ones the code looks up.
const FontSpec kFonts[] = {
    {"font_XL_v1", "FONTID_XL_V1", "DejaVuSans-Bold.ttf", 56, 3.0, 3, &kLight},
    {"font_L_v1", "FONTID_L_V1", "DejaVuSans-Bold.ttf", 36, 2.2, 2, &kLight},
    {"font_L_v2", "FONTID_L_V2", "DejaVuSans-Bold.ttf", 36, 2.2, 2, &kGold},
    {"font_M_v1", "FONTID_M_V1", "DejaVuSans-Bold.ttf", 26, 1.8, 2, &kLight},
    {"font_M_v2", "FONTID_M_V2", "DejaVuSans-Bold.ttf", 26, 1.8, 2, &kGold},
    {"font_S_v1", "FONTID_S_V1", "DejaVuSansCondensed-Bold.ttf", 18, 1.4, 1, &kLight},
    {"font_S_v2", "FONTID_S_V2", "DejaVuSansCondensed-Bold.ttf", 18, 1.4, 1, &kGold},
};

// One finished glyph: premultiplied ARGB cropped to its ink, placed relative
// to the pen on the baseline.
struct Glyph {
    int w = 0, h = 0, ox = 0, oy = 0, advance = 0;
    std::vector<uint32_t> argb;
};

Glyph DressGlyph(const FT_GlyphSlot slot, const FontSpec& spec, int capTop) {
    const FT_Bitmap& bm = slot->bitmap;
    const int pad = static_cast<int>(std::ceil(spec.outline)) + spec.shadow + 2;
    const int cw = static_cast<int>(bm.width) + 2 * pad, ch = static_cast<int>(bm.rows) + 2 * pad;
    std::vector<double> fill(static_cast<size_t>(cw) * ch, 0.0), ring(fill.size(), 0.0), shade(fill.size(), 0.0);
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x)
            fill[(y + pad) * cw + x + pad] = bm.buffer[y * bm.pitch + x] / 255.0;

    // Outline: the fill grown by a soft-edged disc.
    const int r = static_cast<int>(std::ceil(spec.outline));
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            double best = 0.0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= cw || sy >= ch) continue;
                    const double weight = std::clamp(spec.outline + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
                    best = std::max(best, fill[sy * cw + sx] * weight);
                }
            ring[y * cw + x] = best;
        }
    // Shadow: the outline moved down-right and blurred by a 3 by 3 box.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            double sum = 0.0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x - spec.shadow + dx, sy = y - spec.shadow + dy;
                    if (sx >= 0 && sy >= 0 && sx < cw && sy < ch) sum += ring[sy * cw + sx];
                }
            shade[y * cw + x] = sum / 9.0 * 0.55;
        }

    const int top = -slot->bitmap_top - pad;  // canvas row 0 relative to the baseline
    const FontStyle& st = *spec.style;
    std::vector<uint32_t> canvas(fill.size(), 0);
    int minX = cw, minY = ch, maxX = -1, maxY = -1;
    for (int y = 0; y < ch; ++y) {
        const double t = std::clamp((top + y - capTop) / static_cast<double>(-capTop), 0.0, 1.0);
        const Rgb c{st.top.r + (st.bottom.r - st.top.r) * t, st.top.g + (st.bottom.g - st.top.g) * t,
                    st.top.b + (st.bottom.b - st.top.b) * t};
        for (int x = 0; x < cw; ++x) {
            const size_t i = static_cast<size_t>(y) * cw + x;
            // Premultiplied "over", shadow then outline then fill.
            double a = shade[i], pr = 0.0, pg = 0.0, pb = 0.0;
            const double oa = ring[i];
            pr = st.outline.r * oa + pr * (1 - oa);
            pg = st.outline.g * oa + pg * (1 - oa);
            pb = st.outline.b * oa + pb * (1 - oa);
            a = oa + a * (1 - oa);
            const double fa = fill[i];
            pr = c.r * fa + pr * (1 - fa);
            pg = c.g * fa + pg * (1 - fa);
            pb = c.b * fa + pb * (1 - fa);
            a = fa + a * (1 - fa);
            auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            const uint32_t A = byte(a);
            if (A == 0) continue;
            canvas[i] = (A << 24) | (std::min(byte(pr), A) << 16) | (std::min(byte(pg), A) << 8) | std::min(byte(pb), A);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    Glyph g;
    g.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    if (maxX < 0) {  // no ink: one clear dot keeps the glyph's table slot
        g.w = g.h = 1;
        g.argb.assign(1, 0);
        return g;
    }
    g.w = maxX - minX + 1;
    g.h = maxY - minY + 1;
    g.ox = slot->bitmap_left - pad + minX;
    g.oy = top + minY;
    for (int y = minY; y <= maxY; ++y)
        g.argb.insert(g.argb.end(), canvas.begin() + y * cw + minX, canvas.begin() + y * cw + maxX + 1);
    return g;
}

int CountImages(const std::filesystem::path& bsx) {
    pugi::xml_document doc;
    if (!doc.load_file(bsx.c_str())) return -1;
    int n = 0;
    for (auto img : doc.child("SpriteCollection").children("Image")) {
        (void)img;
        ++n;
    }
    return n;
}

bool BuildFont(FT_Library lib, const FontSpec& spec, const std::wstring& alphabet, const mkdata::Context& ctx) {
    FT_Face face = nullptr;
    const std::string facePath = std::string(kDejaVuFolder) + spec.face;
    if (FT_New_Face(lib, facePath.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, spec.pixels)) {
        std::fprintf(stderr, "fonts: cannot open %s at %d pixels\n", facePath.c_str(), spec.pixels);
        if (face) FT_Done_Face(face);
        return false;
    }
    // The cap line sets the row height, so centred text centres on its
    // capitals; the fill gradient runs from there to the baseline.
    int capTop = -static_cast<int>(std::lround(spec.pixels * 0.73));
    if (!FT_Load_Char(face, 'H', FT_LOAD_DEFAULT)) capTop = -static_cast<int>(std::lround(face->glyph->metrics.horiBearingY / 64.0));
    const int spaceAdvance = FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) ? spec.pixels / 3
                                                                      : static_cast<int>(std::lround(face->glyph->advance.x / 64.0));
    const int lineDistance = static_cast<int>(std::lround(face->size->metrics.height / 64.0));

    std::vector<Glyph> glyphs;
    long area = 0;
    for (wchar_t c : alphabet) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
            std::fprintf(stderr, "fonts: %s has no glyph U+%04X\n", spec.face, static_cast<unsigned>(c));
            FT_Done_Face(face);
            return false;
        }
        glyphs.push_back(DressGlyph(face->glyph, spec, capTop));
        area += static_cast<long>(glyphs.back().w + 4) * (glyphs.back().h + 4);
    }
    FT_Done_Face(face);

    const int outline = static_cast<int>(std::ceil(spec.outline));
    const int rowHeight = -capTop + outline;
    const int letterSpacing = outline > 2 ? 1 : 0;
    const std::filesystem::path bsx = ctx.Data() / "fonts" / (std::string(spec.file) + ".bsx");
    // The font reads only the first image: grow the atlas until one holds all.
    for (int atlas = 256; atlas <= 4096; atlas *= 2) {
        if (area > static_cast<long>(atlas) * atlas) continue;
        mkdata::BsxSheet sheet(std::string(spec.file) + "_", atlas, 2);
        bool placed = true;
        for (const Glyph& g : glyphs) {
            const int m = sheet.AddModulePixels(g.w, g.h, g.argb.data(), g.w);
            if (m < 0) {
                placed = false;
                break;
            }
            sheet.AddFrame({sheet.AddFrameModule(m, g.ox, g.oy)}, {g.ox, g.oy, g.advance, g.h});
        }
        if (!placed) continue;
        sheet.SetRootExtra([&](pugi::xml_node& root) {
            pugi::xml_node data = root.append_child("FontData");
            data.append_attribute("ID") = spec.id;
            data.append_attribute("LetterSpacing") = letterSpacing;
            data.append_attribute("RowSpacing") = std::max(0, lineDistance - rowHeight);
            data.append_attribute("RowHeight") = rowHeight;
            data.append_attribute("SpaceSize") = spaceAdvance + letterSpacing;
        });
        if (!sheet.Write(bsx)) return false;
        const int images = CountImages(bsx);
        if (images == 1) return true;
        for (int i = 1; i < images; ++i) {
            std::error_code ec;
            std::filesystem::remove(bsx.parent_path() / (std::string(spec.file) + "_" + std::to_string(i) + ".png"), ec);
        }
    }
    std::fprintf(stderr, "fonts: %s does not fit one image\n", spec.file);
    return false;
}

bool BuildFonts(const mkdata::Context& ctx) {
    pugi::xml_document doc;
    const std::filesystem::path source = ctx.content / "strings.xml";
    if (!doc.load_file(source.c_str())) {
        std::fprintf(stderr, "fonts: cannot read %s\n", source.c_str());
        return false;
    }
    const std::wstring alphabet = Utf8ToWide(doc.child("TFTexts").child("Alphabet").child_value());
    if (alphabet.empty()) {
        std::fprintf(stderr, "fonts: %s has no alphabet\n", source.c_str());
        return false;
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) {
        std::fprintf(stderr, "fonts: FreeType does not start\n");
        return false;
    }
    bool ok = true;
    for (const FontSpec& spec : kFonts) ok = ok && BuildFont(lib, spec, alphabet, ctx);
    FT_Done_FreeType(lib);
    return ok;
}

} // namespace

MKDATA_GENERATOR("fonts", 20, BuildFonts);
