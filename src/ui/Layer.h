#pragma once
// An interface layer: an ordered list of controls with a position relative
// to the screen centre, a fade alpha and the flags that decide how it is
// drawn and whether it blocks the game. A loaded layer is a definition; the
// layer stack holds fresh copies of definitions (Clone).

#include "core/GrowableArray.h"
#include "core/HashedString.h"
#include "core/Utils.h"

#include <cstdint>

class CControl;
class CControlsManager;

inline constexpr int32_t LAYER_CLOSING = 0x40;
inline constexpr int32_t LAYER_CLOSE_NOW = 0x80;

// Commands of CLayer::SetControlValue; 0 to 21 set the property of that index
// in g_ControlPropertyNames.
enum ControlValueCommand : int32_t {
    CTRLVAL_PROPERTY_LAST = 21,
    CTRLVAL_DISABLED = 23,
    CTRLVAL_VISIBLE = 24,
    CTRLVAL_SLIDEPERCENT = 25,
    CTRLVAL_SELECTION = 26,
    CTRLVAL_CHECKED = 27,
    CTRLVAL_NUMSTARS = 28,
    CTRLVAL_LEVELSCORES = 29,
    CTRLVAL_FILLEDSTARS = 33,
    CTRLVAL_LEVEL = 34,
};

class CLayer {
public:
    CLayer() = default;
    ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // A new layer for the stack: the definition's position, flags and ID
    // hash (not its text), alpha 1, and deep copies of its controls.
    CLayer* Clone() const;
    void GetPosition(IntPair* out) const;
    // The first control whose ID hashes like the ASCII id; null when none.
    CControl* FindControl(const char* id) const;
    // 1 when the control exists (the command applied), 0 when not.
    int SetControlValue(const char* id, ControlValueCommand command, int a, int b);

    bool IsClosing() const { return (flags & LAYER_CLOSING) != 0; }

    int32_t X = 0, Y = 0;
    float alpha = 1.0f;
    int32_t mouseX = 0, mouseY = 0;
    uint32_t IDHash = 0;
    HashedString ID;
    bool isDarkening = true;
    bool isAnimated = true;
    bool isBlocking = false;
    bool getsInput = false;
    int32_t flags = 0;
    CControlsManager* owner = nullptr;
    GrowableArray<CControl*> controls;
};
