#pragma once
// The tutorial scripts: one constant table of int32 words. Each tutorial is a
// run of opcodes that begins with TUT_START and its id; the operands follow
// their opcode. The board reads the same table to know which two cells a
// scripted swap step allows.

#include <cstdint>

enum TutorialOpcode : int32_t {
    TUT_START = 20000,          // id; entry point, skipped when reached
    TUT_NEXT = 20001,           // start fading the box out, go on at once
    TUT_WAIT_FADE = 20002,      // fade the box out, wait until it is gone
    TUT_END = 20003,            // mark the tutorial seen and stop
    TUT_TEXT = 20004,           // string; wait for a left press anywhere
    TUT_TEXT_CLICK_UP = 20005,  // string, x, y, w, h; wait for a release inside
    TUT_TEXT_CLICK = 20006,     // string, x, y, w, h; wait for a press inside
    TUT_TEXT_POINTER = 20007,   // string, x1, y1, x2, y2; pointer, wait for a press
    TUT_LOCK_INPUT = 20008,     // 0 or 1
    TUT_CONTINUE_MARK = 20009,  // 0 or 1
    TUT_CAMERA = 20010,         // camera, x alignment, y alignment
    TUT_PORTRAIT = 20011,       // portrait frame
    TUT_SWAP = 20018,           // string, x1, y1, x2, y2 (board cells)
    TUT_LOCK_HUD = 20019,
    TUT_UNLOCK_HUD = 20020,
};

// Operands of TUT_CAMERA.
enum TutorialCameraOperand : int32_t {
    TUT_CAM_APP = 20012,
    TUT_CAM_BOARD = 20013,
    TUT_CAM_MAP = 20014,
    TUT_ALIGN_NEAR = 20015,
    TUT_ALIGN_CENTRE = 20016,
    TUT_ALIGN_FAR = 20017,
};

inline constexpr int TUTORIAL_SCRIPT_WORDS = 318;
extern const int32_t TutorialScript[TUTORIAL_SCRIPT_WORDS];

// Words each opcode moves the player on (TUT_END stops instead: 1 here).
int GetTutorialStepSize(int32_t opcode);
// The word at position i of the table; 0 outside it.
int32_t GetTutorialWord(int i);
// The position of the TUT_START word of tutorial id, or -1.
int FindTutorialScript(int id);
