// The game panel kinds' entry points and sources, and the three small kinds:
// a level's goals, a level's stars and the character band.

#include "ui/GamePanelControls.h"

#include "core/Utils.h"
#include "media/CameraTransform.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TexturedFontsManager.h"
#include "ui/ClampF.h"
#include "ui/Control.h"
#include "ui/FrameState.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"

#include <algorithm>

namespace {

// Both function pointers start as null, so readers must test them before a call, as
// RenderTasksList does.
GamePanelSources g_Sources;

inline constexpr int kTaskSpacing = 120;

// White with the layer's alpha in the top byte; a control without a layer is opaque. The clamp
// comes before the mask because an alpha of 1.2 would give 306, which the mask would wrap to 50.
// An alpha of 0.5 gives 127.
uint32_t LayerColour(const CControl* c) {
    const float alpha = ClampF(c->layer ? c->layer->alpha : 1.0f, 0.0f, 1.0f);
    return (static_cast<uint32_t>(TruncToInt(255.0f * alpha)) & 0xFF) << 24 | 0xFFFFFFu;
}

// The height is 0 when the sheet is not loaded or has no such animation or frame, so the caller
// needs no check of its own.
int BBoxH(int anim, int frame) {
    const SpriteCollection* s = CControl::s_pUISprites;
    if (!s || anim >= s->GetAnimCount() || frame >= s->GetFramesCount(anim)) return 0;
    SpriteRect r;
    s->GetFrameBBox(&r, anim, frame);
    return r.h;
}

} // namespace

void SetGamePanelSources(const GamePanelSources& sources) { g_Sources = sources; }
const GamePanelSources& GetGamePanelSources() { return g_Sources; }

void InstallGamePanelControls() { SetGamePanelControlHooks({UpdateGamePanelControl, RenderGamePanelControl}); }

// TasksList and LevelStars have no branch here: they keep no running state and are drawn from
// their properties alone.
void UpdateGamePanelControl(CControl* c, float dt) {
    if (!c || !c->properties) return;
    if (c->Is(ControlType::WindowLevelEnd))
        UpdateWindowLevelEnd(c, dt);
    else if (c->Is(ControlType::PictureList))
        UpdatePictureList(c, dt);
    else if (c->Is(ControlType::CharacterBand))
        UpdateCharacterBand(c, dt);
}

void RenderGamePanelControl(CControl* c) {
    if (!c || !c->properties) return;
    if (c->Is(ControlType::WindowLevelEnd))
        RenderWindowLevelEnd(c);
    else if (c->Is(ControlType::PictureList))
        RenderPictureList(c);
    else if (c->Is(ControlType::TasksList))
        RenderTasksList(c);
    else if (c->Is(ControlType::LevelStars))
        RenderLevelStars(c);
    else if (c->Is(ControlType::CharacterBand))
        RenderCharacterBand(c);
}

void RenderTasksList(CControl* c) {
    SpriteCollection* ui = CControl::s_pUISprites;
    GamePanelTasks tasks;
    if (!ui || !g_Sources.levelTasks || !g_Sources.levelTasks(c->GetIntProp(L"iLevel", 0), &tasks)) return;
    // The count comes from the game, so it is limited to the size of the kind and target arrays
    // before the loop indexes them.
    const int n = std::clamp(tasks.count, 0, GAME_PANEL_MAX_TASKS);
    if (n == 0) return;
    IntRect r;
    c->GetRect(&r);
    const uint32_t colour = LayerColour(c);
    const CTexturedFont* font = CControl::s_pFonts ? CControl::s_pFonts->GetFont(UI_FONT_TASK_TARGET) : nullptr;
    // Half the distance between the first and last icon, which centres the row on the control.
    // Three goals give 120 and offsets of -120, 0 and 120; two give 60 and offsets of -60 and 60.
    const int half = (kTaskSpacing * n - kTaskSpacing) / 2;
    for (int i = 0; i < n; ++i) {
        const int x = r.x + r.w / 2 - half + kTaskSpacing * i;
        ui->DrawFrame(static_cast<float>(x), static_cast<float>(r.y + r.h), UI_ANIM_TASK_ICONS, tasks.kind[i], colour);
        const int yb = r.y + r.h - 25;
        // The box is 20 wide from x - 60, so the number centred at x - 50 sits in its horizontal
        // middle.
        DrawSlicedBox(ui, UI_ANIM_TARGET_BOX, {x - 60, yb, 20, 14}, colour);
        if (font && CControl::s_pStrings) {
            StringEntry text;
            CControl::s_pStrings->FormatString(&text, L"%d", tasks.target[i]);
            font->DrawText(&text, static_cast<float>(x - 50), static_cast<float>(yb + 5),
                           TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, colour);
        }
    }
}

void RenderLevelStars(CControl* c) {
    const SpriteCollection* ui = CControl::s_pUISprites;
    if (!ui) return;
    IntRect r;
    c->GetRect(&r);
    const uint32_t colour = LayerColour(c);
    const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    // Modules 0 to 2 are drawn in any case and the filled stars go over them from module 3 on: a
    // value of 2 adds modules 3 and 4. The clamp keeps the index at 5 or below.
    const int filled = std::clamp(c->GetIntProp(L"nFilledStars", 0), 0, 3);
    for (int k = 0; k < 3; ++k) ui->DrawFrameModule(x, y, UI_ANIM_LEVEL_STARS, 0, k, colour);
    for (int k = 3; k < 3 + filled; ++k) ui->DrawFrameModule(x, y, UI_ANIM_LEVEL_STARS, 0, k, colour);
}

// Steps through state 0 (slide in), 1 (hold) and 2 (slide out), with fVal running from 0 to 1 in
// each. State and value live in the control's properties, where RenderCharacterBand reads them.
// State 2 is the last: fVal then stays at 1.
void UpdateCharacterBand(CControl* c, float dt) {
    int state = c->GetIntProp(L"state", 0);
    float v = c->GetFloatProp(L"fVal", 0.0f);
    if (v < 1.0f) v = std::min(1.0f, v + dt);
    if (state == 0 && v >= 1.0f) {
        v = 0.0f;
        state = 1;
    } else if (state == 1 && (v >= 1.0f || g_iLeftState == 1)) {
        v = 0.0f;
        state = 2;
    }
    c->SetIntText(L"state", state);
    c->SetFloatText(L"fVal", v);
}

void RenderCharacterBand(CControl* c) {
    const SpriteCollection* ui = CControl::s_pUISprites;
    if (!ui) return;
    const int state = c->GetIntProp(L"state", 0);
    const float v = c->GetFloatProp(L"fVal", 0.0f);
    const float cx = g_vVirtualCenter.x, cy = g_vVirtualCenter.y;
    // The distance from the centre to a place half a band height beyond the edge. With cy at 384
    // and a band 100 high it is 434, so a full offset puts the band at 818 on the way in, or at
    // -50 on the way out.
    const float reach = cy + static_cast<float>(BBoxH(UI_ANIM_BAND, 0) / 2);
    float y = cy;
    float factor = 1.0f;
    if (state == 0) {
        y = cy + reach * (1.0f - EaseOutOvershoot(v));
        factor = v;
    } else if (state == 2) {
        // The easing runs backwards here and the sign is flipped, so the band leaves upwards after
        // coming in from below.
        y = cy - reach * (1.0f - EaseOutOvershoot(1.0f - v));
        factor = 1.0f - v;
    }
    ui->DrawFrame(cx, y, UI_ANIM_BAND, 0, 0xFFFFFFFFu);
    // Doubling the factor makes the character opaque halfway through the slide in, and keeps it
    // opaque for the first half of the slide out. At fVal 0.25 in state 0 the alpha is 0.5.
    const float alpha = ClampF(2.0f * factor, 0.0f, 1.0f);
    ui->DrawFrame(cx * 1.5f, cy, UI_ANIM_CHARACTER, 0,
                  (static_cast<uint32_t>(TruncToInt(255.0f * alpha)) & 0xFF) << 24 | 0xFFFFFFu);
}
