#pragma once
// A dialog of the interface editor's GUI kit: a panel with a position, a
// size, a caption bar whose press folds the panel (minimised) and unfolds it,
// and controls addressed by IDs unique in the dialog. Presses and wheel turns
// reach the control under the pointer; the keys reach the one control of the
// whole kit that has them (the edit box pressed last). Control events go to
// the dialog's callback.

#include "ui/GuiControl.h"

#include <memory>
#include <string>
#include <vector>

class GuiEditBox;
class GuiListBox;
class GuiSkin;

enum class GuiEvent { EditBoxChange, EditBoxEnter, ListBoxSelection };

using GuiCallback = void (*)(GuiEvent event, GuiControl* control, void* user);

class GuiDialog {
public:
    GuiDialog();
    ~GuiDialog();
    GuiDialog(const GuiDialog&) = delete;
    GuiDialog& operator=(const GuiDialog&) = delete;

    // The resources the dialog draws and measures with (not owned).
    void Init(const GuiSkin* skin) { m_pSkin = skin; }
    const GuiSkin* GetSkin() const { return m_pSkin; }
    void SetCallback(GuiCallback callback, void* user);
    void SetCaption(const std::wstring& caption) { m_Caption = caption; }

    void SetLocation(int x, int y);
    void SetSize(int w, int h);
    int GetX() const { return m_X; }
    int GetY() const { return m_Y; }
    int GetWidth() const { return m_W; }
    int GetHeight() const { return m_H; }
    bool IsMinimized() const { return m_bMinimized; }
    void SetMinimized(bool minimized);

    // Each replaces a control of the same ID; the rectangle is relative to
    // the dialog's top-left corner.
    GuiStatic* AddStatic(int id, const std::wstring& text, int x, int y, int w, int h);
    GuiEditBox* AddEditBox(int id, const std::wstring& text, int x, int y, int w, int h);
    GuiListBox* AddListBox(int id, int x, int y, int w, int h);
    void RemoveControl(int id);
    void RemoveAllControls();
    GuiControl* GetControl(int id) const;
    // Null when the control of that ID is of another type.
    GuiControl* GetControl(int id, GuiControlType type) const;
    GuiStatic* GetStatic(int id) const;
    GuiEditBox* GetEditBox(int id) const;
    GuiListBox* GetListBox(int id) const;

    // Distance from the dialog's left edge to the nearest control that
    // starts right of the middle of control on its rows; -1 when none.
    float FreeSpaceRightOf(const GuiControl* control) const;

    // A pointer message (positions in screen dots): true when it fell on the
    // dialog as it is shown (a folded dialog is only its caption bar).
    bool HandleMouse(const plat::WindowMessage& message);
    // Whether a point lies on the dialog as it is shown.
    bool ContainsPoint(int x, int y) const;
    // A key or typed character for the control that has the keys; true when
    // it took it.
    static bool HandleKeyboard(const plat::WindowMessage& message);
    static GuiControl* GetFocus() { return s_pFocus; }
    static void SetFocus(GuiControl* control);
    static void ClearFocus() { s_pFocus = nullptr; }

    // Called by the controls.
    void SendEvent(GuiEvent event, GuiControl* control);

    void Render() const;

    static constexpr int kCaptionHeight = 20;

private:
    template <typename T>
    T* Add(int id, int x, int y, int w, int h);
    GuiControl* ControlAt(int x, int y) const;

    const GuiSkin* m_pSkin = nullptr;
    GuiCallback m_pCallback = nullptr;
    void* m_pUser = nullptr;
    std::wstring m_Caption;
    int m_X = 0, m_Y = 0, m_W = 0, m_H = 0;
    bool m_bMinimized = false;
    std::vector<std::unique_ptr<GuiControl>> m_Controls;

    static GuiControl* s_pFocus;
};
