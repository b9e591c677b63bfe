// settings.dat: the settings reader keeps the volumes in 0..1 whatever the
// file holds.

#include "FuzzSupport.h"

#include "game/Startup.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    // The volumes are globals that outlive a call, so they are reset to keep one input's values
    // from reaching the next.
    g_fSoundVolume = DEFAULT_SOUND_VOLUME;
    g_fMusicVolume = DEFAULT_MUSIC_VOLUME;
    ApplySettingsBytes(std::span<const uint8_t>(data, size));
    // Written as a negated range because NaN fails both comparisons and so is caught.
    if (!(g_fSoundVolume >= 0.0f && g_fSoundVolume <= 1.0f) || !(g_fMusicVolume >= 0.0f && g_fMusicVolume <= 1.0f))
        fuzz::Fail("a volume outside 0..1");
    if (BuildSettingsBytes().size() != SETTINGS_FILE_BYTES) fuzz::Fail("settings written with another size");
    return 0;
}
