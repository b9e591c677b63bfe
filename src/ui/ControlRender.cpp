// Drawing of the general kinds and the sliced boxes and bars, through the
// frame's sprite batch in layer space (the manager puts the layer transform
// on the device).

#include "core/TickBank.h"
#include "framework/ScreenQuad.h"
#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "ui/ClampF.h"
#include "ui/Control.h"
#include "ui/FrameState.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace {

// A box is cut into a 3 by 3 grid numbered row by row: 0 to 2 the top, 3 to 5 the middle, 6 to 8
// the bottom. A bar is just one row of three.
inline constexpr int kBoxFrames = 9;
inline constexpr int kBarFrames = 3;

int Trunc(float v) { return TruncToInt(v); }

// The transform stays on the batch for whatever is drawn next, so code that sets one puts the
// identity back before it returns. Without a batch the call does nothing.
void SetSpriteTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}
void ResetSpriteTransform() { SetSpriteTransform(plat::MatrixIdentity()); }
// The scale acts on local coordinates and the move is added afterwards unscaled: with sx 2 and tx
// 100, a local x of 10 lands on 120, not 220. Swapping the factors would scale the position too.
plat::Matrix ScaleThenMove(float sx, float sy, float tx, float ty) {
    return plat::MatrixScaling(sx, sy, 1.0f) * plat::MatrixTranslation(tx, ty, 0.0f);
}

const SpriteCollection* Sprites() { return CControl::s_pUISprites; }
// Gives 0 for a missing sheet as well as for an index out of range, so a single "too few frames"
// test in a caller covers all these cases and also guards its later use of the sheet.
int FrameCount(int anim) {
    const SpriteCollection* s = Sprites();
    return s && anim >= 0 && anim < s->GetAnimCount() ? s->GetFramesCount(anim) : 0;
}
const CTexturedFont* Font(int font) {
    return CControl::s_pFonts && font >= 0 ? CControl::s_pFonts->GetFontByIdx(font) : nullptr;
}
bool ValidString(int str) { return CControl::s_pStrings && str >= 0 && CControl::s_pStrings->GetEntry(str); }

// Opaque white at half strength at most: b = 1 gives 127.5, cut to 127, so 0x7FFFFFFF. It is meant
// for a second, additive drawing of the same art, where alpha sets how much light is added.
uint32_t FlashColour(float b) { return (static_cast<uint32_t>(Trunc(255.0f * b * 0.5f)) & 0xFF) << 24 | 0xFFFFFFu; }

// A disabled button is drawn at 70 % brightness as disablePercent falls.
uint32_t ButtonColour(float alpha, float disable) {
    // The grey factor runs from 0.7 at disable 0 to 1.0 at disable 1, so the channels go from 178
    // to 255. Both arguments must already lie in 0..1: the mask wraps larger values round instead
    // of capping them.
    const uint32_t g = static_cast<uint32_t>(Trunc(255.0f * (0.3f * disable + 0.7f))) & 0xFF;
    return (static_cast<uint32_t>(Trunc(255.0f * alpha)) & 0xFF) << 24 | g << 16 | g << 8 | g;
}

void DrawFrame(float x, float y, int anim, int frame, uint32_t colour) {
    if (Sprites()) Sprites()->DrawFrame(x, y, anim, frame, colour);
}
void Tiled(float x, float y, int anim, int frame, int w, int h, uint32_t colour) {
    if (Sprites()) Sprites()->DrawFrameModuleTiled(x, y, anim, frame, 0, colour, w, h);
}
// Reads the sheet without a null test, so callers must have checked a frame count first;
// FrameCount gives 0 when there is no sheet.
int BBoxH(int anim, int frame) {
    SpriteRect r;
    Sprites()->GetFrameBBox(&r, anim, frame);
    return r.h;
}

} // namespace

// Draws the ends at the left and right edges of the rectangle and tiles the middle frame over its
// whole width. The height only fixes the centre line: y = 10 and h = 5 give 12.5, cut to 12. A
// sheet or animation that cannot supply three frames draws nothing.
void DrawSlicedBar(SpriteCollection* sprites, int anim, const IntRect& rect, uint32_t colour) {
    if (!sprites || anim < 0 || anim >= sprites->GetAnimCount() || sprites->GetFramesCount(anim) < kBarFrames) return;
    const float yc = static_cast<float>(Trunc(static_cast<float>(rect.y) + static_cast<float>(rect.h) * 0.5f));
    const float x = static_cast<float>(rect.x);
    sprites->DrawFrame(x, yc, anim, 0, colour);
    sprites->DrawFrame(static_cast<float>(rect.x + rect.w), yc, anim, 2, colour);
    sprites->DrawFrameModuleTiled(x, yc, anim, 1, 0, colour, rect.w, -1);
}

// Tiles stretch only along the free direction of their piece: the top and bottom edges take the
// width, the side edges the height, the centre both, and the corners are drawn once. Fewer than
// nine frames draw nothing at all, never a partial box.
void DrawSlicedBox(SpriteCollection* sprites, int anim, const IntRect& rect, uint32_t colour) {
    if (!sprites || anim < 0 || anim >= sprites->GetAnimCount() || sprites->GetFramesCount(anim) < kBoxFrames) return;
    SpriteAnimInstance a;
    a.iAnim = anim;
    a.dwColor = colour;
    // One instance is moved from piece to piece, so the animation and colour set above hold for
    // all nine.
    auto at = [&](int x, int y, int frame) {
        a.fX = static_cast<float>(x);
        a.fY = static_cast<float>(y);
        a.iFrame = frame;
    };
    const int x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    at(x, y, 0);
    a.Draw(sprites);
    at(x, y, 1);
    a.DrawTiled(sprites, w, 0);
    at(x, y, 3);
    a.DrawTiled(sprites, 0, h);
    at(x, y, 4);
    a.DrawTiled(sprites, w, h);
    at(x + w, y, 2);
    a.Draw(sprites);
    at(x + w, y, 5);
    a.DrawTiled(sprites, 0, h);
    at(x, y + h, 6);
    a.Draw(sprites);
    at(x, y + h, 7);
    a.DrawTiled(sprites, w, 0);
    at(x + w, y + h, 8);
    a.Draw(sprites);
}

// White with the layer's alpha, or opaque when the control has no layer. The clamp has to come
// before the conversion: an alpha of 1.5 would give 382, which the mask turns into 126, about half
// transparent.
uint32_t CControl::LayerColour() const {
    const float alpha = ClampF(layer ? layer->alpha : 1.0f, 0.0f, 1.0f);
    return (static_cast<uint32_t>(Trunc(255.0f * alpha)) & 0xFF) << 24 | 0xFFFFFFu;
}

// Reads the properties shared by several kinds once, then branches on the kind. A case that lacks
// the frames, font or string it needs returns early, possibly after drawing its background, so a
// missing caption does not hide the box behind it.
void CControl::Render() {
    if (!visible || kind == CONTROLTYPE_NONE) return;
    IntRect r;
    GetRect(&r);
    const int inflate = GetIntProp(L"inflate", 0);
    // A positive inflate shrinks the drawn box and a negative one grows it: 4 turns {10, 10, 100,
    // 50} into {14, 14, 92, 42}. Only the sliced boxes use the result; captions, buttons and
    // sliders keep the plain rectangle.
    const IntRect drawn = inflate ? IntRect{r.x + inflate, r.y + inflate, r.w - 2 * inflate, r.h - 2 * inflate} : r;
    const int anim = GetIntProp(L"animID", -1);
    const int font = GetIntProp(L"FontID", -1);
    const int str = GetIntProp(L"stringID", -1);
    const int frames = FrameCount(anim);
    const uint32_t colour = LayerColour();
    SpriteCollection* sprites = s_pUISprites;

    switch (static_cast<ControlType>(kind)) {
    case ControlType::Window: {
        if (frames < 2) return;
        DrawSlicedBox(sprites, anim, drawn, colour);
        const CTexturedFont* f = Font(font);
        if (!f || !ValidString(str)) return;
        IntPair size{};
        f->MeasureString(&size, str);
        // The title may take the window's width less 160, so a window 400 wide leaves it 240. The
        // plate is made as wide as the title and both are centred on cx.
        const int tw = std::min(size.x, drawn.w - 160);
        const float cx = static_cast<float>(drawn.x) + static_cast<float>(drawn.w) * 0.5f;
        // The plate's rectangle has height 0, so this y, 40 above the window's top, is the centre
        // line of both the plate and the text.
        const int ty = Trunc(static_cast<float>(drawn.y) - 40.0f);
        DrawSlicedBar(sprites, UI_ANIM_TITLE_PLATE, {Trunc(cx - static_cast<float>(tw / 2)), ty, tw, 0}, colour);
        f->DrawStringFit(str, Trunc(cx), ty, tw, TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, colour);
        break;
    }
    case ControlType::Frame:
        if (frames < 8) return;
        DrawSlicedBox(sprites, anim, drawn, colour);
        break;
    case ControlType::Button:
        if (frames < 3) return;
        RenderButton(r, anim, font, str);
        break;
    case ControlType::Label: {
        const CTexturedFont* f = Font(font);
        if (!f || !ValidString(str)) return;
        const uint32_t flags = static_cast<uint32_t>(GetIntProp(L"textAlignFlags", 0));
        // Wrapping, clipping or justifying needs the box variant; a plain label goes through the
        // fitting one instead.
        if (flags & (TEXT_WRAP | TEXT_CLIP | TEXT_JUSTIFY))
            f->DrawStringBox(str, r.x, r.y, r.w, r.h, flags, colour);
        else
            f->DrawStringBoxFit(str, r.x, r.y, r.w, r.h, flags, colour);
        break;
    }
    case ControlType::Checkbox: {
        if (frames < 1) return;
        const int frame = GetIntProp(L"bChecked", 0) != 0 ? 1 : 0;
        const float fx = static_cast<float>(r.x), fy = static_cast<float>(r.y);
        DrawFrame(fx, fy, anim, frame, colour);
        const float h = GetFloatProp(L"hoverPercent", 0.0f);
        // The art is drawn a second time as light, stronger as hoverPercent rises. Normal blending
        // must come back at once or the caption below would be added to the background too.
        if (h > 0.0f) {
            SetBlendAdditive(s_pDevice);
            DrawFrame(fx, fy, anim, frame, FlashColour(h));
            SetBlendNormal(s_pDevice);
        }
        const CTexturedFont* f = Font(font);
        if (f && ValidString(str))
            f->DrawString(str, static_cast<float>(r.x + r.w + 10), fy + static_cast<float>(r.h) * 0.5f,
                          TEXT_ALIGN_LEFT | TEXT_VALIGN_CENTER, colour);
        break;
    }
    case ControlType::Slider:
        if (frames < 7) return;
        RenderSlider(r, anim);
        break;
    case ControlType::Inputbox: {
        if (frames < 1) return;
        DrawSlicedBox(sprites, anim, drawn, colour);
        const CTexturedFont* f = Font(font);
        if (!f || !s_pStrings) return;
        StringEntry text;
        // The typed text is no table entry, so it is turned into a temporary one that lives just
        // for this drawing.
        s_pStrings->FormatStringText(&text, GetTextProp(L"inputText"));
        // The width that comes back places the caret. As the text is centred, its right end lies
        // half that width from the middle: x = 100, w = 200 and a text 80 wide put the caret at
        // 200 + 40 + 3 = 243. Empty text counts as 0, which leaves the caret near the middle.
        const int tw = text.length > 0 ? f->DrawTextFit(&text, r.x + r.w / 2, r.y + r.h / 2, r.w,
                                                        TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, colour)
                                       : 0;
        // The caret blinks twice a second, visible half of the time.
        if (g_TickBank.Elapsed(500) < 0.25f)
            DrawFrame(static_cast<float>(r.x + r.w / 2 + tw / 2 + 3), static_cast<float>(r.y + r.h / 2 + 8),
                      UI_ANIM_CARET_AND_SELECTION, 1, colour);
        break;
    }
    case ControlType::PaintedButton:
        RenderPaintedButton(r, anim, font, str);
        break;
    case ControlType::Animation: {
        const int f = GetIntProp(L"setFrame", -1);
        if (f < 0 || f >= frames) return;
        SpriteRect b;
        sprites->GetFrameBounds(&b, anim, f);
        // The frame is only ever shrunk, by the tighter of the two ratios so its proportions hold:
        // a frame of 200 by 50 in a rectangle of 100 by 50 gets 0.5. A side of 0 is left out to
        // avoid the division.
        float s = 1.0f;
        if (b.w > 0) s = std::min(s, static_cast<float>(r.w) / static_cast<float>(b.w));
        if (b.h > 0) s = std::min(s, static_cast<float>(r.h) / static_cast<float>(b.h));
        const plat::Vector2 at{static_cast<float>(r.x), static_cast<float>(r.y)};
        // The position goes into the matrix and the frame is drawn at 0, 0; passing it to
        // DrawFrame would scale it along with the art.
        SetSpriteTransform(plat::MatrixAffineTransformation2D(s, nullptr, 0.0f, &at));
        DrawFrame(0.0f, 0.0f, anim, f, colour);
        ResetSpriteTransform();
        break;
    }
    case ControlType::Listbox: {
        if (frames < 1) return;
        DrawSlicedBox(sprites, anim, drawn, colour);
        const CTexturedFont* f = Font(font);
        if (!f) return;
        // Must stay the same pitch as in UpdateListbox, or the marked row and the clicked row
        // drift apart.
        const int p = f->RowSpacing + f->RowHeight;
        // The marker starts half a spacing above its row. With height 20, spacing 4 and row 2 it
        // covers 46 to 70 below the top, around text from 48 to 68. It is drawn before the text,
        // so the letters stay on top.
        Tiled(static_cast<float>(r.x), static_cast<float>(r.y + p * GetIntProp(L"selIdx", 0) - f->RowSpacing / 2),
              UI_ANIM_CARET_AND_SELECTION, 0, r.w, p, colour);
        if (ValidString(UI_STRING_LIST_LINES))
            f->DrawStringBox(UI_STRING_LIST_LINES, r.x, r.y, r.w, r.h, TEXT_WRAP | TEXT_VALIGN_TOP | TEXT_ALIGN_CENTER,
                             colour);
        break;
    }
    case ControlType::ProgressBar:
        if (frames < 8) return;
        RenderProgressBar(r, anim);
        break;
    case ControlType::Vignette: {
        if (!s_pDevice) return;
        // Opacity defaults to 0, so a vignette without the property is fully transparent. The
        // product is clamped before it becomes the alpha of a black quad.
        const float a = ClampF((layer ? layer->alpha : 1.0f) * GetFloatProp(L"opacity", 0.0f), 0.0f, 1.0f);
        // Straight on the device: what the batch holds goes first so the
        // controls before it stay underneath.
        if (g_pSprite) g_pSprite->Flush();
        // Rounding the size up keeps a fractional layout from leaving an uncovered strip at the
        // right or bottom.
        DrawScreenQuad(s_pDevice, 0.0f, 0.0f, std::ceil(g_rcLayout.w), std::ceil(g_rcLayout.h),
                       (static_cast<uint32_t>(Trunc(255.0f * a)) & 0xFF) << 24);
        break;
    }
    case ControlType::WindowLevelEnd:
    case ControlType::LevelStars:
    case ControlType::TasksList:
    case ControlType::PictureList:
    case ControlType::CharacterBand:
        // These kinds are drawn by whoever installed the hook; until one is set they stay
        // invisible.
        if (GetGamePanelControlHooks().render) GetGamePanelControlHooks().render(this);
        break;
    default:
        break;
    }
}

// Draws bar, icon and caption about the button's centre, so the wobble scale makes them grow and
// shrink in place. The caller has checked the frame count, which is why the sheet is used here
// without a test.
void CControl::RenderButton(const IntRect& r, int anim, int font, int str) {
    const float d = GetFloatProp(L"disablePercent", 1.0f);
    const float b = GetFloatProp(L"butFloat", 0.0f);
    const int iconAnim = Sprites()->GetAnimIdx(GetTextProp(L"iconAnimID"));
    const int iconFrame = GetIntProp(L"iconFrameIdx", 0);
    const float iconScale = GetFloatProp(L"iconScale", 1.0f);
    const float alpha = ClampF(layer ? layer->alpha : 1.0f, 0.0f, 1.0f);
    const uint32_t colour = ButtonColour(alpha, ClampF(d, 0.0f, 1.0f));
    const int hw = Trunc(static_cast<float>(r.w) * 0.5f), hh = Trunc(static_cast<float>(r.h) * 0.5f);
    float sx = 1.0f, sy = 1.0f;
    GetWobbleScale(b, &sx, &sy);
    const float cx = static_cast<float>(Trunc(static_cast<float>(r.x + hw)));
    const float cy = static_cast<float>(Trunc(static_cast<float>(r.y + hh)));
    SetSpriteTransform(ScaleThenMove(sx, sy, cx, cy));
    // The bar is given relative to the centre, since the transform has moved the origin there: 200
    // by 40 becomes {-100, -20, 200, 40}.
    const IntRect bar{-(r.w / 2), -(r.h / 2), r.w, r.h};
    DrawSlicedBar(s_pUISprites, anim, bar, colour);
    if (b > 0.0f) {
        SetBlendAdditive(s_pDevice);
        DrawSlicedBar(s_pUISprites, anim, bar, FlashColour(b));
        SetBlendNormal(s_pDevice);
    }
    if (iconAnim >= 0) {
        // A bad icon frame ends the drawing here, before the caption. The transform must still be
        // put back, or the next control would be drawn scaled and shifted.
        if (iconFrame < 0 || iconFrame >= FrameCount(iconAnim)) {
            ResetSpriteTransform();
            return;
        }
        SetSpriteTransform(ScaleThenMove(sx * iconScale, sy * iconScale, static_cast<float>(r.x + hw),
                                         static_cast<float>(r.y + hh)));
        // The icon's offset is half the width from the centre and is scaled with it: a button 200
        // wide with iconScale 0.5 and no wobble puts the icon 50 right of the centre. The vertical
        // offset just restores the half lost to truncation, 20.5 - 20 for a height of 41.
        const float ix = static_cast<float>(hw), iy = static_cast<float>(r.h) * 0.5f - static_cast<float>(hh);
        DrawFrame(ix, iy, iconAnim, iconFrame, colour);
        if (b > 0.0f) {
            SetBlendAdditive(s_pDevice);
            DrawFrame(ix, iy, iconAnim, iconFrame, FlashColour(b));
            SetBlendNormal(s_pDevice);
        }
    }
    ResetSpriteTransform();
    const CTexturedFont* f = Font(font);
    if (!f || !ValidString(str)) return;
    IntPair size{};
    f->MeasureString(&size, str);
    // The caption shrinks to the button's width but is never enlarged: text 400 wide on a button
    // of 200 gets 0.5. The lower limit is 0.1, and a width of 0 skips the division.
    const float s = size.x > 0 ? ClampF(static_cast<float>(r.w) / static_cast<float>(size.x), 0.1f, 1.0f) : 1.0f;
    SetSpriteTransform(ScaleThenMove(s * sx, s * sy, cx, cy));
    f->DrawString(str, 0.0f, 0.0f, TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, colour);
    ResetSpriteTransform();
}

// Here the size comes from the frame's bounding box, not the control's rectangle, which gives only
// the position. An index outside the animation draws nothing, caption included.
void CControl::RenderPaintedButton(const IntRect& r, int anim, int font, int str) {
    const int f = GetIntProp(L"frameIdx", 0);
    if (f < 0 || f >= FrameCount(anim)) return;
    const float d = GetFloatProp(L"disablePercent", 1.0f);
    const float b = GetFloatProp(L"butFloat", 0.0f);
    const float alpha = ClampF(layer ? layer->alpha : 1.0f, 0.0f, 1.0f);
    const uint32_t colour = ButtonColour(alpha, ClampF(d, 0.0f, 1.0f));
    SpriteRect box;
    Sprites()->GetFrameBBox(&box, anim, f);
    float sx = 1.0f, sy = 1.0f;
    GetWobbleScale(b, &sx, &sy);
    // The origin goes to the middle of the art, and the drawing offset below takes the same
    // integer halves away again, so without wobble the frame lands exactly on r.x, r.y.
    SetSpriteTransform(ScaleThenMove(sx, sy, static_cast<float>(r.x + box.w / 2), static_cast<float>(r.y + box.h / 2)));
    const float px = static_cast<float>(-(box.w / 2)), py = static_cast<float>(-(box.h / 2));
    DrawFrame(px, py, anim, f, colour);
    if (b > 0.0f) {
        SetBlendAdditive(s_pDevice);
        DrawFrame(px, py, anim, f, FlashColour(b));
        SetBlendNormal(s_pDevice);
    }
    const CTexturedFont* fnt = Font(font);
    if (fnt && ValidString(str)) {
        IntPair size{};
        fnt->MeasureString(&size, str);
        const float s = size.x > 0 ? static_cast<float>(box.w) / static_cast<float>(size.x) : 1.0f;
        // Text that fits keeps the transform set for the art. Wider text gets its own, smaller
        // one: 300 on art of 150 is halved.
        if (s < 1.0f)
            SetSpriteTransform(
                ScaleThenMove(s * sx, s * sy, static_cast<float>(r.x + r.w / 2), static_cast<float>(r.y + r.h / 2)));
        fnt->DrawString(str, 0.0f, 0.0f, TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, colour);
    }
    ResetSpriteTransform();
}

// Draws from back to front: the whole track, the filled part over it, the two ends, the arrows and
// the knob last so that nothing covers it.
void CControl::RenderSlider(const IntRect& r, int anim) {
    const uint32_t colour = LayerColour();
    const float s = GetFloatProp(L"slidePercent", 0.0f);
    const int h0 = BBoxH(anim, 0);
    // The filled length is also the knob's offset: 200 wide at 0.25 gives 50. UpdateSlider places
    // the knob's hit box by the same product, so the two have to change together.
    const int fill = Trunc(static_cast<float>(r.w) * s);
    const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    Tiled(x, y, anim, 1, r.w, h0, colour);
    Tiled(x, y, anim, 0, fill, h0, colour);
    DrawFrame(x, y, anim, 2, colour);
    DrawFrame(static_cast<float>(r.x + r.w), y, anim, 3, colour);
    if (GetIntProp(L"HasArrows", 0) != 0) {
        // The arrows sit where they are hit-tested; a held arrow glows.
        DrawFrame(x, y, anim, 5, colour);
        DrawFrame(x, y, anim, 6, colour);
        if (state & (CTRLSTATE_LEFT_PRESSED | CTRLSTATE_RIGHT_PRESSED)) {
            SetBlendAdditive(s_pDevice);
            // If both arrow bits are set, the left one glows.
            DrawFrame(x, y, anim, (state & CTRLSTATE_LEFT_PRESSED) ? 5 : 6, FlashColour(1.0f));
            SetBlendNormal(s_pDevice);
        }
    }
    DrawFrame(static_cast<float>(r.x + fill), y, anim, 4, colour);
}

// Three layers of left end, tiled middle and right end: frames 0 to 2 are the background, 3 to 5
// the filled part, 6 to 8 lie over both. Changing the order would hide the fill.
void CControl::RenderProgressBar(const IntRect& r, int anim) {
    // A disabled bar turns grey but keeps its alpha, so it still fades with its layer.
    const uint32_t colour = disabled ? (LayerColour() & 0xFF000000u) | 0x999999u : LayerColour();
    const float p = GetFloatProp(L"progress", 100.0f);
    // Progress is a percentage, unlike the 0..1 of the slider: 25 on a width of 200 fills 50.
    // Without the property the bar is full.
    const int fw = Trunc(p * 0.01f * static_cast<float>(r.w));
    const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    DrawFrame(x, y, anim, 0, colour);
    Tiled(x, y, anim, 1, r.w, BBoxH(anim, 1), colour);
    DrawFrame(static_cast<float>(r.x + r.w), y, anim, 2, colour);
    DrawFrame(x, y, anim, 3, colour);
    Tiled(x, y, anim, 4, fw, BBoxH(anim, 4), colour);
    DrawFrame(static_cast<float>(r.x + fw), y, anim, 5, colour);
    DrawFrame(x, y, anim, 6, colour);
    Tiled(x, y, anim, 7, r.w, BBoxH(anim, 7), colour);
    DrawFrame(static_cast<float>(r.x + r.w), y, anim, 8, colour);
}
