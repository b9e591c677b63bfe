// The heads-up displays' sprite button and its shared step script.

#include "ui/CustomButton.h"

#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/Utils.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/TextFlags.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/FrameState.h"

#include <cmath>
#include <cstring>

// Runs a clickable sprite through a four-step loop, one step per Update, and draws it with its
// label, lock and icon. A press moves the script from step 0 to 1, the next Update starts the
// pulse and goes to 2, a release inside posts the click and goes to 3, and the Update after that
// changes the frame and returns to 0. Update and Render both take the display origin from shared
// globals, so these have to be set before either call.
const CustomButtonStep g_CustomButtonScript[CUSTOM_BUTTON_SCRIPT_STEPS] = {
    {BUTOP_IDLE, 1, 1},
    {BUTOP_PULSE, 2, 0},
    {BUTOP_WAIT_RELEASE, 3, 1},
    {BUTOP_NEXT_FRAME, 0, 0},
};

int g_HudOriginX = 0;
int g_HudOriginY = 0;
bool (*g_pfnHudInputLocked)() = nullptr;

namespace {

int Trunc(float v) { return static_cast<int>(std::trunc(v)); }

// The font of the optional label; the displays use the game font slots.
inline constexpr int kLabelEntryFont = 5;  // FONTID_S_V1

// An animation or step outside the sheet leaves the rectangle as constructed, so Update and Render
// can ask without checking first.
SpriteRect StepBox(const SpriteCollection* sheet, int anim, int step) {
    SpriteRect r;
    if (sheet && anim >= 0 && anim < sheet->GetAnimCount() && step >= 0 && step < sheet->GetFramesCount(anim))
        sheet->GetFrameBBox(&r, anim, step);
    return r;
}

bool InputLocked() { return g_pfnHudInputLocked && g_pfnHudInputLocked(); }

} // namespace

CCustomButton::CCustomButton(SpriteCollection* sheet_, int animation_, int step_, const char* name_)
    : sheet(sheet_), animation(animation_), step(step_) {
    name.SetFromNarrow(name_ ? name_ : "");
}

// Returns true when the button takes the mouse: on a press inside while it is enabled, and as long
// as the script waits for the release.
bool CCustomButton::Update(float elapsed, int mx, int my, const float* offset) {
    const float ox = offset ? offset[0] : 0.0f;
    const float oy = offset ? offset[1] : 0.0f;
    const SpriteRect b = StepBox(sheet, animation, step);
    const int rx = Trunc(static_cast<float>(g_HudOriginX) + ox + static_cast<float>(b.x));
    const int ry = Trunc(static_cast<float>(g_HudOriginY) + oy + static_cast<float>(b.y));

    if (disabled) {
        // The fade takes a tenth of a second each way, so the grey in Render slides in instead of
        // jumping.
        disabledFade = std::min(1.0f, disabledFade + 10.0f * elapsed);
    } else {
        disabledFade = std::max(0.0f, disabledFade - 10.0f * elapsed);
    }
    if (pulse > 0.0f) pulse = std::max(0.0f, pulse - 2.0f * elapsed);

    // Copied before the switch, because the release case changes scriptPos and the stay test below
    // must still look at the step that just ran.
    const CustomButtonStep current = script[scriptPos];
    switch (current.op) {
    case BUTOP_PULSE:
        pulse = 1.0f;
        break;
    case BUTOP_NEXT_FRAME: {
        const int count = sheet ? sheet->GetFramesCount(animation) : 0;
        // Wraps round, so with two frames step 1 goes back to 0; an animation without frames gives
        // 0 and avoids a modulo by zero.
        step = count > 0 ? (step + 1) % count : 0;
        break;
    }
    case BUTOP_WAIT_RELEASE:
        if (g_iLeftState == 3) {
            if (IsPointInRect(mx, my, rx, ry, b.w, b.h)) {
                CGameEvent* e = new CGameEvent(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
                e->AddParam(L"ctrlID", static_cast<int>(name.GetHash()));
                // A locked button still posts its click; the flag leaves the reaction to whoever
                // handles the event.
                e->AddBoolParam(L"locked", locked != 0);
                g_EventManager.Post(e);
                scriptPos = current.next;
            } else {
                // A release outside abandons the click: the script returns to idle with no event
                // and no frame change.
                scriptPos = 0;
            }
        }
        break;
    default:
        break;
    }
    if (!current.stay) scriptPos = current.next;

    // Comes after the script step, so a click already begun can finish under a layer or transition
    // while new presses are refused.
    if (g_ControlsManager.GetTopLayer() || g_bTransitionActive) return false;

    if (IsPointInRect(mx, my, rx, ry, b.w, b.h) && g_iLeftState == 1 && !disabled && !InputLocked()) {
        // While the half-second pulse still runs, another press counts as taken but does not move
        // the script.
        if (pulse <= 0.0f) {
            PlayControlSound(SND_CLICK);
            scriptPos = script[scriptPos].next;
        }
        return true;
    }
    return script[scriptPos].op == BUTOP_WAIT_RELEASE;
}

void CCustomButton::Render(const float* offset, uint32_t colour) {
    if (!sheet || !g_pSprite) return;
    float ox = static_cast<float>(g_HudOriginX);
    float oy = static_cast<float>(g_HudOriginY);
    if (offset) {
        ox += offset[0];
        oy += offset[1];
    }
    uint32_t c = colour;
    if (disabledFade > 0.00001f) {
        // Fully faded gives 0.6 * 255 = 153 for each channel; this opaque grey replaces the
        // caller's colour and alpha.
        const uint32_t g = static_cast<uint32_t>(Trunc((1.0f - 0.4f * disabledFade) * 255.0f)) & 0xFF;
        c = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    const SpriteRect b = StepBox(sheet, animation, step);
    const int hw = b.w / 2;
    const int hh = b.h / 2;
    float sa = 1.0f, sb = 1.0f;
    GetWobbleScale(pulse, &sa, &sb);

    const plat::Matrix saved = g_pSprite->GetTransform();
    const plat::Matrix own = plat::MatrixScaling(sa, sb, 1.0f) *
                             plat::MatrixTranslation(static_cast<float>(Trunc(ox + static_cast<float>(b.x + hw))),
                                                     static_cast<float>(Trunc(oy + static_cast<float>(b.y + hh))), 0.0f);
    // The button's own scale and placement come after the transform in use
    // (the menu bar's growth), so the button scales about its own centre.
    g_pSprite->SetTransform(saved * own);

    // Shifts the box centre onto the origin: with b.x = 10 and b.w = 40 the draw starts at -30, so
    // the box spans -20 to 20 and the scale works about its middle.
    const float dx = static_cast<float>(-(hw + b.x));
    const float dy = static_cast<float>(-(hh + b.y));
    sheet->DrawFrame(dx, dy, animation, step, c);
    if (highlight > 0.0f && sheet->device) {
        SetBlendAdditive(sheet->device);
        const uint32_t a = static_cast<uint32_t>(Trunc(highlight * 0.5f * 255.0f)) & 0xFF;
        sheet->DrawFrame(dx, dy, animation, step, (a << 24) | 0x00FFFFFFu);
        SetBlendNormal(sheet->device);
    }
    if (labelString >= 0 && labelFont >= 0 && labelFont < GAME_FONT_COUNT && g_pFonts[labelFont]) {
        const CTexturedFont* f = g_pFonts[labelFont];
        IntPair size{};
        f->MeasureString(&size, labelString);
        const plat::Matrix inner = g_pSprite->GetTransform();
        if (size.x > b.w && size.x > 0) {
            // A 120 wide label in an 80 wide box is drawn at two thirds of its size; one that fits
            // is not enlarged.
            const float s = static_cast<float>(b.w) / static_cast<float>(size.x);
            g_pSprite->SetTransform(plat::MatrixScaling(s, s, 1.0f) * inner);
        }
        f->DrawString(labelString, 0.0f, 0.0f, TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, c);
        g_pSprite->SetTransform(inner);
    }
    if (locked && lockOverlay >= 0) sheet->DrawFrame(0.0f, 0.0f, lockOverlay, 0, c);
    if (iconAnim >= 0) {
        SpriteCollection* ui = g_ControlsManager.GetUISprites();
        // Relative to the button's centre, so the icon is anchored at the lower left corner of the
        // box.
        const float ix = static_cast<float>(-b.w / 2);
        const float iy = static_cast<float>(b.h / 2);
        ui->DrawFrame(ix, iy, iconAnim, iconStep, c);
        if (labelEntry.length > 0 && g_pFonts[kLabelEntryFont]) {
            const SpriteRect ib = StepBox(ui, iconAnim, iconStep);
            g_pFonts[kLabelEntryFont]->DrawTextBox(&labelEntry, Trunc(ix) + ib.x, Trunc(iy) + ib.y, ib.w, ib.h,
                                                    TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, c);
        }
    }
    g_pSprite->SetTransform(saved);
}

CCustomButton* FindCustomButton(GrowableArray<CCustomButton*>& buttons, const char* name) {
    if (!name) return nullptr;
    // Only hashes are compared; the first match wins and null entries in the array are skipped.
    const uint32_t h = GetStringHashA(name, static_cast<int>(std::strlen(name)));
    for (int i = 0; i < buttons.GetSize(); ++i)
        if (buttons[i] && buttons[i]->name.GetHash() == h) return buttons[i];
    return nullptr;
}
