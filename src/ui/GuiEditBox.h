#pragma once
// The GUI kit's one-line edit box: a text with a caret that takes typed
// characters, Backspace, Delete, the arrows, Home and End while it has the
// keys. Every change of the text is reported to the dialog (GuiEvent::
// EditBoxChange), Enter as GuiEvent::EditBoxEnter. A text longer than the box
// shows its start, and while the box has the keys scrolls so that the caret
// stays in view.

#include "ui/GuiControl.h"

#include <cstddef>
#include <vector>

class GuiEditBox : public GuiControl {
public:
    explicit GuiEditBox(int id) : GuiControl(GuiControlType::EditBox, id) {}

    // Sets the text (cut at kMaxChars) without reporting a change; the caret
    // goes to its end.
    void SetText(const std::wstring& text) override;

    bool CanHaveFocus() const override { return true; }
    void OnLeftPress(int x, int y, bool ctrl) override;
    bool OnKeyboard(const plat::WindowMessage& message) override;
    void Render(const GuiSkin& skin, float originX, float originY, bool focused) const override;

    static constexpr size_t kMaxChars = 255;
    static constexpr int kPadding = 5;

private:
    // The first character drawn, moved so that the caret is inside the box.
    size_t FirstVisible(const std::vector<float>& advances) const;
    void Changed();

    size_t m_Caret = 0;
    mutable size_t m_First = 0;
};
