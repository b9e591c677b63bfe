#pragma once
// The interface editor, a developer tool: it shows one interface layer with
// its controls, picks controls with the right button, moves and resizes the
// selection with the left button through eight handles, pans the view with
// Space held, and shows the layer's and the selected control's values in
// four panels of the editor's GUI kit, where they can be typed. It edits the
// layer in memory only; nothing is written to any file.

#include "core/GrowableArray.h"
#include "core/Utils.h"
#include "ui/GuiDialog.h"
#include "ui/GuiSkin.h"

#include <cstdint>

class CControl;
class CControlsManager;
class CLayer;

namespace plat {
class RenderDevice;
struct WindowMessage;
} // namespace plat

// Drag modes: 1-8 the resize handles (top-left, top, top-right,
// bottom-right, bottom, bottom-left, left, right), 9 moving the selection.
inline constexpr int32_t EDITOR_DRAG_MOVE = 9;
inline constexpr int EDITOR_HANDLE_COUNT = 8;
inline constexpr int EDITOR_HANDLE_SIZE = 10;

// IDs in the panels. The property panel's selection list, and its rows of a
// static text (even ID) beside an edit box (the next ID).
inline constexpr int EDITOR_ID_SELECTION_LIST = 1;
inline constexpr int EDITOR_ID_LAYER_LIST = 1;
inline constexpr int EDITOR_ID_ROWS_FIRST = 10;
inline constexpr int EDITOR_ID_ROWS_LAST = 100;
inline constexpr int EDITOR_ROWS_TOP = 230;
inline constexpr int EDITOR_ROW_HEIGHT = 30;

enum class EditorPanel { Left, TopLeft, TopRight, Right };

class CControlsEditor {
public:
    CControlsEditor();
    ~CControlsEditor();
    CControlsEditor(const CControlsEditor&) = delete;
    CControlsEditor& operator=(const CControlsEditor&) = delete;

    void Update(float elapsed);
    void Render();
    void RebuildLayerPanel();
    void RefreshControlPanel();

    // The kit's default elements: the skin texture under the program folder
    // and the game's small font at height 13.
    void InitDialogDefaultElements();
    // Opens the editor on the definitions of layers: the left panel lists
    // them and the one with the ID layerId is edited (the first one for an
    // empty ID). False, with nothing to edit, when no layer has that ID.
    bool Open(CControlsManager* layers, const char* layerId);
    // Edits layer (null: nothing): selection and pick list cleared, the view
    // back in the middle, the panels filled with its values.
    void SetLayer(CLayer* layer);
    CLayer* GetLayer() const { return m_pLayer; }
    void SetDevice(plat::RenderDevice* device) { m_pDevice = device; }

    // The panels' input: pointer presses and wheel turns for the panel under
    // the pointer, keys and typed characters for the edit box that has them.
    void HandleMessage(const plat::WindowMessage& message);
    // The view read-outs (pointer in layer space, pan, selection size).
    void RefreshViewPanel();
    // The selection frames, the eight handles of a single selection, and the
    // four panels, over the layer.
    void RenderPanels();

    // Where a control of the edited layer lies on the screen; false when the
    // index is not one of its controls.
    bool GetControlScreenRect(int index, IntRect* out) const;
    // Handle 1-8 of a control's screen rectangle.
    static IntRect GetHandleRect(int handle, const IntRect& control);
    const IntRect& GetPanelRect(EditorPanel panel) const { return m_PanelRects[static_cast<int>(panel)]; }
    GuiDialog& GetPanel(EditorPanel panel);

    const GrowableArray<int32_t>& GetSelection() const { return m_Selection; }
    int32_t GetSelected() const { return m_iSelected; }
    int32_t GetDragMode() const { return m_iDragMode; }
    bool IsOverPanel() const { return m_bOverPanel != 0; }
    float GetPanX() const { return m_fPanX; }
    float GetPanY() const { return m_fPanY; }
    const GuiSkin& GetSkin() const { return m_Resources; }

private:
    void BuildPanels();
    void LayoutPanels();
    CControl* SelectedControl() const;
    void PickAtCursor();
    void DragSelection(int dx, int dy);
    // The rows of the selected control's properties in the property panel.
    void RebuildControlPanel();
    void RemoveRows();
    void AddRow(int k, const std::wstring& name, const std::wstring& value);
    void FillSelectionList();
    void FillLayerList();
    void MarkEditedLayer();
    void OnSelectionListChanged();
    void OnLayerListChanged();
    void OnRowEdited(int editId);
    static void OnPanelEvent(GuiEvent event, GuiControl* control, void* user);

    plat::RenderDevice* m_pDevice = nullptr;
    GuiDialog m_LeftPanel;
    GuiDialog m_TopLeftPanel;
    GuiDialog m_TopRightPanel;
    GuiDialog m_RightPanel;
    GuiSkin m_Resources;
    CLayer* m_pLayer = nullptr;
    GrowableArray<int32_t> m_Selection;
    int32_t m_iSelected = -1;
    int32_t m_iDragMode = EDITOR_DRAG_MOVE;
    uint8_t m_bOverPanel = 0;
    GrowableArray<int32_t> m_LastPick;
    float m_fPanX = 0.0f, m_fPanY = 0.0f;

    // Beside the fields the editor works with: where the panels lie this
    // frame (left, top-left, top-right, right) and the layers offered in the
    // left panel.
    IntRect m_PanelRects[4] = {};
    CControlsManager* m_pLayers = nullptr;
};

extern CControlsEditor g_ControlsEditor;
