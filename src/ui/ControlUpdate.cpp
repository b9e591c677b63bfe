// Behaviour of the interactive kinds: pointer and button edge states become
// property changes, the press sound and control events.

#include "core/EventManager.h"
#include "core/TickBank.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "media/TexturedFontsManager.h"
#include "ui/ClampF.h"
#include "ui/Control.h"
#include "ui/FrameState.h"
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace {

// The left button's state is 1 in the update where it goes down, 3 where it comes up, 0 while up
// and 2 while held. Testing for 1 makes a press count once.
bool IsPress() { return g_iLeftState == 1; }
bool IsUpOrReleased() { return g_iLeftState == 0 || g_iLeftState == 3; }

// The bounding box of a frame of the interface sheet moved by (dx, dy); false
// when the animation has no such frame, so a bad index never hit-tests.
bool FrameBox(int anim, int frame, int dx, int dy, IntRect* out) {
    const SpriteCollection* s = CControl::s_pUISprites;
    if (!s || anim < 0 || anim >= s->GetAnimCount() || frame < 0 || frame >= s->GetFramesCount(anim)) return false;
    SpriteRect r;
    s->GetFrameBBox(&r, anim, frame);
    *out = {r.x + dx, r.y + dy, r.w, r.h};
    return true;
}

// The pointer in the layer's own coordinates, the space GetRect works in. A control without a
// layer sees it at 0, 0.
int LayerMouseX(const CControl* c) { return c->layer ? c->layer->mouseX : 0; }
int LayerMouseY(const CControl* c) { return c->layer ? c->layer->mouseY : 0; }

} // namespace

// Builds the part common to all control events, the two IDs that say which control it was. The
// caller adds its own parameters and posts the event. Without a layer the layer ID is 0.
CGameEvent* NewControlEvent(const HashedString& name, const CControl* c) {
    CGameEvent* e = new CGameEvent(EVTTYPE_CONTROLS, name, 0.0);
    e->AddParam(L"layerID", static_cast<int>(c->layer ? c->layer->IDHash : 0));
    e->AddParam(L"ctrlID", static_cast<int>(c->GetIDHash()));
    return e;
}

// Kinds not listed have no behaviour of their own here. The panel kinds go to the hook, if one is
// set.
void CControl::Update(float dt) {
    if (kind == CONTROLTYPE_NONE) return;
    switch (static_cast<ControlType>(kind)) {
    case ControlType::Button:
        UpdateButton(dt, false);
        break;
    case ControlType::PaintedButton:
        UpdateButton(dt, true);
        break;
    case ControlType::Checkbox:
        UpdateCheckbox(dt);
        break;
    case ControlType::Slider:
        UpdateSlider(dt);
        break;
    case ControlType::Listbox:
        UpdateListbox();
        break;
    case ControlType::WindowLevelEnd:
    case ControlType::PictureList:
    case ControlType::CharacterBand:
        if (GetGamePanelControlHooks().update) GetGamePanelControlHooks().update(this, dt);
        break;
    default:
        break;
    }
}

// A press starts a short animation, and the click is posted only when that has run out. butFloat
// jumps to 1 and falls by 2 a second, so the click comes half a second later at the earliest. Both
// button kinds share this; a painted one differs in its hit box and sends no msgParam.
void CControl::UpdateButton(float dt, bool painted) {
    IntRect r;
    GetRect(&r);
    const int anim = GetIntProp(L"animID", -1);
    const float hover = GetFloatProp(L"hoverPercent", 0.0f);
    float press = GetFloatProp(L"butFloat", 0.0f);
    const int msgParam = GetIntProp(L"msgParam", 0);
    const int frameIdx = GetIntProp(L"frameIdx", 0);
    float disable = GetFloatProp(L"disablePercent", 1.0f);

    // disablePercent slides towards its target by 10 a second, a full change in a tenth of a
    // second. The min and max stop it exactly on the target instead of swinging past.
    const float target = disabled ? 0.0f : 1.0f;
    if (disable < target)
        disable = std::min(target, disable + 10.0f * dt);
    else if (disable > target)
        disable = std::max(target, disable - 10.0f * dt);

    if (disabled || g_bTransitionActive) {
        // Clearing the state also drops a click still waiting for its animation. butFloat is left
        // as it is and goes on falling once the button works again, but without the pressed bit no
        // event follows.
        state = 0;
    } else {
        IntRect hit = r;
        bool hittable = true;
        if (painted) {
            IntRect box;
            // Without a valid frame a painted button cannot be hovered or pressed at all.
            hittable = FrameBox(anim, frameIdx, 0, 0, &box);
            hit = {r.x, r.y + box.y, box.w, box.h};
        }
        state &= ~CTRLSTATE_HOVER;
        if (hittable && IsPointInRect(LayerMouseX(this), LayerMouseY(this), &hit)) {
            state |= CTRLSTATE_HOVER;
            // A press during the running animation is ignored, so quick clicks cannot stack up
            // events.
            if (press <= 0.0f && IsPress()) {
                press = 1.0f;
                PlayControlSound(SND_CLICK);
                state |= CTRLSTATE_PRESSED;
            }
        }
        if (press > 0.0f) press = std::max(0.0f, press - 2.0f * dt);
        // The click waits for three things: the pressed bit, a finished animation, and a button
        // that is up or a pointer that has left. Holding the button down over the control
        // therefore delays it, while moving away does not cancel it. Clearing the bit keeps the
        // event from being posted again.
        if ((IsUpOrReleased() || !(state & CTRLSTATE_HOVER)) && (state & CTRLSTATE_PRESSED) && press <= 0.0f) {
            state &= ~CTRLSTATE_PRESSED;
            CGameEvent* e = NewControlEvent(CONTROLS_CLICK, this);
            if (!painted) e->AddIntParam(L"msgParam", msgParam);
            g_EventManager.Post(e);
        }
    }
    // The properties are the only memory between updates besides the state bits, and the drawing
    // code reads them from there.
    SetFloatText(L"hoverPercent", hover);
    SetFloatText(L"butFloat", press);
    if (painted)
        SetIntText(L"frameIdx", frameIdx);
    else
        SetIntText(L"msgParam", msgParam);
    SetFloatText(L"disablePercent", disable);
}

void CControl::UpdateCheckbox(float dt) {
    bool checked = GetIntProp(L"bChecked", 0) != 0;
    float hover = GetFloatProp(L"hoverPercent", 0.0f);
    IntRect r;
    GetRect(&r);
    IntRect box;
    // The hit box is that of frame 0 whether the box is checked or not, so it does not change with
    // the mark.
    const bool hittable = FrameBox(GetIntProp(L"animID", -1), 0, r.x, r.y, &box);
    // The state is built anew in each update; only hoverPercent and bChecked carry over.
    state = 0;
    if (hittable && IsPointInRect(LayerMouseX(this), LayerMouseY(this), &box)) {
        if (checked) state |= CTRLSTATE_HOVER;
        if (IsPress()) {
            state &= ~CTRLSTATE_HOVER;
            checked = !checked;
            CGameEvent* e = NewControlEvent(CONTROLS_CHECK_CHANGED, this);
            // The event carries the new value, already switched.
            e->AddBoolParam(L"bChecked", checked);
            g_EventManager.Post(e);
        }
    }
    // The glow rises and falls by 8 a second, so a full fade takes an eighth of a second.
    if (state & CTRLSTATE_HOVER)
        hover = std::min(1.0f, hover + 8.0f * dt);
    else
        hover = std::max(0.0f, hover - 8.0f * dt);
    SetFloatText(L"hoverPercent", hover);
    SetIntText(L"bChecked", checked ? 1 : 0);
}

void CControl::UpdateSlider(float dt) {
    float s = GetFloatProp(L"slidePercent", 0.0f);
    const bool arrows = GetIntProp(L"HasArrows", 0) != 0;
    IntRect r;
    GetRect(&r);
    const int anim = GetIntProp(L"animID", -1);
    IntRect knob, left, right;
    const bool hasKnob = FrameBox(anim, 4, 0, 0, &knob);
    if (hasKnob) {
        // The knob is hit where it is drawn, at the filled length: x = 100, w = 200, a value of
        // 0.25 and a box offset of -10 give 140.
        knob.x = TruncToInt(static_cast<float>(r.w) * s + static_cast<float>(r.x) + static_cast<float>(knob.x));
        knob.y += r.y;
    }
    const bool hasLeft = FrameBox(anim, 5, r.x, r.y, &left);
    const bool hasRight = FrameBox(anim, 6, r.x, r.y, &right);
    const int mx = LayerMouseX(this), my = LayerMouseY(this);

    if (IsPress()) {
        if (arrows && hasLeft && IsPointInRect(mx, my, &left)) {
            PlayControlSound(SND_CLICK);
            state |= CTRLSTATE_LEFT_PRESSED;
        } else if (arrows && hasRight && IsPointInRect(mx, my, &right)) {
            PlayControlSound(SND_CLICK);
            state |= CTRLSTATE_RIGHT_PRESSED;
        }
        if (hasKnob && IsPointInRect(mx, my, &knob)) {
            PlayControlSound(SND_CLICK);
            state |= CTRLSTATE_PRESSED;
        }
    }
    // The bits set by a press last until the button is up, so a drag goes on when the pointer
    // leaves the knob or an arrow.
    if (IsUpOrReleased()) state &= ~(CTRLSTATE_PRESSED | CTRLSTATE_LEFT_PRESSED | CTRLSTATE_RIGHT_PRESSED);
    const auto report = [this](float v) {
        CGameEvent* e = NewControlEvent(CONTROLS_SLIDER_CHANGED, this);
        e->AddFloatParam(L"fSlidePercent", v);
        g_EventManager.Post(e);
    };
    // A value the arrows move is reported like a dragged one: a slider
    // whose knob moves while what it sets stays behind would show a lie.
    const float before = s;
    if ((state & CTRLSTATE_LEFT_PRESSED) && s > 0.0f) s = std::max(0.0f, s - dt);
    if ((state & CTRLSTATE_RIGHT_PRESSED) && s < 1.0f && g_TickBank.Fired(20)) s = std::min(1.0f, s + dt);
    // Reported only when an arrow really moved the value, so holding one at the end of the range
    // posts nothing.
    if (s != before) report(s);
    // The pointer sets the value directly: x = 150 on a slider from 100 with width 200 gives 0.25.
    // A slider of width 0 cannot be dragged, which avoids the division.
    if ((state & CTRLSTATE_PRESSED) && r.w != 0) {
        float v = static_cast<float>(mx - r.x) / static_cast<float>(r.w);
        ClampInPlaceF(&v, 0.0f, 1.0f);
        // Moves under a hundredth are ignored, which keeps a trembling pointer from flooding the
        // queue with events.
        if (std::fabs(v - s) >= 0.01f) {
            s = v;
            report(v);
        }
    }
    SetFloatText(L"slidePercent", s);
}

// Turns a press into a row number and stores it as selIdx; no event is posted. Without a font
// there is no row height, so the property is left alone.
void CControl::UpdateListbox() {
    const int font = GetIntProp(L"FontID", -1);
    const CTexturedFont* f = s_pFonts && font >= 0 ? s_pFonts->GetFontByIdx(font) : nullptr;
    if (!f) return;
    int sel = GetIntProp(L"selIdx", 0);
    const int max = GetIntProp(L"selIdxMax", 0);
    IntRect r;
    GetRect(&r);
    const int pitch = f->RowSpacing + f->RowHeight;
    if (IsPress() && pitch > 0 && IsPointInRect(LayerMouseX(this), LayerMouseY(this), &r)) {
        // A press 55 below the top with a pitch of 24 hits row 2. selIdxMax is the last valid row,
        // not a count, and a press below it keeps the old selection.
        const int row = (LayerMouseY(this) - r.y) / pitch;
        if (row >= 0 && row <= max) sel = row;
    }
    SetIntText(L"selIdx", sel);
}
