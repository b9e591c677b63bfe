#pragma once
// Textures: decoded images (PNG through libpng, JPEG through libjpeg) padded
// to power-of-two sizes (except on SDL's software renderer, which takes any
// size), with the image's own size reported back. Every
// texture's pixels stay in memory, so it survives a lost render device and is
// re-created from them when the device is reset (a managed pool). On SDL's
// software renderer the renderer's own copy is that memory; elsewhere the
// texture keeps a copy of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class RenderDevice;

// A decoded image: pixels are 32-bit ARGB (0xAARRGGBB, straight alpha), rows
// top to bottom, no padding between rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The image format is taken from the file's signature, not its name. False
// (with the reason in error) when the file is missing, corrupt or of a kind we
// do not read.
bool LoadImageFile(const std::string& path, Image& out, std::string* error = nullptr);
bool DecodeImage(const uint8_t* bytes, size_t size, Image& out, std::string* error = nullptr);
bool DecodePng(const uint8_t* bytes, size_t size, Image& out, std::string* error = nullptr);
bool DecodeJpeg(const uint8_t* bytes, size_t size, Image& out, std::string* error = nullptr);
// Writes an 8-bit RGBA PNG; false when the file cannot be written.
bool SavePng(const std::string& path, const Image& image);
// The smallest power of two that is at least value (1 for value <= 1).
int NextPowerOfTwo(int value);

class Texture {
public:
    // Loads an image file into a texture of the next power-of-two size (of the
    // image's size on the software renderer); the image sits at the top-left,
    // the padding is transparent black. Null (with
    // the reason in error) when the file cannot be decoded or the device
    // cannot hold a texture of that size.
    static std::unique_ptr<Texture> LoadFromFile(RenderDevice& device, const std::string& path,
                                                 std::string* error = nullptr);
    // A texture made from pixels, padded the same way.
    static std::unique_ptr<Texture> FromImage(RenderDevice& device, const Image& image,
                                              std::string* error = nullptr);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The size of the texture (a power of two but on the software renderer).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The size of the image it was made from.
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }
    // The texels (Width() by Height(), ARGB), rows TexelPitch() texels
    // apart; null only while nothing holds them.
    const uint32_t* Texels() const;
    int TexelPitch() const;
    // The device the texture belongs to; null once the device is gone.
    RenderDevice* Device() const { return device_; }

    struct Native;
    Native* native() const { return native_.get(); }

private:
    friend class RenderDevice;
    friend struct RenderDeviceTextures;
    Texture();

    RenderDevice* device_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    std::vector<uint32_t> pixels_; // empty while the software renderer's copy serves
    std::unique_ptr<Native> native_;
};

} // namespace plat
