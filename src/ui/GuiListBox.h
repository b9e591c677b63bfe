#pragma once
// The GUI kit's list box: rows of text of which any number are selected. A
// press selects the row under it alone, a press with Ctrl adds or removes
// it; the wheel scrolls. Every change of the selection made by a press or by
// SelectItem and ToggleItem is reported to the dialog (GuiEvent::
// ListBoxSelection). The focus row is the one selected or toggled last.

#include "ui/GuiControl.h"

#include <vector>

class GuiListBox : public GuiControl {
public:
    explicit GuiListBox(int id) : GuiControl(GuiControlType::ListBox, id) {}

    void RemoveAllItems();
    void AddItem(const std::wstring& text);
    void SetItemText(int index, const std::wstring& text);
    int GetSize() const { return static_cast<int>(m_Items.size()); }
    const std::wstring& GetItemText(int index) const;

    // The row alone becomes selected (an index outside the rows clears the
    // selection); reported unless notify is false.
    void SelectItem(int index, bool notify = true);
    // The row is added to or removed from the selection; reported.
    void ToggleItem(int index);
    // No row selected; reported only when notify is set.
    void ClearSelection(bool notify);
    bool IsSelected(int index) const;
    // The selected rows in row order.
    std::vector<int> GetSelectedIndices() const;
    int GetFocusItem() const { return m_Focus; }
    // The first row shown, kept so that a taller box shows no empty rows
    // below a scrolled list.
    int GetTopItem() const;

    void OnLeftPress(int x, int y, bool ctrl) override;
    void OnWheel(int notches) override;
    void Render(const GuiSkin& skin, float originX, float originY, bool focused) const override;

    // The row under a point relative to the dialog; -1 when none.
    int RowAt(int x, int y) const;
    float RowHeight() const;
    int VisibleRows() const;

    static constexpr int kPadding = 4;

private:
    void ScrollTo(int index);
    void Changed();

    std::vector<std::wstring> m_Items;
    std::vector<bool> m_Selected;
    int m_Focus = -1;
    int m_Top = 0;
};
