// Loading images into the instance cache and drawing bitmap regions.
#include "render/canvas/ICanvasVG.h"
#include "render/vg/VG.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace vx::ui {

// Lowercases the whole extension, then accepts it when "png", "jpg" or "jpeg" appears anywhere in
// it, so "PNG" and "JPEG" pass; a null extension is refused.
bool ICanvasVG::IsImageExtensionSupported(const char* ext) const {
    if (!ext)
        return false;
    std::string lower(ext); // any length is tested whole
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* known : {"png", "jpg", "jpeg"})
        if (lower.find(known) != std::string::npos)
            return true;
    return false;
}

// The cache mutex is held for the whole load, so two threads loading the same name decode it once.
// An empty handle comes back when there is no name or context, the resource is not found, the
// extension is refused, or decoding fails.
IBitmapHandle ICanvasVG::LoadScaledBitmap(const char* name, int nFrames, bool framesHorizontal,
                                          int target) {
    if (!name || !context)
        return {};
    // Zero asks for the screen's scale rounded up, e.g. a screenScale of 1.5 gives target 2.
    if (target == 0)
        target = static_cast<int>(std::ceil(screenScale));
    const std::lock_guard lock(bitmaps.Mutex());
    if (APIBitmap* cached = bitmaps.Find(name, target))
        return {cached, name, nFrames, framesHorizontal};
    // The extension is the text after the last dot; a name with no dot is used whole as its own
    // extension.
    const char* dot = std::strrchr(name, '.');
    const char* ext = dot ? dot + 1 : name;
    VxString path;
    int found = 0;
    // Fills `path` and the scale the file was `found` at; a location of zero or less means nothing
    // was found.
    const int location = FindImageResource(name, ext, path, target, found);
    if (location <= 0 || !IsImageExtensionSupported(ext))
        return {};
    // A file found at another scale than the target is cached under the scale
    // found: a second load at the same target takes that entry, not a new decode.
    if (found != target)
        if (APIBitmap* cached = bitmaps.Find(name, found))
            return {cached, name, nFrames, framesHorizontal};
    std::unique_ptr<APIBitmap> fresh = DecodeImageFile(path.Get(), found, location, ext);
    if (!fresh)
        return {};
    APIBitmap* bitmap = fresh.get();
    bitmaps.Add(std::move(fresh), name, found); // under the scale found, not the target
    return {bitmap, name, nFrames, framesHorizontal};
}

// Bitmaps from data are always decoded and cached at scale 1, so the cache is searched at the
// target and then at 1. A later load therefore finds the entry even with null data.
IBitmapHandle ICanvasVG::LoadScaledBitmapData(const char* name, const void* data, int size,
                                              int nFrames, bool framesHorizontal, int target) {
    if (!name || !context)
        return {};
    if (target == 0)
        target = static_cast<int>(std::ceil(screenScale));
    const std::lock_guard lock(bitmaps.Mutex());
    for (int scale : {target, 1})
        if (APIBitmap* cached = bitmaps.Find(name, scale))
            return {cached, name, nFrames, framesHorizontal};
    if (!data || size <= 0)
        return {};
    std::unique_ptr<APIBitmap> fresh = DecodeImageData(name, data, size, 1);
    if (!fresh)
        return {};
    APIBitmap* bitmap = fresh.get();
    bitmaps.Add(std::move(fresh), name, 1.0);
    return {bitmap, name, nFrames, framesHorizontal};
}

// Only location 1 with a path reads a file. Any other location still yields a Bitmap, with image
// 0, which DrawBitmapRegion skips. The decoder's opaque flag is kept for the copy paths.
std::unique_ptr<APIBitmap> ICanvasVG::DecodeImageFile(const char* path, int scale, int location,
                                                      const char*) {
    if (!context)
        return nullptr;
    int image = 0;
    bool opaque = false;
    if (location == 1 && path) {
        BeginContextUse();
        image = vg_create_image_file(context, path, 0, &opaque);
        EndContextUse();
    }
    auto bitmap = std::make_unique<Bitmap>(context, image, float(scale), 1.f);
    bitmap->shared = location == 3;
    bitmap->opaque = opaque;
    return bitmap;
}

// Null on missing data or context; otherwise the Bitmap carries whatever image the decoder
// returned, and an image of zero or less is skipped when drawn.
std::unique_ptr<APIBitmap> ICanvasVG::DecodeImageData(const char*, const void* data, int size,
                                                      int scale) {
    if (!context || !data || size <= 0)
        return nullptr;
    BeginContextUse();
    bool opaque = false;
    const int image =
        vg_create_image_mem(context, 0, static_cast<const unsigned char*>(data), size, &opaque);
    EndContextUse();
    auto bitmap = std::make_unique<Bitmap>(context, image, float(scale), 1.f);
    bitmap->opaque = opaque;
    return bitmap;
}

// Cached under the bitmap's own scale; a null name becomes an empty key.
void ICanvasVG::HoldBitmap(std::unique_ptr<APIBitmap> bitmap, const char* name) {
    if (!bitmap)
        return;
    const std::lock_guard lock(bitmaps.Mutex());
    const double scale = bitmap->scale;
    bitmaps.Add(std::move(bitmap), name ? name : "", scale);
}

// Device layers made from this bitmap are dropped first, so no layer key is left pointing at a
// source the cache no longer holds.
void ICanvasVG::FreeBitmap(const IBitmapHandle& bitmap) {
    ForgetDeviceLayersOf(bitmap.bitmap);
    const std::lock_guard lock(bitmaps.Mutex());
    bitmaps.Remove(bitmap.bitmap);
}

// The paint maps image pixels to panel units: a point p of the image lands at k*p + (d.L - sx).
// With scale 2 and drawScale 1, k is 0.5, so image pixel 200 lands 100 units right of d.L - sx.
// The blend's weight becomes the alpha of a white tint.
void ICanvasVG::FillImageRect(const Bitmap& a, const IBitmapHandle& b, const IRECT& d, int sx,
                              int sy, const IBlendSetting* blend) {
    const float k = 1.f / (a.scale * a.drawScale);
    const float alpha = blend ? blend->weight : 1.f;
    const VGcolor white = vg_rgba_f(1.f, 1.f, 1.f, alpha);
    VGpaint paint{};
    const float xform[6] = {k, 0.f, 0.f, k, d.L - float(sx), d.T - float(sy)};
    std::copy(std::begin(xform), std::end(xform), paint.xform);
    // The paint's extent is in image pixels: the handle's size in units times the image's scale.
    paint.extent[0] = float(b.W) * a.scale;
    paint.extent[1] = float(b.H) * a.scale;
    paint.innerColor = paint.outerColor = white;
    paint.image = a.image;
    vg_begin_path(context);
    vg_rect(context, d.L, d.T, d.R - d.L, d.B - d.T);
    vg_fill_paint(context, paint);
    PaintPath(vg_fill, blend, false);
}

// Three paths, tried in order: a direct copy when the image's pixels already match device pixels,
// a copy of a cached device layer, and otherwise the usual filtered fill.
void ICanvasVG::DrawBitmapRegion(const IBitmapHandle& b, const IRECT& d, int sx, int sy,
                                 const IBlendSetting* blend) {
    const auto* a = dynamic_cast<const Bitmap*>(b.bitmap);
    // An image that could not be decoded draws nothing.
    if (!context || !a || a->image <= 0 || a->scale <= 0.f || a->drawScale <= 0.f)
        return;
    if (CopiesOneToOne(*a, d, sx, sy, blend)) {
        const float s = GetTotalScale();
        const mtl::ScissorRect area = DeviceRect(d, s, int(float(BackBufferWidth()) * screenScale),
                                                 int(float(BackBufferHeight()) * screenScale));
        // Clamped to the back buffer, the area may start inside the image.
        if (area.x == size_t(d.L * s) && area.y == size_t(d.T * s) &&
            vgmtl_copy_opaque_image(context, a->image, area)) {
            ++deviceLayerCopies;
            return;
        }
    }
    DeviceLayerKey key;
    // Refused for 1:1 images, draws a copy may not stand in for, and images covering under half
    // the panel; these fill normally.
    if (!DeviceLayerKeyFor(*a, b, d, sx, sy, blend, key)) {
        FillImageRect(*a, b, d, sx, sy, blend);
        return;
    }
    const auto found = std::find_if(deviceLayers.begin(), deviceLayers.end(),
                                    [&key](const DeviceLayer& l) { return l.key == key; });
    if (found == deviceLayers.end()) {
        // The layer starts with no pixels; this frame still fills the usual way.
        deviceLayers.push_back({key, nullptr}); // made when the next frame starts
        FillImageRect(*a, b, d, sx, sy, blend);
        return;
    }
    // Marking it used keeps it past the next PrepareDeviceLayers, which drops layers no draw asked
    // for.
    found->used = true;
    // The layer's pixels are the filtered image's only where they are copied
    // whole: a clip between device pixels would fade rounded bytes instead
    // of the filtered colours, so such draws filter the image itself.
    if (found->pixels && found->opaque &&
        vgmtl_copy_opaque_image(context, found->pixels->image, DeviceArea(key))) {
        ++deviceLayerCopies;
        return;
    }
    FillImageRect(*a, b, d, sx, sy, blend);
}

} // namespace vx::ui
