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
// The word over the score on the level's and the map's displays.
inline constexpr int UI_STRING_SCORE_LABEL = 48;

// The game panel kinds' animations of the interface sheet.
inline constexpr int UI_ANIM_PICLIST_BOX = 7;        // 9-slice box behind the chapter strip
inline constexpr int UI_ANIM_TARGET_BOX = 9;         // 9-slice box behind a task's target
inline constexpr int UI_ANIM_LEVEL_END_STAR = 15;    // frames 0-2: the won stars
inline constexpr int UI_ANIM_LEVEL_END_GLOW = 16;    // frames 0-2: their glows
inline constexpr int UI_ANIM_LEVEL_STARS = 18;       // frame 0: modules 0-2 empty, 3-5 filled stars
inline constexpr int UI_ANIM_BAND = 20;              // frame 0: the character band
inline constexpr int UI_ANIM_CHARACTER = 21;         // frame 0 the character; 3 and 4 current-chapter marks
inline constexpr int UI_FRAME_CHAPTER_MARK_LEFT = 3;
inline constexpr int UI_FRAME_CHAPTER_MARK_RIGHT = 4;
inline constexpr int UI_ANIM_LIST_ARROWS = 29;       // frames 2 and 3: the strip's left and right buttons
inline constexpr int UI_FRAME_ARROW_LEFT = 2;
inline constexpr int UI_FRAME_ARROW_RIGHT = 3;
inline constexpr int UI_ANIM_CHAPTER_PICTURES = 33;  // frames 0-7 the chapters, 8 a locked chapter
inline constexpr int UI_FRAME_CHAPTER_LOCKED = 8;
inline constexpr int UI_ANIM_SCROLL_TRACK = 34;
inline constexpr int UI_ANIM_SCROLL_KNOB = 35;
inline constexpr int UI_ANIM_TASK_ICONS = 36;        // one frame per task kind

// Fonts the game panel kinds write with, by their IDs.
inline constexpr char UI_FONT_CHAPTER_TITLE[] = "FONTID_M_V2";
inline constexpr char UI_FONT_CHAPTER_SUBTITLE[] = "FONTID_S_V1";
inline constexpr char UI_FONT_TASK_TARGET[] = "FONTID_M_V2";

// Strings the game panel kinds write and read.
inline constexpr int UI_STRING_LEVEL_SCORE_SHOWN = 67;  // the level score as the window counts it
inline constexpr int UI_STRING_TOTAL_SCORE_SHOWN = 68;  // the total score beside it
inline constexpr int UI_STRING_CHAPTER_SUBTITLE = 83;   // + chapter: its stars
inline constexpr int UI_STRING_CHAPTER_TITLE = 91;      // + chapter: its name
