#pragma once
// The player's effects and music volumes, 0..1: settings.dat and the options
// screen set them, the game plays its sounds at them, and the menu bar's
// sounds and music buttons show them.

inline constexpr float DEFAULT_SOUND_VOLUME = 0.9f;
inline constexpr float DEFAULT_MUSIC_VOLUME = 0.7f;

extern float g_fSoundVolume;
extern float g_fMusicVolume;
