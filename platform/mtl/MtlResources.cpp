/*
 * Backs resources with memory: per-format pixel sizes, zero-filled buffers, texture descriptors,
 * and textures whose pixels come zeroed from calloc. A texture counts its pending uses under a
 * mutex, and replaceRegion and getBytes wait for that count to reach zero before touching pixels,
 * so each beginUse must be matched by an endUse. TextureView::of turns a texture and a sampler
 * into the flat description that sample reads, including where each colour channel sits in a
 * pixel.
 */
#include "platform/mtl/MtlResources.h"

#include "platform/mtl/MtlSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace mtl {

// A format not listed gives 0, which leaves a texture with no pixel storage.
size_t bytes_per_pixel(PixelFormat format) {
    switch (format) {
    case PixelFormatR8Unorm:
    case PixelFormatStencil8:
        return 1;
    case PixelFormatRGBA8Unorm:
    case PixelFormatBGRA8Unorm:
        return 4;
    default:
        return 0;
    }
}

// The trailing () value-initialises the bytes, so a new buffer reads as zeros.
Buffer::Buffer(size_t length) : bytes_(new unsigned char[length]()), length_(length) {}

TextureDescriptor TextureDescriptor::texture2D(PixelFormat format, size_t width, size_t height,
                                               bool mipmapped) {
    TextureDescriptor d;
    d.pixelFormat = format;
    d.width = width;
    d.height = height;
    // One level per halving of the longer side: 300 x 200 gives 1 + floor(8.2) = 9 levels.
    d.mipmapLevelCount =
        mipmapped ? 1 + static_cast<size_t>(std::log2(std::max(width, height))) : 1;
    return d;
}

namespace {

// Zeroed pixels from calloc: a texture the size of a window takes its pages
// from the system already zero, and touches them only where it is drawn. A
// window's start sizes its back buffer several times before its first frame,
// and the buffers it drops were never drawn into; filling them had been a
// fifth of the CPU time of a program started and quit soon after.
unsigned char* ZeroedPixels(size_t bytes) {
    // Zero bytes give null without calling calloc; an allocation failure throws bad_alloc, as new
    // would.
    if (bytes == 0)
        return nullptr;
    auto* pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!pixels)
        throw std::bad_alloc();
    return pixels;
}

} // namespace

// The pixels come from calloc, so they are released with free rather than delete.
void Texture::FreeBytes::operator()(unsigned char* bytes) const {
    std::free(bytes);
}

Texture::Texture(const TextureDescriptor& d)
    : width_(d.width), height_(d.height), format_(d.pixelFormat), storage_(d.storageMode),
      usage_(d.usage), pixels_(ZeroedPixels(d.width * d.height * bytes_per_pixel(d.pixelFormat))) {}

bool Texture::contains(const Region& r) const {
    // The origin is checked before it is subtracted, so the unsigned subtraction cannot wrap.
    // Width 10, origin 8 and size 3 fail, since 3 > 2. Only a level-0 slice (z 0, depth 1) fits.
    return r.origin.x <= width_ && r.size.width <= width_ - r.origin.x && r.origin.y <= height_ &&
           r.size.height <= height_ - r.origin.y && r.origin.z == 0 && r.size.depth == 1;
}

bool Texture::replaceRegion(const Region& region, size_t level, const void* bytes,
                            size_t sourcePitch) {
    const size_t rowBytes = region.size.width * bytes_per_pixel(format_);
    if (level != 0 || !bytes || !contains(region) || sourcePitch < rowBytes)
        return false;
    // Waits so the overwrite cannot overlap work still using the texture.
    waitUntilUnused();
    const auto* src = static_cast<const unsigned char*>(bytes);
    const size_t pitch = bytesPerRow();
    // Byte offset of the region's first column: origin 2 in a 4-byte format starts at byte 8.
    const size_t x = region.origin.x * bytes_per_pixel(format_);
    for (size_t row = 0; row < region.size.height; ++row)
        std::memcpy(pixels_.get() + (region.origin.y + row) * pitch + x, src + row * sourcePitch,
                    rowBytes);
    return true;
}

bool Texture::getBytes(void* bytes, size_t destinationPitch, const Region& region,
                       size_t level) const {
    const size_t rowBytes = region.size.width * bytes_per_pixel(format_);
    if (level != 0 || !bytes || !contains(region) || destinationPitch < rowBytes)
        return false;
    // Waits so the read sees the results of any work still pending on the texture.
    waitUntilUnused();
    auto* dst = static_cast<unsigned char*>(bytes);
    const size_t pitch = bytesPerRow();
    const size_t x = region.origin.x * bytes_per_pixel(format_);
    for (size_t row = 0; row < region.size.height; ++row)
        std::memcpy(dst + row * destinationPitch,
                    pixels_.get() + (region.origin.y + row) * pitch + x, rowBytes);
    return true;
}

void Texture::beginUse() {
    std::lock_guard lock(useMutex_);
    ++pendingUses_;
}

void Texture::endUse() {
    std::lock_guard lock(useMutex_);
    // Only the use that brings the count to zero wakes the waiters.
    if (--pendingUses_ == 0)
        unused_.notify_all();
}

void Texture::waitUntilUnused() const {
    std::unique_lock lock(useMutex_);
    unused_.wait(lock, [this] { return pendingUses_ == 0; });
}

TextureView TextureView::of(const Texture* texture, const SamplerState* sampler) {
    TextureView v;
    // A missing or empty texture gives the default view.
    if (!texture || texture->width() == 0 || texture->height() == 0)
        return v;
    // Without a sampler, the default descriptor sets the filter and address modes.
    const SamplerDescriptor d = sampler ? sampler->descriptor() : SamplerDescriptor{};
    v.pixels = texture->pixels();
    v.width = static_cast<long>(texture->width());
    v.height = static_cast<long>(texture->height());
    v.pitch = texture->bytesPerRow();
    v.bytesPerPixel = static_cast<int>(bytes_per_pixel(texture->pixelFormat()));
    // Sets where each channel sits within a pixel. R8 keeps the view's defaults; any other format,
    // Stencil8 included, gives an empty view.
    switch (texture->pixelFormat()) {
    case PixelFormatRGBA8Unorm:
        v.r = 0, v.g = 1, v.b = 2, v.a = 3;
        break;
    case PixelFormatBGRA8Unorm:
        v.r = 2, v.g = 1, v.b = 0, v.a = 3;
        break;
    case PixelFormatR8Unorm:
        break;
    default:
        return TextureView{};
    }
    // Only the magnification filter decides linear sampling.
    v.linear = d.magFilter == SamplerMinMagFilterLinear;
    v.repeatS = d.sAddressMode == SamplerAddressModeRepeat;
    v.repeatT = d.tAddressMode == SamplerAddressModeRepeat;
    return v;
}

void sample(const Texture* texture, const SamplerState* sampler, float u, float v, float out[4]) {
    // Builds a fresh view on every call.
    sample(TextureView::of(texture, sampler), u, v, out);
}

} // namespace mtl
