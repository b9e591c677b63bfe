#pragma once
// The interface editor's skin: one image that the data generator draws beside
// the program and the editor's GUI kit cuts into the elements below. Both
// read this table, so the picture and the code that slices it always agree.

// The file keeps the name the editor looks up; its content is a PNG, which
// the texture loader recognises by its signature.
inline constexpr wchar_t GUI_SKIN_PATH_FORMAT[] = L"%sControlsEd/dxutcontrols.dds";  // program folder first
inline constexpr char GUI_SKIN_RELATIVE_PATH[] = "ControlsEd/dxutcontrols.dds";
inline constexpr int GUI_SKIN_WIDTH = 128;
inline constexpr int GUI_SKIN_HEIGHT = 64;

// A rectangle of the skin image. A box element keeps its corners of size
// border as drawn and stretches its edges and middle. A flat element (border
// 0) is one colour; stretched, it is drawn from its inner part only, inset by
// GUI_SKIN_FLAT_INSET, so filtering never reaches the transparent dots
// around it.
struct GuiSkinElement {
    int x, y, w, h, border;
};
inline constexpr int GUI_SKIN_FLAT_INSET = 2;

inline constexpr GuiSkinElement GUI_SKIN_PANEL{0, 0, 24, 24, 8};         // dialog background
inline constexpr GuiSkinElement GUI_SKIN_CAPTION{28, 0, 24, 20, 6};      // dialog caption bar
inline constexpr GuiSkinElement GUI_SKIN_EDIT{56, 0, 16, 16, 4};         // edit box
inline constexpr GuiSkinElement GUI_SKIN_EDIT_FOCUS{76, 0, 16, 16, 4};   // edit box taking the keys
inline constexpr GuiSkinElement GUI_SKIN_LIST{96, 0, 16, 16, 4};         // list box
inline constexpr GuiSkinElement GUI_SKIN_ROW_SELECTED{0, 28, 12, 12, 0}; // selected list row
inline constexpr GuiSkinElement GUI_SKIN_SOLID{16, 28, 12, 12, 0};       // white: lines, caret, tinted fills
inline constexpr GuiSkinElement GUI_SKIN_HANDLE{32, 28, 10, 10, 0};      // a resize handle, drawn 1:1 (not flat)
