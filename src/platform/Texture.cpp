/*
 * Builds a texture from an image, registers it with its device and asks the device for the SDL
 * copy. Depending on the renderer, the texels stay in the texture's own pixels or are read from
 * the SDL copy, and Texels and TexelPitch hide which. The device must be told when a texture goes,
 * since it holds a pointer to it from AttachTexture on.
 */
#include "platform/Texture.h"

#include "platform/RenderDevice.h"
#include "platform/SdlPrivate.h"

namespace plat {

Texture::Texture() : native_(std::make_unique<Native>()) {}

Texture::~Texture() {
    // Detached while the SDL texture still exists, so the device drops its pointer before anything
    // is destroyed.
    if (device_) device_->DetachTexture(this);
    if (native_ && native_->texture) SDL_DestroyTexture(native_->texture);
}

const uint32_t* Texture::Texels() const {
    if (native_ && native_->texels) return native_->texels;
    return pixels_.empty() ? nullptr : pixels_.data();
}

// The pitch must belong to the same storage that Texels returns; the texture's own pixels have
// rows of exactly width_ texels.
int Texture::TexelPitch() const { return native_ && native_->texels ? native_->texelPitch : width_; }

std::unique_ptr<Texture> Texture::FromImage(RenderDevice& device, const Image& image, std::string* error) {
    // The pixel count must match exactly because the row copies below rely on it; size_t keeps the
    // product from overflowing an int.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * image.height) {
        if (error) *error = "image has no pixels";
        return nullptr;
    }
    std::unique_ptr<Texture> texture(new Texture());
    texture->imageWidth_ = image.width;
    texture->imageHeight_ = image.height;
    const Capabilities& caps = device.Caps();
    // SDL's software renderer takes any size: its texture is the image.
    texture->width_ = caps.software ? image.width : NextPowerOfTwo(image.width);
    texture->height_ = caps.software ? image.height : NextPowerOfTwo(image.height);
    if (texture->width_ > caps.maxTextureWidth || texture->height_ > caps.maxTextureHeight) {
        if (error) *error = "texture larger than the renderer allows";
        return nullptr;
    }
    texture->device_ = &device;
    // From here on a failed return needs no extra cleanup: destroying the unique_ptr runs the
    // destructor, which detaches the texture.
    device.AttachTexture(texture.get());
    // The software renderer's copy is made straight from the image and is
    // the only one kept; elsewhere, and for a lost device, which makes the
    // renderer's copy at its reset, the texture keeps its own.
    if (caps.software && !device.IsLost()) {
        if (!device.RealizeTexture(*texture, image)) {
            if (error) *error = std::string("SDL texture: ") + SDL_GetError();
            return nullptr;
        }
        return texture;
    }
    // Zero is fully transparent, so the padding right of and below a smaller image stays
    // invisible.
    texture->pixels_.assign(size_t(texture->width_) * texture->height_, 0u);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* src = image.pixels.data() + size_t(y) * image.width;
        // Copied row by row because the image and the texture may differ in row length.
        std::copy(src, src + image.width, texture->pixels_.data() + size_t(y) * texture->width_);
    }
    if (!device.IsLost() && !device.RealizeTexture(*texture)) {
        if (error) *error = std::string("SDL texture: ") + SDL_GetError();
        return nullptr;
    }
    return texture;
}

std::unique_ptr<Texture> Texture::LoadFromFile(RenderDevice& device, const std::string& path, std::string* error) {
    Image image;
    if (!LoadImageFile(path, image, error)) return nullptr;
    return FromImage(device, image, error);
}

} // namespace plat
