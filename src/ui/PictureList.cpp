// The chapter strip of the overview: pictures side by side, scrolled one
// picture per press of its arrow buttons with an eased slide, a scroll bar
// under it, and a press on an unlocked picture reported as a selection.

#include "core/EventManager.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/TextFlags.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "ui/ClampF.h"
#include "ui/Control.h"
#include "ui/FrameState.h"
#include "ui/GamePanelControls.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace {

// Progress divided by this gives the last unlocked picture: a progress of 45 gives 2, so pictures
// 0 to 2 are open.
inline constexpr int kLevelsPerPicture = 20;
inline constexpr float kScrollEase = 4.0f;
// A pressed button's value falls from 1 to 0 in half a second.
inline constexpr float kButtonFall = 2.0f;
inline constexpr uint32_t kTitleRgb = 0xB2395Bu;
inline constexpr uint32_t kGreyRgb = 0xB2B2B2u;

const SpriteCollection* Sprites() { return CControl::s_pUISprites; }

// Returns 0 for a missing sheet or an animation out of range. FrameWidth and ButtonRect rely on
// this check before they use the sheet pointer.
int FrameCount(int anim) {
    const SpriteCollection* s = Sprites();
    return s && anim >= 0 && anim < s->GetAnimCount() ? s->GetFramesCount(anim) : 0;
}

int FrameWidth(int anim, int frame) {
    if (frame < 0 || frame >= FrameCount(anim)) return 0;
    SpriteRect r;
    Sprites()->GetFrameBBox(&r, anim, frame);
    return r.w;
}

// The sum of the widths of frames 0 to count - 1.
int WidthBefore(int anim, int count) {
    int sum = 0;
    // Frames out of range add 0, so count may exceed the number of frames.
    for (int i = 0; i < count; ++i) sum += FrameWidth(anim, i);
    return sum;
}

// Moves the arrow frame's box to (x, y). When the frame does not exist it returns false and leaves
// out untouched.
bool ButtonRect(int frame, int x, int y, IntRect* out) {
    if (frame >= FrameCount(UI_ANIM_LIST_ARROWS)) return false;
    SpriteRect r;
    Sprites()->GetFrameBBox(&r, UI_ANIM_LIST_ARROWS, frame);
    *out = {r.x + x, r.y + y, r.w, r.h};
    return true;
}

// Without a progress source this is 0, which leaves only the first picture unlocked.
int Progress() {
    const GamePanelSources& s = GetGamePanelSources();
    return s.progress ? s.progress() : 0;
}

void SetSpriteTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

// The picture under a press at x units from the strip's left edge with the
// strip scrolled by scroll; -1 beyond the last.
int PictureAt(int anim, int n, int x, float scroll) {
    // Walks along the strip, taking off one width at a time. With pictures 190 wide, scroll 190
    // and x = 50, p starts at 240, drops to 50 after the first picture, and picture 1 is returned.
    int p = TruncToInt(static_cast<float>(x) + scroll);
    for (int i = 0; i < n; ++i) {
        const int w = FrameWidth(anim, i);
        if (p <= w) return i;
        p -= w;
    }
    return -1;
}

} // namespace

// The list's scroll and button values live in the control's properties: they are read here,
// advanced by dt and written back at the end for RenderPictureList. While the control is disabled
// or a transition runs, they are written back unchanged and the slide stands still.
void UpdatePictureList(CControl* c, float dt) {
    IntRect r;
    c->GetRect(&r);
    const int anim = c->GetIntProp(L"animID", -1);
    const int n = FrameCount(anim);
    // The list cannot be scrolled by more pictures than there are. FrameCount is never negative
    // here, so the clamp's bounds stay in order.
    const int m = std::clamp(c->GetIntProp(L"maxScroll", 0), 0, n);
    float butL = c->GetFloatProp(L"butFloatL", 0.0f);
    float butR = c->GetFloatProp(L"butFloatR", 0.0f);
    float scroll = c->GetFloatProp(L"scroll", 0.0f);
    int scrollIdx = c->GetIntProp(L"scrollIdx", 0);

    if (c->disabled || g_bTransitionActive || !Sprites()) {
        c->state = 0;
    } else {
        const int cy = r.y + r.h / 2;
        IntRect left{}, right{};
        const bool hasLeft = ButtonRect(UI_FRAME_ARROW_LEFT, r.x, cy, &left);
        const bool hasRight = ButtonRect(UI_FRAME_ARROW_RIGHT, r.x + r.w, cy, &right);
        const int mx = c->layer ? c->layer->mouseX : 0;
        const int my = c->layer ? c->layer->mouseY : 0;
        const bool press = g_iLeftState == 1;

        if (press && IsPointInRect(mx, my, &r)) {
            const int i = PictureAt(anim, n, mx - r.x, scroll);
            // Locked pictures take no selection. The event carries the picture's index as
            // msgParam.
            if (i >= 0 && i <= Progress() / kLevelsPerPicture) {
                CGameEvent* e = NewControlEvent(CONTROLS_SELECTION_CHANGED, c);
                e->AddIntParam(L"msgParam", i);
                g_EventManager.Post(e);
            }
        }

        // The hover bits are worked out anew each frame. The pressed bits are left alone, because
        // they have to outlast the frame of the press.
        c->state &= ~(CTRLSTATE_HOVER | CTRLSTATE_OVER_LEFT | CTRLSTATE_OVER_RIGHT);
        const bool overLeft = hasLeft && IsPointInRect(mx, my, &left);
        const bool overRight = hasRight && IsPointInRect(mx, my, &right);
        if (overLeft) {
            c->state |= CTRLSTATE_OVER_LEFT;
            // The button must have finished its fall before it takes another press, so the strip
            // moves at most one picture per half second in each direction.
            if (butL <= 0.0f && press && scrollIdx > 0) {
                butL = 1.0f;
                PlayControlSound(SND_CLICK);
                c->state |= CTRLSTATE_LEFT_PRESSED;
                --scrollIdx;
            }
        }
        if (overRight) {
            c->state |= CTRLSTATE_OVER_RIGHT;
            if (butR <= 0.0f && press && scrollIdx < m) {
                butR = 1.0f;
                PlayControlSound(SND_CLICK);
                c->state |= CTRLSTATE_RIGHT_PRESSED;
                ++scrollIdx;
            }
        }

        butL = std::max(0.0f, butL - kButtonFall * dt);
        butR = std::max(0.0f, butR - kButtonFall * dt);
        const bool up = g_iLeftState == 0 || g_iLeftState == 3;
        // The pressed bit goes once the fall is over and the mouse button is up or the pointer has
        // left the arrow. Holding the button down on the arrow therefore keeps it set.
        if ((up || !overLeft) && butL <= 0.0f) c->state &= ~CTRLSTATE_LEFT_PRESSED;
        if ((up || !overRight) && butR <= 0.0f) c->state &= ~CTRLSTATE_RIGHT_PRESSED;

        // The strip rests with picture scrollIdx at its left edge: with pictures 190 wide, index 2
        // gives a target of 380.
        const float target = anim < 0 ? 0.0f : static_cast<float>(WidthBefore(anim, scrollIdx));
        // The ease covers a share of the remaining distance each frame and would only creep
        // towards the target, so the last unit is jumped. From 190 away, a dt of 0.016 moves the
        // strip by about 12.
        if (std::fabs(scroll - target) < 1.0f)
            scroll = target;
        else
            scroll += kScrollEase * dt * (target - scroll);
    }

    c->properties->SetFloat(L"butFloatL", butL);
    c->properties->SetFloat(L"butFloatR", butR);
    c->properties->SetFloat(L"scroll", scroll);
    c->properties->SetInt(L"scrollIdx", scrollIdx);
}

// Draws from the properties that UpdatePictureList stored and changes none of them. Pictures and
// texts are clipped to the control's rectangle; the box, the scroll bar and the arrows are not.
void RenderPictureList(CControl* c) {
    SpriteCollection* ui = CControl::s_pUISprites;
    if (!ui) return;
    IntRect r;
    c->GetRect(&r);
    const int inflate = c->GetIntProp(L"inflate", 0);
    // Only the box uses this rectangle. A positive value makes it smaller despite the name: 5
    // turns a width of 200 into 190, and -5 turns it into 210.
    const IntRect drawn = inflate ? IntRect{r.x + inflate, r.y + inflate, r.w - 2 * inflate, r.h - 2 * inflate} : r;
    const float alpha = ClampF(c->layer ? c->layer->alpha : 1.0f, 0.0f, 1.0f);
    // The layer's fade becomes the top byte of each colour: alpha 0.5 gives 127.
    const uint32_t alphaByte = static_cast<uint32_t>(TruncToInt(255.0f * alpha)) & 0xFF;
    const uint32_t colour = alphaByte << 24 | 0xFFFFFFu;
    const uint32_t grey = alphaByte << 24 | kGreyRgb;
    const int unlocked = Progress() / kLevelsPerPicture;
    const int n = FrameCount(c->GetIntProp(L"animID", -1));
    const int m = std::clamp(c->GetIntProp(L"maxScroll", 0), 0, n);
    const float scroll = c->GetFloatProp(L"scroll", 0.0f);
    const int scrollIdx = c->GetIntProp(L"scrollIdx", 0);

    DrawSlicedBox(ui, UI_ANIM_PICLIST_BOX, drawn, colour);

    const CTexturedFont* title = CControl::s_pFonts ? CControl::s_pFonts->GetFont(UI_FONT_CHAPTER_TITLE) : nullptr;
    const CTexturedFont* subtitle = CControl::s_pFonts ? CControl::s_pFonts->GetFont(UI_FONT_CHAPTER_SUBTITLE) : nullptr;
    const int cy = r.y + r.h / 2;
    const float fcy = static_cast<float>(cy);
    const int pictures = FrameCount(UI_ANIM_CHAPTER_PICTURES);
    // Scrolled pictures start left of the strip and are cut by the clipping. The loop stops at the
    // first picture that starts beyond the right edge.
    int x = r.x - TruncToInt(scroll);
    for (int i = 0; i < n && x <= r.x + r.w; ++i) {
        const float fx = static_cast<float>(x);
        // Locked pictures share one frame, but the strip still advances by the width of frame i
        // below, so the layout does not shift when a picture unlocks.
        const int frame = i > unlocked ? UI_FRAME_CHAPTER_LOCKED : i;
        if (frame < pictures) ui->DrawFrameClipped(fx, fcy, UI_ANIM_CHAPTER_PICTURES, frame, r.x, r.y, r.w, r.h, colour);
        // The two marks stand only on the newest unlocked picture.
        if (i == unlocked) {
            ui->DrawFrameClipped(fx + 45.0f, fcy + 25.0f, UI_ANIM_CHARACTER, UI_FRAME_CHAPTER_MARK_LEFT, r.x, r.y, r.w,
                                 r.h, colour);
            ui->DrawFrameClipped(fx + 145.0f, fcy + 25.0f, UI_ANIM_CHARACTER, UI_FRAME_CHAPTER_MARK_RIGHT, r.x, r.y,
                                 r.w, r.h, colour);
        }
        if (title)
            title->DrawStringClipped(UI_STRING_CHAPTER_TITLE + i, fx + 95.0f, fcy + 40.0f, r.x, r.y, r.w, r.h,
                                     TEXT_ALIGN_CENTER | TEXT_VALIGN_TOP, alphaByte << 24 | kTitleRgb);
        // Locked pictures show their title but no subtitle.
        if (subtitle && i <= unlocked)
            subtitle->DrawStringClipped(UI_STRING_CHAPTER_SUBTITLE + i, fx + 75.0f, fcy + 78.0f, r.x, r.y, r.w, r.h,
                                        TEXT_ALIGN_LEFT | TEXT_VALIGN_TOP, colour);
        // PictureAt and the scroll target measure with the animation named by animID. Its frame
        // widths must equal these, or presses would land on a different picture from the one
        // drawn.
        x += FrameWidth(UI_ANIM_CHAPTER_PICTURES, i);
    }

    // A strip that cannot scroll has no knob to size.
    const int t = WidthBefore(UI_ANIM_CHAPTER_PICTURES, m);
    const int barY = r.y + r.h + 14;
    DrawSlicedBar(ui, UI_ANIM_SCROLL_TRACK, {r.x, barY, r.w, 12}, colour);
    if (m > 0 && t > 0) {
        // The knob's width is the strip's divided by m. With a strip of 600, m = 3 and t = 570,
        // the knob is 200 wide, and a scroll of 190 puts it 133 units from the left.
        const int kw = r.w / m;
        const int kx = r.x + TruncToInt(static_cast<float>(r.w - kw) * scroll / static_cast<float>(t));
        DrawSlicedBar(ui, UI_ANIM_SCROLL_KNOB, {kx, barY, kw, 12}, colour);
    }

    const struct {
        const wchar_t* press;
        int x, frame;
        bool grey;
    } buttons[] = {{L"butFloatL", r.x, UI_FRAME_ARROW_LEFT, scrollIdx <= 0},
                   {L"butFloatR", r.x + r.w, UI_FRAME_ARROW_RIGHT, scrollIdx >= m}};
    for (const auto& b : buttons) {
        float sx = 1.0f, sy = 1.0f;
        GetWobbleScale(c->GetFloatProp(b.press, 0.0f), &sx, &sy);
        // The arrow is drawn at the origin so that the wobble scales it about its own anchor; the
        // translation then puts it at the strip's edge.
        SetSpriteTransform(plat::MatrixScaling(sx, sy, 1.0f) *
                           plat::MatrixTranslation(static_cast<float>(b.x), fcy, 0.0f));
        ui->DrawFrame(0.0f, 0.0f, UI_ANIM_LIST_ARROWS, b.frame, b.grey ? grey : colour);
    }
    // Sprites drawn later would otherwise keep the last arrow's scale and position.
    SetSpriteTransform(plat::MatrixIdentity());
}
