/*
 * Keeps rows of text with a selected flag for each, scrolls them by whole rows and draws those
 * that fit. A press is turned into a row by RowAt and then selects or toggles it, which also
 * scrolls the row into view and reports to the dialog. Hit testing and drawing share RowHeight,
 * VisibleRows and GetTopItem, so a press finds the row that is seen. m_Items and m_Selected run in
 * parallel and must keep the same length.
 */
#include "ui/GuiListBox.h"

#include "ui/GuiDialog.h"
#include "ui/GuiSkin.h"

#include <algorithm>

namespace {

constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr float kRowGap = 5.0f;
constexpr int kWheelRows = 3;

} // namespace

// Drops the selection without reporting it; a caller that needs the event must act itself.
void GuiListBox::RemoveAllItems() {
    m_Items.clear();
    m_Selected.clear();
    m_Focus = -1;
    m_Top = 0;
}

void GuiListBox::AddItem(const std::wstring& text) {
    m_Items.push_back(text);
    m_Selected.push_back(false);
}

void GuiListBox::SetItemText(int index, const std::wstring& text) {
    if (index >= 0 && index < GetSize()) m_Items[static_cast<size_t>(index)] = text;
}

// The empty string is static because a reference is returned; a reference to a row lasts only
// until the rows change.
const std::wstring& GuiListBox::GetItemText(int index) const {
    static const std::wstring none;
    return index >= 0 && index < GetSize() ? m_Items[static_cast<size_t>(index)] : none;
}

void GuiListBox::Changed() {
    if (m_pDialog) m_pDialog->SendEvent(GuiEvent::ListBoxSelection, this);
}

// An index outside the rows still reports when notify is set, since the selection has been
// cleared. ToggleItem, in contrast, ignores such an index altogether.
void GuiListBox::SelectItem(int index, bool notify) {
    std::fill(m_Selected.begin(), m_Selected.end(), false);
    m_Focus = -1;
    if (index >= 0 && index < GetSize()) {
        m_Selected[static_cast<size_t>(index)] = true;
        m_Focus = index;
        ScrollTo(index);
    }
    if (notify) Changed();
}

void GuiListBox::ToggleItem(int index) {
    if (index < 0 || index >= GetSize()) return;
    const auto i = static_cast<size_t>(index);
    m_Selected[i] = !m_Selected[i];
    // The row becomes the focus row even when the toggle has just deselected it.
    m_Focus = index;
    ScrollTo(index);
    Changed();
}

void GuiListBox::ClearSelection(bool notify) {
    std::fill(m_Selected.begin(), m_Selected.end(), false);
    m_Focus = -1;
    if (notify) Changed();
}

bool GuiListBox::IsSelected(int index) const {
    return index >= 0 && index < GetSize() && m_Selected[static_cast<size_t>(index)];
}

std::vector<int> GuiListBox::GetSelectedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < GetSize(); ++i)
        if (m_Selected[static_cast<size_t>(i)]) out.push_back(i);
    return out;
}

float GuiListBox::RowHeight() const {
    const GuiSkin* skin = m_pDialog ? m_pDialog->GetSkin() : nullptr;
    // The fallback height keeps the divisions by the row height valid before the dialog has a
    // skin.
    return (skin ? skin->LineHeight() : 13.0f) + kRowGap;
}

int GuiListBox::VisibleRows() const {
    // Only whole rows count: a box 100 high with a line height of 13 has 92 / 18, so 5 rows. The
    // minimum of 1 covers boxes too low for a row.
    return std::max(1, static_cast<int>(static_cast<float>(m_Rect.h - 2 * kPadding) / RowHeight()));
}

// Moves the view no further than needed. With 5 rows shown from row 0, index 7 gives top 3, so the
// row becomes the last one shown; an index above the view becomes the first.
void GuiListBox::ScrollTo(int index) {
    const int rows = VisibleRows();
    m_Top = GetTopItem();
    if (index < m_Top) m_Top = index;
    if (index >= m_Top + rows) m_Top = index - rows + 1;
    m_Top = std::clamp(m_Top, 0, std::max(0, GetSize() - rows));
}

// Clamped on reading because the box or the list may have changed since m_Top was stored.
int GuiListBox::GetTopItem() const { return std::clamp(m_Top, 0, std::max(0, GetSize() - VisibleRows())); }

int GuiListBox::RowAt(int x, int y) const {
    if (!ContainsPoint(x, y)) return -1;
    const float offset = static_cast<float>(y - m_Rect.y - kPadding);
    // Tested before the cast, which rounds towards zero and would turn a point in the top padding
    // into row 0.
    if (offset < 0.0f) return -1;
    const int row = static_cast<int>(offset / RowHeight());
    if (row >= VisibleRows()) return -1;
    const int index = GetTopItem() + row;
    return index < GetSize() ? index : -1;
}

void GuiListBox::OnLeftPress(int x, int y, bool ctrl) {
    const int index = RowAt(x, y);
    if (index < 0) return;
    if (ctrl)
        ToggleItem(index);
    else
        SelectItem(index);
}

void GuiListBox::OnWheel(int notches) {
    const int rows = VisibleRows();
    // Positive notches move towards the first row, three rows for each notch.
    m_Top = std::clamp(GetTopItem() - notches * kWheelRows, 0, std::max(0, GetSize() - rows));
}

void GuiListBox::Render(const GuiSkin& skin, float originX, float originY, bool) const {
    const float x = originX + static_cast<float>(m_Rect.x), y = originY + static_cast<float>(m_Rect.y);
    skin.DrawBox(GUI_SKIN_LIST, x, y, static_cast<float>(m_Rect.w), static_cast<float>(m_Rect.h), 0xFFFFFFFFu);
    const float rowH = RowHeight();
    const float inner = static_cast<float>(m_Rect.w - 2 * kPadding);
    const int rows = VisibleRows();
    const int top = GetTopItem();
    for (int r = 0; r < rows && top + r < GetSize(); ++r) {
        const int index = top + r;
        const float ry = y + kPadding + rowH * static_cast<float>(r);
        if (m_Selected[static_cast<size_t>(index)])
            skin.DrawFlat(GUI_SKIN_ROW_SELECTED, x + kPadding, ry, inner, rowH, 0xFFFFFFFFu);
        skin.DrawText(m_Items[static_cast<size_t>(index)], x + kPadding + 3.0f, ry + rowH / 2.0f, GuiAlign::Left,
                      inner - 6.0f, kTextColour);
    }
    // A bar at the right edge shows where the visible rows lie in a longer list.
    if (GetSize() > rows) {
        const float track = static_cast<float>(m_Rect.h - 2 * kPadding);
        // The bar's length and position are shares of the track: 5 of 20 rows on a track of 92
        // give a length of 23, and at the last top row, 15, the position 69, so the bar ends
        // exactly at the track's end.
        const float len = track * static_cast<float>(rows) / static_cast<float>(GetSize());
        const float pos = track * static_cast<float>(top) / static_cast<float>(GetSize());
        skin.DrawFlat(GUI_SKIN_SOLID, x + static_cast<float>(m_Rect.w - kPadding - 3), y + kPadding + pos, 3.0f, len,
                      0x80FFFFFFu);
    }
}
