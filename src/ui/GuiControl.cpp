#include "ui/GuiControl.h"

#include "ui/GuiDialog.h"
#include "ui/GuiSkin.h"

#include <algorithm>

GuiControl::GuiControl(GuiControlType type, int id) : m_Type(type), m_ID(id) {}
GuiControl::~GuiControl() = default;

bool GuiControl::ContainsPoint(int x, int y) const { return IsPointInRect(x, y, &m_Rect); }

void GuiControl::OnLeftPress(int, int, bool) {}
void GuiControl::OnWheel(int) {}
bool GuiControl::OnKeyboard(const plat::WindowMessage&) { return false; }
void GuiControl::Render(const GuiSkin&, float, float, bool) const {}

void GuiStatic::Render(const GuiSkin& skin, float originX, float originY, bool) const {
    // Centred on the rectangle; a text too long for the part of the
    // rectangle inside the dialog is shrunk to fit there around the same
    // centre.
    const float cx = originX + static_cast<float>(m_Rect.x) + static_cast<float>(m_Rect.w) / 2.0f;
    const float cy = originY + static_cast<float>(m_Rect.y) + static_cast<float>(m_Rect.h) / 2.0f;
    float room = static_cast<float>(m_Rect.w);
    if (m_pDialog) {
        const float left = cx - originX, right = static_cast<float>(m_pDialog->GetWidth()) - left;
        room = std::min(room, 2.0f * std::max(0.0f, std::min(left, right) - 4.0f));
        const float next = m_pDialog->FreeSpaceRightOf(this);
        if (next >= 0.0f) room = std::min(room, 2.0f * std::max(0.0f, next - left - 4.0f));
    }
    skin.DrawText(m_Text, cx, cy, GuiAlign::Center, room, kColour);
}
