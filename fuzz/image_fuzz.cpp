// PNG and JPEG images, decoded from memory as the texture loader does.

#include "FuzzSupport.h"

#include "platform/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    plat::Image image;
    if (plat::DecodeImage(data, size, image) &&
        (image.width <= 0 || image.height <= 0 ||
         image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)))
        fuzz::Fail("an image whose pixels do not match its size");
    return 0;
}
