// Data/Sounds/sounds.sfp: the pack's directory, the seek and the copy of an
// entry to the scratch file, and the decoder on what was copied.

#include "FuzzSupport.h"

#include "core/AppFolders.h"
#include "media/OggLoader.h"
#include "media/SoundLibraryFile.h"
#include "platform/Audio.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput("Data/Sounds/sounds.sfp", data, size);
    SoundLibraryFile pack;
    pack.FindEntry(SOUND_PACK_NAME, "click.ogg");
    for (int i = 0; i < 4; ++i) {
        if (FAILED(pack.ExtractEntry(SOUND_PACK_NAME, i))) continue;
        std::vector<uint8_t> samples;
        size_t bytes = 0;
        plat::AudioFormat format;
        if (LoadOggFile(pack.ScratchPath(), samples, bytes, format) == OGG_LOADED && bytes > samples.size())
            fuzz::Fail("more bytes decoded than the buffer holds");
    }
    pack.RemoveScratch();
    return 0;
}
