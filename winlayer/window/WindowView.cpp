/*
 * Makes a view stand in for a window handle: a handle is the object's own address, and a view
 * registers on construction and unregisters on destruction. initChild builds a child from a dialog
 * resource or a window procedure, attaches it to its parent and sends it WM_CREATE or
 * WM_INITDIALOG. onWispMessage gates every message by the view's life state; WM_DESTROY starts a
 * fixed teardown that also reaches the subviews. Focus and mouse-activation hooks become
 * WM_SETFOCUS, WM_KILLFOCUS and WM_MOUSEACTIVATE. WISP_DialogWindowProc is the default procedure;
 * it asks the dialog procedure first and falls back to DefWindowProc.
 */
#include "winlayer/window/WindowView.h"

#include "platform/ak/Window.h"
#include "winlayer/window/MetalView.h"
#include "winlayer/window/WindowCalls.h"

#include <vector>

namespace winlayer {

HWND HandleOf(ak::Responder* object) {
    // A handle is just the object's address, so a handle means something only while its object
    // exists; a null object gives a null handle.
    return reinterpret_cast<HWND>(object);
}

} // namespace winlayer

namespace {

constexpr int kResourceFlipped = 1 << 2;
constexpr int kResourceOpaque = 1 << 4;
constexpr int kResourceDrops = 1 << 5;
// Size used for a view created without a dialog resource.
constexpr ak::Size kPlainSize{300, 200};

// A dialog's keyboard starts where Tab's walk does, at its first control in
// reading order; a view without such controls at its first subview that
// takes the focus (a scroll view's document view would be asked for it; none
// exist in this layer yet).
ak::View* InitialFocusCandidate(ak::View& view) {
    if (ak::View* first = ak::Window::FirstKeyView(view))
        return first;
    for (const auto& subview : view.Subviews())
        if (subview->AcceptsFirstResponder())
            return subview.Get();
    return nullptr;
}

} // namespace

Wisp_vOmnarControl_hwnd::Wisp_vOmnarControl_hwnd(ak::Rect frame)
    : ak::View(frame), wndProc_(&WISP_DialogWindowProc) {
    winlayer::RegisterView(this);
}

Wisp_vOmnarControl_hwnd::~Wisp_vOmnarControl_hwnd() {
    // The destroy sequence ran before the last reference went (DestroyWindow,
    // the parent's sequence or the window's closing); only the timers and
    // queued messages that name this address are left to drop.
    KillTimer(Handle(), winlayer::kAllTimers);
    // Queued messages addressed to this handle are dropped before the address can be reused.
    WISP_MessageQueue_Clear(Handle());
    winlayer::UnregisterView(this);
}

Wisp_vOmnarControl_hwnd* Wisp_vOmnarControl_hwnd::initChild(const DialogResourceRecord* resource,
                                                            ak::Responder* parent, DLGPROC proc,
                                                            LPARAM param) {
    // The parent must be a window or a view; anything else makes nothing.
    if (!dynamic_cast<ak::Window*>(parent) && !dynamic_cast<ak::View*>(parent))
        return nullptr;
    const ak::Size size =
        resource ? ak::Size{double(resource->width), double(resource->height)} : kPlainSize;
    auto view =
        ak::Ref<Wisp_vOmnarControl_hwnd>::Adopt(new Wisp_vOmnarControl_hwnd({{0, 0}, size}));
    if (resource) {
        view->opaque_ = (resource->flags & kResourceOpaque) != 0;
        view->flip_ = (resource->flags & kResourceFlipped) != 0;
        view->supportsDrop_ = (resource->flags & kResourceDrops) != 0;
    }
    // Created hidden; it is attached to the parent before the creator or procedure runs, so they
    // can already find its window.
    view->SetHidden(true);
    view->attachTo(parent);
    if (resource) {
        if (resource->creator)
            resource->creator(view->Handle(), resource->flags);
        // The dialog procedure is stored only after the resource's creator has run.
        view->dlgProc_ = proc;
        if (view->supportsDrop_)
            view->RegisterForDraggedFiles();
    } else {
        // Without a resource, proc is used as a window procedure and receives WM_CREATE with
        // param.
        if (proc)
            view->wndProc_ = reinterpret_cast<WNDPROC>(proc);
        view->callWindowProc(WM_CREATE, 0, param);
    }
    if (view->dlgProc_ && view->life_ == Life::alive)
        view->runInitDialog(parent, param);
    // The parent holds it now; a procedure that destroyed it during creation
    // leaves nothing to return.
    return view->life_ == Life::alive ? view.Get() : nullptr;
}

void Wisp_vOmnarControl_hwnd::attachTo(ak::Responder* parent) {
    // A window takes the view as its content view; any other parent gets it as a subview.
    if (auto* window = dynamic_cast<ak::Window*>(parent)) {
        window->SetContentView(this);
        return;
    }
    static_cast<ak::View*>(parent)->AddSubview(this);
}

void Wisp_vOmnarControl_hwnd::runInitDialog(ak::Responder* parent, LPARAM param) {
    ak::View* candidate = InitialFocusCandidate(*this);
    ak::Ref<ak::View> holdCandidate(candidate);
    // wParam carries the handle of the proposed focus, or null when the view has no candidate.
    const LRESULT answer = dlgProc_(Handle(), WM_INITDIALOG,
                                    reinterpret_cast<WPARAM>(winlayer::HandleOf(candidate)), param);
    ak::Window* window = GetWindow();
    // A nonzero answer lets the dialog take the focus. kFocusDialogItself moves it to the view
    // itself, and the focus ring is shown only when the focus is the first control of Tab's walk.
    // A content view of a window not yet shown asks for the keyboard on its first show.
    if (answer != 0) {
        if (answer == kFocusDialogItself)
            candidate = this;
        if (candidate && window && window->FirstResponder() != candidate)
            window->MakeFirstResponder(candidate);
        if (candidate && window && candidate == ak::Window::FirstKeyView(*this))
            window->ShowKeyboardFocus();
        if (window && parent == window && !window->IsVisible())
            winlayer::WantKeyOnFirstShow(*window);
    } else if (window && parent == window && candidate) {
        ak::Responder* first = window->FirstResponder();
        if (first == nullptr || first == window || first == this)
            window->MakeFirstResponder(candidate);
    }
    winlayer::ApplyCtlColors(Handle(), dlgProc_);
}

LRESULT Wisp_vOmnarControl_hwnd::callWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!wndProc_)
        return 0;
    // The reference keeps the view alive in case its procedure destroys it.
    ak::Ref<ak::View> hold(this);
    return wndProc_(Handle(), message, wParam, lParam);
}

LRESULT Wisp_vOmnarControl_hwnd::onWispMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (life_ != Life::alive) {
        // During the teardown, other messages still reach the procedure. A second WM_DESTROY and
        // capture notices from the teardown's own releases are dropped, and a destroyed view
        // answers 0 to everything.
        if (life_ == Life::destroyed || message == WM_DESTROY || message == WM_CAPTURECHANGED)
            return 0;
        return callWindowProc(message, wParam, lParam);
    }
    if (message == WM_DESTROY)
        return runDestroySequence(wParam, lParam);
    return callWindowProc(message, wParam, lParam);
}

LRESULT Wisp_vOmnarControl_hwnd::runDestroySequence(WPARAM wParam, LPARAM lParam) {
    ak::Ref<ak::View> hold(this);
    const HWND self = Handle();
    // Set first, so a WM_DESTROY sent again while the procedure runs is dropped.
    life_ = Life::destroying;
    if (GetCapture() == self)
        ReleaseCapture();
    WISP_MessageQueue_Clear(self);
    const LRESULT result = callWindowProc(WM_DESTROY, wParam, lParam);
    if (isContentView())
        winlayer::DestroyOwnedWindows(*GetWindow());
    callWindowProc(WM_NCDESTROY, 0, 0);
    metal_.reset(); // off the refresh list
    if (GetCapture() == self)
        ReleaseCapture();
    WISP_MessageQueue_Clear(self);
    if (menu_) {
        winlayer::ForgetMenu(menu_);
        menu_ = nullptr;
    }
    // A snapshot: a subview's procedure may destroy a sibling on the way.
    const std::vector<ak::Ref<ak::View>> subviews = Subviews();
    for (const auto& subview : subviews)
        if (auto* target = dynamic_cast<winlayer::WispMessageTarget*>(subview.Get()))
            target->onWispMessage(WM_DESTROY, 0, 0);
    KillTimer(self, winlayer::kAllTimers);
    life_ = Life::destroyed;
    // Returns the procedure's answer to WM_DESTROY.
    return result;
}

void Wisp_vOmnarControl_hwnd::wispTimer(UINT_PTR id) {
    // Timers that fire after the teardown has begun are ignored.
    if (life_ != Life::alive)
        return;
    callWindowProc(winlayer::WM_TIMER, id, 0);
}

void Wisp_vOmnarControl_hwnd::wispSetExtendedStyle(std::int64_t style) {
    // Only a change of this bit does anything; clearing it only resets the flag and leaves the
    // drag registration as it was.
    const bool drops = (style & 0x10) != 0;
    if (drops == supportsDrop_)
        return;
    supportsDrop_ = drops;
    if (drops)
        RegisterForDraggedFiles();
}

bool Wisp_vOmnarControl_hwnd::isContentView() const {
    return GetWindow() && GetWindow()->ContentView() == this;
}

bool Wisp_vOmnarControl_hwnd::AcceptsFirstResponder() const {
    // A positive enabled_ accepts the focus, zero refuses it, and a negative value accepts only
    // when the view is its window's content view.
    return enabled_ > 0 || (enabled_ < 0 && isContentView());
}

bool Wisp_vOmnarControl_hwnd::BecomeFirstResponder() {
    if (!AcceptsFirstResponder())
        return false;
    // WM_SETFOCUS comes before WM_MOUSEACTIVATE.
    onWispMessage(WM_SETFOCUS, 0, 0);
    onWispMessage(WM_MOUSEACTIVATE, 0, 0);
    return true;
}

bool Wisp_vOmnarControl_hwnd::ResignFirstResponder() {
    onWispMessage(WM_KILLFOCUS, 0, 0);
    return true;
}

// A disabled view refuses. An enabled one sends WM_MOUSEACTIVATE to itself, then to its superview
// when that is a message target, and accepts.
bool Wisp_vOmnarControl_hwnd::AcceptsFirstMouse(const ak::Event*) {
    if (enabled_ == 0)
        return false;
    ak::Ref<ak::View> hold(this);
    onWispMessage(WM_MOUSEACTIVATE, 0, 0);
    if (auto* parent = dynamic_cast<winlayer::WispMessageTarget*>(Superview()))
        parent->onWispMessage(WM_MOUSEACTIVATE, 0, 0);
    return true;
}

void Wisp_vOmnarControl_hwnd::FrameDidChange() {
    // WM_SIZE goes only to a live view with a window procedure, and it carries no size; the
    // superview redraws either way.
    if (life_ == Life::alive && wndProc_)
        onWispMessage(WM_SIZE, 0, 0);
    if (Superview())
        Superview()->SetNeedsDisplay();
}

LRESULT WISP_DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window without a dialog procedure gets the default handling only.
    const auto dialogProc = reinterpret_cast<DLGPROC>(GetWindowLong(window, GWL_DLGPROC));
    if (!dialogProc)
        return DefWindowProc(window, message, wParam, lParam);
    if (message == WM_PAINT)
        winlayer::PaintDialogBackground(window, dialogProc);
    // A nonzero answer from the dialog procedure is final; zero falls through to DefWindowProc,
    // after the dialog background has been painted for WM_PAINT.
    if (const LRESULT answer = dialogProc(window, message, wParam, lParam))
        return answer;
    return DefWindowProc(window, message, wParam, lParam);
}
