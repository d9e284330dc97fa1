/*
 * Hosts a canvas in a window and draws it. A timeout source calls Render, which asks the canvas
 * for dirty regions and draws them inside BeginContextUse/EndContextUse. The Metal layer's
 * presenter stores each presented frame and queues a main-thread repaint of its damage, and
 * DrawRect paints the kept frame with cairo. The shared `self` cell holds this view's address
 * until the destructor nulls it, so queued tasks and desktop callbacks can tell whether the view
 * still exists. Removal nulls `canvas` and asks the delegate to close the editor, while a window
 * vanishing on its own queues that close.
 */
#include "render/view/ICanvasView.h"

#include "framework/ICanvasEditorDelegate.h"
#include "platform/ak/Appearance.h"
#include "platform/ak/Application.h"
#include "platform/ak/ColorPanel.h"
#include "platform/ak/Screen.h"
#include "platform/ak/Window.h"
#include "render/view/ICanvasMac.h"
#include "render/view/ViewGeometry.h"

#include <cmath>

namespace vx::ui {

// Runs on the Metal worker: keeps the frame's damage and wakes the main
// thread once per batch of frames, which repaints only what changed.
class ICanvasView::Presenter : public mtl::Presenter {
public:
    Presenter(std::shared_ptr<FrameStore> store, std::weak_ptr<ICanvasView*> view)
        : store(std::move(store)), view(std::move(view)) {}

    // Only a true from Store queues a main-thread task; that task takes the pending damage with
    // RedrawTaken and repaints it only while the view still exists.
    void present(const unsigned char* pixels, int width, int height, int pitch,
                 mtl::PixelRect damage) override {
        if (!store->Store(pixels, width, height, pitch, damage))
            return;
        // The task copies the shared store and the weak view rather than capturing the presenter,
        // so it stays valid whichever of them goes first.
        ak::Application::RunOnMainLater([store = store, view = view] {
            const mtl::PixelRect changed = store->RedrawTaken();
            // The lock can succeed while the destructor runs, so the pointer it guards must also
            // be non-null.
            if (const auto alive = view.lock(); alive && *alive)
                (*alive)->SetNeedsDisplayInPixels(changed);
        });
    }

private:
    std::shared_ptr<FrameStore> store;
    std::weak_ptr<ICanvasView*> view;
};

ICanvasView::ICanvasView(ICanvasMac* canvas)
    : View({{}, PanelViewSize(canvas->Width(), canvas->Height(), canvas->GetDrawScale())}),
      canvas(canvas), self(std::make_shared<ICanvasView*>(this)) {
    // The presenter shares the frame store with DrawRect and gets only a weak handle to `self`.
    layer->setDevice(std::make_shared<mtl::Device>());
    layer->setPresenter(std::make_shared<Presenter>(store, self));
    RegisterForDraggedFiles();
    SetTracksMouseEnterExit(true);
    // The desktop's callbacks hold one function each: the newest view takes them.
    std::weak_ptr<ICanvasView*> alive = self;
    ak::Appearance::SetChangeCallback([alive] {
        if (const auto view = alive.lock(); view && *view)
            (*view)->ViewDidChangeEffectiveAppearance();
    });
    ak::Screen::SetChangeCallback([alive] {
        if (const auto view = alive.lock(); view && *view)
            (*view)->BackingScaleChanged(ak::Screen::Main().BackingScaleFactor());
    });
    // The timer is null only after Render or removal killed it, so this restarts frames only when
    // they had stopped.
    canvas->SetFrameWantedCallback([alive] {
        if (const auto view = alive.lock(); view && *view && !(*view)->timer)
            (*view)->StartFrames();
    });
    // The first tick comes one interval after construction, not at once.
    SetTimer();
}

ICanvasView::~ICanvasView() {
    // The timer's callback holds `this`, so it is cancelled before anything else is torn down.
    KillTimer();
    *self = nullptr;
    if (textField) { // its focus leaving must not reach this view any more
        textField->onEditingEnded = nullptr;
        textField->onReturn = nullptr;
    }
    if (ak::ColorPanel::IsShown())
        ak::ColorPanel::Close();
}

void ICanvasView::SetTimer() {
    StartTimer(ak::TimeoutSource::Start::AfterInterval);
}

// Killing first keeps at most one timeout source alive; without a canvas the interval is the 60
// fps one.
void ICanvasView::StartTimer(ak::TimeoutSource::Start start) {
    KillTimer();
    timer = std::make_unique<ak::TimeoutSource>(
        FrameInterval(canvas ? canvas->FPS() : 60), [this] { Render(); }, start);
}

// A change after a still spell is drawn on the loop's next turn, not up to a
// frame later.
void ICanvasView::StartFrames() {
    if (canvas && !removed)
        StartTimer(ak::TimeoutSource::Start::Now);
}

void ICanvasView::KillTimer() {
    if (timer)
        timer->Cancel();
    timer.reset();
}

void ICanvasView::Render() {
    // dirtyRects is refilled by IsDirty on every tick, so nothing carries over from the last one.
    dirtyRects.Clear();
    if (!canvas)
        return;
    if (!canvas->IsDirty(dirtyRects)) {
        // Nothing to draw until a control is marked dirty, which starts the
        // ticks again: an idle panel costs no wake-ups.
        if (!canvas->WantsFrames())
            KillTimer();
        return;
    }
    // Controls are marked clean before drawing; only the rectangles gathered above are drawn this
    // tick.
    canvas->MarkAllControlsClean();
    canvas->BeginContextUse();
    // EndContextUse runs on both paths, so a throwing draw still releases the context before the
    // exception goes on.
    try {
        canvas->DrawAllDirty(dirtyRects);
    } catch (...) {
        canvas->EndContextUse();
        throw;
    }
    canvas->EndContextUse();
}

void ICanvasView::SetNeedsDisplayInPixels(const mtl::PixelRect& r) {
    // A non-positive scale counts as 1. At scale 2, pixels {100, 40, 20, 10} become points {50,
    // 20, 10, 5}.
    const double s = backingScale > 0 ? backingScale : 1;
    SetNeedsDisplayInRect({{r.x / s, r.y / s}, {r.width / s, r.height / s}});
}

void ICanvasView::DrawRect(cairo_t* cr, ak::Rect dirty) {
    store->WithKept([&](const FrameStore::Frame& frame) {
        // Before any frame is stored nothing is painted, and `painted` stays unchanged.
        if (frame.pixels.empty())
            return;
        // cairo only reads the bytes while painting, under the store's lock.
        auto* data = const_cast<unsigned char*>(frame.pixels.data());
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_ARGB32, frame.width, frame.height, frame.width * 4);
        // The device scale maps the surface's pixels onto view points, so the surface is drawn at
        // origin 0, 0 in points.
        cairo_surface_set_device_scale(surface, backingScale, backingScale);
        cairo_save(cr);
        cairo_rectangle(cr, dirty.MinX(), dirty.MinY(), dirty.size.width, dirty.size.height);
        cairo_clip(cr);
        // SOURCE replaces the clipped area with the frame's pixels instead of blending over what
        // was there.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        ++painted;
    });
}

void ICanvasView::ViewDidMoveToWindow() {
    ak::Window* window = GetWindow();
    if (!window) {
        // The window went away under us: the editor closes, after this call.
        if (canvas && !removed) {
            // The delegate pointer is taken now because `canvas` may be null by the time the task
            // runs.
            ICanvasEditorDelegate* delegate = &canvas->GetDelegate();
            std::weak_ptr<ICanvasView*> alive = self;
            ak::Application::RunOnMainLater([alive, delegate] {
                // A view that RemoveFromWindow or ForgetCanvas reached meanwhile has no canvas, so
                // no second close is asked.
                if (const auto view = alive.lock(); view && *view && (*view)->canvas)
                    delegate->CloseEditor();
            });
        }
        return;
    }
    window->MakeFirstResponder(this);
    // The scale is read from the main screen on every attach and passed on before the drawable is
    // sized with it.
    backingScale = ak::Screen::Main().BackingScaleFactor();
    if (canvas)
        canvas->SetScreenScale(float(backingScale));
    ResizeDrawable();
}

void ICanvasView::FrameDidChange() {
    ResizeDrawable();
}

void ICanvasView::BackingScaleChanged(double scale) {
    // Without a window the change is ignored, and the next attach reads the scale afresh.
    if (!GetWindow())
        return;
    if (canvas) {
        // The platform context is dropped on every scale change, and SetScreenScale is called only
        // when the value differs.
        canvas->ForgetPlatformContext();
        if (float(scale) != canvas->GetScreenScale())
            canvas->SetScreenScale(float(scale));
    }
    backingScale = scale;
    ResizeDrawable();
}

void ICanvasView::RegisterToolTip(const IRECT& bounds) {
    const float scale = canvas ? canvas->GetDrawScale() : 1.f;
    // The panel rectangle becomes view points through ViewRectOf at the draw scale, or 1 without a
    // canvas. The text is fetched each time the tooltip shows.
    AddToolTipRect(ViewRectOf(bounds, scale), [this](ak::Point) { return ToolTipText(); });
}

void ICanvasView::ResizeDrawable() {
    const ak::Size size = Frame().size;
    // A 400 x 300 point frame at scale 2 gives an 800 x 600 pixel drawable; fractions are
    // truncated.
    layer->drawableSize = {size_t(size.width * backingScale), size_t(size.height * backingScale),
                           1};
}

void ICanvasView::RemoveFromWindow() {
    if (removed)
        return;
    // The flag is set first so a repeated call returns at once. It also stops ViewDidMoveToWindow,
    // reached as the view leaves its superview, from queuing a second close.
    removed = true;
    EndUserInput();
    if (colorPickerFunc && ak::ColorPanel::IsShown())
        ak::ColorPanel::Close(); // its changes would reach nobody
    colorPickerFunc = nullptr;
    KillTimer();
    RemoveAllToolTips();
    ICanvasMac* owner = canvas;
    // `canvas` is cleared before the view leaves its superview, so nothing run by the detach
    // reaches the canvas. The local `owner` still serves the two calls that follow.
    canvas = nullptr;
    if (owner)
        owner->ForgetPlatformContext();
    ak::Ref<View> keep(this); // the superview may hold the last reference
    RemoveFromSuperview();
    // Null when ForgetCanvas came first, so an owner-started removal asks for no close.
    if (owner)
        owner->GetDelegate().CloseEditor();
}

} // namespace vx::ui
