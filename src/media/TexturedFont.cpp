/*
 * Reads a font's XML description into parallel tables indexed by glyph code, and measures text
 * with them. Loading takes the metrics, then the image rectangles, then pairs each glyph with a
 * frame in document order, and last registers the image with the fonts manager, which must
 * therefore exist first. The measuring methods look up a string entry and add up its glyph
 * advances, in 64 bits and then limited to 32, or count wrapped lines through the shared line
 * breaker.
 */
#include "media/TexturedFont.h"

#include "core/Logger.h"
#include "core/TextConvert.h"
#include "core/Utils.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "media/TextLayout.h"
#include "media/TextureManager.h"
#include "media/TexturedFontsManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

bool IsElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

// Cuts the text to fit a path buffer and always ends it with a terminator; dst must hold
// FONT_PATH_CHARS characters.
void CopyBounded(wchar_t* dst, const std::wstring& src) {
    const size_t n = std::min<size_t>(src.size(), FONT_PATH_CHARS - 1);
    std::wmemcpy(dst, src.data(), n);
    dst[n] = L'\0';
}

// A rectangle of the font image, needed only while loading. Glyphs name it by index, so several
// can share one.
struct LoadModule {
    int32_t X, Y, W, H;
};

} // namespace

CTexturedFont::~CTexturedFont() { Destroy(); }

// The tables and the count are emptied together, because one glyph code indexes them all.
void CTexturedFont::FreeGlyphs() {
    glyphCount = 0;
    OX.clear();
    OY.clear();
    source.clear();
    W.clear();
    H.clear();
    box.clear();
}

void CTexturedFont::Destroy() {
    FreeGlyphs();
    loaded = false;
    // Only the handle is forgotten; the texture stays with the fonts manager's texture list.
    textureIdx = -1;
    imagePath[0] = L'\0';
    fontPath[0] = L'\0';
}

HRESULT CTexturedFont::LoadFontXML(const wchar_t* path) {
    if (!path) return E_INVALIDARG;
    if (loaded) Destroy();
    // Stored before parsing so that the error messages below can name the file.
    CopyBounded(fontPath, path);

    pugi::xml_document doc;
    pugi::xml_node root;
    if (!OpenSpriteCollectionXml(WideToPath(fontPath).c_str(), L"Font", fontPath, &doc, &root)) return E_FAIL;

    // Defaults come first; an attribute present in the file replaces its own default only.
    LetterSpacing = FONT_DEFAULT_LETTER_SPACING;
    RowSpacing = FONT_DEFAULT_ROW_SPACING;
    RowHeight = FONT_DEFAULT_ROW_HEIGHT;
    SpaceSize = FONT_DEFAULT_SPACE_SIZE;
    const pugi::xml_node data = root.child("FontData");
    // Shortened before hashing, so the hash covers the same text that is passed to ID.
    const std::wstring id = Utf8ToWide(data.attribute("ID").as_string()).substr(0, FONT_PATH_CHARS - 1);
    if (id.empty()) {
        LogError(-2, __FILE__, __LINE__, L"CTexturedFont::LoadFontXML -> Nameless font!\n%s", fontPath);
        // A nameless font is reported but still loads, with hash 0 and without the check for
        // duplicates.
        ID.Set(L"");
        IDHash = 0;
    } else {
        ID.Set(id.c_str());
        IDHash = GetStringHashW(id.c_str(), static_cast<int>(id.size()));
        if (!g_pFontsManager) {
            LogError(-3, __FILE__, __LINE__, L"CTexturedFont::LoadFontXML -> Fonts manager pointer not set! %s",
                     fontPath);
            return E_FAIL;
        }
        // Refused before any glyph is read, so there are no tables to free on this path.
        if (g_pFontsManager->FindFontByHash(IDHash, this) >= 0) {
            LogError(-2, __FILE__, __LINE__, L"CTexturedFont::LoadFontXML -> Font already loaded! %s", fontPath);
            return E_FAIL;
        }
    }
    const struct {
        const char* name;
        int32_t* field;
    } metrics[] = {{"LetterSpacing", &LetterSpacing},
                   {"RowSpacing", &RowSpacing},
                   {"RowHeight", &RowHeight},
                   {"SpaceSize", &SpaceSize}};
    // A table index, size or spacing from the file is checked before use; a
    // font that fails is refused whole.
    auto refuse = [&](const wchar_t* what, int value) {
        LogError(-2, __FILE__, __LINE__, L"Font XML refused:%s\n%s %d out of range\n", fontPath, what, value);
        FreeGlyphs();
        return E_FAIL;
    };
    for (const auto& m : metrics)
        if (const pugi::xml_attribute a = data.attribute(m.name)) {
            *m.field = a.as_int();
            if (!IsSanePixel(*m.field)) return refuse(Utf8ToWide(m.name).c_str(), *m.field);
        }
    std::vector<LoadModule> modules;
    for (const pugi::xml_node n : root.child("Modules").children()) {
        if (!IsElement(n)) continue;
        const LoadModule m{n.attribute("X").as_int(), n.attribute("Y").as_int(), n.attribute("W").as_int(),
                           n.attribute("H").as_int()};
        // The smaller value is reported, which is a negative one: W 12 and H -3 logs -3.
        if (m.W < 0 || m.H < 0) return refuse(L"module size", std::min(m.W, m.H));
        for (int32_t v : {m.X, m.Y, m.W, m.H})
            if (!IsSanePixel(v)) return refuse(L"module rectangle value", v);
        modules.push_back(m);
    }

    pugi::xml_node frame = root.child("Frames").first_child();
    // Returns the next element and moves on, skipping comments and text between elements. Once the
    // frames run out it returns a null node, whose attributes read as 0.
    auto nextFrame = [&]() {
        while (frame && !IsElement(frame)) frame = frame.next_sibling();
        const pugi::xml_node f = frame;
        if (frame) frame = frame.next_sibling();
        return f;
    };
    for (const pugi::xml_node n : root.child("FrameModules").children()) {
        if (!IsElement(n)) continue;
        // Tested before the glyph is added, so the tables never grow past the limit.
        if (glyphCount >= FONT_MAX_GLYPHS) return refuse(L"glyph count", glyphCount + 1);
        const int idx = n.attribute("ModuleIdx").as_int();
        // The index comes from the file and is used on the next line, so both ends are checked.
        if (idx < 0 || idx >= static_cast<int>(modules.size())) return refuse(L"ModuleIdx", idx);
        const LoadModule& m = modules[idx];
        const pugi::xml_node f = nextFrame();  // a missing frame reads as zeros
        FontGlyphBox b{f.attribute("BBoxX").as_int(), f.attribute("BBoxY").as_int(), f.attribute("BBoxW").as_int(),
                       f.attribute("BBoxH").as_int()};
        for (int32_t v : {b.x, b.y, b.w, b.h})
            if (!IsSanePixel(v)) return refuse(L"frame box value", v);
        // A zero size, as from a missing frame, falls back to the rectangle's own: a box width of
        // 0 with W 12 becomes 12, so the glyph still takes up room.
        if (b.w == 0) b.w = m.W;
        if (b.h == 0) b.h = m.H;
        const int32_t ox = n.attribute("OX").as_int(), oy = n.attribute("OY").as_int();
        if (!IsSanePixel(ox) || !IsSanePixel(oy)) return refuse(L"glyph offset", IsSanePixel(ox) ? oy : ox);
        OX.push_back(ox);
        OY.push_back(oy);
        // Stored as edges, not sizes: X 10, Y 20, W 8, H 12 becomes 10, 20, 18, 32.
        source.push_back({m.X, m.Y, m.X + m.W, m.Y + m.H});
        W.push_back(m.W);
        H.push_back(m.H);
        box.push_back(b);
        // Counts one entry in each of the six tables filled above; they must keep equal lengths.
        ++glyphCount;
    }

    const std::wstring file(fontPath);
    const size_t slash = file.find_last_of(L"/\\");
    // The image is looked for beside the font file: fonts/a.xml naming a.png gives fonts/a.png. A
    // path without a slash leaves the bare image name.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
    const std::wstring image = Utf8ToWide(root.child("Image").child_value());
    CopyBounded(imagePath, folder + image);
    // Starts as a failure so that a missing image name or manager takes the same error path as a
    // failed load.
    HRESULT hr = E_FAIL;
    if (!image.empty() && g_pFontsManager)
        hr = g_pFontsManager->textureManager.AddTexture(imagePath, &textureIdx, TEXFORMAT_A8R8G8B8, TEXFILTER_NONE,
                                                        TEXFILTER_NONE);
    // The handle is tested as well, since AddTexture can succeed without giving one.
    if (FAILED(hr) || textureIdx < 0) {
        LogError(-3, __FILE__, __LINE__, L"CTexturedFont::LoadFontXML -> Could not load texture!\n %s", imagePath);
        FreeGlyphs();
        textureIdx = -1;
        return FAILED(hr) ? hr : E_FAIL;
    }

    // Fonts and the alphabet are kept in step by the data; a short font draws
    // the characters it lacks as spaces rather than reading past its tables.
    if (g_pStringsManager && glyphCount < g_pStringsManager->GetAlphabetLength())
        LogError(-2, __FILE__, __LINE__,
                 L"CTexturedFont::LoadFontXML -> %d glyphs for an alphabet of %d characters; the rest draw as "
                 L"spaces\n%s",
                 glyphCount, g_pStringsManager->GetAlphabetLength(), fontPath);
    // Set last, so a font that failed at any earlier step never counts as loaded.
    loaded = true;
    return S_OK;
}

// Treats the text as a single line. The ascent is the furthest any glyph rises above the line:
// offsets of -14 and -9 give 14, and it is never below 0. Either output may be null, and a null
// text measures 0.
void CTexturedFont::MeasureLine(const StringEntry* text, int32_t* width, int32_t* ascent) const {
    int64_t w = 0;
    int32_t a = 0;
    if (text && text->glyphs) {
        for (int32_t i = 0; i < text->length; ++i) {
            const uint16_t g = text->glyphs[i];
            w += Advance(g);
            if (IsGlyph(g)) a = std::max(a, -OY[g]);
        }
    }
    if (width) *width = SaturateInt32(w);
    if (ascent) *ascent = a;
}

void CTexturedFont::MeasureText(IntPair* out, const StringEntry* text) const {
    if (!out) return;
    // The height starts at one row, so an empty or null text is still one row high. With RowHeight
    // 20 and RowSpacing 4, one line feed makes it 44.
    int64_t w = 0, h = RowHeight;
    if (text && text->glyphs) {
        for (int32_t i = 0; i < text->length; ++i) {
            const uint16_t g = text->glyphs[i];
            if (g == GLYPH_NEWLINE)
                h += RowSpacing + RowHeight;
            else
                w += Advance(g);
        }
    }
    *out = {SaturateInt32(w), SaturateInt32(h)};
}

void CTexturedFont::MeasureString(IntPair* out, int stringIndex) const {
    MeasureText(out, g_pStringsManager ? g_pStringsManager->GetEntry(stringIndex) : nullptr);
}

// Measures as one line, so the height is a single row whatever the text holds. Without a strings
// manager the width is 0.
void CTexturedFont::MeasureStringByHash(IntPair* out, uint32_t hash) const {
    if (!out) return;
    int32_t w = 0;
    if (g_pStringsManager) MeasureLine(g_pStringsManager->GetEntry(g_pStringsManager->getStrIdx(hash)), &w, nullptr);
    *out = {w, RowHeight};
}

void CTexturedFont::MeasureTextWrapped(IntPair* out, const StringEntry* text, int32_t width) const {
    if (!out) return;
    // Each line counts its spacing, the last one included: 3 lines of 20 + 4 make 72, while a null
    // text gives 0. The width returned is the box width passed in, not a measured one.
    const int32_t lines = text ? CountWrappedLines(*this, text->glyphs, text->length, width) : 0;
    *out = {width, SaturateInt32(int64_t{lines} * (RowSpacing + RowHeight))};
}

void CTexturedFont::MeasureStringWrapped(IntPair* out, int stringIndex, int32_t width) const {
    MeasureTextWrapped(out, g_pStringsManager ? g_pStringsManager->GetEntry(stringIndex) : nullptr, width);
}
