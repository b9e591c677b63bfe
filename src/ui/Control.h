#pragma once
// One control of an interface layer: a kind and a property collection that
// holds every attribute of its element and every run-time value, mostly as
// text parsed at each use. Behaviour is in ControlUpdate.cpp, drawing in
// ControlRender.cpp.

#include "core/PropertyCollection.h"
#include "core/Utils.h"

#include <cstdint>

class CLayer;
class CGameEvent;
class SpriteCollection;
class CTexturedFontsManager;
class CStringsManager;

namespace plat {
class RenderDevice;
}

// The 24 kinds, numbered as the names of g_ControlTypeNames.
enum class ControlType : uint8_t {
    Window = 0,
    Frame,
    Button,
    Label,
    Checkbox,
    Slider,
    SliderSteps,
    Inputbox,
    Textbox,
    PaintedButton,
    Animation,
    Dropdown,
    Listbox,
    TutWindow,
    ScoresList,
    CinematicDialog,
    WindowLevelEnd,
    ProgressBar,
    Vignette,
    LevelStars,
    PowerupSelector,
    TasksList,
    PictureList,
    CharacterBand,
};
inline constexpr uint8_t CONTROLTYPE_NONE = 0xFF;

inline constexpr int32_t CTRLSTATE_HOVER = 0x01;
inline constexpr int32_t CTRLSTATE_PRESSED = 0x02;
inline constexpr int32_t CTRLSTATE_OVER_LEFT = 0x04;
inline constexpr int32_t CTRLSTATE_OVER_RIGHT = 0x08;
inline constexpr int32_t CTRLSTATE_LEFT_PRESSED = 0x10;
inline constexpr int32_t CTRLSTATE_RIGHT_PRESSED = 0x20;

// The longest text a property holds.
inline constexpr int CONTROL_TEXT_MAX_CHARS = 255;

// trunc toward zero into int; values out of range (a number from the file) saturate, NaN gives 0.
int TruncToInt(float v);

// 0..23 for a kind name (letter case of A-Z ignored), else -1.
int GetControlTypeIndex(const wchar_t* name);

class CControl {
public:
    CControl() = default;
    ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // A fresh property collection with the defaults of the control's kind.
    void InitProperties();
    // Stores the parameter as text under its name; wrapText, align and valign
    // also keep textAlignFlags in step.
    void SetProperty(const EventParam& param);
    void GetRect(IntRect* out) const;

    void Update(float dt);
    void Render();

    bool Is(ControlType type) const { return kind == static_cast<uint8_t>(type); }

    // Property reading: absent gives def; typed values are taken as they are,
    // text is parsed (decimal integers, decimal fractions).
    const EventParam* FindProperty(const wchar_t* name) const;
    int GetIntProp(const wchar_t* name, int def) const;
    float GetFloatProp(const wchar_t* name, float def) const;
    const wchar_t* GetTextProp(const wchar_t* name) const;  // "" when absent
    // Writing back as text: "%d", "%f", or the text itself.
    void SetIntText(const wchar_t* name, int value);
    void SetFloatText(const wchar_t* name, float value);
    void SetText(const wchar_t* name, const wchar_t* text);
    // The string-value hash of ID, 0 when the control has none.
    uint32_t GetIDHash() const;

    CPropertyCollection* properties = nullptr;
    uint8_t kind = CONTROLTYPE_NONE;
    CLayer* layer = nullptr;
    int32_t state = 0;
    bool disabled = false;
    bool visible = true;

    // What the control code draws and measures with; given by the manager's Init.
    static SpriteCollection* s_pUISprites;
    static CTexturedFontsManager* s_pFonts;
    static CStringsManager* s_pStrings;
    // The device of the manager's device events (blending, the vignette quad).
    static plat::RenderDevice* s_pDevice;

private:
    void UpdateButton(float dt, bool painted);
    void UpdateCheckbox(float dt);
    void UpdateSlider(float dt);
    void UpdateListbox();
    void RenderButton(const IntRect& r, int anim, int font, int str);
    void RenderPaintedButton(const IntRect& r, int anim, int font, int str);
    void RenderSlider(const IntRect& r, int anim);
    void RenderProgressBar(const IntRect& r, int anim);
    uint32_t LayerColour() const;
};

// Where the game panel kinds (WindowLevelEnd, LevelStars, TasksList,
// PictureList, CharacterBand) plug into CControl::Update and CControl::Render.
// Until they are installed those kinds do nothing.
struct GamePanelControlHooks {
    void (*update)(CControl* control, float dt) = nullptr;
    void (*render)(CControl* control) = nullptr;
};
void SetGamePanelControlHooks(const GamePanelControlHooks& hooks);
const GamePanelControlHooks& GetGamePanelControlHooks();

// A control event (EVTTYPE_CONTROLS, due at once) with the control's layerID
// and ctrlID; the caller adds the kind's own parameters and posts it.
CGameEvent* NewControlEvent(const HashedString& name, const CControl* control);

// The press sound of the controls goes through this one call; by default it
// plays the sound on g_pSoundManager. Tests record it; null restores the default.
using ControlSoundPlayer = void (*)(int soundIndex);
void SetControlSoundPlayer(ControlSoundPlayer player);
void PlayControlSound(int soundIndex);

// Sliced drawing from a sprite sheet: a horizontal 3-slice bar (frames 0-2)
// and a 9-slice box (frames 0-8), in the units of the current camera.
void DrawSlicedBar(SpriteCollection* sprites, int anim, const IntRect& rect, uint32_t colour);
void DrawSlicedBox(SpriteCollection* sprites, int anim, const IntRect& rect, uint32_t colour);
