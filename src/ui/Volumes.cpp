/*
 * Defines the two volume globals, which start at their default values.
 */
#include "ui/Volumes.h"

float g_fSoundVolume = DEFAULT_SOUND_VOLUME;
float g_fMusicVolume = DEFAULT_MUSIC_VOLUME;
