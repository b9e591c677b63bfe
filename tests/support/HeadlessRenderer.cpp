/*
 * Owns a headless device and reads frames back from it. The constructor puts the device in its
 * starting state and ResetState does so again between drawings; ResetState and SolidTexture use
 * the device unchecked, so Ok() has to be asked first.
 */
#include "support/HeadlessRenderer.h"

// error_ is declared before device_ and so is ready when CreateHeadless is given its address.
HeadlessRenderer::HeadlessRenderer(int width, int height)
    : width_(width), height_(height), device_(plat::RenderDevice::CreateHeadless(width, height, &error_)) {
    if (device_) ResetState();
}

plat::Matrix HeadlessRenderer::ScreenProjection(int width, int height) {
    // For width 1024 the range 0.5 to 1024.5 spans 1024 units, one per dot; passing the larger
    // value as bottom makes y grow downwards.
    return plat::MatrixOrthoOffCenterLH(0.5f, float(width) + 0.5f, float(height) + 0.5f, 0.5f, 0.0f, 1.0f);
}

void HeadlessRenderer::ResetState() {
    device_->SetTransform(plat::TransformKind::World, plat::MatrixIdentity());
    device_->SetTransform(plat::TransformKind::View, plat::MatrixIdentity());
    device_->SetTransform(plat::TransformKind::Projection, ScreenProjection(width_, height_));
    device_->SetBlendMode(plat::BlendMode::Normal);
    device_->SetTexture(0, nullptr);
    device_->SetFilter(0, plat::TextureFilter::Linear);
}

plat::Image HeadlessRenderer::Capture() const {
    plat::Image image;
    if (device_) device_->ReadPixels(image);
    return image;
}

uint32_t HeadlessRenderer::Pixel(int x, int y) const {
    const plat::Image image = Capture();
    // Tested against the captured image, so one of zero size gives 0 for any coordinate.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return image.pixels[size_t(y) * image.width + x];
}

bool HeadlessRenderer::SaveFrame(const std::string& path) const {
    const plat::Image image = Capture();
    return image.width > 0 && plat::SavePng(path, image);
}

std::unique_ptr<plat::Texture> HeadlessRenderer::SolidTexture(int width, int height, uint32_t argb) {
    plat::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height, argb);
    return plat::Texture::FromImage(*device_, image);
}
