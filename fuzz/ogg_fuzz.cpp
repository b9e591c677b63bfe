// One Ogg Vorbis file decoded whole, as each sound of the pack is.

#include "FuzzSupport.h"

#include "core/TextConvert.h"
#include "media/OggLoader.h"
#include "platform/Audio.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring path = Utf8ToWide(fuzz::WriteInput("sound.ogg", data, size));
    std::vector<uint8_t> samples;
    size_t bytes = 0;
    plat::AudioFormat format;
    if (LoadOggFile(path.c_str(), samples, bytes, format) == OGG_LOADED &&
        (bytes > samples.size() || format.blockAlign == 0 || bytes % format.blockAlign != 0))
        fuzz::Fail("decoded samples do not fit their format");
    return 0;
}
