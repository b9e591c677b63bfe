#pragma once
// The contract between the interface code and Data/interfaces/interfaces.xml
// with its sprite sheet: the layer and control IDs the code looks up, the
// animations of the interface sheet it draws by position, and the strings and
// sounds it addresses by position.

// Layers and controls the interface code itself drives.
inline constexpr char LAYER_ID_MESSAGEBOX_OK[] = "LAYER_ID_MESSAGEBOX_OK";
inline constexpr char CTRL_ID_MESSAGEBOX_WINDOW[] = "WINDOW";
inline constexpr char CTRL_ID_MESSAGEBOX_TEXT[] = "TEXT_LABEL";
// Enter in an input box is reported as a click on this control.
inline constexpr char CTRL_ID_NEW_USER[] = "BUT_NEW_USER";

// Animations of the interface sprite sheet drawn by their position.
inline constexpr int UI_ANIM_CARET_AND_SELECTION = 28;  // frame 0 list selection bar, frame 1 input caret
inline constexpr int UI_ANIM_DARKENING = 30;            // frame 0, scaled over the screen under a layer
inline constexpr int UI_ANIM_TITLE_PLATE = 31;          // 3-slice plate behind a window title

// String that holds a list box's lines, one per row.
inline constexpr int UI_STRING_LIST_LINES = 67;
