// Whole-window opaque images filtered once per scale into images of their
// device pixels, which frames copy 1:1.
#include "render/canvas/ICanvasVG.h"
#include "render/vg/VG.h"

#include <algorithm>
#include <cmath>

namespace vx::ui {

namespace {

// Layers together stay under this many bytes (a 3840 x 2400 one is 37 MB).
constexpr long long kDeviceLayerBytes = 160LL << 20;

bool IsWhole(float v) {
    return std::isfinite(v) && v == std::floor(v);
}

// At a power-of-two scale device coordinates are exact.
bool IsPowerOfTwo(float s) {
    int exponent = 0;
    return s > 0.f && std::frexp(s, &exponent) == 0.5f;
}

// The area's pixels of an image, once its drawing is done; empty when they
// cannot be read.
std::vector<unsigned char> PixelsOf(VGdrawContext* context, int image,
                                    const mtl::ScissorRect& area) {
    const std::shared_ptr<mtl::Texture> texture = vgmtl_texture_of_image(context, image);
    std::vector<unsigned char> pixels(area.width * area.height * 4);
    if (!texture || mtl::bytes_per_pixel(texture->pixelFormat()) != 4 || pixels.empty() ||
        !texture->getBytes(pixels.data(), area.width * 4,
                           mtl::Region::make2D(area.x, area.y, area.width, area.height), 0))
        pixels.clear();
    return pixels;
}

// Whether every pixel of the area is opaque, read in place once the image's
// drawing is done.
bool OpaqueWithin(VGdrawContext* context, int image, const mtl::ScissorRect& area) {
    const std::shared_ptr<mtl::Texture> texture = vgmtl_texture_of_image(context, image);
    if (!texture || mtl::bytes_per_pixel(texture->pixelFormat()) != 4 || area.width == 0 ||
        !texture->contains(mtl::Region::make2D(area.x, area.y, area.width, area.height)))
        return false;
    texture->waitUntilUnused();
    uint32_t all = 0xFF;
    for (size_t y = area.y; y < area.y + area.height; ++y) {
        const unsigned char* row = texture->pixels() + y * texture->bytesPerRow() + area.x * 4;
        for (size_t x = 0; x < area.width; ++x)
            all &= row[x * 4 + 3]; // alpha is the last byte of both four-byte orders
    }
    return all == 0xFF;
}

} // namespace

mtl::ScissorRect ICanvasVG::DeviceArea(const DeviceLayerKey& key) {
    return DeviceRect(key.dest, key.scale, key.deviceW, key.deviceH);
}

mtl::ScissorRect ICanvasVG::DeviceRect(const IRECT& r, float scale, int deviceW, int deviceH) {
    const auto side = [](float v, int limit) {
        return static_cast<size_t>(std::clamp(v, 0.f, float(limit)));
    };
    const size_t x0 = side(r.L * scale, deviceW), y0 = side(r.T * scale, deviceH);
    const size_t x1 = std::max(x0, side(r.R * scale, deviceW));
    const size_t y1 = std::max(y0, side(r.B * scale, deviceH));
    return {x0, y0, x1 - x0, y1 - y0};
}

void ICanvasVG::SetDeviceLayers(bool on) {
    useDeviceLayers = on;
    if (!on)
        deviceLayers.clear();
}

// A copy stands in for a draw only where the image's pixels are final: an
// opaque image at full weight, source-over, every pixel of the rectangle
// covered whole (its edges on device pixels at a scale that keeps them
// exact), drawn straight into the panel. Any other draw goes the usual way.
bool ICanvasVG::CopiesMayStandIn(const Bitmap& a, const IRECT& d,
                                 const IBlendSetting* blend) const {
    if (!useDeviceLayers || !inFrame || !a.opaque || TopLayer() || !backBuffer)
        return false;
    if (blend && !(*blend == IBlendSetting{}))
        return false;
    if (!(GetTransform() == IAffineMatrix()))
        return false;
    const float s = GetTotalScale();
    return IsPowerOfTwo(s) && IsWhole(d.L * s) && IsWhole(d.T * s) && IsWhole(d.R * s) &&
           IsWhole(d.B * s);
}

bool ICanvasVG::CopiesOneToOne(const Bitmap& a, const IRECT& d, int sx, int sy,
                               const IBlendSetting* blend) const {
    const float s = GetTotalScale();
    return a.scale * a.drawScale == s && sx == 0 && sy == 0 && d.W() * s == float(a.width) &&
           d.H() * s == float(a.height) && CopiesMayStandIn(a, d, blend);
}

bool ICanvasVG::DeviceLayerKeyFor(const Bitmap& a, const IBitmapHandle& b, const IRECT& d, int sx,
                                  int sy, const IBlendSetting* blend, DeviceLayerKey& key) const {
    const float s = GetTotalScale();
    if (a.scale * a.drawScale == s || !CopiesMayStandIn(a, d, blend)) // 1:1 needs no layer
        return false;
    // Whole-window images only: at least half the panel.
    const IRECT seen = d.Intersect(GetBounds());
    if (seen.W() * seen.H() * 2.f < float(width) * float(height))
        return false;
    key = {&a,
           a.image,
           b.W,
           b.H,
           sx,
           sy,
           d,
           s,
           static_cast<int>(float(BackBufferWidth()) * screenScale),
           static_cast<int>(float(BackBufferHeight()) * screenScale)};
    return key.deviceW > 0 && key.deviceH > 0;
}

void ICanvasVG::PrepareDeviceLayers() {
    const float s = GetTotalScale();
    const int w = static_cast<int>(float(BackBufferWidth()) * screenScale);
    const int h = static_cast<int>(float(BackBufferHeight()) * screenScale);
    std::erase_if(deviceLayers, [&](const DeviceLayer& l) {
        return !l.used || l.key.scale != s || l.key.deviceW != w || l.key.deviceH != h;
    });
    for (DeviceLayer& layer : deviceLayers)
        layer.used = false;
    long long bytes = 0;
    for (DeviceLayer& layer : deviceLayers) {
        const mtl::ScissorRect area = DeviceArea(layer.key);
        const long long size = 4LL * static_cast<long long>(area.width * area.height);
        if (layer.pixels) {
            bytes += size;
            continue;
        }
        if (size == 0 || bytes + size > kDeviceLayerBytes)
            continue; // drawn the usual way
        const auto* source = dynamic_cast<const Bitmap*>(layer.key.source);
        // The same draw the panel would make, in the panel's coordinates, into
        // a target reaching the area's far corner; the area is kept.
        auto target = std::make_unique<Bitmap>(this, int(area.x + area.width),
                                               int(area.y + area.height), screenScale, drawScale);
        if (!source || !target->offscreen || target->image <= 0)
            continue;
        vgmtl_bind_offscreen(target->offscreen);
        BeginPanelFrame();
        vg_reset_transform(context);
        vg_scale(context, drawScale, drawScale);
        IBitmapHandle handle(const_cast<Bitmap*>(source), "", 1, false);
        handle.W = layer.key.w;
        handle.H = layer.key.h;
        FillImageRect(*source, handle, layer.key.dest, layer.key.srcX, layer.key.srcY, nullptr);
        vg_end_frame(context);
        vgmtl_bind_offscreen(nullptr);
        layer.opaque = OpaqueWithin(context, target->image, area);
        if (area.x == 0 && area.y == 0) { // the target is the area: kept as it is
            layer.pixels = std::move(target);
        } else {
            const std::vector<unsigned char> pixels = PixelsOf(context, target->image, area);
            if (pixels.empty())
                continue;
            layer.pixels = std::make_unique<Bitmap>(context, int(area.width), int(area.height),
                                                    pixels.data(), screenScale, drawScale);
        }
        bytes += size;
        ++deviceLayersMade;
    }
}

void ICanvasVG::ForgetDeviceLayersOf(const APIBitmap* source) {
    std::erase_if(deviceLayers, [source](const DeviceLayer& l) { return l.key.source == source; });
}

} // namespace vx::ui
