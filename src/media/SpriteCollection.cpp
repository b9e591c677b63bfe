/*
 * Loads a sprite collection from XML and answers queries about its animations. The loader follows
 * the indices from animation to animation frame, frame, frame module, module and image, checking
 * each one as it is read, so later lookups check only the caller's arguments. Modules and frames
 * exist just during the load; their data is copied into the lists that stay. Textures depend on
 * the device pointer, which the device callbacks set and clear: a load creates them at once when a
 * device is present, otherwise OnCreateDevice does.
 */
#include "media/SpriteCollection.h"

#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "core/Utils.h"
#include "platform/Texture.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int kPathChars = 260;

// Stops at the first difference or at the shared terminator, so neither string has to fill
// kPathChars characters.
bool SamePathNoCase(const wchar_t* a, const wchar_t* b) {
    for (int i = 0; i < kPathChars; ++i) {
        const wint_t ca = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb) return false;
        if (!a[i]) return true;
    }
    return true;
}

// Sheet files come with either separator; the file system wants '/'.
std::wstring WithSlashes(std::wstring s) {
    std::replace(s.begin(), s.end(), L'\\', L'/');
    return s;
}

// The data tree is named in mixed case while Linux names are exact: when a
// path does not exist as written, each missing component is looked up again
// among its folder's entries ignoring the letter case of A to Z. Names are
// compared as bytes, so a name in any encoding is only ever equal or not;
// nothing here throws.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(ca) != lower(cb)) return false;
    }
    return true;
}

// Rebuilds the path one component at a time. For Data/sprites/a.xml with a folder named Sprites on
// disk, Data exists, Data/sprites does not, and the scan of Data continues with Data/Sprites. A
// component without a match stays as written, so the caller gets a path that fails to open rather
// than an empty one.
std::filesystem::path FindOnDisk(const std::filesystem::path& wanted) {
    std::error_code ec;
    if (std::filesystem::exists(wanted, ec)) return wanted;
    std::filesystem::path found;
    for (const auto& part : wanted) {
        std::filesystem::path next = found.empty() ? part : found / part;
        if (!std::filesystem::exists(next, ec)) {
            const std::filesystem::path folder = found.empty() ? std::filesystem::path(".") : found;
            const std::string key = part.string();
            std::filesystem::directory_iterator it(folder, ec);
            // The error_code overloads end the scan on a folder that cannot be read, where the
            // plain ++ could throw.
            for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
                const std::filesystem::path name = it->path().filename();
                if (SameNameNoCase(name.string(), key)) {
                    next = found.empty() ? name : found / name;
                    break;
                }
            }
        }
        found = next;
    }
    return found;
}

// Cuts to 259 characters, which leaves room for the terminator in an array of kPathChars.
std::wstring FitPath(const std::wstring& s) { return s.substr(0, kPathChars - 1); }

bool IsElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

struct LoadModule {
    int32_t imageIdx, X, Y, W, H;
};
// Needed only while loading. Its box, points and module indices are copied into each animation
// frame that refers to it, so two animation frames built on one frame share nothing afterwards.
struct LoadFrame {
    SpriteRect bbox;
    std::vector<int32_t> fmodules;
    std::vector<SpritePoint> points;
};

// One static object, so that GetAnimFrame can return a reference even for a bad index.
const SpriteAnimFrame& EmptyAnimFrame() {
    static const SpriteAnimFrame empty;
    return empty;
}

} // namespace

SpriteCollection::~SpriteCollection() { Destroy(); }

// Leaves device alone, so a load that follows can still create its textures.
void SpriteCollection::Destroy() {
    images.clear();
    frameModules.clear();
    animFrames.clear();
    animations.clear();
    loaded = false;
    path[0] = L'\0';
}

// Stops at the first image that fails and keeps the textures made before it. loadSpriteXML answers
// that with Destroy; OnCreateDevice just passes the error on.
HRESULT SpriteCollection::CreateTextures(const char* context) {
    for (SpriteImage& img : images) {
        img.texture = CreateTextureFromFile(device, img.path, TEXFORMAT_A8R8G8B8, &img.info);
        if (!img.texture) {
            if (std::string(context) == "load")
                LogError(-3, __FILE__, __LINE__, L"SpriteCollection::loadSpriteXML->createTextures\n%s", img.path);
            else
                LogError(-3, __FILE__, __LINE__, L"SpriteCollection::OnCreateDevice->createTextures\n%s", img.path);
            return E_FAIL;
        }
    }
    return S_OK;
}

// On success root is a handle into doc, so the caller must keep doc alive for as long as it reads
// nodes.
bool OpenSpriteCollectionXml(const char* file, const wchar_t* what, const wchar_t* shownPath, pugi::xml_document* doc,
                             pugi::xml_node* root) {
    if (!doc->load_file(file)) {
        LogError(-2, __FILE__, __LINE__, L"Unable to load %s XML:%s\n", what, shownPath);
        return false;
    }
    *root = doc->child("SpriteCollection");
    // A missing root or attribute reads as 0, so a file of another kind is refused here as a wrong
    // version.
    if (root->attribute("Version").as_int() != 2) {
        LogError(-2, __FILE__, __LINE__, L"SpriteCollection XML wrong version:%s\n", shownPath);
        return false;
    }
    return true;
}

HRESULT SpriteCollection::loadSpriteXML(const wchar_t* xmlPath) {
    if (!xmlPath) return E_INVALIDARG;
    if (loaded) {
        // Only a finished load counts: after a refused file path still holds its name, but loaded
        // is false, so the next call reads the file again.
        if (SamePathNoCase(path, xmlPath)) return S_OK;
        Destroy();
    }
    const std::wstring stored = FitPath(xmlPath);
    std::wcsncpy(path, stored.c_str(), kPathChars - 1);
    path[kPathChars - 1] = L'\0';

    // The path member keeps the separators it was given, because the check for a repeated load
    // compares it with the caller's spelling; only this copy is converted for the disk.
    const std::filesystem::path file = FindOnDisk(std::filesystem::path(WideToPath(WithSlashes(stored).c_str())));
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!OpenSpriteCollectionXml(file.c_str(), L"Sprites", path, &doc, &root)) return E_FAIL;

    // Everything is read and checked into local lists first, so a refused
    // file leaves the collection empty instead of half filled.
    auto refuse = [&](const wchar_t* what, long index) {
        LogError(-2, __FILE__, __LINE__, L"SpriteCollection XML refused:%s\n%s %d out of range\n", path, what,
                 static_cast<int>(index));
        return E_FAIL;
    };

    const std::wstring widePath = WithSlashes(stored);
    const size_t slash = widePath.find_last_of(L'/');
    // Keeps the trailing slash, so Data\Sprites\a.xml gives Data/Sprites/ and image names can be
    // appended directly. A path without a folder leaves image names as they are.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : widePath.substr(0, slash + 1);

    std::vector<SpriteImage> newImages;
    for (const pugi::xml_node n : root.children("Image")) {
        SpriteImage img;
        const std::wstring name = WithSlashes(Utf8ToWide(n.child_value()));
        const std::wstring full = FitPath(folder + name);
        const std::filesystem::path onDisk = FindOnDisk(std::filesystem::path(WideToPath(full.c_str())));
        const std::wstring resolved = FitPath(Utf8ToWide(onDisk.string()));
        std::wcsncpy(img.path, resolved.c_str(), kPathChars - 1);
        newImages.push_back(std::move(img));
    }
    // Frame modules store the image index in a uint16_t, so this limit ensures that the mask
    // further down loses nothing.
    if (newImages.size() > 0xFFFF) return refuse(L"image count", static_cast<long>(newImages.size()));

    std::vector<LoadModule> modules;
    for (const pugi::xml_node n : root.child("Modules").children()) {
        // Comments and text between the elements must not count, since the indices in the file are
        // positions in these lists.
        if (!IsElement(n)) continue;
        LoadModule m{n.attribute("ImageIdx").as_int(), n.attribute("X").as_int(), n.attribute("Y").as_int(),
                     n.attribute("W").as_int(), n.attribute("H").as_int()};
        // A missing attribute reads as 0, which passes if there is at least one image and is
        // refused if there is none.
        if (m.imageIdx < 0 || m.imageIdx >= static_cast<int>(newImages.size()))
            return refuse(L"ImageIdx", m.imageIdx);
        // The smaller value is reported because it is sure to be a negative one: W 16 and H -4
        // report -4.
        if (m.W < 0 || m.H < 0) return refuse(L"module size", std::min(m.W, m.H));
        // Must come before the frame modules add X + W and Y + H.
        for (int32_t v : {m.X, m.Y, m.W, m.H})
            if (!IsSanePixel(v)) return refuse(L"module rectangle value", v);
        modules.push_back(m);
    }

    std::vector<SpriteFrameModule> newFrameModules;
    for (const pugi::xml_node n : root.child("FrameModules").children()) {
        if (!IsElement(n)) continue;
        const int idx = n.attribute("ModuleIdx").as_int();
        if (idx < 0 || idx >= static_cast<int>(modules.size())) return refuse(L"ModuleIdx", idx);
        // Copies the rectangle, so drawing data needs no second lookup and the module list can be
        // dropped after the load.
        const LoadModule& m = modules[idx];
        SpriteFrameModule fm;
        fm.OX = n.attribute("OX").as_int();
        fm.OY = n.attribute("OY").as_int();
        fm.Flags = n.attribute("Flags").as_uint();
        if (!IsSanePixel(fm.OX)) return refuse(L"OX", fm.OX);
        if (!IsSanePixel(fm.OY)) return refuse(L"OY", fm.OY);
        fm.imageIdx = static_cast<uint16_t>(m.imageIdx & 0xFFFF);
        fm.X = m.X;
        fm.Y = m.Y;
        fm.W = m.W;
        fm.H = m.H;
        fm.left = m.X;
        fm.top = m.Y;
        // One past the last pixel: X 32 and W 16 give left 32 and right 48.
        fm.right = m.X + m.W;
        fm.bottom = m.Y + m.H;
        newFrameModules.push_back(fm);
    }

    std::vector<LoadFrame> frames;
    for (const pugi::xml_node n : root.child("Frames").children()) {
        if (!IsElement(n)) continue;
        LoadFrame f;
        f.bbox = {n.attribute("BBoxX").as_int(), n.attribute("BBoxY").as_int(), n.attribute("BBoxW").as_int(),
                  n.attribute("BBoxH").as_int()};
        for (int32_t v : {f.bbox.x, f.bbox.y, f.bbox.w, f.bbox.h})
            if (!IsSanePixel(v)) return refuse(L"frame box value", v);
        for (const pugi::xml_node e : n.child("FModules").children()) {
            if (!IsElement(e)) continue;
            const int idx = e.attribute("Idx").as_int();
            if (idx < 0 || idx >= static_cast<int>(newFrameModules.size())) return refuse(L"FModules Idx", idx);
            f.fmodules.push_back(idx);
        }
        // frameModuleCount later narrows this size to a uint8_t, which holds 255 at most; a limit
        // above that would let the count wrap.
        if (f.fmodules.size() > SPRITE_MAX_FRAME_MODULES)
            return refuse(L"frame module count", static_cast<long>(f.fmodules.size()));
        for (const pugi::xml_node e : n.child("Points").children()) {
            if (!IsElement(e)) continue;
            const SpritePoint point{e.attribute("X").as_int(), e.attribute("Y").as_int(), e.attribute("Flags").as_int()};
            // X and Y are both tested, and the message shows X if that is the bad one, otherwise
            // Y.
            if (!IsSanePixel(point.X) || !IsSanePixel(point.Y))
                return refuse(L"point value", IsSanePixel(point.X) ? point.Y : point.X);
            f.points.push_back(point);
        }
        frames.push_back(std::move(f));
    }

    std::vector<SpriteAnimFrame> newAnimFrames;
    for (const pugi::xml_node n : root.child("AnimationFrames").children()) {
        if (!IsElement(n)) continue;
        const int idx = n.attribute("FrameIdx").as_int();
        if (idx < 0 || idx >= static_cast<int>(frames.size())) return refuse(L"FrameIdx", idx);
        const LoadFrame& f = frames[idx];
        SpriteAnimFrame a;
        a.DX = n.attribute("DX").as_int();
        a.DY = n.attribute("DY").as_int();
        a.Flags = n.attribute("Flags").as_uint();
        a.Duration = n.attribute("Duration").as_int();
        a.BBox = f.bbox;
        a.points = f.points;
        a.pointCount = static_cast<int32_t>(a.points.size());
        a.frameModules = f.fmodules;
        a.frameModuleCount = static_cast<uint8_t>(a.frameModules.size());
        // The start values are inverted so that the first module replaces them. Modules at (-8,
        // -16) sized 16 x 16 and at (0, 0) sized 10 x 4 give minimum (-8, -16) and maximum (10,
        // 4), so bounds is {-8, -16, 18, 20}. A frame without modules keeps the start values and
        // ends with width and height -200000.
        int minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
        for (int32_t k : a.frameModules) {
            const SpriteFrameModule& fm = newFrameModules[k];
            minX = std::min(minX, fm.OX);
            minY = std::min(minY, fm.OY);
            maxX = std::max(maxX, fm.OX + fm.W);
            maxY = std::max(maxY, fm.OY + fm.H);
        }
        a.bounds = {minX, minY, maxX - minX, maxY - minY};
        newAnimFrames.push_back(std::move(a));
    }

    std::vector<SpriteAnim> newAnims;
    for (const pugi::xml_node n : root.child("Animations").children()) {
        if (!IsElement(n)) continue;
        SpriteAnim a;
        const std::wstring id = Utf8ToWide(n.attribute("ID").as_string()).substr(0, 255);
        std::wcsncpy(a.ID, id.c_str(), 255);
        // An animation without an ID is logged but still added, so the positions of those after it
        // do not shift.
        if (id.empty()) {
            LogError(-2, __FILE__, __LINE__, L"Animation ID empty in file: %s", path);
            a.IDHash = 0;
        } else {
            a.IDHash = GetStringHashW(a.ID, static_cast<int>(id.size()));
        }
        a.Flags = n.attribute("Flags").as_uint();
        for (const pugi::xml_node e : n.children()) {
            if (!IsElement(e)) continue;
            const int idx = e.attribute("Idx").as_int();
            // Steps are positions in the animation frame list, and several steps may name the same
            // one.
            if (idx < 0 || idx >= static_cast<int>(newAnimFrames.size())) return refuse(L"animation step Idx", idx);
            a.frames.push_back(idx);
        }
        a.frameCount = static_cast<int32_t>(a.frames.size());
        newAnims.push_back(std::move(a));
    }

    // Every index has been checked by now, so the lists are replaced together. This has to precede
    // CreateTextures, which works on images.
    images = std::move(newImages);
    frameModules = std::move(newFrameModules);
    animFrames = std::move(newAnimFrames);
    animations = std::move(newAnims);
    if (device) {
        const HRESULT hr = CreateTextures("load");
        if (FAILED(hr)) {
            // Clears the lists and the path, so a collection with some of its textures missing is
            // not left behind.
            Destroy();
            return hr;
        }
    }
    loaded = true;
    return S_OK;
}

// Compares hashes only, not the names themselves; with equal hashes the first animation wins.
// Returns -1 for null or no match.
int SpriteCollection::GetAnimIdx(const wchar_t* name) const {
    if (!name) return -1;
    const uint32_t hash = GetStringHashW(name, static_cast<int>(std::wcslen(name)));
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].IDHash == hash) return static_cast<int>(i);
    return -1;
}

// Returning 0 for a bad index is what lets SpriteAnimInstance::Update leave before it asks for a
// step.
int SpriteCollection::GetFramesCount(int anim) const {
    if (anim < 0 || anim >= GetAnimCount()) return 0;
    return animations[anim].frameCount;
}

bool SpriteCollection::IsAnimLooped(int anim) const {
    if (anim < 0 || anim >= GetAnimCount()) return false;
    return (animations[anim].Flags & ANIMFLAG_LOOP) != 0;
}

// Looks up in two stages: an animation whose frames are {4, 4, 7} returns animFrames[7] for step
// 2. The inner index was checked by the load. The reference is into the collection's own list, so
// it must not be kept across Destroy or the load of another file.
const SpriteAnimFrame& SpriteCollection::GetAnimFrame(int anim, int step) const {
    if (anim < 0 || anim >= GetAnimCount()) return EmptyAnimFrame();
    const SpriteAnim& a = animations[anim];
    if (step < 0 || step >= a.frameCount) return EmptyAnimFrame();
    return animFrames[a.frames[step]];
}

int SpriteCollection::GetPointsCount(int anim, int step) const {
    if (anim < 0 || anim >= GetAnimCount()) return 0;
    if (step < 0 || step >= animations[anim].frameCount) return 0;
    return GetAnimFrame(anim, step).pointCount;
}

// On failure out gets a default point, so a caller that ignores the result does not read old
// values. A null out turns the call into a mere test for the point.
HRESULT SpriteCollection::GetPoint(int anim, int step, int point, SpritePoint* out) const {
    const SpriteAnimFrame& f = GetAnimFrame(anim, step);
    if (point < 0 || point >= f.pointCount) {
        if (out) *out = SpritePoint{};
        return E_FAIL;
    }
    if (out) *out = f.points[point];
    return S_OK;
}

// The box as written in the file, which need not match the area the modules cover.
void SpriteCollection::GetFrameBBox(SpriteRect* out, int anim, int step) const {
    if (out) *out = GetAnimFrame(anim, step).BBox;
}

// The box computed by the load from module offsets and sizes.
void SpriteCollection::GetFrameBounds(SpriteRect* out, int anim, int step) const {
    if (out) *out = GetAnimFrame(anim, step).bounds;
}

// The collection keeps ownership. Null means a bad index or an image without a texture, as before
// OnCreateDevice or after OnDestroyDevice.
const plat::Texture* SpriteCollection::GetImageTexture(int image) const {
    if (image < 0 || image >= GetImageCount()) return nullptr;
    return images[image].texture.get();
}

// With no images loaded this succeeds and just keeps the device, which a later load then uses.
HRESULT SpriteCollection::OnCreateDevice(plat::RenderDevice* dev, const plat::DeviceParams*) {
    device = dev;
    return CreateTextures("device");
}

// Only restores the pointer that OnLostDevice cleared; the textures were kept and are not made
// again.
HRESULT SpriteCollection::OnResetDevice(plat::RenderDevice* dev, const plat::DeviceParams*) {
    device = dev;
    return S_OK;
}

HRESULT SpriteCollection::OnLostDevice() {
    device = nullptr;
    return S_OK;
}

// Drops the textures but keeps the lists and the image paths, so OnCreateDevice can make them
// again without reading the XML.
HRESULT SpriteCollection::OnDestroyDevice() {
    for (SpriteImage& img : images) img.texture.reset();
    device = nullptr;
    return S_OK;
}
