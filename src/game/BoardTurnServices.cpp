/*
 * Lets the board reach the mouse, tutorial, effects, level windows and profile through two
 * interfaces, without calling those parts directly. GameTurnServices and GameBoardTails keep no
 * data of their own: their methods pass straight on to the game's globals and managers.
 * InstallBoardTurnServices hands both objects over and must run before the board uses them.
 */
#include "game/BoardTurnServices.h"

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/TextConvert.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "game/Tutorial.h"
#include "media/ParticlesManager.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

namespace {

class GameTurnServices final : public CPlayground::ITurnServices {
public:
    CPlayground::BoardPointer ReadPointer() override {
        CPlayground::BoardPointer p;
        p.x = g_iMouseX;
        p.y = g_iMouseY;
        p.left = g_iLeftState;
        p.right = g_iRightState;
        return p;
    }

    // The leading :: selects the free function; without it the method would call itself without
    // end.
    bool StartTutorial(int id, bool force) override { return ::StartTutorial(id, force); }
    void StopTutorial(bool hideNow) override { ::StopTutorial(hideNow); }
    void SetTutorialPointer(float x1, float y1, float x2, float y2) override {
        ::SetTutorialPointer(x1, y1, x2, y2);
    }
    int GetTutorialPosition() override { return g_iTutorialPosition; }
    bool GetTutorialSwap(BoardPos* a, BoardPos* b) override { return ::GetTutorialSwap(a, b); }

    void AddTextEffect(int type, float x, float y, int stringIndex, int font, float scale, float hold,
                       uint32_t colour) override {
        g_ParticlesManager.AddTextEffect(type, x, y, stringIndex, font, scale, hold, colour);
    }
    bool HasTextEffect(int type) override { return g_ParticlesManager.FindTextEffect(type) != nullptr; }
    void ClearTextEffects() override { g_ParticlesManager.ClearTextEffects(); }

    // The board is where particles, tails and text effects advance while a
    // level runs; the other screens advance them from their own updates.
    void UpdateParticles(float dt, double /*totalTime*/) override {
        g_ParticlesManager.Update(dt);
        g_ParticlesManager.UpdateTails(dt);
        g_ParticlesManager.UpdateTextEffects(dt);
    }

    // Layer ids are wide text on the board's side and UTF-8 in the controls manager; the temporary
    // string lives until the call ends.
    int ShowLayer(const wchar_t* layerId) override {
        return g_ControlsManager.ShowLayerOnce(WideToUtf8(layerId).c_str(), 0.0f, 0, 0);
    }
    // An index with no layer behind it is ignored, so the board need not check whether its window
    // exists.
    void SetControlValue(int layerIndex, const wchar_t* controlId, int what, int a, int b) override {
        if (CLayer* layer = g_ControlsManager.GetLayer(layerIndex))
            layer->SetControlValue(WideToUtf8(controlId).c_str(), static_cast<ControlValueCommand>(what), a, b);
    }

    UserProfile* GetCurrentProfile() override { return GetApplication()->GetCurrentProfile(); }
    void SaveUsers() override { GetApplication()->SaveUsers(); }
};

// The streak and bonus-flight ribbons of the board are the particle
// manager's tails.
class GameBoardTails final : public IBoardTails {
public:
    int GetFreeTail(int anim, int frame, float pointRate, float fadeSpeed, uint32_t colour) override {
        return g_ParticlesManager.GetFreeTail(anim, frame, pointRate, fadeSpeed, colour);
    }
    // A negative tail stands for no ribbon, so a caller may pass on such an index unchecked.
    void SetTailHead(int tail, float x, float y, float halfWidth) override {
        if (tail >= 0) g_ParticlesManager.SetTailHead(tail, x, y, halfWidth);
    }
};

} // namespace

// The objects are static so that the pointers handed over stay valid after this returns; calling
// it again installs the same two.
void InstallBoardTurnServices() {
    static GameTurnServices services;
    static GameBoardTails tails;
    CPlayground::SetTurnServices(&services);
    SetBoardTails(&tails);
}
