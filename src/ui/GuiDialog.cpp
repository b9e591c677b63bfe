/*
 * Runs one dialog of the GUI kit: it owns the controls, routes input to them and draws them under
 * a caption that folds the dialog. Mouse messages are made relative to the dialog before a control
 * sees them, while keys go straight to the focused control. That focus is one pointer shared by
 * all dialogs and owns nothing, so it has to be cleared before its control is destroyed. The order
 * in which controls were added decides both drawing and hit testing.
 */
#include "ui/GuiDialog.h"

#include "platform/Input.h"
#include "ui/GuiEditBox.h"
#include "ui/GuiListBox.h"
#include "ui/GuiSkin.h"

#include <algorithm>

GuiControl* GuiDialog::s_pFocus = nullptr;

namespace {

constexpr uint32_t kCaptionColour = 0xFFFFFFFFu;
constexpr float kCaptionTextX = 8.0f;

} // namespace

GuiDialog::GuiDialog() = default;

GuiDialog::~GuiDialog() { RemoveAllControls(); }

void GuiDialog::SetCallback(GuiCallback callback, void* user) {
    m_pCallback = callback;
    m_pUser = user;
}

void GuiDialog::SetLocation(int x, int y) {
    m_X = x;
    m_Y = y;
}

void GuiDialog::SetSize(int w, int h) {
    m_W = w;
    m_H = h;
}

void GuiDialog::SetMinimized(bool minimized) {
    m_bMinimized = minimized;
    // A folded dialog hides its controls, so none of them keeps the keys.
    if (minimized && s_pFocus && s_pFocus->GetDialog() == this) s_pFocus = nullptr;
}

template <typename T>
T* GuiDialog::Add(int id, int x, int y, int w, int h) {
    // Keeps IDs unique: adding an ID that is in use destroys the older control.
    RemoveControl(id);
    auto control = std::make_unique<T>(id);
    control->SetRect(x, y, w, h);
    control->SetDialog(this);
    T* raw = control.get();
    m_Controls.push_back(std::move(control));
    return raw;
}

GuiStatic* GuiDialog::AddStatic(int id, const std::wstring& text, int x, int y, int w, int h) {
    GuiStatic* s = Add<GuiStatic>(id, x, y, w, h);
    s->SetText(text);
    return s;
}

GuiEditBox* GuiDialog::AddEditBox(int id, const std::wstring& text, int x, int y, int w, int h) {
    GuiEditBox* e = Add<GuiEditBox>(id, x, y, w, h);
    e->SetText(text);
    return e;
}

GuiListBox* GuiDialog::AddListBox(int id, int x, int y, int w, int h) { return Add<GuiListBox>(id, x, y, w, h); }

void GuiDialog::RemoveControl(int id) {
    for (auto it = m_Controls.begin(); it != m_Controls.end(); ++it) {
        if ((*it)->GetID() != id) continue;
        // Must come before the erase, which destroys the control and would leave the focus
        // dangling.
        if (s_pFocus == it->get()) s_pFocus = nullptr;
        m_Controls.erase(it);
        return;
    }
}

void GuiDialog::RemoveAllControls() {
    for (const auto& c : m_Controls)
        if (s_pFocus == c.get()) s_pFocus = nullptr;
    m_Controls.clear();
}

GuiControl* GuiDialog::GetControl(int id) const {
    for (const auto& c : m_Controls)
        if (c->GetID() == id) return c.get();
    return nullptr;
}

// Gives null for a wrong type as well as for an unknown ID; the casts in the typed getters below
// rely on this check.
GuiControl* GuiDialog::GetControl(int id, GuiControlType type) const {
    GuiControl* c = GetControl(id);
    return c && c->GetType() == type ? c : nullptr;
}

GuiStatic* GuiDialog::GetStatic(int id) const {
    return static_cast<GuiStatic*>(GetControl(id, GuiControlType::Static));
}

GuiEditBox* GuiDialog::GetEditBox(int id) const {
    return static_cast<GuiEditBox*>(GetControl(id, GuiControlType::EditBox));
}

GuiListBox* GuiDialog::GetListBox(int id) const {
    return static_cast<GuiListBox*>(GetControl(id, GuiControlType::ListBox));
}

// Finds the nearest left edge, relative to the dialog, of a control that starts right of this
// one's middle and shares some of its rows; -1 means none. For a control at x 10, 100 wide, the
// middle is 60: a neighbour at 90 counts, one at 50 does not.
float GuiDialog::FreeSpaceRightOf(const GuiControl* control) const {
    const IntRect& r = control->GetRect();
    const float middle = static_cast<float>(r.x) + static_cast<float>(r.w) / 2.0f;
    float best = -1.0f;
    for (const auto& c : m_Controls) {
        const IntRect& o = c->GetRect();
        if (c.get() == control || static_cast<float>(o.x) <= middle) continue;
        // Rows that merely touch do not overlap: a control ending at y 30 ignores one starting at
        // 30.
        if (o.y >= r.y + r.h || o.y + o.h <= r.y) continue;
        if (best < 0.0f || static_cast<float>(o.x) < best) best = static_cast<float>(o.x);
    }
    return best;
}

bool GuiDialog::ContainsPoint(int x, int y) const {
    // When folded, only the caption strip takes the mouse, so clicks below it pass through.
    return IsPointInRect(x, y, m_X, m_Y, m_W, m_bMinimized ? kCaptionHeight : m_H);
}

GuiControl* GuiDialog::ControlAt(int x, int y) const {
    // The control added last lies on top.
    for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it)
        if ((*it)->ContainsPoint(x, y)) return it->get();
    return nullptr;
}

// Returns true for every message inside the dialog, even one that no control uses, and false
// outside, where the focus is left as it was.
bool GuiDialog::HandleMouse(const plat::WindowMessage& m) {
    using plat::MessageType;
    if (!ContainsPoint(m.x, m.y)) return false;
    const int lx = m.x - m_X, ly = m.y - m_Y;
    if (m.type == MessageType::LeftButtonDown) {
        if (ly < kCaptionHeight) {
            SetMinimized(!m_bMinimized);
            return true;
        }
        GuiControl* c = ControlAt(lx, ly);
        // A press on empty space or on a control that takes no keys releases the focus. It is set
        // before OnLeftPress, so the control already has the keys when it handles the press.
        SetFocus(c && c->CanHaveFocus() ? c : nullptr);
        if (c) c->OnLeftPress(lx, ly, (m.buttons & plat::ControlHeld) != 0);
    } else if (m.type == MessageType::MouseWheel && !m_bMinimized) {
        // The integer division drops part of a notch: a turn of one and a half arrives as 1.
        if (GuiControl* c = ControlAt(lx, ly)) c->OnWheel(m.wheelDelta / plat::kWheelDelta);
    }
    return true;
}

void GuiDialog::SetFocus(GuiControl* control) { s_pFocus = control; }

// The focused control may belong to another dialog, since the pointer is shared.
bool GuiDialog::HandleKeyboard(const plat::WindowMessage& m) {
    return s_pFocus ? s_pFocus->OnKeyboard(m) : false;
}

void GuiDialog::SendEvent(GuiEvent event, GuiControl* control) {
    if (m_pCallback) m_pCallback(event, control, m_pUser);
}

void GuiDialog::Render() const {
    if (!m_pSkin) return;
    const float x = static_cast<float>(m_X), y = static_cast<float>(m_Y);
    const float w = static_cast<float>(m_W);
    if (!m_bMinimized) m_pSkin->DrawBox(GUI_SKIN_PANEL, x, y, w, static_cast<float>(m_H), 0xFFFFFFFFu);
    m_pSkin->DrawBox(GUI_SKIN_CAPTION, x, y, w, static_cast<float>(kCaptionHeight), 0xFFFFFFFFu);
    const float cy = y + static_cast<float>(kCaptionHeight) / 2.0f;
    // The width leaves room for the fold mark: in a dialog 200 wide the text may run 166 from x 8,
    // ending at 174, and the mark is centred at 188.
    m_pSkin->DrawText(m_Caption, x + kCaptionTextX, cy, GuiAlign::Left, w - 3.0f * kCaptionTextX - 10.0f,
                      kCaptionColour);
    // The fold mark: a bar when open, a plus when folded.
    m_pSkin->DrawText(m_bMinimized ? L"+" : L"-", x + w - kCaptionTextX - 4.0f, cy, GuiAlign::Center, 0.0f,
                      kCaptionColour);
    if (m_bMinimized) return;
    // Drawn in the order of adding, so later controls cover earlier ones, which matches the
    // reverse search in ControlAt.
    for (const auto& c : m_Controls) c->Render(*m_pSkin, x, y, c.get() == s_pFocus);
}
