// The world map.

#include "game/Map.h"

#include "core/AppFolders.h"
#include "core/Logger.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "core/Utils.h"
#include "core/WideFormat.h"
#include "framework/ScreenQuad.h"
#include "game/GameFrame.h"
#include "media/ParticlesManager.h"
#include "media/SoundIndices.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The one map object. The free functions at the end of the file forward to it, and its constructor
// runs during static initialisation.
CMap g_Map;

namespace {

// Any callback may be unset. The helpers below and the direct callers test for that first and fall
// back to no progress, no stars, unlocked input, no best score and no tutorial.
MapServices g_Services;

inline constexpr int kAmbientEveryMs = 150;
inline constexpr int kTutorialFirstMap = 118;
inline constexpr int kTutorialSecondPage = 119;
inline constexpr int kTutorialAllDone = 120;
inline constexpr int kStringLevelTitle = 101;
inline constexpr int kStringLevelWord = 99;
inline constexpr int kStringBestScore = 111;
inline constexpr int kStringBestScoreWord = 113;
inline constexpr int kParticleGlowAnim = 4;
inline constexpr int kParticleMarkerAnim = 11;
inline constexpr int kParticleMarkerStep = 3;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A fill that never ends on art without width is cut off here.
inline constexpr int kMaxCoverPieces = 4096;

// Progress is the zero-based index of the level to play next. The upper clamp is one past the last
// index on purpose: at MAP_LEVEL_COUNT no level equals progress, so all of them count as played.
int Progress() { return g_Services.progress ? std::clamp(g_Services.progress(), 0, MAP_LEVEL_COUNT) : 0; }
int Stars(int level) { return g_Services.stars ? g_Services.stars(level) : 0; }
bool InputLocked() { return g_Services.inputLocked && g_Services.inputLocked(); }
int HudProgress() { return Progress(); }

// Scales one random draw to the span from 0 to a; Range shifts that to start at its first
// argument.
float U(float a) { return static_cast<float>(Rand15()) * a / static_cast<float>(RAND15_MAX); }
float Range(float a, float b) { return a + U(b - a); }

HRESULT Critical(HRESULT hr) {
    LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<unsigned>(hr));
    return hr;
}

// The format receives the data folder first and n second, so a format with a single %s simply
// leaves n unused. Both a path that does not fit and a failed load are logged here, and callers
// only pass the result on.
HRESULT LoadSheet(SpriteCollection& sheet, const wchar_t* format, int n = 0) {
    wchar_t path[MAX_PATH_CHARS];
    if (!WFormatBuf(path, MAX_PATH_CHARS, format, g_szDataFolder, n)) return Critical(E_FAIL);
    const HRESULT hr = sheet.loadSpriteXML(path);
    if (FAILED(hr)) return Critical(hr);
    return hr;
}

// A sheet without a page frame gives a default point instead of a lookup into missing art.
SpritePoint Node(const SpriteCollection& s, int i) {
    SpritePoint p;
    if (s.GetAnimCount() > MAP_ANIM_PAGE && s.GetFramesCount(MAP_ANIM_PAGE) > 0)
        s.GetPoint(MAP_ANIM_PAGE, 0, i, &p);
    return p;
}

// Zero for an unloaded sheet, which makes the loops over nodes in PressNode and Render do nothing.
int NodeCount(const SpriteCollection& s) {
    if (s.GetAnimCount() <= MAP_ANIM_PAGE || s.GetFramesCount(MAP_ANIM_PAGE) <= 0) return 0;
    return s.GetPointsCount(MAP_ANIM_PAGE, 0);
}

// An animation or step beyond the sheet gives a default rectangle, so callers can ask for bounds
// before checking that the art exists.
SpriteRect Bounds(const SpriteCollection& s, int anim, int step) {
    SpriteRect r;
    if (anim < s.GetAnimCount() && step >= 0 && step < s.GetFramesCount(anim)) s.GetFrameBounds(&r, anim, step);
    return r;
}

void Emit(int anim, int frame, float x, float y, float vx, float vy, float life, float scale, float scaleSpeed,
          float angle, float angleSpeed, float fadeIn, float fadeOut, uint32_t colour, int layer) {
    const plat::Vector2 pos{x, y};
    const plat::Vector2 vel{vx, vy};
    const plat::Vector2 acc{0.0f, 0.0f};
    // AddParticle takes the acceleration before the velocity, the reverse of what the argument
    // names of Emit suggest; the acceleration is fixed at zero.
    g_ParticlesManager.AddParticle(anim, false, frame, &pos, &acc, &vel, life, scale, scaleSpeed, angle, angleSpeed,
                                   fadeIn, fadeOut, colour, layer, 0.0f);
}

} // namespace

void SetMapServices(const MapServices& services) { g_Services = services; }

CMap::CMap() { g_pfnHudCurrentProgress = HudProgress; }

CMap::~CMap() {
    Release();
    hud.Release();
}

// Picks the frame of the node animation for a level. With progress 5, level 6 is locked, level 5
// is current, and level 4 shows the three-star frame or the plain played one depending on its
// stars.
int CMap::GetNodeStep(int level) const {
    const int progress = Progress();
    if (level > progress) return MAP_NODE_LOCKED;
    if (level == progress) return MAP_NODE_CURRENT;
    return Stars(level) >= 3 ? MAP_NODE_THREE_STARS : MAP_NODE_PLAYED;
}

HRESULT CMap::Load(int page_, int chapter_, int level) {
    // No real page is -1, so SelectPage below sees a change and loads the page sheet even when the
    // same page was shown before.
    page = -1;
    // The common sheet has to be loaded before SelectPage, because BuildCover takes its cover
    // pieces from it and adds none while it is empty.
    HRESULT hr = LoadSheet(commonSheet, L"%s/maps/mapall.bsx");
    if (FAILED(hr)) return hr;
    SelectPage(page_, chapter_, level);
    hr = LoadSheet(interfaceSheet, L"%s/interfaces/map_interface.bsx");
    if (FAILED(hr)) return hr;
    // State 2 means loaded and idle, 1 a page change in progress, and in state 0 Render draws none
    // of the map.
    pageChangeState = 2;
    pageChangePhase = 0;
    hud.Init(&interfaceSheet);
    return S_OK;
}

// The list holds raw pointers that it owns, so the pieces are deleted before the list is emptied.
void CMap::ClearDecorations() {
    for (int i = 0; i < decorations.GetSize(); ++i) delete decorations[i];
    decorations.RemoveAll();
}

// Shows a page and aims the camera. A level of zero or more aims at that level's node; a negative
// one aims at the middle of the chapter. The sheet is reloaded only if the page differs from the
// current one.
HRESULT CMap::SelectPage(int page_, int chapter_, int level) {
    const bool changed = page_ != page;
    if (changed) {
        // Live particles hold positions on the old page and would appear in the wrong places on
        // the new one.
        g_ParticlesManager.Reset();
        pageSheet.Destroy();
        ClearDecorations();
        const HRESULT hr = LoadSheet(pageSheet, L"%s/maps/map%d.bsx", page_);
        if (FAILED(hr)) return hr;
    }
    const SpriteRect r = Bounds(pageSheet, MAP_ANIM_PAGE, 0);
    const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    const float w = static_cast<float>(r.w), h = static_cast<float>(r.h);
    camera.SetBounds(x, y, w, h, true, CAMLIMIT_HEIGHT, h, h);
    camera.StartDragMove(50.0f, 0.0f, 4.0f, 20.0f, 1.0f, 3.0f);

    plat::Vector2 target{};
    if (level < 0) {
        // Chapters are numbered across pages, four to a page, while nodes are numbered within one.
        // Chapter 6 on page 1 is the third there, so first becomes 2 * MAP_LEVELS_PER_CHAPTER.
        const int first = (chapter_ - 4 * page_) * MAP_LEVELS_PER_CHAPTER;
        float lo = 100000.0f, hi = 0.0f;
        for (int i = first; i < first + MAP_LEVELS_PER_CHAPTER; ++i) {
            const float nx = static_cast<float>(Node(pageSheet, i).X);
            lo = std::min(lo, nx);
            hi = std::max(hi, nx);
        }
        // Halfway between the chapter's leftmost and rightmost nodes, at mid-height of the page.
        target = {(lo + hi) / 2.0f, y + h / 2.0f};
    } else {
        // The caller may pass progress as the level, which can equal MAP_LEVEL_COUNT once all is
        // finished; the minimum turns that into the last level before the index within the page is
        // taken.
        const SpritePoint p = Node(pageSheet, std::min(level, MAP_LEVEL_COUNT - 1) % MAP_LEVELS_PER_PAGE);
        target = {static_cast<float>(p.X), static_cast<float>(p.Y)};
    }
    // On a new page the camera is placed at the target at once; on the same page it travels there
    // by a spring move.
    if (changed) {
        camera.Setup(g_rcLayout, static_cast<int32_t>(h), target.x, target.y, 1.0f);
    } else {
        camera.StartSpringMove(8.0f, 4.0f);
        camera.SetTarget(&target, 1.0f);
    }
    page = page_;
    chapter = chapter_;
    selectedLevel = -1;
    // BuildCover reads the page member, so it must run after the assignment above.
    BuildCover();

    const int progress = Progress();
    // These conditions do not exclude each other, and they are tested again at each selection, so
    // one call can request more than one tutorial.
    if (g_Services.startTutorial) {
        if (progress == 0) g_Services.startTutorial(kTutorialFirstMap, false);
        if (page == 1) g_Services.startTutorial(kTutorialSecondPage, false);
        if (progress >= MAP_LEVEL_COUNT) g_Services.startTutorial(kTutorialAllDone, false);
    }
    return S_OK;
}

// Rebuilds the pieces that hide the part of the page the player has not reached: one at the left
// edge of each row, then a random fill from just past the reachable nodes to the page's width.
void CMap::BuildCover() {
    ClearDecorations();
    const int reachChapter = (Progress() - page * MAP_LEVELS_PER_PAGE) / MAP_LEVELS_PER_CHAPTER;
    float reach = 0.0f;
    // The bound is inclusive, so the first node of the next chapter also stays uncovered. On a
    // page two or more chapters ahead of the player the bound is negative, reach stays 0 and the
    // fill starts at x = 30.
    for (int i = 0; i <= reachChapter * MAP_LEVELS_PER_CHAPTER + MAP_LEVELS_PER_CHAPTER; ++i) {
        // Past the page's last node the index counts as 0, which never raises the maximum; this
        // happens in the last chapter of a page and on pages already completed.
        const float nx = i < NodeCount(pageSheet) ? static_cast<float>(Node(pageSheet, i).X) : 0.0f;
        reach = std::max(reach, nx);
    }
    const float pageWidth = static_cast<float>(Bounds(pageSheet, MAP_ANIM_PAGE, 0).w);
    const int pieces = commonSheet.GetFramesCount(MAP_ANIM_COVER);
    // Also protects the random pick below from a modulo by zero.
    if (pieces <= 0) return;
    for (int row = 0; row < 3; ++row) {
        // Rows start at y = -50, 200 and 450, and each piece is then shifted down by up to 100.
        const float rowY = 250.0f * static_cast<float>(row) - 50.0f;
        auto add = [&](float px, float py, int step) {
            auto* d = new SpriteAnimInstance();
            d->Start(MAP_ANIM_COVER, px, py);
            d->iFrame = step;
            decorations.Add(d);
        };
        // With fewer than three pieces of art, the lower rows reuse the last one.
        const int edge = std::min(row, pieces - 1);
        add(150.0f - static_cast<float>(Bounds(commonSheet, MAP_ANIM_COVER, edge).w), rowY + U(100.0f), edge);
        float cx = reach + 30.0f;
        for (int n = 0; cx < pageWidth && n < kMaxCoverPieces; ++n) {
            const int k = Rand15() % pieces;
            const float px = cx + U(200.0f);
            add(px, rowY + U(100.0f), k);
            const int bw = Bounds(commonSheet, MAP_ANIM_COVER, k).w;
            if (bw <= 0) continue;  // empty art adds no width; the cap ends the fill
            // The fill advances by the piece's width alone, not by its random shift, so neighbours
            // may overlap or leave a gap of less than about 200.
            cx += static_cast<float>(bw);
        }
    }
}

void CMap::Release() {
    pageSheet.Destroy();
    commonSheet.Destroy();
    hud.Release();
    ClearDecorations();
}

// Only records the request; Update carries it out over the next frames. Chapter 5 gives page 1.
// The page member keeps its old value until SelectPage runs, so drawing continues with the old
// page.
void CMap::BeginPageChange(int chapter_) {
    chapter = chapter_;
    targetPage = chapter_ / 4;
    pageChangeState = 1;
    pageChangePhase = 0;
}

// Adds one batch of particles at fixed spots of the page's artwork, in page coordinates. The last
// argument of Emit is the layer: Render draws layer 5 directly over the page and under the nodes,
// and layers 0 and 1 over the nodes.
void CMap::EmitAmbient() {
    const float pi = std::numbers::pi_v<float>;
    const auto r01 = [] { return Rand15() & 1; };
    if (page == 0) {
        const float glows[3][2] = {{629, 436}, {1761, 452}, {2906, 438}};
        for (int g = 0; g < 3; ++g) {
            // The third glow is smaller, shorter-lived and fainter than the other two.
            const bool small = g == 2;
            Emit(16, r01(), glows[g][0], glows[g][1], Range(-2, 2), Range(-30, -20), small ? Range(2, 2.6f) : Range(3, 4),
                 small ? Range(0.2f, 0.6f) : Range(0.4f, 1.0f), 0.1f, Range(-pi, pi), Range(-0.6f, 0.6f), 0.2f, 0.8f,
                 small ? 0x44FFFFFFu : 0x66FFFFFFu, 0);
        }
        Emit(15, 9, Range(214, 234), Range(575, 595), 0, 0, Range(1.2f, 1.4f), Range(0.6f, 1.0f), 0.2f,
             Range(-pi / 2 - 0.1f, -pi / 2 + 0.1f), 0, 0.3f, 0.6f, 0x66FFFFFFu, 5);
        Emit(15, 8, Range(660, 680), Range(690, 710), 0, 0, Range(1.2f, 1.4f), Range(0.6f, 1.0f), 0.2f, 0, 0, 0.3f, 0.6f,
             0x66FFFFFFu, 5);
        Emit(15, 8, Range(1876, 1906), Range(500, 520), 0, 0, Range(1.2f, 1.4f), Range(0.7f, 1.1f), 0.2f, 0, 0, 0.3f,
             0.6f, 0x66FFFFFFu, 5);
        Emit(15, 6 + r01(), Range(264, 274), Range(530, 540), -20, 14, Range(2.2f, 2.6f), Range(0.2f, 0.6f), 0, 1.6f, 0,
             0.5f, 0.6f, 0x88FFFFFFu, 5);
        Emit(15, 6 + r01(), Range(685, 705), Range(605, 615), -10, 30, Range(2.2f, 2.6f), Range(0.2f, 0.6f), 0, 0.2f, 0,
             0.5f, 0.6f, 0x88FFFFFFu, 5);
        Emit(15, 6 + r01(), Range(1834, 1846), Range(323, 333), 10, 50, Range(3, 3.4f), Range(0.2f, 0.6f), 0, -0.1f, 0,
             0.5f, 0.6f, 0x88FFFFFFu, 5);
        // Emitted on about half of the calls, from a random place along the top of the page.
        if (Rand15() % 1000 < 500)
            Emit(40, Rand15() % 5, Range(1920, 2320), 0, Range(-6, 6), Range(20, 30), Range(10, 12), Range(0.8f, 1.2f), 0,
                 Range(-pi, pi), Range(-1, 1), 0, 0.2f, kWhite, 0);
    } else if (page == 1) {
        Emit(16, r01(), 1112, 632, Range(-2, 2), Range(-30, -20), Range(3, 4), Range(0.4f, 1.0f), 0.1f, Range(-pi, pi),
             Range(-0.6f, 0.6f), 0.2f, 0.8f, 0x66FFFFFFu, 0);
    }
}

// Advances a page change, then the HUD, the ambient particles, the camera and finally a press on a
// node. The HUD goes before the map's own input because its result decides whether the map may use
// the mouse in this frame.
void CMap::Update(float elapsed) {
    time += elapsed;
    if (pageChangeState == 1) {
        switch (pageChangePhase) {
        case 0:
            // A chapter on the page already shown needs no fade: the camera just moves to it and
            // the change ends in the same update.
            if (targetPage == page) {
                SelectPage(targetPage, chapter, -1);
                pageChangeState = 2;
            } else {
                fade = 0.0f;
                pageChangePhase = 1;
            }
            break;
        case 1:
            // At 4 per second the fade takes a quarter of a second in each direction.
            fade += 4.0f * elapsed;
            if (fade >= 1.0f) {
                fade = 1.0f;
                pageChangePhase = 2;
            }
            break;
        case 2:
            // The page is swapped one update after the fade reaches 1, so a frame drawn in between
            // is fully faded and the load happens behind it.
            SelectPage(targetPage, chapter, -1);
            pageChangePhase = 3;
            break;
        default:
            fade -= 4.0f * elapsed;
            if (fade <= 0.0f) {
                fade = 0.0f;
                pageChangeState = 2;
            }
            break;
        }
    }
    const bool consumed = hud.Update(elapsed);

    const int progress = Progress();
    if (g_TickBank.Fired(kAmbientEveryMs)) {
        EmitAmbient();
        // Only the page that holds the current level gets particles rising from its node.
        if (progress / MAP_LEVELS_PER_PAGE == page) {
            const SpritePoint n = Node(pageSheet, progress % MAP_LEVELS_PER_PAGE);
            const float nx = static_cast<float>(n.X);
            Emit(2, Rand15() & 1, Range(nx - 10, nx + 10), static_cast<float>(n.Y), 0, Range(-55, -40), Range(2, 2.6f),
                 Range(0.4f, 1.0f), -0.1f, 0, Range(-1, 1), 0.2f, 0.6f, kWhite, 1);
        }
    }

    const bool blocked = g_ControlsManager.IsBlocking() || InputLocked();
    const bool dragging = g_iLeftState == 2 && !consumed && !blocked;
    // Previous minus current moves the camera against the pointer: a move from x = 100 to x = 90
    // gives dx = 10, and the page follows the hand.
    const float dx = static_cast<float>(g_iPrevMouseX - g_iMouseX);
    const float dy = static_cast<float>(g_iPrevMouseY - g_iMouseY);
    // Only horizontal movement marks a drag. The mark stays until button state 3 and keeps
    // PressNode from running, so a drag does not open a level.
    if (g_iLeftState == 2 && dx != 0.0f && !consumed) dragged = true;
    // The camera moves before PressNode, which converts the mouse position with the camera as it
    // stands in this frame.
    camera.Update(elapsed, dragging, dx, dy, 0.0f);

    if (g_iLeftState == 1) {
        if (!consumed) camera.StartDragMove(50.0f, 0.0f, 4.0f, 20.0f, 1.0f, 3.0f);
        if (!dragged && !consumed && !blocked) PressNode();
    }
    if (g_iLeftState == 3) dragged = false;
    g_ParticlesManager.Update(elapsed);
}

// Finds the node under the mouse and opens the matching level window. The menu bar is closed
// first, even if no node is hit.
void CMap::PressNode() {
    if (hud.menuBar) hud.menuBar->Close();
    plat::Vector2 w{};
    // Nodes are stored in page coordinates, so the mouse position is converted before it is
    // compared.
    camera.ScreenToWorld(&w, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
    const int wx = static_cast<int>(std::trunc(w.x)), wy = static_cast<int>(std::trunc(w.y));
    SpriteRect box;
    // The box of frame 0 serves for nodes in all states and is relative to the node's point.
    if (commonSheet.GetAnimCount() > MAP_ANIM_NODE && commonSheet.GetFramesCount(MAP_ANIM_NODE) > 0)
        commonSheet.GetFrameBBox(&box, MAP_ANIM_NODE, 0);
    const int progress = Progress();
    const int count = NodeCount(pageSheet);
    for (int i = 0; i < count; ++i) {
        const SpritePoint p = Node(pageSheet, i);
        const int level = page * MAP_LEVELS_PER_PAGE + i;
        // Locked levels are passed over, but the current one can be pressed. The first node that
        // matches ends the search.
        if (!IsPointInRect(wx, wy, p.X + box.x, p.Y + box.y, box.w, box.h) || level > progress) continue;
        PlayControlSound(SND_CLICK);
        selectedLevel = level;
        const wchar_t* word = g_StringsManager.GetText(kStringLevelWord);
        // Levels are numbered from 0 inside and from 1 on screen, so level 0 is titled with 1.
        g_StringsManager.SetString(kStringLevelTitle, L"%s %d", word ? word : L"", level + 1);
        const uint32_t best = g_Services.bestScore ? g_Services.bestScore(level) : 0;
        // A best score of 0 stands for a level never played: it gets its own window, and the
        // best-score text is not touched.
        const char* layer = "LAYER_ID_LEVEL_STATS_NEVERPLAYED";
        if (best != 0) {
            const wchar_t* bw = g_StringsManager.GetText(kStringBestScoreWord);
            g_StringsManager.SetString(kStringBestScore, L"%s: %d", bw ? bw : L"", static_cast<int>(best));
            layer = "LAYER_ID_LEVEL_STATS";
        }
        if (g_ControlsManager.ShowLayerOnce(layer, 0.0f, 0, 0) >= 0) {
            // The layer just opened is taken to be the top one; its stars and task list are filled
            // in only if opening succeeded.
            if (CLayer* shown = g_ControlsManager.GetTopLayer()) {
                shown->SetControlValue("CTRL_LEVELSTARS", CTRLVAL_FILLEDSTARS, Stars(level), 0);
                shown->SetControlValue("CTRL_LEVELTASKS", CTRLVAL_LEVEL, level, 0);
            }
        }
        return;
    }
}

void CMap::Render() {
    // Sprites already queued belong to the previous view and have to be drawn before the camera's
    // view replaces it.
    if (g_pSprite) g_pSprite->Flush();
    SetViewCamera(device, &camera);
    if (g_pSprite) g_pSprite->SetTransform(plat::MatrixIdentity());
    FloatRect vis = camera.GetVisibleRect();
    // Nodes are tested by their point alone, so the rectangle grows by 50 on each side to keep a
    // node whose centre is just off screen but whose art still shows.
    vis = {vis.x - 50.0f, vis.y - 50.0f, vis.w + 100.0f, vis.h + 100.0f};
    if (pageChangeState == 0) return;

    pageSheet.DrawFrame(0.0f, 0.0f, MAP_ANIM_PAGE, 0, kWhite);
    g_ParticlesManager.RenderLayer(5, true);
    // Loops an animation at 20 frames per second: at 1.28 seconds with 8 frames, 25 % 8 gives
    // frame 1. Missing art gives 0 and avoids the modulo by zero.
    const auto step = [&](int anim) {
        const int n = pageSheet.GetFramesCount(anim);
        return n > 0 ? static_cast<int>(std::floor(time * 20.0)) % n : 0;
    };
    if (page == 0) {
        pageSheet.DrawFrame(3335.0f, 665.0f, MAP_ANIM_ORNAMENT_B, step(MAP_ANIM_ORNAMENT_B), kWhite);
        pageSheet.DrawFrame(0.0f, 0.0f, MAP_ANIM_ORNAMENT_A, 0, kWhite);
    } else {
        pageSheet.DrawFrame(195.0f, 395.0f, MAP_ANIM_ORNAMENT_A, step(MAP_ANIM_ORNAMENT_A), kWhite);
        pageSheet.DrawFrame(3803.0f, 643.0f, MAP_ANIM_ORNAMENT_B, step(MAP_ANIM_ORNAMENT_B), kWhite);
    }
    const int progress = Progress();
    const SpriteCollection* particles = &g_ParticlesManager.GetSprites();
    const int count = NodeCount(pageSheet);
    for (int i = 0; i < count; ++i) {
        const int level = page * MAP_LEVELS_PER_PAGE + i;
        const SpritePoint p = Node(pageSheet, i);
        const float x = static_cast<float>(p.X), y = static_cast<float>(p.Y);
        if (level == progress && particles && g_pSprite) {
            SetBlendAdditive(device);
            // The sprite is drawn at the origin, turned, and then moved, so it spins about the
            // node at a quarter of a radian per second. The transform and the blend mode are
            // restored afterwards because the nodes are drawn with absolute positions and normal
            // blending.
            g_pSprite->SetTransform(plat::MatrixRotationZ(static_cast<float>(time * 0.25)) *
                                    plat::MatrixTranslation(x, y, 0.0f));
            particles->DrawFrame(0.0f, 0.0f, kParticleGlowAnim, 0, 0x66FFFFFFu);
            g_pSprite->SetTransform(plat::MatrixIdentity());
            SetBlendNormal(device);
        }
        if (!IsPointInRectF(x, y, &vis)) continue;
        commonSheet.DrawFrame(x, y, MAP_ANIM_NODE, GetNodeStep(level), kWhite);
        // Only played levels carry a number; the current and the locked ones show just their node
        // frame.
        if (level < progress && g_pFonts[FONT_S_V2]) {
            StringEntry number;
            g_StringsManager.FormatString(&number, L"%d", level + 1);
            g_pFonts[FONT_S_V2]->DrawText(&number, x - 2.0f, y, TEXT_ALIGN_CENTER | TEXT_VALIGN_BOTTOM, kWhite);
        }
        // Frame 0 of the star art shows one star, hence s - 1; with no stars nothing is drawn.
        const int s = std::clamp(Stars(level), 0, 3);
        if (s >= 1) commonSheet.DrawFrame(x, y, MAP_ANIM_NODE_STARS, s - 1, kWhite);
    }
    const bool currentHere = progress / MAP_LEVELS_PER_PAGE == page;
    const SpritePoint cur = Node(pageSheet, progress % MAP_LEVELS_PER_PAGE);
    if (currentHere && particles && g_pSprite) {
        SetBlendAdditive(device);
        // Order matters: scale by six, turn a quarter, then move to the node with y reduced by
        // 100. Scaling after the move would multiply the position too.
        g_pSprite->SetTransform(plat::MatrixScaling(6.0f, 6.0f, 1.0f) *
                                plat::MatrixRotationZ(std::numbers::pi_v<float> / 2.0f) *
                                plat::MatrixTranslation(static_cast<float>(cur.X), static_cast<float>(cur.Y) - 100.0f, 0.0f));
        // The opacity swings between 0.5 and 0.7, so the alpha byte runs from about 127 to 178 and
        // always fits the top eight bits.
        const float a = static_cast<float>(std::sin(time)) * 0.1f + 0.6f;
        particles->DrawFrame(0.0f, 0.0f, kParticleMarkerAnim, kParticleMarkerStep,
                             (static_cast<uint32_t>(static_cast<int>(a * 255.0f)) << 24) | 0x00FFFFFFu);
        g_pSprite->SetTransform(plat::MatrixIdentity());
        SetBlendNormal(device);
    }
    g_ParticlesManager.RenderLayer(0, false);
    g_ParticlesManager.RenderLayer(1, true);
    if (currentHere)
        commonSheet.DrawFrame(static_cast<float>(cur.X), static_cast<float>(cur.Y), MAP_ANIM_MARKER, 0, kWhite);
    for (int i = 0; i < decorations.GetSize(); ++i) {
        // The drift is added to a copy, since adding it to the stored piece would build up frame
        // after frame. The index shifts the phase so that the pieces do not sway together. Being
        // drawn after the nodes, they hide those beneath.
        SpriteAnimInstance copy = *decorations[i];
        copy.fX += static_cast<float>(std::cos(time * 0.2 + 2.0 * i) * 10.0);
        copy.fY += static_cast<float>(std::sin(time * 0.2 + i) * 10.0);
        copy.Draw(&commonSheet);
    }
    if (pageChangeState == 1) {
        // The map's queued sprites must be out before the fade quad, or they would be drawn on top
        // of it.
        if (g_pSprite) g_pSprite->Flush();
        DrawFadeQuad(device, g_rcLayout.x, g_rcLayout.y, g_rcLayout.w, g_rcLayout.h, fade);
    }
    // The rest of the map is drawn while the camera's view is still set; the HUD then gets an
    // identity view and does not scroll with the page.
    if (g_pSprite) g_pSprite->Flush();
    if (device) device->SetTransform(plat::TransformKind::View, plat::MatrixIdentity());
    hud.Render(device);
}

namespace {
// Runs one device call over the three sheets in a fixed order and stops at the first failure,
// which it logs; the sheets after it are not called.
template <typename Fn>
HRESULT EachSheet(CMap& m, Fn fn) {
    for (SpriteCollection* s : {&m.pageSheet, &m.commonSheet, &m.interfaceSheet}) {
        const HRESULT hr = fn(*s);
        if (FAILED(hr)) return Critical(hr);
    }
    return S_OK;
}

// A created or reset device: every sheet takes it, then the camera takes the
// layout's size.
template <typename Fn>
HRESULT TakeDevice(CMap& m, plat::RenderDevice* d, Fn fn) {
    // Stored before the sheets are tried, so it is set even when one fails, while the camera then
    // keeps its earlier viewport.
    m.device = d;
    const HRESULT hr = EachSheet(m, fn);
    if (FAILED(hr)) return hr;
    m.camera.SetViewport(g_rcLayout);
    return S_OK;
}
} // namespace

HRESULT CMap::OnCreateDevice(plat::RenderDevice* d, const plat::DeviceParams* bb) {
    return TakeDevice(*this, d, [&](SpriteCollection& s) { return s.OnCreateDevice(d, bb); });
}
HRESULT CMap::OnResetDevice(plat::RenderDevice* d, const plat::DeviceParams* bb) {
    return TakeDevice(*this, d, [&](SpriteCollection& s) { return s.OnResetDevice(d, bb); });
}
HRESULT CMap::OnLostDevice() {
    return EachSheet(*this, [](SpriteCollection& s) { return s.OnLostDevice(); });
}
HRESULT CMap::OnDestroyDevice() {
    return EachSheet(*this, [](SpriteCollection& s) { return s.OnDestroyDevice(); });
}

void MapUpdate(float elapsed) { g_Map.Update(elapsed); }
// The argument is ignored: Render uses the device stored by the last create or reset call.
void MapRender(plat::RenderDevice*) { g_Map.Render(); }
// The third argument is passed on as the level to aim at, so a negative value centres the chapter
// instead.
void MapLoad(int page, int chapter, int progress) { g_Map.Load(page, chapter, progress); }
void MapRelease() { g_Map.Release(); }
HRESULT MapCreateDevice(plat::RenderDevice* device) { return g_Map.OnCreateDevice(device, nullptr); }
HRESULT MapResetDevice(plat::RenderDevice* device) { return g_Map.OnResetDevice(device, nullptr); }
void MapLostDevice() { g_Map.OnLostDevice(); }
void MapDestroyDevice() { g_Map.OnDestroyDevice(); }
