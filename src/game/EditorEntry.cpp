/*
 * Turns a command-line switch into a start in the interface editor. InstallEditor fills the frame
 * hooks; at the end of loading StateAfterLoading opens the editor or chooses the main menu, and
 * the other hooks pass updates, drawing and window messages on to the editor.
 */
#include "game/EditorEntry.h"

#include "core/Logger.h"
#include "core/TextConvert.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "ui/ControlsEditor.h"
#include "ui/ControlsManager.h"

namespace {

constexpr wchar_t kEditorSwitch[] = L"editlayer";

void EditorUpdate(float dt) {
    g_ControlsEditor.Update(dt);
    g_ControlsEditor.RefreshViewPanel();
}

void EditorRender(plat::RenderDevice* device) {
    // Handed over anew on each call, before anything draws.
    g_ControlsEditor.SetDevice(device);
    g_ControlsEditor.Render();
    g_ControlsEditor.RenderPanels();
}

void EditorMessage(const plat::WindowMessage& message) { g_ControlsEditor.HandleMessage(message); }

} // namespace

// The first matching argument wins.
std::optional<std::string> FindEditorLayerSwitch(const std::vector<std::wstring>& arguments) {
    for (const std::wstring& arg : arguments) {
        std::wstring value;
        if (DXUTCommandLineOption(arg, kEditorSwitch, &value)) return WideToUtf8(value);
    }
    return std::nullopt;
}

GameState StateAfterLoading() {
    const std::optional<std::string> layer = FindEditorLayerSwitch(DXUTGetCommandLineArguments());
    if (!layer) return GS_MAINMENU;
    // A layer that cannot be opened is logged, yet the game still goes to the editor.
    if (!g_ControlsEditor.Open(&g_ControlsManager, layer->c_str()))
        LogError(-2, __FILE__, __LINE__, L"Interface editor: no layer %s in interfaces.xml", Utf8ToWide(*layer));
    return GS_EDITOR;
}

void InstallEditor() {
    GameFrameHooks& h = GetGameFrameHooks();
    h.stateAfterLoading = StateAfterLoading;
    h.editorUpdate = EditorUpdate;
    h.editorRender = EditorRender;
    h.editorMessage = EditorMessage;
}
