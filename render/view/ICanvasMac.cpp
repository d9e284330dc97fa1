/*
 * Implements the platform side of the vector canvas over the ak layer. Attaching creates the
 * single ICanvasView, makes the draw context on its Metal layer and lays out the controls.
 * Detaching takes the view away before destroying that context. Panel coordinates are multiplied
 * by the draw scale into view points and converted through the window to the screen. Hiding the
 * cursor records where it was, so the view can return it there. Clipboard, file opening, message
 * boxes and fonts go to the platform helpers, with null strings treated as empty.
 */
#include "render/view/ICanvasMac.h"

#include "framework/ICanvasEditorDelegate.h"
#include "platform/ak/Alert.h"
#include "platform/ak/Appearance.h"
#include "platform/ak/Cursor.h"
#include "platform/ak/Pasteboard.h"
#include "platform/ak/Screen.h"
#include "platform/ak/Window.h"
#include "platform/sys/Open.h"
#include "render/canvas/CoreTextFont.h"
#include "render/canvas/FontDescriptorCache.h"
#include "render/view/ServiceRules.h"
#include "render/view/ViewGeometry.h"
#include "toolkit/IPopupMenuControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vx::ui {

ICanvasMac::ICanvasMac(ICanvasEditorDelegate& delegate, int width, int height, int fps,
                       float drawScale)
    : ICanvasVG(delegate, width, height, fps, drawScale) {}

ICanvasMac::~ICanvasMac() {
    // Detaching makes the view forget this canvas before the canvas is destroyed.
    DetachFromParentWindow();
}

void ICanvasMac::SetSharedResourcesSubPath(const char* path) {
    resourceSubPath.SetBounded(path ? path : "");
}

void* ICanvasMac::AttachToParentWindow(void* parent) {
    // Re-attaching first tears down the old view and context, so only one of each exists.
    if (view)
        DetachFromParentWindow();
    view = ak::Ref<ICanvasView>::Adopt(new ICanvasView(this));
    BeginContextUse();
    // The view must exist first: ContextLayer answers null without one.
    CreateDrawContext();
    SetScreenScale(float(ak::Screen::Main().BackingScaleFactor()));
    GetDelegate().RunLayoutFunc(this);
    UpdateTooltips();
    GetDelegate().OnStateRestored();
    // With a null parent the view is left unparented, and the caller receives it to place.
    if (auto* parentView = static_cast<ak::View*>(parent))
        parentView->AddSubview(view.Get());
    return view.Get();
}

void ICanvasMac::DetachFromParentWindow() {
    if (!view)
        return;
    // This canvas starts the removal: the view must not close the editor,
    // which would delete this object mid-call.
    ak::Ref<ICanvasView> detached = view;
    // The member is cleared before the teardown calls, so anything reached from them sees no view.
    // The local reference keeps the view alive meanwhile.
    view = nullptr;
    detached->ForgetCanvas();
    detached->RemoveFromWindow();
    // The context is destroyed only if one was made.
    if (DrawContextHandle())
        DestroyDrawContext();
}

std::shared_ptr<mtl::MetalLayer> ICanvasMac::ContextLayer() {
    return view ? view->Layer() : nullptr;
}

ak::Point ICanvasMac::PanelToScreen(float x, float y) const {
    const ak::Window* window = view ? view->GetWindow() : nullptr;
    if (!window)
        return {};
    const ak::Point inWindow =
        view->ConvertPointToView({double(x * GetDrawScale()), double(y * GetDrawScale())}, nullptr);
    return window->ConvertPointToScreen(inWindow);
}

ak::Point ICanvasMac::ScreenToPanel(ak::Point onScreen) const {
    // Callers check view before calling. Without a window the screen point is dropped and the
    // origin is used instead.
    const ak::Window* window = view->GetWindow();
    const ak::Point inWindow = window ? window->ConvertPointFromScreen(onScreen) : ak::Point{};
    const ak::Point p = view->ConvertPointFromView(inWindow, nullptr);
    return {p.x / GetDrawScale(), p.y / GetDrawScale()};
}

void ICanvasMac::QueryMousePosition(float& x, float& y) const {
    ak::Point p = ak::Cursor::MouseLocation();
    // Without a view the screen position is reported unchanged.
    if (view)
        p = ScreenToPanel(p);
    x = float(p.x);
    y = float(p.y);
}

void ICanvasMac::StoreCursorPosition() {
    const ak::Point p = ak::Cursor::MouseLocation();
    // The position is rounded to whole points. ReturnCursorToHidePosition warps back to this
    // point.
    hidePosition = {std::round(p.x), std::round(p.y)};
    ak::Point last = hidePosition;
    if (view)
        last = ScreenToPanel(hidePosition);
    lastCursorX = float(last.x);
    lastCursorY = float(last.y);
}

void ICanvasMac::SetCursorHidden(bool hide, bool lock) {
    // A repeated call with the same hide state does nothing, even when lock differs.
    if (hide == cursorHidden)
        return;
    cursorHidden = hide;
    if (hide) {
        StoreCursorPosition();
        ak::Cursor::Hide();
    } else {
        ak::Cursor::Unhide();
        // Showing the cursor always unlocks it, whatever lock was passed.
        lock = false;
    }
    cursorLocked = lock;
}

void ICanvasMac::ReturnCursorToHidePosition() const {
    ak::Cursor::Warp(hidePosition);
}

void ICanvasMac::WarpMouseCursor(float x, float y) {
    // While input comes from a tablet the cursor is never moved.
    if (tabletInput)
        return;
    // Without a view, x and y are taken as screen points.
    const ak::Point target = view ? PanelToScreen(x, y) : ak::Point{x, y};
    ak::Cursor::Warp(target);
    // The stored positions are refreshed so the hide position follows the warp.
    StoreCursorPosition();
}

void ICanvasMac::AddNativeSubview(const IRECT& bounds, void* subview) {
    if (!view || !subview)
        return;
    auto* native = static_cast<ak::View*>(subview);
    // The panel rectangle is scaled into view points.
    native->SetFrame(ViewRectOf(bounds, GetDrawScale()));
    view->AddSubview(native);
}

void ICanvasMac::RemoveNativeSubview(void* subview) {
    if (subview)
        static_cast<ak::View*>(subview)->RemoveFromSuperview();
}

void ICanvasMac::ShowNativeSubview(void* subview, bool show) {
    if (subview)
        static_cast<ak::View*>(subview)->SetHidden(!show);
}

void ICanvasMac::ResizeNativeView(bool) {
    if (view)
        view->SetFrameSize(PanelViewSize(Width(), Height(), GetDrawScale()));
    // Tooltips are registered again on every resize, because their rectangles are in panel units.
    UpdateTooltips();
}

bool ICanvasMac::IsDarkAppearance() const {
    // Without a view the appearance is reported as light.
    return view && ak::Appearance::IsDark();
}

int ICanvasMac::SetCursorShape(int kind) {
    if (view)
        ICanvasView::SetMouseCursor(kind);
    return ICanvasVG::SetCursorShape(kind);
}
void ICanvasMac::EndTextEditing() {
    if (view)
        view->EndUserInput();
}
bool ICanvasMac::ReadClipboardText(VxString& out) {
    const std::optional<std::string> text = ak::Pasteboard::Text();
    // Missing text leaves out empty and answers false.
    out.SetBounded(text ? text->c_str() : "");
    return text.has_value();
}

bool ICanvasMac::WriteClipboardText(const char* utf8) {
    return ak::Pasteboard::SetText(utf8 ? utf8 : "");
}
bool ICanvasMac::WriteClipboardFilePath(const char* path) {
    if (!path || !*path)
        return false;
    // An empty path puts nothing on the pasteboard.
    return ak::Pasteboard::SetFilePaths({path});
}

bool ICanvasMac::BeginFileDragOut(const char* path, const IRECT&) {
    // Without a view, or with no file to drag, nothing starts.
    if (!view || !path || !*path)
        return false;
    view->BeginFileDrag({path});
    ClearMouseCapture();
    return true;
}

void ICanvasMac::UpdateTooltips() {
    if (!view || !TooltipsEnabled())
        return;
    // All old tooltips are removed first, so none linger for moved or hidden controls, or while a
    // menu is open.
    view->RemoveAllToolTips();
    // No tooltips pop up over an open in-panel menu.
    if (const IPopupMenuControl* menu = GetPopupMenuControl(); menu && menu->GetState() > 0)
        return;
    for (int i = 0; i < NControls(); ++i) {
        const IControl* control = GetControl(i);
        const IRECT& r = control->GetTargetRECT();
        // Hidden controls, and those whose target rectangle is all zero, get no tooltip.
        if (!control->IsHidden() && !(r.L == 0 && r.T == 0 && r.R == 0 && r.B == 0))
            view->RegisterToolTip(r);
    }
}
EMsgBoxResult ICanvasMac::RunMessageBox(const char* text, const char* caption, EMsgBoxButtons type,
                                        MsgBoxCompletion completion) {
    ClearMouseCapture();
    auto alert = ak::Ref<ak::Alert>::Adopt(new ak::Alert());
    alert->SetMessageText(caption ? caption : "");
    alert->SetInformativeText(text ? text : "");
    const std::vector<std::string> titles = MessageBoxButtonTitles(type);
    for (const std::string& title : titles)
        alert->AddButton(title);
    // The alert stays listed only while its modal loop runs, so ReplaceMessageBoxText can reach
    // it. It is removed right after.
    standingAlerts.push_back(alert.Get());
    const int index =
        alert->RunModal(view ? view->GetWindow() : nullptr) - ak::AlertResponse::FirstButton;
    std::erase(standingAlerts, alert.Get());
    const EMsgBoxResult result =
        titles.empty() ? EMsgBoxResult::Cancel : MessageBoxResultOf(type, index);
    // The completion runs before returning, with the same result that is returned.
    if (completion)
        completion(result);
    return result;
}
bool ICanvasMac::ReplaceMessageBoxText(const char* shown, const char* text) {
    // The search runs from the newest alert back, matching on the informative text. A null shown
    // matches an alert whose text is empty.
    const auto box =
        std::find_if(standingAlerts.rbegin(), standingAlerts.rend(), [&](const ak::Alert* alert) {
            return alert->InformativeText() == (shown ? shown : "");
        });
    if (box == standingAlerts.rend())
        return false;
    (*box)->SetInformativeText(text ? text : "");
    return true;
}

bool ICanvasMac::OpenInBrowser(const char* url) {
    const std::string text = url ? url : "";
    if (text.empty())
        return false;
    // Text that starts with a URI scheme opens as a URI; anything else opens as a path.
    return StartsWithUriScheme(text) ? sys::OpenUri(text) : sys::OpenPath(text);
}

bool ICanvasMac::ShowInFinder(const VxString& path, bool select) {
    const std::string text = path.Get();
    if (text.empty())
        return false;
    return select ? sys::RevealPath(text) : sys::OpenPath(text);
}

std::unique_ptr<PlatformFont> ICanvasMac::FontFromResourceFile(const char*, const char* fileName) {
    // The font is looked up by file name under this canvas's bundle id and shared-resources
    // subpath; fontID is not used.
    return ui::LoadFontFromResource(fileName, ResourceBundleId(), resourceSubPath.Get());
}

std::unique_ptr<PlatformFont> ICanvasMac::FontFromMemory(const char*, const void* data, int size) {
    return ui::LoadFontFromMemory(data, size);
}

std::unique_ptr<PlatformFont> ICanvasMac::FontFromFamilyStyle(const char*, const char* family,
                                                              const char* style) {
    return ui::LoadFontFromFamily(family, TextStyleFromName(style));
}

void ICanvasMac::CachePlatformFont(const char* fontID, std::unique_ptr<PlatformFont> font) {
    if (!font)
        return;
    // Null fonts are dropped. Each kept font is also owned by fonts, so it lives as long as the
    // canvas.
    SharedFontDescriptorCache().AddFont(fontID, *font);
    fonts.push_back(std::move(font));
}

} // namespace vx::ui
