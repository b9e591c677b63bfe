#include "board/BoardServices.h"

namespace {

IBoardSound g_defaultSound;
IBoardParticles g_defaultParticles;
IBoardStrings g_defaultStrings;
IBoardHud g_defaultHud;
IBoardTutorials g_defaultTutorials;
IBoardControls g_defaultControls;
IBoardScreen g_defaultScreen;
IBoardProfile g_defaultProfile;

IBoardSound* g_sound = &g_defaultSound;
IBoardParticles* g_particles = &g_defaultParticles;
IBoardStrings* g_strings = &g_defaultStrings;
IBoardHud* g_hud = &g_defaultHud;
IBoardTutorials* g_tutorials = &g_defaultTutorials;
IBoardControls* g_controls = &g_defaultControls;
IBoardScreen* g_screen = &g_defaultScreen;
IBoardProfile* g_profile = &g_defaultProfile;

} // namespace

IBoardSound& BoardSound() { return *g_sound; }
IBoardParticles& BoardParticles() { return *g_particles; }
IBoardStrings& BoardStrings() { return *g_strings; }
IBoardHud& BoardHudService() { return *g_hud; }
IBoardTutorials& BoardTutorials() { return *g_tutorials; }
IBoardControls& BoardControls() { return *g_controls; }
IBoardScreen& BoardScreen() { return *g_screen; }
IBoardProfile& BoardProfile() { return *g_profile; }

void SetBoardSound(IBoardSound* service) { g_sound = service ? service : &g_defaultSound; }
void SetBoardParticles(IBoardParticles* service) { g_particles = service ? service : &g_defaultParticles; }
void SetBoardStrings(IBoardStrings* service) { g_strings = service ? service : &g_defaultStrings; }
void SetBoardHud(IBoardHud* service) { g_hud = service ? service : &g_defaultHud; }
void SetBoardTutorials(IBoardTutorials* service) { g_tutorials = service ? service : &g_defaultTutorials; }
void SetBoardControls(IBoardControls* service) { g_controls = service ? service : &g_defaultControls; }
void SetBoardScreen(IBoardScreen* service) { g_screen = service ? service : &g_defaultScreen; }
void SetBoardProfile(IBoardProfile* service) { g_profile = service ? service : &g_defaultProfile; }
