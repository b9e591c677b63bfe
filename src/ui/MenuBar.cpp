// The heads-up displays' menu bar: panel growth, the inner buttons' growth
// behind it, and their input only once fully open.

#include "ui/MenuBar.h"

#include "core/Utils.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "ui/ControlsManager.h"

#include <algorithm>

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void SetSpriteTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

} // namespace

// The sounds and music buttons start at step 1 when their volume is above zero, else at step 0.
// Update and Render find the buttons by these ID strings, so the strings must match there.
CMenuBar::CMenuBar() {
    SpriteCollection* ui = g_ControlsManager.GetUISprites();
    buttons.Add(new CCustomButton(ui, MENUBAR_ANIM_MENU, 0, "UI_BUT_MENU"));
    buttons.Add(new CCustomButton(ui, MENUBAR_ANIM_SOUNDS, g_fSoundVolume > 0.0f ? 1 : 0, "UI_BUT_SOUNDS"));
    buttons.Add(new CCustomButton(ui, MENUBAR_ANIM_MUSIC, g_fMusicVolume > 0.0f ? 1 : 0, "UI_BUT_MUSIC"));
    buttons.Add(new CCustomButton(ui, MENUBAR_ANIM_OPTIONS, 0, "UI_BUT_OPTIONS"));
    buttons.Add(new CCustomButton(ui, MENUBAR_ANIM_EXIT, 0, "UI_BUT_EXIT"));
}

// Emptying the list lets the destructor call this again after an explicit call. Afterwards Update
// and Render find no menu button and return at once.
void CMenuBar::Release() {
    for (int i = 0; i < buttons.GetSize(); ++i) delete buttons[i];
    buttons.RemoveAll();
}

// Advances both growth values, then passes the mouse to the buttons. The result is true when at
// least one button's Update returned true.
bool CMenuBar::Update(float elapsed, int mx, int my) {
    CCustomButton* menu = FindCustomButton(buttons, "UI_BUT_MENU");
    CCustomButton* sounds = FindCustomButton(buttons, "UI_BUT_SOUNDS");
    CCustomButton* music = FindCustomButton(buttons, "UI_BUT_MUSIC");
    CCustomButton* options = FindCustomButton(buttons, "UI_BUT_OPTIONS");
    CCustomButton* exitButton = FindCustomButton(buttons, "UI_BUT_EXIT");
    if (!menu) return false;

    // True only as the bar starts to open from fully closed. The volumes may have changed since it
    // was last open, so the two volume buttons take their steps again.
    if (openProgress <= 0.0f && direction > 0) {
        for (CCustomButton* b : {exitButton, sounds, music, options})
            if (b) b->pulse = 0.0f;
        if (sounds) sounds->step = g_fSoundVolume > 0.0f ? 1 : 0;
        if (music) music->step = g_fMusicVolume > 0.0f ? 1 : 0;
    }
    const float d = static_cast<float>(direction);
    // The panel opens or closes fully in a quarter of a second.
    openProgress = Clamp01(openProgress + d * elapsed * 4.0f);
    // On opening, the buttons wait until the panel is half open, then need a quarter of a second
    // more. On closing they shrink at twice the panel's speed, so from fully open they are gone
    // when the panel is still half open.
    const float speed = direction < 0 ? 2.0f : (openProgress >= 0.5f ? 1.0f : 0.0f);
    buttonProgress = Clamp01(buttonProgress + d * speed * elapsed * 4.0f);

    bool consumed = menu->Update(elapsed, mx, my, nullptr);
    menu->step = direction > 0 ? 1 : 0;
    // The exact comparison works because Clamp01 returns 1.0f itself once the sum reaches it.
    if (buttonProgress == 1.0f) {
        // Update stands before the || so that a button is still updated when an earlier one has
        // consumed the input.
        for (CCustomButton* b : {exitButton, music, sounds, options})
            if (b) consumed = b->Update(elapsed, mx, my, nullptr) || consumed;
    }
    return consumed;
}

void CMenuBar::Render() {
    CCustomButton* menu = FindCustomButton(buttons, "UI_BUT_MENU");
    if (!menu || !menu->sheet) return;
    SpriteCollection* sheet = menu->sheet;
    const plat::Matrix identity = plat::MatrixIdentity();
    if (openProgress > 0.0f) {
        const float e = EaseOutOvershoot(openProgress);
        SpriteRect b;
        if (menu->animation < sheet->GetAnimCount() && sheet->GetFramesCount(menu->animation) > 0)
            sheet->GetFrameBBox(&b, menu->animation, 0);
        const float cx = static_cast<float>(b.x) + static_cast<float>(b.w) * 0.5f;
        const float cy = static_cast<float>(b.y) + static_cast<float>(b.h) * 0.5f;
        // Scales the panel about the centre of the menu button's first frame, then adds the HUD
        // origin. With the centre at x = 40 and e = 0.5, a point at x = 60 lands at 50 plus the
        // origin.
        SetSpriteTransform(plat::MatrixTranslation(-cx, -cy, 0.0f) * plat::MatrixScaling(e, e, 1.0f) *
                           plat::MatrixTranslation(cx + static_cast<float>(g_HudOriginX),
                                                   cy + static_cast<float>(g_HudOriginY), 0.0f));
        sheet->DrawFrame(0.0f, 0.0f, panelAnimation, 0, 0xFFFFFFFFu);
        SetSpriteTransform(identity);
    }
    menu->Render(nullptr, 0xFFFFFFFFu);
    if (buttonProgress > 0.0f) {
        float a = buttonProgress, b = buttonProgress;
        // The wobble belongs to opening only; on closing both axes shrink evenly.
        if (direction > 0) GetWobbleScale(1.0f - buttonProgress, &a, &b);
        SetSpriteTransform(plat::MatrixScaling(a, b, 1.0f));
        for (const char* id : {"UI_BUT_SOUNDS", "UI_BUT_MUSIC", "UI_BUT_OPTIONS", "UI_BUT_EXIT"})
            if (CCustomButton* btn = FindCustomButton(buttons, id)) btn->Render(nullptr, 0xFFFFFFFFu);
        SetSpriteTransform(identity);
    }
}
