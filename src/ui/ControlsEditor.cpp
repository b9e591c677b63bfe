/*
 * Edits one interface layer at a time on screen: its controls are picked, moved, resized and given
 * typed values, and the changes go straight into the live layer object. The selection list in the
 * right panel decides what is selected; picking with the mouse changes the list, and its event
 * copies the result into the editor and rebuilds the property rows. Dragging and typing both write
 * control properties as text. Open comes first, as it prepares the panels' font and chooses the
 * layer. Update then handles the pointer, Render draws the layer moved by the view offset, and
 * RenderPanels puts frames, handles and panels over it.
 */
#include "ui/ControlsEditor.h"

#include "core/AppFolders.h"
#include "core/EventParam.h"
#include "core/HashedString.h"
#include "core/WideFormat.h"
#include "framework/Framework.h"
#include "media/SpriteDraw.h"
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/FrameState.h"
#include "ui/GuiEditBox.h"
#include "ui/GuiListBox.h"
#include "ui/Layer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

// The constructor builds the panels during static initialisation, so it must not depend on fonts
// or strings; these follow in Open.
CControlsEditor g_ControlsEditor;

namespace {

// The kit's font 0: the game's small light font at the kit's text height.
constexpr char kFontId[] = "FONTID_S_V1";
constexpr float kFontHeight = 13.0f;

// Fixed controls of the panels besides the two lists.
constexpr int kHelpFirstId = 2;
// IDs need to be unique only within a panel, as lookups go through the panel, so these may start
// at the same number as the help lines.
constexpr int kViewPointerId = 2;
constexpr int kViewPanId = 3;
constexpr int kViewSelectionId = 4;
constexpr int kViewNotesFirstId = 5;
constexpr int kFixedRowsTop = 25;
constexpr int kFixedRowHeight = 28;
constexpr int kListTop = 25;
constexpr int kSelectionListHeight = 195;

constexpr const wchar_t* kHelpLines[] = {
    L"Right click: pick a control",
    L"Again on the spot: the one below",
    L"Ctrl + right click: add or remove",
    L"Drag: move; drag a handle: resize",
    L"Space + drag: move the view",
};
constexpr const wchar_t* kViewNotes[] = {
    L"Typed values apply at once",
    L"Nothing is saved to any file",
};

constexpr uint32_t kFrameSelected = 0xFFFFC840u;  // the selected control
constexpr uint32_t kFrameOthers = 0xFF70C8FFu;    // the rest of the selection
constexpr uint32_t kHandleColour = 0xFFFFFFFFu;

// Text that does not start with a number gives 0 and trailing characters are ignored: "12abc" is
// 12, a lone "-" is 0. That matters because values are applied while they are being typed. The
// clamp is needed where long is wider than int.
int ParseInt(const std::wstring& text) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.c_str(), &end, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// Booleans and IDs are shown as plain integers; a float of 0.5 becomes "0.500000".
std::wstring ValueText(const EventParam& p) {
    switch (p.kind) {
    case EVTPARAM_INT:
    case EVTPARAM_ID:
    case EVTPARAM_BOOL: return WFormat(L"%d", p.GetInt());
    case EVTPARAM_FLOAT: return WFormat(L"%f", static_cast<double>(p.GetFloat()));
    default: return p.GetString();
    }
}

std::wstring LayerName(const CLayer& layer) {
    return layer.ID.IsEmpty() ? std::wstring(L"(no ID)") : std::wstring(layer.ID.c_str());
}

// The order counts as well: the lists compared are stacks of controls from top to bottom.
bool SameList(const GrowableArray<int32_t>& a, const GrowableArray<int32_t>& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void CopyList(GrowableArray<int32_t>& to, const GrowableArray<int32_t>& from) {
    to.RemoveAll();
    for (int32_t v : from) to.Add(v);
}

// The edges a drag mode moves: left, top, right, bottom.
struct DragEdges {
    bool left, top, right, bottom;
};
// Indexed directly by the drag mode, with handles numbered as in GetHandleRect. Entry 0 moves no
// edge, so real handles can start at 1. A change in the numbering has to be made in both places.
constexpr DragEdges kDragEdges[EDITOR_HANDLE_COUNT + 1] = {
    {false, false, false, false},
    {true, true, false, false},   // 1 top-left
    {false, true, false, false},  // 2 top
    {false, true, true, false},   // 3 top-right
    {false, false, true, true},   // 4 bottom-right
    {false, false, false, true},  // 5 bottom
    {true, false, false, true},   // 6 bottom-left
    {true, false, false, false},  // 7 left
    {false, false, true, false},  // 8 right
};

// Writes the rectangle as decimal text through SetProperty, the same way a typed row does.
void WriteRect(CControl* c, const IntRect& r) {
    c->SetProperty(EventParam(L"X", WFormat(L"%d", r.x).c_str()));
    c->SetProperty(EventParam(L"Y", WFormat(L"%d", r.y).c_str()));
    c->SetProperty(EventParam(L"W", WFormat(L"%d", r.w).c_str()));
    c->SetProperty(EventParam(L"H", WFormat(L"%d", r.h).c_str()));
}

// A one-dot frame around a rectangle.
void DrawFrame(const GuiSkin& skin, const IntRect& r, uint32_t colour) {
    // The lines lie inside the rectangle, the last at x + w - 1 and y + h - 1. A width or height
    // below 1 is drawn as 1, so a collapsed control can still be seen.
    const auto x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    const auto w = static_cast<float>(std::max(r.w, 1)), h = static_cast<float>(std::max(r.h, 1));
    skin.DrawFlat(GUI_SKIN_SOLID, x, y, w, 1.0f, colour);
    skin.DrawFlat(GUI_SKIN_SOLID, x, y + h - 1.0f, w, 1.0f, colour);
    skin.DrawFlat(GUI_SKIN_SOLID, x, y, 1.0f, h, colour);
    skin.DrawFlat(GUI_SKIN_SOLID, x + w - 1.0f, y, 1.0f, h, colour);
}

} // namespace

CControlsEditor::CControlsEditor() { BuildPanels(); }

CControlsEditor::~CControlsEditor() {
    m_Selection.RemoveAll();
    m_LastPick.RemoveAll();
}

// Creates the fixed contents of the four panels. The property rows are not among them: they come
// and go with the selection.
void CControlsEditor::BuildPanels() {
    GuiDialog* panels[] = {&m_LeftPanel, &m_TopLeftPanel, &m_TopRightPanel, &m_RightPanel};
    for (GuiDialog* d : panels) {
        d->Init(&m_Resources);
        // OnPanelEvent is static, so the editor itself travels along as the user pointer.
        d->SetCallback(OnPanelEvent, this);
    }
    m_LeftPanel.SetCaption(L"Layers");
    // The height of 0 is a placeholder until LayoutPanels knows the height of the screen.
    m_LeftPanel.AddListBox(EDITOR_ID_LAYER_LIST, 5, kListTop, 190, 0);
    m_TopLeftPanel.SetCaption(L"Interface editor");
    int k = 0;
    for (const wchar_t* line : kHelpLines) {
        m_TopLeftPanel.AddStatic(kHelpFirstId + k, line, 0, kFixedRowsTop + kFixedRowHeight * k, 250,
                                 kFixedRowHeight);
        ++k;
    }
    m_TopRightPanel.SetCaption(L"View");
    const int readOuts[] = {kViewPointerId, kViewPanId, kViewSelectionId};
    k = 0;
    for (int id : readOuts) {
        m_TopRightPanel.AddStatic(id, L"", 0, kFixedRowsTop + kFixedRowHeight * k, 250, kFixedRowHeight);
        ++k;
    }
    // k runs on from the read-outs, so the notes continue below them: three read-outs at 25, 53
    // and 81, then notes at 109 and 137.
    int id = kViewNotesFirstId;
    for (const wchar_t* note : kViewNotes) {
        m_TopRightPanel.AddStatic(id++, note, 0, kFixedRowsTop + kFixedRowHeight * k, 250, kFixedRowHeight);
        ++k;
    }
    m_RightPanel.SetCaption(L"Properties");
    m_RightPanel.AddListBox(EDITOR_ID_SELECTION_LIST, 5, kListTop, 240, kSelectionListHeight);
    RefreshViewPanel();
}

// Kept apart from the constructor because the folder, the fonts and the strings are set up only
// after the global editor exists.
void CControlsEditor::InitDialogDefaultElements() {
    m_Resources.InitDefaultElements(g_szAppFolder, CControl::s_pFonts, CControl::s_pStrings, kFontId, kFontHeight);
}

GuiDialog& CControlsEditor::GetPanel(EditorPanel panel) {
    switch (panel) {
    case EditorPanel::Left: return m_LeftPanel;
    case EditorPanel::TopLeft: return m_TopLeftPanel;
    case EditorPanel::TopRight: return m_TopRightPanel;
    case EditorPanel::Right: break;
    }
    return m_RightPanel;
}

// Sizes follow the current layout and are set again in each Update, so a resized screen needs no
// other handling. The two top panels stand either side of the centre with a gap of 10: with a
// centre of 512 they cover 257 to 507 and 517 to 767.
void CControlsEditor::LayoutPanels() {
    const int h = TruncToInt(g_rcLayout.h);
    const int cx = TruncToInt(g_vScreenCenter.x);
    m_PanelRects[static_cast<int>(EditorPanel::Left)] = {0, 0, 200, h};
    m_PanelRects[static_cast<int>(EditorPanel::TopLeft)] = {cx - 255, 0, 250, 180};
    m_PanelRects[static_cast<int>(EditorPanel::TopRight)] = {cx + 5, 0, 250, 210};
    m_PanelRects[static_cast<int>(EditorPanel::Right)] = {TruncToInt(g_rcLayout.x + g_rcLayout.w) - 250, 0, 250, h};
    for (EditorPanel p : {EditorPanel::Left, EditorPanel::TopLeft, EditorPanel::TopRight, EditorPanel::Right}) {
        const IntRect& r = GetPanelRect(p);
        GuiDialog& d = GetPanel(p);
        d.SetLocation(r.x, r.y);
        d.SetSize(r.w, r.h);
    }
    // The list fills the panel below its top with 5 left free: a height of 768 gives 738. A very
    // low screen gives 0, not a negative height.
    if (GuiListBox* layers = m_LeftPanel.GetListBox(EDITOR_ID_LAYER_LIST))
        layers->SetRect(5, kListTop, 190, std::max(0, h - kListTop - 5));
}

// An empty or null ID picks the first definition. An ID that matches none opens the editor without
// a layer and returns false, but the layer list is filled, so one can still be chosen there.
bool CControlsEditor::Open(CControlsManager* layers, const char* layerId) {
    InitDialogDefaultElements();
    // The lists get their sizes first, so the edited layer's row is scrolled
    // into a list of its real height.
    LayoutPanels();
    m_pLayers = layers;
    FillLayerList();
    CLayer* chosen = nullptr;
    if (layers && layers->GetDefinitionCount() > 0) {
        if (!layerId || !layerId[0]) {
            chosen = layers->GetDefinition(0);
        } else {
            // Layers are compared by the hash of their ID, and the first match ends the search.
            const uint32_t hash = GetStringHashA(layerId, static_cast<int>(std::strlen(layerId)));
            for (int i = 0; i < layers->GetDefinitionCount() && !chosen; ++i)
                if (layers->GetDefinition(i)->IDHash == hash) chosen = layers->GetDefinition(i);
        }
    }
    SetLayer(chosen);
    return chosen != nullptr;
}

// Drops everything that belongs to the previous layer before the panels are refilled. The
// selection and the last pick hold control indices, which would point at unrelated controls in the
// new layer.
void CControlsEditor::SetLayer(CLayer* layer) {
    m_pLayer = layer;
    m_Selection.RemoveAll();
    m_iSelected = -1;
    m_LastPick.RemoveAll();
    m_iDragMode = EDITOR_DRAG_MOVE;
    m_fPanX = m_fPanY = 0.0f;
    FillSelectionList();
    MarkEditedLayer();
    RebuildLayerPanel();
    RefreshViewPanel();
}

// Null when nothing is selected or the index lies outside the current layer; callers take that as
// "show or edit the layer itself".
CControl* CControlsEditor::SelectedControl() const {
    if (!m_pLayer || m_iSelected < 0 || m_iSelected >= m_pLayer->controls.GetSize()) return nullptr;
    return m_pLayer->controls[m_iSelected];
}

// Adds the view offset, the screen centre and the layer's position: a control at -50 in a layer at
// 10, with the centre at 512 and the view moved by 5, appears at 477. Render builds its transform
// from the same sum, so frames and hit tests match the picture.
bool CControlsEditor::GetControlScreenRect(int index, IntRect* out) const {
    if (!m_pLayer || !out || index < 0 || index >= m_pLayer->controls.GetSize()) return false;
    IntRect r;
    m_pLayer->controls[index]->GetRect(&r);
    r.x += TruncToInt(m_fPanX + g_vScreenCenter.x + static_cast<float>(m_pLayer->X));
    r.y += TruncToInt(m_fPanY + g_vScreenCenter.y + static_cast<float>(m_pLayer->Y));
    *out = r;
    return true;
}

// Handles run clockwise from the top-left corner, 1 to 6, then 7 for the left and 8 for the right
// middle. Apart from the last they sit inside the rectangle. An unknown number gives an empty
// rectangle at the control's corner.
IntRect CControlsEditor::GetHandleRect(int handle, const IntRect& c) {
    const int s = EDITOR_HANDLE_SIZE;
    const int midX = c.x + c.w / 2 - s / 2, midY = c.y + c.h / 2 - s / 2;
    const int right = c.x + c.w - s, bottom = c.y + c.h - s;
    switch (handle) {
    case 1: return {c.x, c.y, s, s};
    case 2: return {midX, c.y, s, s};
    case 3: return {right, c.y, s, s};
    case 4: return {right, bottom, s, s};
    case 5: return {midX, bottom, s, s};
    case 6: return {c.x, bottom, s, s};
    case 7: return {c.x, midY, s, s};
    // The right-middle handle sits half a handle further right than the
    // other right-hand ones, straddling the edge.
    case 8: return {c.x + c.w - s / 2, midY, s, s};
    default: return {c.x, c.y, 0, 0};
    }
}

void CControlsEditor::Update(float) {
    // Comes first so that the hit tests below use this update's panel positions.
    LayoutPanels();

    if (g_iLeftState == 1) {
        // Decided once at the press and kept for the whole drag. A drag that starts on a panel
        // therefore never moves controls, even when the pointer leaves the panel, and one that
        // starts on the layer goes on across a panel. Minimized panels do not count.
        m_bOverPanel = 0;
        const EditorPanel order[] = {EditorPanel::Right, EditorPanel::TopRight, EditorPanel::TopLeft,
                                     EditorPanel::Left};
        for (EditorPanel p : order) {
            if (!GetPanel(p).IsMinimized() && IsPointInRect(g_iMouseX, g_iMouseY, &GetPanelRect(p))) {
                m_bOverPanel = 1;
                break;
            }
        }
    }
    if (!m_pLayer) return;

    // Handles work only for a single selected control, just as RenderPanels draws them only then.
    // With several selected, a drag moves them all.
    if (g_iLeftState == 1 && !m_bOverPanel && m_Selection.GetSize() == 1) {
        IntRect r;
        if (GetControlScreenRect(m_Selection[0], &r)) {
            // On a small control the handles overlap; the lowest number wins, so the top-left
            // corner comes first.
            for (int handle = 1; handle <= EDITOR_HANDLE_COUNT; ++handle) {
                const IntRect h = GetHandleRect(handle, r);
                if (IsPointInRect(g_iMouseX, g_iMouseY, &h)) {
                    m_iDragMode = handle;
                    break;
                }
            }
        }
    }

    if (g_iLeftState == 2 && !m_bOverPanel) {
        // Space is looked at in each update, so a drag can change between moving the view and
        // moving the controls without letting go.
        if (DXUTIsKeyHeld(plat::vk::Space)) {
            m_fPanX += g_fMouseDeltaX;
            m_fPanY += g_fMouseDeltaY;
        } else if (m_Selection.GetSize() > 0) {
            // A drag need not start on a control: the pointer's movement is applied to whatever is
            // selected. When both parts come to zero, nothing is written and no row is refreshed.
            const int dx = TruncToInt(g_fMouseDeltaX), dy = TruncToInt(g_fMouseDeltaY);
            if (dx != 0 || dy != 0) {
                DragSelection(dx, dy);
                RefreshControlPanel();
            }
        }
    }

    // The next drag moves again unless its own press finds a handle.
    if (g_iLeftState == 3) m_iDragMode = EDITOR_DRAG_MOVE;

    if (g_iRightState == 1) PickAtCursor();
}

// Applies one step of pointer movement to all selected controls. It relies on Update having
// checked that there is a layer, and skips indices that no longer fit it.
void CControlsEditor::DragSelection(int dx, int dy) {
    for (int32_t index : m_Selection) {
        if (index < 0 || index >= m_pLayer->controls.GetSize()) continue;
        CControl* c = m_pLayer->controls[index];
        IntRect r;
        c->GetRect(&r);
        if (m_iDragMode == EDITOR_DRAG_MOVE) {
            r.x += dx;
            r.y += dy;
        } else if (m_iDragMode >= 1 && m_iDragMode <= EDITOR_HANDLE_COUNT) {
            // Each selected control moves its own dragged edges; a size that
            // would drop below 1 stays 1 with the opposite edge in place.
            const DragEdges& e = kDragEdges[m_iDragMode];
            // Works on edges instead of a size, so the opposite edge stays put. Pulling the left
            // edge of x = 10, w = 5 by 8 gives left 18 and right 15; left is then set to 14, which
            // leaves width 1 and the right edge unmoved.
            int left = r.x, top = r.y, right = r.x + r.w, bottom = r.y + r.h;
            if (e.left) left += dx;
            if (e.right) right += dx;
            if (e.top) top += dy;
            if (e.bottom) bottom += dy;
            if (right - left < 1) {
                if (e.left)
                    left = right - 1;
                else
                    right = left + 1;
            }
            if (bottom - top < 1) {
                if (e.top)
                    top = bottom - 1;
                else
                    bottom = top + 1;
            }
            r = {left, top, right - left, bottom - top};
        } else {
            // Any other mode leaves the control untouched.
            continue;
        }
        WriteRect(c, r);
    }
}

// Gathers the controls under the pointer with the topmost first. Later controls are drawn over
// earlier ones, so the search runs from the end.
void CControlsEditor::PickAtCursor() {
    GrowableArray<int32_t> hits;
    for (int i = m_pLayer->controls.GetSize() - 1; i >= 0; --i) {
        IntRect r;
        if (GetControlScreenRect(i, &r) && IsPointInRect(g_iMouseX, g_iMouseY, &r)) hits.Add(i);
    }
    GuiListBox* list = m_RightPanel.GetListBox(EDITOR_ID_SELECTION_LIST);
    // A click on empty ground clears the selection, with or without Ctrl, and shows the layer's
    // own values.
    if (hits.GetSize() == 0) {
        m_Selection.RemoveAll();
        m_iSelected = -1;
        if (list) list->ClearSelection(false);
        RebuildLayerPanel();
        return;
    }
    if (!list) return;
    if (!DXUTIsKeyHeld(plat::vk::Control)) {
        m_Selection.RemoveAll();
        int32_t chosen = hits[0];
        // Clicking the same stack again goes down one at a time: for hits 7, 4, 2 the choice is 7,
        // then 4, then 2, then 7 again. If the current control is not in the stack, for instance
        // after a click on empty ground, it starts again at the top.
        if (SameList(hits, m_LastPick)) {
            // The same stack again: the control under the current one, round
            // to the top after the last.
            const int at = hits.IndexOf(m_iSelected);
            if (at >= 0) chosen = hits[(at + 1) % hits.GetSize()];
        }
        // The selection itself is filled in by OnSelectionListChanged, which runs on the list's
        // event. Adding the index here as well would enter it twice.
        list->SelectItem(chosen);
        CopyList(m_LastPick, hits);
    } else {
        // Ctrl switches just the topmost control and leaves m_LastPick alone, so the walk down a
        // stack is not advanced.
        list->ToggleItem(hits[0]);
    }
}

// Copies the list's selection over the editor's own, so mouse picks and clicks in the list end in
// the same state.
void CControlsEditor::OnSelectionListChanged() {
    const GuiListBox* list = m_RightPanel.GetListBox(EDITOR_ID_SELECTION_LIST);
    if (!list) return;
    m_Selection.RemoveAll();
    for (int index : list->GetSelectedIndices()) m_Selection.Add(index);
    // The item with the focus becomes the current control if it is still selected. When it was
    // just switched off, the last selected index takes over, and -1 means none is left.
    const int focus = list->GetFocusItem();
    if (list->IsSelected(focus))
        m_iSelected = focus;
    else
        m_iSelected = m_Selection.GetSize() > 0 ? m_Selection[m_Selection.GetSize() - 1] : -1;
    if (m_iSelected >= 0)
        RebuildControlPanel();
    else
        RebuildLayerPanel();
}

// The mark is set without raising the list's event, as that would lead back here through
// OnLayerListChanged. When no layer is edited, -1 leaves no row marked.
void CControlsEditor::MarkEditedLayer() {
    GuiListBox* list = m_LeftPanel.GetListBox(EDITOR_ID_LAYER_LIST);
    if (!list) return;
    int index = -1;
    for (int i = 0; m_pLayers && m_pLayer && i < m_pLayers->GetDefinitionCount(); ++i)
        if (m_pLayers->GetDefinition(i) == m_pLayer) index = i;
    list->SelectItem(index, false);
}

void CControlsEditor::OnLayerListChanged() {
    GuiListBox* list = m_LeftPanel.GetListBox(EDITOR_ID_LAYER_LIST);
    if (!list || !m_pLayers) return;
    const int focus = list->GetFocusItem();
    CLayer* layer = list->IsSelected(focus) && focus < m_pLayers->GetDefinitionCount()
                        ? m_pLayers->GetDefinition(focus)
                        : nullptr;
    // One layer is edited at a time: the list always marks just that one.
    if (layer && layer != m_pLayer)
        SetLayer(layer);
    else
        MarkEditedLayer();
}

// Rows are added in the order of the controls, so a row's index is the control's index. The
// selection code depends on that and never translates between them, so sorting or filtering the
// list would break it.
void CControlsEditor::FillSelectionList() {
    GuiListBox* list = m_RightPanel.GetListBox(EDITOR_ID_SELECTION_LIST);
    if (!list) return;
    list->RemoveAllItems();
    for (int i = 0; m_pLayer && i < m_pLayer->controls.GetSize(); ++i) {
        const CControl* c = m_pLayer->controls[i];
        list->AddItem(WFormat(L"%d %s %s", i, c->GetTextProp(L"Type"), c->GetTextProp(L"ID")));
    }
}

// Row i stands for definition i; OnLayerListChanged turns a row straight back into a layer by
// that.
void CControlsEditor::FillLayerList() {
    GuiListBox* list = m_LeftPanel.GetListBox(EDITOR_ID_LAYER_LIST);
    if (!list) return;
    list->RemoveAllItems();
    for (int i = 0; m_pLayers && i < m_pLayers->GetDefinitionCount(); ++i) {
        list->AddItem(LayerName(*m_pLayers->GetDefinition(i)));
    }
}

// Goes through the whole range of row IDs because the number of rows depends on what was shown
// before.
void CControlsEditor::RemoveRows() {
    for (int id = EDITOR_ID_ROWS_FIRST; id <= EDITOR_ID_ROWS_LAST; ++id) m_RightPanel.RemoveControl(id);
}

// Row k takes two neighbouring IDs, the label at an even offset from the first and its edit box
// right after. OnRowEdited and RefreshControlPanel find one from the other by that step of 1.
void CControlsEditor::AddRow(int k, const std::wstring& name, const std::wstring& value) {
    const int y = EDITOR_ROWS_TOP + EDITOR_ROW_HEIGHT * k;
    m_RightPanel.AddStatic(EDITOR_ID_ROWS_FIRST + 2 * k, name, -60, y, 200, EDITOR_ROW_HEIGHT);
    m_RightPanel.AddEditBox(EDITOR_ID_ROWS_FIRST + 2 * k + 1, value, 75, y, 165, EDITOR_ROW_HEIGHT);
}

// The row names here are what OnRowEdited compares against, so a row renamed or added needs its
// branch there.
void CControlsEditor::RebuildLayerPanel() {
    RemoveRows();
    if (!m_pLayer) return;
    const CLayer& l = *m_pLayer;
    AddRow(0, L"ID", WFormat(L"%s", l.ID.c_str()));
    AddRow(1, L"X", WFormat(L"%d", l.X));
    AddRow(2, L"Y", WFormat(L"%d", l.Y));
    AddRow(3, L"isBlocking", WFormat(L"%d", l.isBlocking ? 1 : 0));
    AddRow(4, L"isDarkening", WFormat(L"%d", l.isDarkening ? 1 : 0));
    AddRow(5, L"getsInput", WFormat(L"%d", l.getsInput ? 1 : 0));
}

void CControlsEditor::RebuildControlPanel() {
    RemoveRows();
    const CControl* c = SelectedControl();
    if (!c || !c->properties) return;
    // As many properties as the panel's height and the row IDs allow, in the
    // order of the control's collection.
    const int height = TruncToInt(g_rcLayout.h);
    int k = 0;
    // Properties that no longer fit are left out without notice; they keep their values and just
    // cannot be edited here.
    for (int i = 0; i < c->properties->GetSize(); ++i) {
        if (EDITOR_ID_ROWS_FIRST + 2 * k + 1 > EDITOR_ID_ROWS_LAST) break;
        if (EDITOR_ROWS_TOP + EDITOR_ROW_HEIGHT * (k + 1) > height) break;
        const EventParam* p = c->properties->GetAt(i);
        AddRow(k++, p->name.c_str(), ValueText(*p));
    }
}

// Updates the four position rows in place during a drag, without removing or creating controls in
// the panel. Rows are found by label text, since their place depends on the order of the
// properties.
void CControlsEditor::RefreshControlPanel() {
    const CControl* c = SelectedControl();
    if (!c) return;
    for (int id = EDITOR_ID_ROWS_FIRST; id <= EDITOR_ID_ROWS_LAST; ++id) {
        const GuiStatic* label = m_RightPanel.GetStatic(id);
        if (!label) continue;
        const std::wstring& name = label->GetText();
        if (name != L"X" && name != L"Y" && name != L"W" && name != L"H") continue;
        if (GuiEditBox* edit = m_RightPanel.GetEditBox(id + 1)) edit->SetText(c->GetTextProp(name.c_str()));
    }
}

// Applies a typed value at once, to the current control if there is one and otherwise to the
// layer. The name comes from the label in front of the edit box.
void CControlsEditor::OnRowEdited(int editId) {
    const GuiStatic* label = m_RightPanel.GetStatic(editId - 1);
    const GuiEditBox* edit = m_RightPanel.GetEditBox(editId);
    if (!label || !edit || editId <= EDITOR_ID_ROWS_FIRST || editId > EDITOR_ID_ROWS_LAST) return;
    const std::wstring& name = label->GetText();
    const std::wstring& value = edit->GetText();
    if (CControl* c = SelectedControl()) {
        c->SetProperty(EventParam(name.c_str(), value.c_str()));
        // A new kind takes effect as it would in a fresh copy of the layer.
        if (name == L"Type") {
            // An unknown name, such as a half-typed one, gives no kind at all. Control drawing and
            // updating skip that kind, so the control vanishes until the name is complete.
            const int kind = GetControlTypeIndex(value.c_str());
            c->kind = kind < 0 ? CONTROLTYPE_NONE : static_cast<uint8_t>(kind);
        }
        // The row in the list shows the type and the ID, so it is written anew after any change.
        if (GuiListBox* list = m_RightPanel.GetListBox(EDITOR_ID_SELECTION_LIST))
            list->SetItemText(m_iSelected,
                              WFormat(L"%d %s %s", m_iSelected, c->GetTextProp(L"Type"), c->GetTextProp(L"ID")));
        return;
    }
    if (!m_pLayer) return;
    CLayer& l = *m_pLayer;
    if (name == L"ID") {
        // The ID and its hash have to change together: Open finds layers by the hash, and control
        // events carry it.
        l.ID.Set(value.c_str());
        l.IDHash = GetStringHashW(value.c_str(), static_cast<int>(value.size()));
        if (GuiListBox* list = m_LeftPanel.GetListBox(EDITOR_ID_LAYER_LIST))
            for (int i = 0; m_pLayers && i < m_pLayers->GetDefinitionCount(); ++i)
                if (m_pLayers->GetDefinition(i) == m_pLayer) list->SetItemText(i, LayerName(l));
    } else if (name == L"X") {
        l.X = ParseInt(value);
    } else if (name == L"Y") {
        l.Y = ParseInt(value);
    } else if (name == L"isBlocking") {
        l.isBlocking = ParseInt(value) != 0;
    } else if (name == L"isDarkening") {
        l.isDarkening = ParseInt(value) != 0;
    } else if (name == L"getsInput") {
        l.getsInput = ParseInt(value) != 0;
    }
}

void CControlsEditor::OnPanelEvent(GuiEvent event, GuiControl* control, void* user) {
    auto* editor = static_cast<CControlsEditor*>(user);
    if (!editor || !control) return;
    // Control IDs repeat between panels, so the panel has to be compared along with the ID.
    const GuiDialog* dialog = control->GetDialog();
    if (event == GuiEvent::ListBoxSelection) {
        if (dialog == &editor->m_RightPanel && control->GetID() == EDITOR_ID_SELECTION_LIST)
            editor->OnSelectionListChanged();
        else if (dialog == &editor->m_LeftPanel && control->GetID() == EDITOR_ID_LAYER_LIST)
            editor->OnLayerListChanged();
    } else if (event == GuiEvent::EditBoxChange && dialog == &editor->m_RightPanel) {
        editor->OnRowEdited(control->GetID());
    }
}

void CControlsEditor::HandleMessage(const plat::WindowMessage& m) {
    using plat::MessageType;
    switch (m.type) {
    case MessageType::LeftButtonDown:
    case MessageType::MouseWheel: {
        // The same order in which Update tests the panels. The first panel that takes the message
        // ends the search.
        GuiDialog* order[] = {&m_RightPanel, &m_TopRightPanel, &m_TopLeftPanel, &m_LeftPanel};
        for (GuiDialog* d : order)
            if (d->HandleMouse(m)) return;
        // A press on the layer takes the keys away from the panels, so Space
        // pans instead of typing.
        if (m.type == MessageType::LeftButtonDown) GuiDialog::ClearFocus();
        break;
    }
    // Keys go to whichever control has the focus, no matter where the pointer is.
    case MessageType::KeyDown:
    case MessageType::Char: GuiDialog::HandleKeyboard(m); break;
    default: break;
    }
}

void CControlsEditor::RefreshViewPanel() {
    GuiStatic* pointer = m_TopRightPanel.GetStatic(kViewPointerId);
    GuiStatic* pan = m_TopRightPanel.GetStatic(kViewPanId);
    GuiStatic* selection = m_TopRightPanel.GetStatic(kViewSelectionId);
    if (!pointer || !pan || !selection) return;
    if (!m_pLayer) {
        pointer->SetText(L"No layer: choose one on the left");
        pan->SetText(L"");
        selection->SetText(L"");
        return;
    }
    // The layer's origin on the screen, by the same sum as in GetControlScreenRect. A pointer at
    // 600 with the origin at 522 reads 78, directly comparable with a control's X.
    const int ox = TruncToInt(m_fPanX + g_vScreenCenter.x + static_cast<float>(m_pLayer->X));
    const int oy = TruncToInt(m_fPanY + g_vScreenCenter.y + static_cast<float>(m_pLayer->Y));
    pointer->SetText(WFormat(L"Pointer in layer: %d, %d", g_iMouseX - ox, g_iMouseY - oy));
    pan->SetText(WFormat(L"View moved by: %d, %d", TruncToInt(m_fPanX), TruncToInt(m_fPanY)));
    selection->SetText(WFormat(L"Selected: %d of %d", m_Selection.GetSize(), m_pLayer->controls.GetSize()));
}

// The batch is flushed on both sides of the change of transform. Sprites waiting from before would
// otherwise be moved with the layer, and the layer's own would be drawn without its offset.
void CControlsEditor::Render() {
    if (!m_pLayer || !m_pDevice) return;
    if (g_pSprite) g_pSprite->Flush();
    m_pDevice->SetTransform(plat::TransformKind::World,
                            plat::MatrixTranslation(m_fPanX + g_vScreenCenter.x + static_cast<float>(m_pLayer->X),
                                                    m_fPanY + g_vScreenCenter.y + static_cast<float>(m_pLayer->Y),
                                                    0.0f));
    for (CControl* c : m_pLayer->controls) c->Render();
    if (g_pSprite) g_pSprite->Flush();
    m_pDevice->SetTransform(plat::TransformKind::World, plat::MatrixIdentity());
}

void CControlsEditor::RenderPanels() {
    if (!m_pDevice || !g_pSprite) return;
    // The panels' texture has to be ready before the frames, as these are drawn from the same
    // skin.
    m_Resources.PrepareTexture(m_pDevice);
    g_pSprite->Flush();
    m_pDevice->SetTransform(plat::TransformKind::World, plat::MatrixIdentity());
    // Frames and handles are placed in screen coordinates, hence the identity transform, and are
    // drawn before the panels so the panels cover them.
    for (int32_t index : m_Selection) {
        IntRect r;
        if (GetControlScreenRect(index, &r)) DrawFrame(m_Resources, r, index == m_iSelected ? kFrameSelected : kFrameOthers);
    }
    IntRect r;
    if (m_Selection.GetSize() == 1 && GetControlScreenRect(m_Selection[0], &r)) {
        for (int handle = 1; handle <= EDITOR_HANDLE_COUNT; ++handle) {
            const IntRect h = GetHandleRect(handle, r);
            m_Resources.DrawImage(GUI_SKIN_HANDLE, static_cast<float>(h.x), static_cast<float>(h.y), kHandleColour);
        }
    }
    m_LeftPanel.Render();
    m_TopLeftPanel.Render();
    m_TopRightPanel.Render();
    m_RightPanel.Render();
    // Sends out what the panels left in the batch while the identity transform is still set.
    g_pSprite->Flush();
}
