#include "game/TutorialScript.h"

namespace {

// Shorthands that keep the table readable; the words stored are the opcodes.
constexpr int32_t S = TUT_START, NX = TUT_NEXT, WF = TUT_WAIT_FADE, E = TUT_END, T = TUT_TEXT,
                  P = TUT_TEXT_POINTER, L = TUT_LOCK_INPUT, CM = TUT_CONTINUE_MARK, C = TUT_CAMERA,
                  PO = TUT_PORTRAIT, SW = TUT_SWAP;
constexpr int32_t APP = TUT_CAM_APP, BOARD = TUT_CAM_BOARD, MAP = TUT_CAM_MAP, NEAR = TUT_ALIGN_NEAR,
                  FAR = TUT_ALIGN_FAR;
static_assert(NX == 20001);

} // namespace

// The size is left to the initialiser so a word too many or too few fails to
// compile against the declared 318.
const int32_t TutorialScript[] = {
    // First level: a guided swap, then a pointer at the task panel.
    S, 108, C, BOARD, NEAR, NEAR, L, 1, CM, 0, SW, 130, 6, 6, 7, 6, WF, C, APP, NEAR, NEAR, CM, 1,
    P, 131, 100, 50, 115, 65, E,
    S, 109, L, 1, CM, 0, SW, 132, 6, 5, 6, 6, E,
    S, 116, L, 1, CM, 0, SW, 133, 5, 5, 6, 6, E,
    S, 110, L, 1, CM, 0, SW, 134, 5, 6, 6, 6, E,
    S, 112, P, 137, 106, 330, 106, 300, E,
    S, 113, P, 138, 173, 330, 173, 300, E,
    S, 111, P, 135, 40, 330, 40, 300, E,
    // Pointer points come from the caller (SetTutorialPointer).
    S, 117, P, 136, 0, 0, 0, 0, E,
    S, 100, C, BOARD, NEAR, NEAR, P, 122, 0, 0, 0, 0, E,
    S, 101, C, BOARD, NEAR, NEAR, P, 123, 0, 0, 0, 0, E,
    S, 102, C, BOARD, NEAR, NEAR, P, 124, 0, 0, 0, 0, E,
    S, 103, C, BOARD, NEAR, NEAR, P, 125, 0, 0, 0, 0, E,
    S, 106, C, BOARD, NEAR, NEAR, P, 128, 0, 0, 0, 0, E,
    S, 104, C, BOARD, NEAR, NEAR, P, 126, 0, 0, 0, 0, E,
    S, 105, C, BOARD, NEAR, NEAR, P, 127, 0, 0, 0, 0, E,
    S, 107, C, BOARD, NEAR, NEAR, P, 129, 0, 0, 0, 0, E,
    S, 114, C, BOARD, NEAR, NEAR, T, 140, E,
    S, 115, C, BOARD, NEAR, NEAR, P, 139, 0, 0, 0, 0, E,
    // The world map's first visit: four pages of text, then the play node.
    S, 118, L, 1, C, MAP, NEAR, NEAR, T, 141, WF, PO, 0, T, 142, WF, PO, 2, T, 143, WF, PO, 0, T, 144, WF,
    PO, 2, L, 0, C, APP, FAR, FAR, P, 145, -50, -80, -50, -110, E,
    S, 119, C, APP, NEAR, NEAR, PO, 0, T, 146, WF, PO, 2, P, 147, 50, 50, 50, 80, E,
    S, 120, C, APP, NEAR, NEAR, PO, 0, T, 148, WF, PO, 2, T, 149, E,
    E, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

int GetTutorialStepSize(int32_t opcode) {
    switch (opcode) {
    case TUT_START:
    case TUT_TEXT:
    case TUT_LOCK_INPUT:
    case TUT_CONTINUE_MARK:
    case TUT_PORTRAIT: return 2;
    case TUT_NEXT:
    case TUT_WAIT_FADE:
    case TUT_END:
    case TUT_LOCK_HUD:
    case TUT_UNLOCK_HUD: return 1;
    case TUT_CAMERA: return 4;
    case TUT_TEXT_CLICK_UP:
    case TUT_TEXT_CLICK:
    case TUT_TEXT_POINTER:
    case TUT_SWAP: return 6;
    default: return 1;
    }
}

int32_t GetTutorialWord(int i) {
    if (i < 0 || i >= TUTORIAL_SCRIPT_WORDS) return 0;
    return TutorialScript[i];
}

int FindTutorialScript(int id) {
    // The id is the word after the opcode, so the last word cannot start one.
    for (int i = 0; i + 1 < TUTORIAL_SCRIPT_WORDS; ++i)
        if (TutorialScript[i] == TUT_START && TutorialScript[i + 1] == id) return i;
    return -1;
}
