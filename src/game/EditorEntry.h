#pragma once
// The developer's way into the interface editor (game state 6): started with
// -editlayer:LAYER_ID (or -editlayer alone for the first layer), the game
// goes from loading to the editor on that layer of interfaces.xml instead of
// the main menu. Players never meet it. Installs the editor's frame hooks.

#include <optional>
#include <string>
#include <vector>

enum GameState : int32_t;

// The layer named by the editor switch among the command-line arguments:
// nothing without the switch, an empty text for the switch without a value.
std::optional<std::string> FindEditorLayerSwitch(const std::vector<std::wstring>& arguments);

// Where loading hands over: the editor, opened on the switch's layer, when
// the command line has the switch; else the main menu.
GameState StateAfterLoading();

void InstallEditor();
