/*
 * Edits one line of text through presses and key messages, and draws the part that fits in the
 * box. Input moves the caret or alters the text; the next Render works out the first character to
 * show and stores it in m_First. A later press reads m_First to turn its position into a caret
 * index, so presses depend on the last drawing. The caret is an index between characters, from 0
 * to the text's length, and is up to date before the dialog hears of an edit.
 */
#include "ui/GuiEditBox.h"

#include "platform/Input.h"
#include "ui/GuiDialog.h"
#include "ui/GuiSkin.h"

#include <algorithm>

namespace {

constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kCaretColour = 0xFFFFD070u;

} // namespace

void GuiEditBox::SetText(const std::wstring& text) {
    m_Text = text.substr(0, kMaxChars);
    m_Caret = m_Text.size();
    m_First = 0;
}

void GuiEditBox::Changed() {
    if (m_pDialog) m_pDialog->SendEvent(GuiEvent::EditBoxChange, this);
}

void GuiEditBox::OnLeftPress(int x, int, bool) {
    // The caret goes to the character boundary nearest the press.
    const GuiSkin* skin = m_pDialog ? m_pDialog->GetSkin() : nullptr;
    if (!skin) {
        // Without a skin there are no widths to measure, so the caret goes to the end.
        m_Caret = m_Text.size();
        return;
    }
    const std::vector<float> advances = skin->CharAdvances(m_Text);
    float pen = static_cast<float>(m_Rect.x + kPadding);
    // With the pen at 5 and advances of 10, a press at 12 passes the first character's middle (10)
    // but not the second's (20), so the caret becomes 1.
    const float target = static_cast<float>(x);
    // Measured from the first character as last drawn, which the press saw.
    size_t i = std::min(m_First, advances.size());
    while (i < advances.size() && pen + advances[i] / 2.0f < target) pen += advances[i++];
    m_Caret = i;
}

bool GuiEditBox::OnKeyboard(const plat::WindowMessage& m) {
    using plat::MessageType;
    if (m.type == MessageType::KeyDown) {
        switch (m.key) {
        case plat::vk::Left:
            if (m_Caret > 0) --m_Caret;
            return true;
        case plat::vk::Right:
            if (m_Caret < m_Text.size()) ++m_Caret;
            return true;
        case plat::vk::Home: m_Caret = 0; return true;
        case plat::vk::End: m_Caret = m_Text.size(); return true;
        case plat::vk::Delete:
            if (m_Caret < m_Text.size()) {
                m_Text.erase(m_Caret, 1);
                Changed();
            }
            return true;
        default: return false;
        }
    }
    if (m.type != MessageType::Char) return false;
    const wchar_t c = m.character;
    // Backspace is handled as a character and Delete as a key, so neither erases twice for one
    // press.
    if (c == L'\b') {
        if (m_Caret > 0) {
            m_Text.erase(--m_Caret, 1);
            Changed();
        }
        return true;
    }
    if (c == L'\r' || c == L'\n') {
        if (m_pDialog) m_pDialog->SendEvent(GuiEvent::EditBoxEnter, this);
        return true;
    }
    if (c < 32 || c == 127) return false;
    // A full box still takes the character, but the text stays as it is and no change is reported.
    if (m_Text.size() >= kMaxChars) return true;
    m_Text.insert(m_Caret++, 1, c);
    Changed();
    return true;
}

// Starting at the smaller index scrolls back when the caret has moved left of the view. The loop
// then drops characters until those before the caret fit: with room 50, advances of 10, m_First 0
// and the caret at 8, the result is 3.
size_t GuiEditBox::FirstVisible(const std::vector<float>& advances) const {
    const float room = static_cast<float>(m_Rect.w - 2 * kPadding);
    size_t first = std::min(m_First, m_Caret);
    auto width = [&](size_t from, size_t to) {
        float w = 0.0f;
        for (size_t i = from; i < to && i < advances.size(); ++i) w += advances[i];
        return w;
    };
    while (first < m_Caret && width(first, m_Caret) > room) ++first;
    return first;
}

void GuiEditBox::Render(const GuiSkin& skin, float originX, float originY, bool focused) const {
    const float x = originX + static_cast<float>(m_Rect.x), y = originY + static_cast<float>(m_Rect.y);
    const float w = static_cast<float>(m_Rect.w), h = static_cast<float>(m_Rect.h);
    skin.DrawBox(focused ? GUI_SKIN_EDIT_FOCUS : GUI_SKIN_EDIT, x, y, w, h, 0xFFFFFFFFu);

    // Without the keys the box shows the start of its text; with them, the
    // part around the caret.
    const std::vector<float> advances = skin.CharAdvances(m_Text);
    m_First = focused ? FirstVisible(advances) : 0;
    const float room = w - 2.0f * kPadding;
    size_t end = m_First;
    float used = 0.0f, caretX = 0.0f;
    while (end < advances.size() && used + advances[end] <= room) {
        if (end == m_Caret) caretX = used;
        used += advances[end++];
    }
    // The loop sets caretX only for a caret in front of a drawn character; a caret behind the last
    // one stands at the end of the drawn text.
    if (m_Caret >= end) caretX = used;
    const float cy = y + h / 2.0f;
    skin.DrawText(m_Text.substr(m_First, end - m_First), x + kPadding, cy, GuiAlign::Left, 0.0f, kTextColour);
    if (focused) {
        const float ch = skin.LineHeight() + 2.0f;
        skin.DrawFlat(GUI_SKIN_SOLID, x + kPadding + caretX, cy - ch / 2.0f, 1.0f, ch, kCaretColour);
    }
}
