#pragma once
// A control of the interface editor's GUI kit: an ID unique in its dialog, a
// rectangle relative to the dialog's top-left corner, and a text. The static
// text is the plain kind; edit boxes and list boxes add input (GuiEditBox.h,
// GuiListBox.h). Controls are owned by their dialog.

#include "core/Utils.h"

#include <cstdint>
#include <string>

class GuiDialog;
class GuiSkin;

namespace plat {
struct WindowMessage;
}

enum class GuiControlType { Static, EditBox, ListBox };

class GuiControl {
public:
    GuiControl(GuiControlType type, int id);
    virtual ~GuiControl();
    GuiControl(const GuiControl&) = delete;
    GuiControl& operator=(const GuiControl&) = delete;

    GuiControlType GetType() const { return m_Type; }
    int GetID() const { return m_ID; }
    const IntRect& GetRect() const { return m_Rect; }
    void SetRect(int x, int y, int w, int h) { m_Rect = {x, y, w, h}; }
    const std::wstring& GetText() const { return m_Text; }
    virtual void SetText(const std::wstring& text) { m_Text = text; }
    GuiDialog* GetDialog() const { return m_pDialog; }
    void SetDialog(GuiDialog* dialog) { m_pDialog = dialog; }

    // Whether the point (relative to the dialog) lies on the control, edges
    // included.
    bool ContainsPoint(int x, int y) const;
    // Whether the control can take the keys when it is clicked.
    virtual bool CanHaveFocus() const { return false; }
    // A left press at (x, y) relative to the dialog; ctrl: Ctrl was held.
    virtual void OnLeftPress(int x, int y, bool ctrl);
    // A wheel turn over the control, in notches (positive away from the user).
    virtual void OnWheel(int notches);
    // A key or a typed character while the control has the keys; true when
    // the control used it.
    virtual bool OnKeyboard(const plat::WindowMessage& message);
    // Draws the control at the dialog's origin.
    virtual void Render(const GuiSkin& skin, float originX, float originY, bool focused) const;

protected:
    GuiControlType m_Type;
    int m_ID;
    IntRect m_Rect{0, 0, 0, 0};
    std::wstring m_Text;
    GuiDialog* m_pDialog = nullptr;
};

// A line of text centred in its rectangle; a text too long for the room it
// has inside the dialog (and left of the control beside it) is shrunk.
class GuiStatic : public GuiControl {
public:
    explicit GuiStatic(int id) : GuiControl(GuiControlType::Static, id) {}
    void Render(const GuiSkin& skin, float originX, float originY, bool focused) const override;

    static constexpr uint32_t kColour = 0xFFE6EAF6u;
};
