/*
 * Declares the drawing context that owns the control list and turns drawing, pointer, key and drop
 * events into calls on controls. Its pure operations (bitmap regions, path building and filling,
 * clipping, text measuring, image and font makers, dialogs, clipboard, native views) are left to
 * derived back ends. The non-virtual members build shapes, layers, text, hit testing and the
 * dirty-rect draw cycle from them. A dirty flag paired with a frame-wanted callback lets a
 * platform stop its frame timer and start it again. The class is not copyable and records the
 * thread that constructed it.
 */
#pragma once

#include "framework/VxHeapBuf.h"
#include "framework/VxPointerList.h"
#include "framework/VxString.h"
#include "toolkit/Clock.h"
#include "toolkit/IControl.h"
#include "toolkit/IDrawingRecords.h"
#include "toolkit/IEditorDelegate.h"
#include "toolkit/IKeyPress.h"
#include "toolkit/IPopupMenu.h"
#include "toolkit/IRECTList.h"
#include "toolkit/IResourceRecords.h"
#include "toolkit/ISpecialControls.h"
#include "toolkit/IVStyle.h"

#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vx {
// MidiFunc only names the type by reference, so a forward declaration is enough here.
struct IMidiMsg;
}

namespace vx::ui {

namespace svg {
// Used only by reference in PatternFromSVGPaint and DrawSVGShapes, so declaring them is enough.
struct Paint;
struct Image;
} // namespace svg

// The graphics context: owns the controls, runs the drawing cycle against its
// abstract drawing operations and dispatches pointer, key and drop events.
// The drawing back end and the platform layer derive from it. Main thread only.
class ICanvas {
public:
    using ControlFunc = std::function<void(IControl*)>;
    using KeyHandlerFunc = std::function<bool(const IKeyPress&, bool isUp)>;
    using MsgBoxCompletion = std::function<void(EMsgBoxResult)>;
    using FileDialogCompletion = std::function<void(const VxString& fileName, const VxString& dir)>;
    using ColorPickerCompletion = std::function<void(const IColor&)>;
    using GestureFunc = std::function<void(IControl*, const IGestureInfo&)>;
    using MidiFunc = std::function<void(const IMidiMsg&)>;

    // delegate is kept as a reference member, so the delegate object must outlive the canvas.
    ICanvas(ICanvasEditorDelegate& delegate, int width, int height, int fps, float drawScale);
    // A copy would share the owned controls and the delegate reference; deleting both copy
    // operations also leaves the class without implicit move operations.
    ICanvas(const ICanvas&) = delete;
    ICanvas& operator=(const ICanvas&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual void StartDrawFrame();
    // These hooks do nothing by default, so a back end overrides only the steps it needs.
    virtual void CreateDrawContext() {}
    virtual void DestroyDrawContext() {}
    virtual void FinishDrawFrame() {}
    virtual void DrawSVG(const ISVGHandle& svg, const IRECT& bounds,
                         const IBlendSetting* blend = nullptr, const IColor* strokeColor = nullptr,
                         const IColor* fillColor = nullptr);
    virtual void DrawRotatedSVG(const ISVGHandle& svg, float cx, float cy, float w, float h,
                                double angle, const IBlendSetting* blend = nullptr);
    // Pure, unlike the fitted, rotated and frame bitmap calls, which have defaults a back end may
    // keep.
    virtual void DrawBitmapRegion(const IBitmapHandle& bitmap, const IRECT& dest, int srcX,
                                  int srcY, const IBlendSetting* blend = nullptr) = 0;
    virtual void DrawFittedBitmap(const IBitmapHandle& bitmap, const IRECT& bounds,
                                  const IBlendSetting* blend = nullptr);
    virtual void DrawRotatedBitmap(const IBitmapHandle& bitmap, float cx, float cy, double angle,
                                   const IBlendSetting* blend = nullptr);
    virtual void DrawPoint(const IColor& color, float x, float y,
                           const IBlendSetting* blend = nullptr);
    // Stroke calls default to no blend setting and a thickness of 1; the Fill calls below take no
    // thickness.
    virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                          const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawDashedLine(const IColor& color, float x1, float y1, float x2, float y2,
                                const IBlendSetting* blend = nullptr, float thickness = 1.f,
                                float dashLen = 2.f);
    virtual void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                              float y3, const IBlendSetting* blend = nullptr,
                              float thickness = 1.f);
    virtual void DrawRect(const IColor& color, const IRECT& bounds,
                          const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float radius,
                               const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawRoundRectCorners(const IColor& color, const IRECT& bounds, float tl, float tr,
                                      float bl, float br, const IBlendSetting* blend = nullptr,
                                      float thickness = 1.f);
    virtual void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                         const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawCircle(const IColor& color, float cx, float cy, float r,
                            const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawEllipse(const IColor& color, const IRECT& bounds,
                             const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawRotatedEllipse(const IColor& color, float cx, float cy, float r1, float r2,
                                    float angle, const IBlendSetting* blend = nullptr,
                                    float thickness = 1.f);
    virtual void DrawConvexPolygon(const IColor& color, const float* x, const float* y, int n,
                                   const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawDashedRect(const IColor& color, const IRECT& bounds,
                                const IBlendSetting* blend = nullptr, float thickness = 1.f,
                                float dashLen = 2.f);
    virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                              float y3, const IBlendSetting* blend = nullptr);
    virtual void FillRect(const IColor& color, const IRECT& bounds,
                          const IBlendSetting* blend = nullptr);
    virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float radius,
                               const IBlendSetting* blend = nullptr);
    virtual void FillRoundRectCorners(const IColor& color, const IRECT& bounds, float tl, float tr,
                                      float bl, float br, const IBlendSetting* blend = nullptr);
    virtual void FillCircle(const IColor& color, float cx, float cy, float r,
                            const IBlendSetting* blend = nullptr);
    virtual void FillEllipse(const IColor& color, const IRECT& bounds,
                             const IBlendSetting* blend = nullptr);
    virtual void FillRotatedEllipse(const IColor& color, float cx, float cy, float r1, float r2,
                                    float angle, const IBlendSetting* blend = nullptr);
    virtual void FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                         const IBlendSetting* blend = nullptr);
    virtual void FillConvexPolygon(const IColor& color, const float* x, const float* y, int n,
                                   const IBlendSetting* blend = nullptr);
    // 0 for a null or empty string, else the measured width.
    virtual float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
    virtual void DrawWrappedText(const IText& text, const char* str, const IRECT& bounds,
                                 const IBlendSetting* blend = nullptr);
    // The members marked = 0 make the class abstract: only a derived back end that supplies every
    // one of them can be constructed.
    virtual IColor ConstantBlackColor() const = 0;
    virtual void* DrawContextHandle() = 0;
    virtual const char* DrawingBackendName() const = 0;
    // Not pure, so a back end may keep the base class's rescaling.
    virtual IBitmapHandle RescaleBitmap(const IBitmapHandle& source, const char* name,
                                        int targetScale);
    // Keeps a fresh bitmap under (name, its scale) in the shared cache. The
    // loaders hand out handles to it, so an override must keep it alive too
    // (a back end with context-bound images keeps a cache of its own).
    virtual void HoldBitmap(std::unique_ptr<APIBitmap> bitmap, const char* name);
    // Removes the handle's bitmap from the cache and deletes it.
    virtual void FreeBitmap(const IBitmapHandle& bitmap);
    virtual bool IsImageExtensionSupported(const char* ext) const = 0;
    // Empty by default: a back end without a fast rectangle shadow simply draws none.
    virtual void DrawRectShadowFast(const IRECT&, const IRECT&, const IBlendSetting*, float, float,
                                    float) {}
    virtual void DrawGrid(const IColor& color, const IRECT& bounds, float gridW, float gridH,
                          const IBlendSetting* blend = nullptr, float thickness = 1.f);
    virtual void DrawData(const IColor& color, const IRECT& bounds, const float* y, int n,
                          const float* x = nullptr, const IBlendSetting* blend = nullptr,
                          float thickness = 1.f, const IColor* fill = nullptr);
    virtual bool LoadFontFromFile(const char* fontID, const char* fileName);
    virtual bool LoadFontFromMemory(const char* fontID, const void* data, int size);
    virtual void DropShadowOnLayer(IOffscreenLayer& layer, const ILayerShadow& shadow);
    // Pure: every back end must be able to read a layer's pixels into a heap buffer and apply a
    // shadow from a mask buffer.
    virtual void ReadLayerPixels(const IOffscreenLayer& layer, VxHeapBuf& out) = 0;
    virtual void ApplyLayerShadow(IOffscreenLayer& layer, const VxHeapBuf& mask,
                                  const ILayerShadow& shadow) = 0;
    // Does nothing by default.
    virtual void RetargetToTopLayer() {}
    // Every back end supplies the path primitives; among them only the fill rule has a default,
    // which ignores the request.
    virtual void PathReset() = 0;
    virtual void PathAddClose() = 0;
    // Degrees, 0 up, clockwise; winding 0 clockwise, 1 counter-clockwise.
    virtual void PathAddArc(float cx, float cy, float r, float a1, float a2, int winding = 0) = 0;
    virtual void PathAddMove(float x, float y) = 0;
    virtual void PathAddLine(float x, float y) = 0;
    virtual void PathSetFillRule(bool) {}
    virtual void PathAddCubic(float c1x, float c1y, float c2x, float c2y, float x2, float y2) = 0;
    virtual void PathAddQuad(float cx, float cy, float x2, float y2) = 0;
    virtual void PathStrokeCurrent(const IFillPattern& pattern, float thickness,
                                   const IStrokeStyle& style, const IBlendSetting* blend) = 0;
    virtual void PathFillCurrent(const IFillPattern& pattern, const IFillStyle& style,
                                 const IBlendSetting* blend) = 0;
    // Pure; the non-virtual PathMatrix helpers keep their own transform and stack fields, which
    // GetTransform and TransformStackDepth report.
    virtual void PathSetTransform(const IAffineMatrix& matrix) = 0;
    virtual void AfterControlDrawn(const IRECT&) {}
    // Pure; the clipRect field that GetClipRect returns is kept separately in this class.
    virtual void SetClipRect(const IRECT& r) = 0;
    // The platform view is placed over the panel rectangle.
    virtual void AddNativeSubview(const IRECT&, void*) {}
    // Removing and showing native views also do nothing by default, matching the no-op add above.
    virtual void RemoveNativeSubview(void*) {}
    virtual void ShowNativeSubview(void*, bool) {}
    // Writes the position into the two reference arguments.
    virtual void QueryMousePosition(float& x, float& y) const = 0;
    // Implementations keep cursorHidden up to date.
    virtual void SetCursorHidden(bool hide, bool lock) = 0;
    virtual void WarpMouseCursor(float x, float y) = 0;
    // Not pure; the class keeps the current shape in its cursorShape field.
    virtual int SetCursorShape(int kind);
    virtual void EndTextEditing() = 0;
    virtual void* AttachToParentWindow(void* parent) = 0;
    virtual void DetachFromParentWindow() = 0;
    virtual void* NativeViewHandle() const = 0;
    // Overridable, but by default true exactly when NativeViewHandle is not null.
    virtual bool HasNativeView() const { return NativeViewHandle() != nullptr; }
    virtual bool ReadClipboardText(VxString& out) = 0;
    virtual bool WriteClipboardText(const char* utf8) = 0;
    // By default file paths cannot be put on the clipboard or dragged out, and both calls report
    // false.
    virtual bool WriteClipboardFilePath(const char*) { return false; }
    virtual bool BeginFileDragOut(const char*, const IRECT&) { return false; }
    virtual void UpdateTooltips() = 0;
    // The completion defaults to null; the result is also returned directly.
    virtual EMsgBoxResult RunMessageBox(const char* text, const char* caption,
                                        EMsgBoxButtons buttons,
                                        MsgBoxCompletion completion = nullptr) = 0;
    // Puts `text` in the newest box still standing that says `shown`, as a
    // later word takes back what that box said. False when none stands.
    virtual bool ReplaceMessageBoxText(const char*, const char*) { return false; }
    // Leaves the chosen path in fileName, empty when cancelled.
    virtual void RunFileDialog(VxString& fileName, VxString& dir, EFileAction action,
                               const char* extensions,
                               FileDialogCompletion completion = nullptr) = 0;
    virtual void RunFolderDialog(VxString& dir, FileDialogCompletion completion = nullptr) = 0;
    virtual bool RunColorPicker(IColor& color, const char* title,
                                ColorPickerCompletion completion = nullptr) = 0;
    virtual bool OpenInBrowser(const char* url) = 0;
    // Empty-string defaults: a back end that names nothing returns "" and never null.
    virtual const char* PlatformName() const { return ""; }
    // select: the file shown selected in its folder, else the file opened.
    virtual bool ShowInFinder(const VxString&, bool) { return false; }
    // Both hooks are empty by default and only fill places in the slot order.
    virtual void EmptyPlatformHook1() {}
    // False unless a back end overrides it.
    virtual bool UsesSharedResources() const { return false; }
    virtual void EmptyPlatformHook2() {}
    // Font makers: null when the font cannot be made.
    virtual std::unique_ptr<PlatformFont> FontFromResourceFile(const char* fontID,
                                                               const char* fileName) = 0;
    virtual std::unique_ptr<PlatformFont> FontFromMemory(const char* fontID, const void* data,
                                                         int size) = 0;
    virtual std::unique_ptr<PlatformFont>
    FontFromFamilyStyle(const char* fontID, const char* family, const char* style) = 0;
    // Keeps the font descriptor of a registered font.
    virtual void CachePlatformFont(const char* fontID, std::unique_ptr<PlatformFont> font) = 0;
    virtual const char* ResourceBundleId() const { return ""; }
    virtual const char* AuxiliaryIdString() const { return ""; }
    // Do nothing by default.
    virtual void BeginContextUse() {}
    virtual void EndContextUse() {}
    // Pure: a back end must show its own text entry for the given parameter, bounds, length and
    // starting text.
    virtual void ShowNativeTextEntry(int paramIdx, const IText& text, const IRECT& bounds,
                                     int length, const char* initial) = 0;
    // Sets answersLater when the choice will come through ApplyPopupMenuChoice.
    virtual IPopupMenu* ShowNativePopupMenu(IPopupMenu& menu, bool& answersLater,
                                            const IRECT& bounds) = 0;
    // Virtual, so deleting a back end through an ICanvas pointer runs the derived destructor; it
    // sits at this place in the slot order.
    virtual ~ICanvas();
    // Defaults: the init hook returns 0, the native scale is 1, resizing and rebuilding do
    // nothing, and the appearance is light.
    virtual int PlatformInitHook() { return 0; }
    virtual float NativeWindowScale() const { return 1.f; }
    virtual void ResizeNativeView(bool) {}
    virtual void RebuildBackBuffer() {}
    virtual bool IsDarkAppearance() const { return false; }
    // The scaled loaders take the frame count and direction of a strip image, and are not pure.
    virtual IBitmapHandle LoadScaledBitmap(const char* name, int nFrames, bool framesHorizontal,
                                           int targetScale);
    virtual IBitmapHandle LoadScaledBitmapData(const char* name, const void* data, int size,
                                               int nFrames, bool framesHorizontal, int targetScale);
    // Units default to "px" at 72 dpi.
    virtual ISVGHandle LoadSVG(const char* name, const char* units = "px", float dpi = 72.f);
    virtual ISVGHandle LoadSVGData(const char* name, const void* data, int size,
                                   const char* units = "px", float dpi = 72.f);
    virtual VxHeapBuf ReadResourceFile(const char* name, const char* type);
    virtual void AddToIntList(int kind);
    // Image makers: null when the image cannot be decoded or made.
    virtual std::unique_ptr<APIBitmap> DecodeImageFile(const char* path, int scale, int location,
                                                       const char* ext) = 0;
    virtual std::unique_ptr<APIBitmap> DecodeImageData(const char* name, const void* data, int size,
                                                       int scale) = 0;
    // Takes the screen scale and the draw scale separately, besides the pixel size and whether the
    // result may be cached.
    virtual std::unique_ptr<APIBitmap> CreateOffscreenBitmap(int width, int height, bool cacheable,
                                                             float screenScale,
                                                             float drawScale) = 0;
    // Makes the font available to the renderer; the renderer keeps its own copy.
    virtual bool RegisterFont(const char* fontID, const PlatformFont& font) = 0;
    // Pure: each back end reports which byte of a pixel holds alpha and whether its layer rows run
    // bottom up.
    virtual int AlphaByteIndex() const = 0;
    virtual bool LayerRowsBottomUp() const = 0;
    // Writes the text's bounds; returns its width.
    virtual float MeasureTextBounds(const IText& text, const char* str, IRECT& bounds) const = 0;
    virtual void DrawTextString(const IText& text, const char* str, const IRECT& bounds,
                                const IBlendSetting* blend = nullptr) = 0;
    // The product of the two scales: a screen scale of 2 with a draw scale of 1.5 gives 3.
    virtual float GetTotalScale() const { return screenScale * drawScale; }

    // ---- Resources (shared caches, files, fonts) ----
    // 0 when nothing was found, 1 when a file path was written.
    int FindImageResource(const char* name, const char* ext, VxString& path, int targetScale,
                          int& foundScale);
    // Returns a raw pointer into the cache, with its scale in foundScale.
    APIBitmap* FindCachedBitmap(const char* name, int targetScale, int& foundScale);
    IBitmapHandle LoadBitmap(const IBitmapHandle& bitmap);
    bool LoadFontFromFamilyStyle(const char* fontID, const char* family, const char* style);

    // ---- Off-screen layers ----
    void BeginOffscreenLayer(IControl* owner, const IRECT& r, bool cacheable);
    ILayerPtr FinishOffscreenLayer();
    void PushLayerTarget(ILayerPtr layer);
    ILayerPtr PopLayerTarget();
    bool IsLayerCurrent(IOffscreenLayer* layer);
    void DrawOffscreenLayer(const IOffscreenLayer& layer, const IBlendSetting* blend = nullptr);
    void DrawFittedLayer(const IOffscreenLayer& layer, const IRECT& bounds,
                         const IBlendSetting* blend = nullptr);
    void DrawRotatedLayer(const IOffscreenLayer& layer, double angle);
    // Layers sit in layerStack with the newest at the back: the depth is its size and the top is
    // its last entry, or null when the stack is empty.
    int LayerDepth() const { return static_cast<int>(layerStack.size()); }
    const IOffscreenLayer* TopLayer() const {
        return layerStack.empty() ? nullptr : layerStack.back().get();
    }
    // For a back end whose context goes: no layer outlives the images it holds.
    void DropLayerTargets() { layerStack.clear(); }

    // ---- SVG paint and rotated text ----
    static IFillPattern PatternFromSVGPaint(const svg::Paint& paint, float opacity);
    // Offsets that place text rotated by its angle inside bounds; nothing is
    // written for angle 0 or an alignment outside 0..2.
    void TextRotationOffset(const IText& text, const IRECT& bounds, IRECT& measured, float& dx,
                            float& dy) const;
    void MeasureRotatedText(const IText& text, const IRECT& bounds, IRECT& measured) const;

    // ---- Makers of the background and special controls ----
    void AddBackgroundBitmap(const char* name);
    void AddBackgroundSVG(const char* name);
    void AddBackgroundPanel(const IColor& color);
    void AddBackgroundPanel(const IFillPattern& fill);
    // The colours default to translucent for normal and black for hover and drag.
    void AddCornerResizer(float size, int resizerMode, bool layoutOnResize,
                          const IColor& normal = kColorTranslucent,
                          const IColor& over = kColorBlack, const IColor& drag = kColorBlack);
    void AddBubbleControl(const IText& text = kDefaultText);
    // Indexes bubbleControls, separate from the main control list.
    IBubbleControl* GetBubbleControl(int index) const { return bubbleControls.Get(index); }
    // The handler defaults to an empty function.
    void SetQwertyMidiKeyHandlerFunc(MidiFunc func = nullptr);
    void ApplyStyleToVectorControls(const IVStyle& style);

    // ---- Gesture regions ----
    void AttachGestureRegion(const IRECT& bounds, int kind, GestureFunc func);
    void ClearGestureRegions();
    bool GestureRegionAtPoint(float x, float y);
    void OnGestureRecognized(const IGestureInfo& gesture);
    // Counts the entries in gestureRegions; the callbacks live separately in gestureRegionFuncs,
    // keyed by int.
    int NGestureRegions() const { return gestureRegions.Size(); }

    // ---- Control list, tags and groups ----
    // Always takes ownership: on a duplicate tag the control is deleted and null returned.
    IControl* AddControl(IControl* control, int tag = -1, const char* group = "");
    // layoutOnResize defaults to false, as the field of the same name does.
    void AttachCornerResizer(ICornerResizerControl* control, int resizerMode,
                             bool layoutOnResize = false);
    void AttachBubbleControl(IBubbleControl* control);
    void AttachPopupMenuControl(IPopupMenuControl* control);
    void RemovePopupMenuControl();
    void AttachTextEntryControl(ITextEntryControl* control);
    void RemoveTextEntryControl();
    // Build the in-panel entry and menu once; later calls do nothing.
    void AddTextEntryControl();
    void AddPopupMenuControl(const IText& text, const IRECT& bounds);
    void AttachFrameRateDisplay(IFPSDisplayControl* control);
    void ToggleFrameRateDisplay(bool enable);

    IControl* FindControlByTag(int tag) const;
    IControl* FindControlByParam(int paramIdx) const;
    // The counts and indices below refer to the main list only; the special controls are held in
    // their own pointer fields.
    int NControls() const { return controls.GetSize(); }
    IControl* GetControl(int index) const { return controls.Get(index); }
    int GetControlIdx(const IControl* control) const { return controls.Find(control); }
    // Control 0 is treated as the background.
    IControl* GetBackgroundControl() const { return controls.Get(0); }
    // These return the attached special controls, or null while none is attached.
    ICornerResizerControl* GetCornerResizer() const { return cornerResizer; }
    IPopupMenuControl* GetPopupMenuControl() const { return popupMenuControl; }
    ITextEntryControl* GetTextEntryControl() const { return textEntryControl; }
    IFPSDisplayControl* GetFrameRateDisplay() const { return fpsDisplay; }
    // Where the frame-time display goes; (10, 10, 210, 60) once enabled with none set.
    const IRECT& GetFrameRateRect() const { return fpsRect; }
    int NBubbleControls() const { return bubbleControls.GetSize(); }

    void ForEveryControl(const ControlFunc& func);
    void ForEveryListedControl(const ControlFunc& func);
    // Params and Args are deduced separately, so arguments are converted at each call. The lambda
    // captures the by-value copies by reference, so every control receives the same copies as
    // lvalues.
    template <class... Params, class... Args>
    void ForAllControls(void (IControl::*method)(Params...), Args... args) {
        ForEveryControl([&](IControl* c) { (c->*method)(args...); });
    }
    // The same as ForAllControls, limited to the controls ForEachControlOfParam visits for
    // paramIdx.
    template <class... Params, class... Args>
    void ForMatchingControls(void (IControl::*method)(Params...), int paramIdx, Args... args) {
        ForEachControlOfParam(paramIdx, [&](IControl* c) { (c->*method)(args...); });
    }
    void ForEachControlOfParam(int paramIdx, const ControlFunc& func);
    // An overload taking several parameter indices in one vector.
    void ForEachControlOfParam(const std::vector<int>& params, const ControlFunc& func);
    // func must not remove controls; controls it appends are visited.
    void ForEachControlInGroup(const char* group, const ControlFunc& func);

    void MarkAllControlsDirty();
    void MarkAllControlsClean();
    void HideControl(int paramIdx, bool hide);
    void DisableControl(int paramIdx, bool disable);
    // colourChoice is passed through as an int.
    void HighlightParamControls(int paramIdx, bool on, int colourChoice);
    void SetTooltipsEnabled(bool enable);
    bool TooltipsEnabled() const { return tooltipsEnabled; }
    void AssignParamNameToolTips();
    void UpdatePeers(IControl* sender, int valIdx);
    void SetControlPosition(IControl* control, float x, float y);
    void SetControlSize(IControl* control, float w, float h);
    // The position, size and bounds setters all go through the canvas with the control as their
    // first argument.
    void SetControlBounds(IControl* control, const IRECT& r);

    void RemoveControl(IControl* control);
    void RemoveControlAt(int index);
    void RemoveControlsFrom(int index);
    void RemoveControlWithTag(int tag);
    // Removal by pointer, by index, from an index onward, by tag, or all at once.
    void RemoveAllControls();

    // ---- Drawing cycle ----
    bool IsDirty(IRECTList& rects);
    void DrawAllDirty(IRECTList& rects);
    void Draw(const IRECT& rect, float scale);
    void DrawOneControl(IControl* control, const IRECT& rect, float scale);
    void PrepareDrawRegion(const IRECT& clip);
    // Off by default.
    void SetDrawUnionOfDirtyRects(bool on);
    // On by default: a control hidden within its clip by a later opaque one
    // (IControl::OpaqueBounds) is not drawn; the pixels come out the same.
    void SetSkipHiddenControls(bool on) { skipHiddenControls = on; }
    // Controls left out as hidden, counted over the context's life.
    int SkippedDraws() const { return skippedDraws; }
    // Setting a non-empty callback calls the frame-wanted function at once, because WantsFrames
    // then turns true and a timer stopped for want of work must restart; setting an empty one only
    // clears it.
    void SetFrameCallback(std::function<void()> func) {
        frameCallback = std::move(func);
        if (frameCallback && frameWanted)
            frameWanted();
    }
    // Every way a control becomes dirty (SetDirty, a new animation, being
    // attached) notes it here; until then a frame tick walks no control.
    // The first note after a tick found everything clean calls the function
    // given to SetFrameWantedCallback, so a platform whose frame timer stopped
    // for want of work starts it again.
    void NoteControlDirty() {
        // Only the change from clean to dirty calls frameWanted: ten SetDirty calls between two
        // ticks call it once.
        const bool wasClean = !mayBeDirty;
        mayBeDirty = true;
        if (wasClean && frameWanted)
            frameWanted();
    }
    // Replacing the callback does not call it, even while controls are dirty.
    void SetFrameWantedCallback(std::function<void()> func) { frameWanted = std::move(func); }
    // False once a frame tick found every control clean and nothing asked
    // for frames since (a frame callback asks for every one).
    bool WantsFrames() const { return mayBeDirty || frameCallback; }
    // The clipRect field, separate from the back end's own SetClipRect.
    const IRECT& GetClipRect() const { return clipRect; }

    // A string wider than `bounds` is drawn smaller, then cut (toolkit/TextFit.h).
    void DrawText(const IText& text, const char* str, const IRECT& bounds,
                  const IBlendSetting* blend = nullptr);
    // Draws from a point instead of within bounds.
    void DrawTextAt(const IText& text, const char* str, float x, float y,
                    const IBlendSetting* blend = nullptr);
    // Draws the given frame of a bitmap that holds several frames.
    void DrawBitmapFrame(const IBitmapHandle& bitmap, const IRECT& dest, int frame,
                         const IBlendSetting* blend = nullptr);
    // charWidth, charHeight and charOffset describe the bitmap font's cells; vCentre and wrap
    // choose the layout.
    void DrawBitmapText(const IBitmapHandle& font, const IRECT& bounds, const IText& text,
                        const IBlendSetting* blend, const char* str, bool vCentre, bool wrap,
                        int charWidth, int charHeight, int charOffset);
    void DrawHorizontalLine(const IColor& color, const IRECT& r, float value,
                            const IBlendSetting* blend = nullptr, float thickness = 1.f);
    void DrawVerticalLine(const IColor& color, const IRECT& r, float value,
                          const IBlendSetting* blend = nullptr, float thickness = 1.f);
    // The At variants take coordinates; the two above take a rectangle and a value.
    void DrawVerticalLineAt(const IColor& color, float x, float y1, float y2,
                            const IBlendSetting* blend = nullptr, float thickness = 1.f);
    void DrawHorizontalLineAt(const IColor& color, float y, float x1, float x2,
                              const IBlendSetting* blend = nullptr, float thickness = 1.f);
    void DrawLineAcross(const IColor& color, const IRECT& r, EDirection dir, float value,
                        const IBlendSetting* blend = nullptr, float thickness = 1.f);
    void DrawRadialLine(const IColor& color, float cx, float cy, float angle, float r1, float r2,
                        const IBlendSetting* blend = nullptr, float thickness = 1.f);
    // Adds the radial line to the current path instead of stroking it.
    void PathRadialLine(float cx, float cy, float angle, float r1, float r2);

    // ---- Path and transform helpers ----
    void PathAddRect(const IRECT& r);
    void PathAddTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
    void PathAddRoundRect(const IRECT& r, float radius);
    void PathAddRoundRectCorners(const IRECT& r, float tl, float tr, float bl, float br);
    void PathAddConvexPolygon(const float* x, const float* y, int n);
    void PathAddCircle(float cx, float cy, float r);
    void PathAddEllipse(float cx, float cy, float r1, float r2, float angle = 0.f);
    void PathAddEllipseInRect(const IRECT& r);
    // Push and pop use transformStack; reset clears that stack unless clearStack is false.
    void PathMatrixPush();
    void PathMatrixPop();
    void PathMatrixReset(bool clearStack = true);
    void PathMatrixTranslate(float x, float y);
    void PathMatrixRotate(float degrees);
    void PathMatrixScale(float x, float y);
    // A uniform scale, the same as scaling x and y by s.
    void PathMatrixScale(float s) { PathMatrixScale(s, s); }
    void PathMatrixSkew(float xDegrees, float yDegrees);
    void PathMatrixMultiply(const IAffineMatrix& m);
    const IAffineMatrix& GetTransform() const { return transform; }
    // The size of transformStack.
    int TransformStackDepth() const { return static_cast<int>(transformStack.size()); }
    // Clips to r within the top layer (or the control's clip); all zero removes the clip.
    void PathClipToRect(const IRECT& r = IRECT());

    // ---- Event dispatch ----
    IControl* ControlUnderPointer(bool capture, bool mouseOver, int64_t touchId, float x, float y);
    // Returns an index, not a control.
    int HitTestControlList(bool mouseOver, float x, float y) const;
    // The pointer handlers take lists, so several touches arrive in one call.
    void OnMouseDown(const IMouseInfoList& list);
    void OnMouseUp(const IMouseInfoList& list);
    void OnMouseDrag(const IMouseInfoList& list);
    void OnTouchCancelled(const IMouseInfoList& list);
    bool OnMouseDoubleClick(float x, float y, const IMouseMod& mod);
    bool OnMouseOver(float x, float y, const IMouseMod& mod);
    void OnMouseOut();
    bool OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
    bool OnKeyDown(float x, float y, const IKeyPress& key);
    bool OnKeyUp(float x, float y, const IKeyPress& key);
    void OnDrop(const char* path, float x, float y);
    void OnDropMultiple(const std::vector<const char*>& paths, float x, float y);
    void ClearMouseCapture();
    bool ControlIsCaptured(const IControl* control) const;
    // capturedMap is keyed by touch id; this overload is true while any pointer holds a control.
    bool ControlIsCaptured() const { return !capturedMap.empty(); }
    void OpenContextMenu(IControl* control, float x, float y);
    void OpenContextMenuAt(int index, float x, float y);
    void RecordParamUnderPoint(float x, float y);
    int TakeRecordedParam();
    void ResizeFromCornerDrag(float x, float y);
    void EndCornerResize();
    void SetResizingInProgress(bool on) { resizingInProgress = on; }
    // Only reports the flag that SetResizingInProgress sets.
    bool IsResizingInProgress() const { return resizingInProgress; }
    // Takes the handler by value and moves it into keyHandler.
    void SetKeyHandlerFunc(KeyHandlerFunc func) { keyHandler = std::move(func); }
    void SetMouseOverEnabled(bool on) { mouseOverEnabled = on; }
    void SetMultiTouch(bool on) { multiTouch = on; }
    bool GetMultiTouch() const { return multiTouch; }
    IControl* GetMouseOverControl() const { return mouseOverControl; }
    int GetMouseOverIdx() const { return mouseOverIdx; }
    // Writes the stored press point into the two reference arguments.
    void GetMouseDownPoint(float& x, float& y) const;
    // Reads cursorHidden, which SetCursorHidden implementations keep current.
    bool IsCursorHidden() const { return cursorHidden; }
    // inTextEntry is null while no entry is open.
    IControl* GetControlInTextEntry() const { return inTextEntry; }
    // A cancelled entry: no value goes to the control that was edited.
    void ForgetTextEntry() { inTextEntry = nullptr; }
    // inPopupMenu is null while no menu is open.
    IControl* GetControlInPopupMenu() const { return inPopupMenu; }

    // ---- Context services ----
    ICanvasEditorDelegate& GetDelegate() const { return delegate; }
    int Width() const { return width; }
    int Height() const { return height; }
    int FPS() const { return fps; }
    float GetDrawScale() const { return drawScale; }
    float GetScreenScale() const { return screenScale; }
    // A canvas 400 wide and 300 high gives (0, 0, 400, 300).
    IRECT GetBounds() const { return {0.f, 0.f, float(width), float(height)}; }
    // minScale and maxScale start at 0.5 and 4.
    void SetScaleLimits(float a, float b);
    void SetLayoutOnResize(bool on) { layoutOnResize = on; }
    void Resize(int w, int h, float scale, bool needsPlatformResize);
    void SetScreenScale(float scale);
    void OpenValueEntry(IControl* control, const IRECT& bounds, int valIdx);
    void BeginTextEntry(IControl* control, const IText& text, const IRECT& bounds,
                        const char* initial, int valIdx);
    void ApplyTextEntryValue(const char* text);
    // While the in-panel menu is busy with another menu, this one is answered at once
    // without a choice.
    void OpenPopupMenu(IControl* control, IPopupMenu& menu, const IRECT& bounds, int valIdx,
                       bool isContext);
    // Opens the menu with isContext false.
    void OpenPopupMenuNonContext(IControl* control, IPopupMenu& menu, const IRECT& bounds,
                                 int valIdx) {
        OpenPopupMenu(control, menu, bounds, valIdx, false);
    }
    void ApplyPopupMenuChoice(IPopupMenu* result);
    void ForwardPopupMenuEvent();
    void ShowValueBubble(IControl* control, const char* text, int direction, float x, float y,
                         const IRECT& minContent);
    // The dark flag is an int, the same type appearanceCallback takes.
    void OnAppearanceChanged(int dark);
    void SetAppearanceCallback(std::function<void(int)> func) {
        appearanceCallback = std::move(func);
    }
    // A reference to the member promptMenu, which lives as long as the canvas.
    IPopupMenu& GetPromptMenu() { return promptMenu; }
    const std::vector<int>& GetGestureKinds() const { return gestureKinds; }

    // Debug builds check that the context is used on the thread that made it.
    void AssertMainThread() const;

protected:
    // Set by the constructor and never reseated.
    ICanvasEditorDelegate& delegate;
    int width;
    int height;
    int fps;
    // screenScale starts at 1 and drawScale comes from the constructor; GetTotalScale multiplies
    // them.
    float screenScale = 1.f;
    float drawScale;
    // The defaults that SetScaleLimits replaces.
    float minScale = 0.5f;
    float maxScale = 4.f;
    bool layoutOnResize = false;
    int resizerMode = 0;
    int cursorShape = 0;
    bool cursorHidden = false;
    bool cursorLocked = false;
    bool tabletInput = false;
    // The cursor position starts at -1 for both coordinates.
    float lastCursorX = -1.f;
    float lastCursorY = -1.f;
    // Null until set.
    void* platformContext = nullptr;
    VxString resourceSubPath;
    std::function<void(int)> appearanceCallback;

private:
    void DetachFromLinks(IControl* control);
    void ForgetControl(IControl* control);
    void AttachSpecial(IControl* control);
    bool ClipToAncestors(const IControl* control, IRECT& clip, float scale) const;
    // The control's clip within rect; false when it draws nothing there.
    bool ClipOf(const IControl* control, const IRECT& rect, float scale, IRECT& clip) const;
    void DrawClipped(IControl* control, const IRECT& clip);
    IRECT DirtyRectOf(const IControl* control) const;
    void BeginParamChanges(const IControl* control);
    // Parameters bound to the control's slots, read before handlers that may delete it.
    static std::vector<int> BoundParams(const IControl* control);
    void UpdateMouseOver(float x, float y, const IMouseMod& mod);
    // Takes ownership of the font through its unique_ptr argument.
    bool KeepRegisteredFont(const char* fontID, std::unique_ptr<PlatformFont> font);
    void DrawSVGShapes(const svg::Image& image, const IBlendSetting* blend,
                       const IColor* strokeColor, const IColor* fillColor);
    void ShowBubbleOn(IBubbleControl& bubble, IControl* control, const char* text, int direction,
                      float x, float y, const IRECT& minContent, int64_t touchId);
    void InsertBackground(IControl* control, bool runHooks);
    void RequestNativeSize(bool needsPlatformResize);
    // A menu's result to the control that opened it; its parameter gestures end.
    void DeliverMenuChoice(IControl* control, IPopupMenu* result, int valIdx, bool isContext);
    // Caches a freshly decoded bitmap at the target scale, or a rescaled copy of it.
    IBitmapHandle KeepLoadedBitmap(APIBitmap* bitmap, std::unique_ptr<APIBitmap> fresh,
                                   const char* name, int nFrames, bool framesHorizontal,
                                   int target);
    // The stroke and fill styles default to their default-constructed values.
    void StrokeSolid(const IColor& color, float thickness, const IBlendSetting* blend,
                     const IStrokeStyle& style = IStrokeStyle());
    void FillSolid(const IColor& color, const IBlendSetting* blend,
                   const IFillStyle& style = IFillStyle());

    // Control list.
    VxPointerList<IControl> controls;
    // Maps tags to controls.
    std::unordered_map<int, IControl*> tagMap;
    // Each special control is held by a raw pointer, null until attached.
    ICornerResizerControl* cornerResizer = nullptr;
    VxPointerList<IBubbleControl> bubbleControls;
    IPopupMenuControl* popupMenuControl = nullptr;
    IFPSDisplayControl* fpsDisplay = nullptr;
    ITextEntryControl* textEntryControl = nullptr;
    // Read through GetFrameRateRect.
    IRECT fpsRect;
    // Off until SetTooltipsEnabled turns it on.
    bool tooltipsEnabled = false;

    // Drawing.
    std::function<void()> frameCallback;
    std::function<void()> frameWanted;
    // Off by default, as SetDrawUnionOfDirtyRects sets it.
    bool drawUnionOfDirtyRects = false;
    bool skipHiddenControls = true;
    // Counted over the canvas's whole life and never reset here.
    int skippedDraws = 0;
    // Kept as a member vector.
    std::vector<IControl*> drawOrder;
    // Starts true, so the first tick walks the controls; until a tick finds everything clean,
    // NoteControlDirty calls no frameWanted.
    bool mayBeDirty = true;
    double lastFrameTime = 0.0;
    IAffineMatrix transform;
    // Holds the matrices PathMatrixPush saves; TransformStackDepth is its size.
    std::deque<IAffineMatrix> transformStack;
    IRECT clipRect;
    // Shared owners of the layers; DropLayerTargets clears it.
    std::deque<ILayerPtr> layerStack;

    // Events.
    std::unordered_map<int64_t, IControl*> capturedMap;
    IControl* mouseOverControl = nullptr;
    // -1 while the pointer is over no control.
    int mouseOverIdx = -1;
    float mouseDownX = -1.f;
    float mouseDownY = -1.f;
    // ForgetTextEntry nulls this, so no value is delivered to the control that was being edited.
    IControl* inTextEntry = nullptr;
    int textEntryValIdx = -1;
    // The popup menu's control, value index and context flag are kept together here.
    IControl* inPopupMenu = nullptr;
    int popupValIdx = -1;
    bool isContextMenu = false;
    IPopupMenu promptMenu;
    KeyHandlerFunc keyHandler;
    // -1 while nothing is recorded.
    int recordedParamIdx = -1;
    bool mouseOverEnabled = false;
    bool multiTouch = false;
    bool resizingInProgress = false;
    // Gesture kinds are kept in a vector, and the regions and their callbacks in separate
    // containers.
    std::vector<int> gestureKinds;
    IRECTList gestureRegions;
    std::unordered_map<int, GestureFunc> gestureRegionFuncs;

    // A default member initializer, evaluated when the constructor runs, so it holds the thread
    // that built the canvas.
    std::thread::id mainThread = std::this_thread::get_id();
};

} // namespace vx::ui
