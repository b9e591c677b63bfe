#include "board/BoardServices.h"

namespace {

// The defaults are never destroyed: the board's own destructor runs at
// process exit, after statics of other files may already be gone, and it
// still releases the HUD through its seam.
template <typename T>
T& Default() {
    static T* instance = new T();
    return *instance;
}

IBoardSound* g_sound = nullptr;
IBoardParticles* g_particles = nullptr;
IBoardStrings* g_strings = nullptr;
IBoardHud* g_hud = nullptr;
IBoardTutorials* g_tutorials = nullptr;
IBoardControls* g_controls = nullptr;
IBoardScreen* g_screen = nullptr;
IBoardProfile* g_profile = nullptr;

template <typename T>
T& Current(T* service) {
    return service ? *service : Default<T>();
}

} // namespace

IBoardSound& BoardSound() { return Current(g_sound); }
IBoardParticles& BoardParticles() { return Current(g_particles); }
IBoardStrings& BoardStrings() { return Current(g_strings); }
IBoardHud& BoardHudService() { return Current(g_hud); }
IBoardTutorials& BoardTutorials() { return Current(g_tutorials); }
IBoardControls& BoardControls() { return Current(g_controls); }
IBoardScreen& BoardScreen() { return Current(g_screen); }
IBoardProfile& BoardProfile() { return Current(g_profile); }

void SetBoardSound(IBoardSound* service) { g_sound = service; }
void SetBoardParticles(IBoardParticles* service) { g_particles = service; }
void SetBoardStrings(IBoardStrings* service) { g_strings = service; }
void SetBoardHud(IBoardHud* service) { g_hud = service; }
void SetBoardTutorials(IBoardTutorials* service) { g_tutorials = service; }
void SetBoardControls(IBoardControls* service) { g_controls = service; }
void SetBoardScreen(IBoardScreen* service) { g_screen = service; }
void SetBoardProfile(IBoardProfile* service) { g_profile = service; }
