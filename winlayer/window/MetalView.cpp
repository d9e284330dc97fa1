/*
 * Draws window views through a Metal layer, in one of two modes. In direct mode each paint draws
 * straight into the layer's next drawable and then presents it. In full mode the view keeps its
 * own texture, and each paint is then copied into a drawable. OpenFrame opens a frame for the
 * first pixels of a paint, and Upload and Blit write into it. Refresh runs the view's paint
 * through a Metal device context. One shared MetalViews record holds the views waiting for a
 * refresh and a command queue and buffer for each device; FlushMetalViews drains it, driven by a 1
 * ms timer that WISP_EnableMetal starts.
 */
#include "winlayer/window/MetalView.h"

#include "platform/ak/Application.h"
#include "platform/ak/Screen.h"
#include "platform/ak/Window.h"
#include "platform/sys/Log.h"
#include "winlayer/MessageQueue.h"
#include "winlayer/WinBasics.h"
#include "winlayer/draw/GdiRecords.h"
#include "winlayer/window/WindowCalls.h"
#include "winlayer/window/WindowView.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace winlayer {

namespace {

// The command queue of a device and the buffer that collects presentations
// until the flush (or the refresh outside one) commits it.
struct DeviceRecord {
    // Created lazily by CopyToDrawable, the first time a view on this device presents.
    std::shared_ptr<mtl::CommandQueue> queue;
    // Null between commits; CopyToDrawable creates it, and it is set back to null after every
    // commit.
    std::shared_ptr<mtl::CommandBuffer> pending;
};

struct MetalViews {
    NeedRefreshList needRefresh;
    std::map<const mtl::Device*, DeviceRecord> devices;
    // Set while FlushMetalViews runs. It stops nested flushes and makes CopyToDrawable leave its
    // buffer pending for one commit per device at the end.
    bool flushing = false;
    // Guards the single SetTimer call in WISP_EnableMetal.
    bool timerStarted = false;
};

MetalViews& MetalViewList() {
    static MetalViews views;
    return views;
}

// The format takes at most one %p argument; the line is cut off at 255 characters.
void Log(const char* format, const void* pointer = nullptr) {
    char line[256];
    std::snprintf(line, sizeof line, format, pointer);
    sys::LogError(line);
}

// Timer callback that flushes the refresh list on each tick.
void FlushTimer(HWND, UINT, UINT_PTR, DWORD) {
    FlushMetalViews();
}

} // namespace

MetalView::MetalView(Wisp_vOmnarControl_hwnd* view, int mode)
    : view_(view), mode_(mode), alive_(std::make_shared<Wisp_vOmnarControl_hwnd*>(view)) {
    std::weak_ptr<Wisp_vOmnarControl_hwnd*> alive = alive_;
    presented_ = std::make_shared<PresentedFrame>([alive] {
        // The redisplay is posted to the main thread, whatever thread the presenter calls from.
        ak::Application::RunOnMainLater([alive] {
            if (const auto view = alive.lock(); view && *view)
                (*view)->SetNeedsDisplay();
        });
    });
    layer_->setPresenter(presented_);
    layer_->opaque = false;
}

MetalView::~MetalView() {
    *alive_ = nullptr;
    MetalViewList().needRefresh.Remove(view_);
}

// Called by the first Upload of a paint. Returns false only when DrawableSize gives no size for
// the bounds. It returns true even when no texture could be made; Upload then sees the null
// texture and stops.
bool MetalView::OpenFrame(bool retina) {
    const ak::Size bounds = view_->Bounds().size;
    const std::optional<PixelSize> size = DrawableSize(bounds.width, bounds.height, retina);
    if (!size)
        return false;
    retina_ = retina;
    if (mode_ == direct) {
        layer_->drawableSize = {std::size_t(size->width), std::size_t(size->height), 1};
        drawable_ = layer_->nextDrawable();
        texture_ = drawable_ ? drawable_->texture() : nullptr;
        if (!texture_)
            Log("wisp-cocoa: error creating metal texture for direct mode\n");
    } else {
        const PixelSize have =
            texture_ ? PixelSize{int(texture_->width()), int(texture_->height())} : PixelSize{};
        // A full-mode texture is reused while KeepsTexture accepts its size for the new frame;
        // otherwise a new BGRA texture is made, with both sides passed through RoundUpTo4.
        if (!texture_ || !KeepsTexture(have, *size)) {
            texture_ = device_ ? device_->newTexture(mtl::TextureDescriptor::texture2D(
                                     mtl::PixelFormatBGRA8Unorm, RoundUpTo4(size->width),
                                     RoundUpTo4(size->height), false))
                               : nullptr;
            if (!texture_)
                Log("wisp-cocoa: error creating metal texture for full mode\n");
        }
    }
    // Marks the frame as open, so later uploads in the same paint go straight to the texture.
    dirty_ = 1;
    return true;
}

void MetalView::Upload(const std::uint32_t* pixels, int x, int y, int width, int height, int stride,
                       bool retina) {
    if (!pixels || width < 1 || height < 1)
        return;
    // The first upload after Refresh cleared dirty_ opens the frame at this call's resolution.
    if (!dirty_ && !OpenFrame(retina))
        return;
    if (!texture_)
        return;
    // Clip to the texture; a negative origin skips the first source columns or rows.
    int skipX = 0, skipY = 0;
    // Example: x = -5 and width = 20 give skipX = 5, width = 15 and x = 0. On a 100-wide texture,
    // x = 90 and width = 20 are then cut to width 10.
    if (x < 0) {
        skipX = -x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        skipY = -y;
        height += y;
        y = 0;
    }
    width = std::min<long long>(width, static_cast<long long>(texture_->width()) - x);
    height = std::min<long long>(height, static_cast<long long>(texture_->height()) - y);
    if (width < 1 || height < 1)
        return;
    const mtl::Region region{{std::size_t(x), std::size_t(y), 0},
                             {std::size_t(width), std::size_t(height), 1}};
    // stride is counted in 32-bit pixels, so the row pitch in bytes is stride * 4.
    texture_->replaceRegion(region, 0, pixels + std::size_t(skipY) * stride + skipX,
                            std::size_t(stride) * 4);
}

bool MetalView::ViewRetina() const {
    return ak::Screen::Main().BackingScaleFactor() >= 2;
}

// Always returns width * height pixels, zero-filled where nothing is read. That covers a missing
// texture, a negative origin, and columns or rows past the texture's edge. The row pitch stays the
// requested width, so rows line up with the result.
std::vector<std::uint32_t> MetalView::ReadBack(int x, int y, int width, int height) const {
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    if (!texture_)
        return pixels;
    const int w = std::min<long long>(width, static_cast<long long>(texture_->width()) - x);
    const int h = std::min<long long>(height, static_cast<long long>(texture_->height()) - y);
    if (x < 0 || y < 0 || w < 1 || h < 1)
        return pixels;
    texture_->getBytes(
        pixels.data(), std::size_t(width) * 4,
        mtl::Region::make2D(std::size_t(x), std::size_t(y), std::size_t(w), std::size_t(h)), 0);
    return pixels;
}

void MetalView::Blit(const std::uint32_t* pixels, int x, int y, int width, int height, int stride,
                     bool retina, bool blend) {
    if (!pixels || width < 1 || height < 1)
        return;
    // The first pixels of a frame are uploaded unblended, since nothing is drawn under them yet.
    if (!dirty_) { // the first pixels open the frame as they are
        Upload(pixels, x, y, width, height, stride, retina);
        return;
    }
    std::vector<std::uint32_t> doubled;
    // Non-retina pixels on a retina frame are doubled, and their position and size are doubled to
    // match. For example, a 10x5 block at (3, 4) becomes a 20x10 block at (6, 8) with stride 20.
    if (!retina && retina_) {
        doubled = DoublePixels(pixels, width, height, stride);
        pixels = doubled.data();
        x *= 2;
        y *= 2;
        width *= 2;
        height *= 2;
        stride = width;
        retina = true;
    } else if (retina && !retina_) {
        if (mode_ == direct) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "wisp-cocoa: DRAWING UNSUPPORTED: metal direct-mode non-retina drawing "
                          "followed by retina drawing, will cause incorrect display. (%p %d %d %d "
                          "%d)\n",
                          static_cast<const void*>(pixels), x, y, width, height);
            sys::LogError(line);
        } else if (texture_) {
            Log("wisp-cocoa: PERFORMANCE WARNING: metal non-retina drawing followed by retina "
                "drawing, calling code should be fixed.\n");
            const int w = int(texture_->width()), h = int(texture_->height());
            // The current texture is read back and doubled; then the new pixels are composited
            // into it at their retina position, and any that fall outside are skipped.
            const std::vector<std::uint32_t> old = ReadBack(0, 0, w, h);
            std::vector<std::uint32_t> whole = DoublePixels(old.data(), w, h, w);
            const int wide = 2 * w;
            for (int row = 0; row < height; ++row)
                for (int col = 0; col < width; ++col) {
                    const int tx = x + col, ty = y + row;
                    if (tx < 0 || ty < 0 || tx >= wide || ty >= 2 * h)
                        continue;
                    std::uint32_t& out = whole[std::size_t(ty) * wide + tx];
                    const std::uint32_t in = pixels[std::size_t(row) * stride + col];
                    out = blend ? BlendOver(out, in) : in;
                }
            // Clearing dirty_ makes Upload reopen the frame at retina size before it writes the
            // doubled image.
            dirty_ = 0;
            Upload(whole.data(), 0, 0, wide, 2 * h, wide, true);
            return;
        }
    }
    if (!blend) {
        Upload(pixels, x, y, width, height, stride, retina);
        return;
    }
    // Upload clips the right and bottom edges later; here the pointer moves past the columns and
    // rows that are left of or above the origin.
    if (x < 0) { // what lies left of or above the frame never shows
        pixels -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        pixels -= std::ptrdiff_t(y) * stride;
        height += y;
        y = 0;
    }
    if (width < 1 || height < 1)
        return;
    // Blending needs the pixels already in the texture: they are read, blended under the source
    // and written back with a pitch of width.
    std::vector<std::uint32_t> under = ReadBack(x, y, width, height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            std::uint32_t& out = under[std::size_t(row) * width + col];
            out = BlendOver(out, pixels[std::size_t(row) * stride + col]);
        }
    Upload(under.data(), x, y, width, height, width, retina);
}

// area only narrows the paint in full mode; direct mode always repaints the whole client area,
// because each paint starts a fresh drawable.
void MetalView::Refresh(const RECT* area) {
    if (mode_ != direct && mode_ != full)
        return;
    if (!device_)
        device_ = mtl::Device::createSystemDefaultDevice(); // one CPU device, kept
    // A texture or drawable belongs to the device it came from, so both are dropped when the layer
    // changes device.
    if (layer_->device() != device_) {
        layer_->setDevice(device_);
        texture_ = nullptr;
        drawable_ = nullptr;
    }
    MetalViews& views = MetalViewList();
    auto record = views.devices.find(device_.get());
    if (record == views.devices.end()) {
        Log("wisp-cocoa: creating metal device context for %p\n", device_.get());
        record = views.devices.emplace(device_.get(), DeviceRecord{}).first;
    }
    RECT client{};
    GetClientRect(view_->Handle(), &client);
    RECT paint = client;
    // The paint is the intersection of the client area and the requested area; an empty
    // intersection skips the paint but still presents.
    if (mode_ == full && area) {
        paint = {std::max(client.left, area->left), std::max(client.top, area->top),
                 std::min(client.right, area->right), std::min(client.bottom, area->bottom)};
    }
    if (mode_ == direct) {
        drawable_ = nullptr;
        texture_ = nullptr;
    }
    if (paint.right > paint.left && paint.bottom > paint.top) {
        if (mode_ == full) {
            // The frame is taken through the superview's ConvertRectToView with a null target, and
            // it is compared with the previous refresh's frame to decide which edges the picture
            // stays anchored to.
            const ak::Rect frame =
                view_->Superview() ? view_->Superview()->ConvertRectToView(view_->Frame(), nullptr)
                                   : view_->Frame();
            const FrameRect now{frame.origin.x, frame.origin.y, frame.size.width,
                                frame.size.height};
            // The first frame has nothing to compare with: it keeps the top left.
            if (hasLastFrame_)
                gravity_ = UpdatedGravity(gravity_, lastFrame_, now);
            lastFrame_ = now;
            hasLastFrame_ = true;
        }
        ak::Ref<ak::View> hold(view_);
        HDC hdc = WISP_CreateMetalDC(view_->Handle());
        // The paint's first Upload or Blit then opens a new frame.
        dirty_ = 0;
        view_->deliverPaint(hdc, true,
                            {{double(paint.left), double(paint.top)},
                             {double(paint.right - paint.left), double(paint.bottom - paint.top)}});
        WISP_DeleteGfxContext(hdc);
    }
    // Reset after the paint, so the next paint opens its own frame.
    dirty_ = 0;
    if (mode_ == direct) {
        if (drawable_)
            drawable_->present();
        presentedRetina_ = retina_;
        drawable_ = nullptr;
        texture_ = nullptr;
        return;
    }
    if (texture_)
        CopyToDrawable();
}

void MetalView::CopyToDrawable() {
    const ak::Size bounds = view_->Bounds().size;
    // Sizes the drawable from the bounds at the frame's resolution.
    const std::optional<PixelSize> size = DrawableSize(bounds.width, bounds.height, retina_);
    if (!size) {
        Log("wisp-cocoa: metal with empty bounds\n");
        return;
    }
    layer_->drawableSize = {std::size_t(size->width), std::size_t(size->height), 1};
    const std::shared_ptr<mtl::Drawable> drawable = layer_->nextDrawable();
    if (!drawable) {
        Log("wisp-cocoa: metal surface got nul drawable\n");
        return;
    }
    MetalViews& views = MetalViewList();
    DeviceRecord& record = views.devices[device_.get()];
    if (!record.queue)
        record.queue = device_->newCommandQueue();
    if (!record.pending)
        record.pending = record.queue->commandBuffer();
    // Memory is shared with the CPU, so the copy is a read back and a write.
    const std::size_t w = std::min<std::size_t>(size->width, texture_->width());
    const std::size_t h = std::min<std::size_t>(size->height, texture_->height());
    std::vector<unsigned char> pixels(w * h * 4);
    const mtl::Region region{{0, 0, 0}, {w, h, 1}};
    texture_->getBytes(pixels.data(), w * 4, region, 0);
    drawable->texture()->replaceRegion(region, 0, pixels.data(), w * 4);
    presentedRetina_ = retina_;
    record.pending->presentDrawable(drawable);
    // Outside a flush the buffer is committed and waited on at once; during a flush,
    // FlushMetalViews commits it after all views are refreshed.
    if (!views.flushing) {
        record.pending->commit();
        record.pending->waitUntilCompleted();
        record.pending = nullptr;
    }
}

void MetalView::PaintFrame(cairo_t* cr) const {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels = presented_->lastFrame(&width, &height);
    if (pixels.empty())
        return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    // Retina frames have two pixels per point, so they are drawn at half scale.
    const double scale = presentedRetina_ ? 0.5 : 1.0;
    const ak::Size bounds = view_->Bounds().size;
    // Bit 0 anchors the right edge, bit 1 the bottom one.
    const double x = (gravity_ & 1) ? bounds.width - width * scale : 0;
    const double y = (gravity_ & 2) ? bounds.height - height * scale : 0;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The surface only wraps pixels, which lives until the function returns, so the surface is
    // destroyed while its data still exists.
    cairo_surface_destroy(surface);
}

// Null when the handle isn't a window view or the view has no Metal view.
MetalView* MetalOf(HWND window) {
    auto* view = dynamic_cast<Wisp_vOmnarControl_hwnd*>(ObjectOf(window));
    return view ? view->metal() : nullptr;
}

void MetalNeedsRefresh(Wisp_vOmnarControl_hwnd* view, const RECT* area, bool keep) {
    MetalViewList().needRefresh.Add(view, area, keep);
}

bool MetalViewListed(HWND window) {
    return MetalViewList().needRefresh.Contains(ObjectOf(window));
}

void FlushMetalViews() {
    MetalViews& views = MetalViewList();
    if (views.flushing)
        return;
    views.flushing = true;
    // Flush gets three callbacks: one maps a listed view to its window, one tells whether that
    // window is visible and not miniaturized, and one refreshes a view's Metal view over an area.
    views.needRefresh.Flush(
        [](const void* view) -> const void* {
            return static_cast<const Wisp_vOmnarControl_hwnd*>(view)->GetWindow();
        },
        [](const void* window) {
            const auto* top = static_cast<const ak::Window*>(window);
            return top->IsVisible() && !top->IsMiniaturized();
        },
        [](const void* view, RECT area) {
            auto* hwnd = const_cast<Wisp_vOmnarControl_hwnd*>(
                static_cast<const Wisp_vOmnarControl_hwnd*>(view));
            if (MetalView* metal = hwnd->metal())
                metal->Refresh(&area);
        });
    // Presentations collected during the flush are committed once per device, and each commit is
    // waited on.
    for (auto& [device, record] : views.devices)
        if (record.pending) {
            record.pending->commit();
            record.pending->waitUntilCompleted();
            record.pending = nullptr;
        }
    views.flushing = false;
}

BOOL DefaultMetalDeviceName(char* buffer, int size) {
    if (!buffer || size < 1)
        return FALSE;
    const std::shared_ptr<mtl::Device> device = mtl::Device::createSystemDefaultDevice();
    if (!device)
        return FALSE;
    // lstrcpyn copies at most size - 1 characters and terminates the copy; TRUE only when the name
    // is not empty.
    lstrcpyn(buffer, device->name(), size);
    return buffer[0] != 0 ? TRUE : FALSE;
}

void MetalViewShown(Wisp_vOmnarControl_hwnd* view, bool shown) {
    MetalView* metal = view->metal();
    if (!metal)
        return;
    // Showing refreshes the whole view at once. Shown or hidden, the view then leaves the refresh
    // list, so nothing queued for it earlier runs.
    if (shown)
        metal->Refresh(nullptr);
    MetalViewList().needRefresh.Remove(view);
}

} // namespace winlayer

int WISP_EnableMetal(HWND window, int mode) {
    auto* view = dynamic_cast<Wisp_vOmnarControl_hwnd*>(winlayer::ObjectOf(window));
    if (!view)
        return 0;
    // Returns 0 when the handle isn't a window view. Once a mode is set it stays; asking for mode
    // 0 just reports the current mode.
    if (view->metalMode() != 0 || mode == 0)
        return view->metalMode();
    if (mode < 0) {
        view->setMetalMode(mode); // a layer without Metal: drawing stays as it was
        return mode;
    }
    winlayer::MetalViews& views = winlayer::MetalViewList();
    if (!views.timerStarted) {
        views.timerStarted = true;
        // A thread timer with a 1 ms period; it is started at most once, for the first Metal view.
        SetTimer(nullptr, 0, 1, &winlayer::FlushTimer);
    }
    // Modes above 2 are capped at 2; the invalidation makes the first paint run through Metal.
    view->setMetal(std::make_unique<winlayer::MetalView>(view, std::min(mode, 2)));
    InvalidateRect(window, nullptr, FALSE);
    return view->metalMode();
}

int Wisp_vOmnarControl_hwnd::metalMode() const {
    // The Metal view's mode wins; without one, the layer-only value is reported.
    return metal_ ? metal_->GetMode() : layerOnlyMode_;
}

void Wisp_vOmnarControl_hwnd::setMetal(std::unique_ptr<winlayer::MetalView> metal) {
    metal_ = std::move(metal);
}

HDC WISP_CreateMetalDC(HWND window) {
    // The context draws into this window's Metal view, or gets null when the window has none.
    return winlayer::NewMetalContext(winlayer::MetalOf(window));
}
