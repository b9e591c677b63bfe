// custom.cur: the cursor container reader.

#include "FuzzSupport.h"

#include "platform/Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    plat::CursorImage image;
    // The signs are tested before the casts to size_t, which keep the product out of int; a 32 by
    // 32 image needs 1024 pixels.
    if (plat::ParseCursorFile(data, size, image) &&
        (image.width <= 0 || image.height <= 0 ||
         image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)))
        fuzz::Fail("a cursor image whose pixels do not match its size");
    return 0;
}
