/*
 * A canvas for tests that draws nothing itself; each call a test may check is logged as one
 * space-joined text line in calls through Record. The shape, SVG and rotated-bitmap draws also go
 * on to ICanvas, while path, text and bitmap-region calls are only logged. Message boxes, file
 * dialogs, colour pickers, text entry and popup menus take their answers from queues or fields the
 * test fills beforehand. Message-box completions can be held until AnswerMessageBox. Fonts and
 * bitmaps are fakes; images are only probed for their size, and text is measured at half its size
 * per byte.
 */
#include "tests/support/RecordingCanvas.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <utility>

#include <cstdio>
#include <cstring>

namespace vx::test {

using namespace ui;

namespace {

// Takes APIBitmap's constructors as they are; it holds sizes and scales but no pixels.
class FakeBitmap : public APIBitmap {
public:
    using APIBitmap::APIBitmap;
};

// liveFonts rises on construction and falls on destruction, so it always equals the number of
// FakeFonts alive.
class FakeFont : public PlatformFont {
public:
    FakeFont() { ++RecordingCanvas::liveFonts; }
    ~FakeFont() override { --RecordingCanvas::liveFonts; }
};

// Parts are joined with single spaces, and empty parts still count: {"a", "", "b"} gives "a  b",
// but a leading empty part adds no space.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out += " ";
        out += p;
    }
    return out;
}

} // namespace

RecordingCanvas::~RecordingCanvas() {
    RemoveAllControls(); // controls may call back into the derived part while going
}

std::string RecordingCanvas::Num(double v) {
    char buf[32];
    // The %g format keeps six significant digits, so 0.1f prints as 0.1 and 1234567 as
    // 1.23457e+06. Mapping any zero to 0.0 keeps -0 out of the log.
    std::snprintf(buf, sizeof buf, "%g", v == 0.0 ? 0.0 : v);
    return buf;
}

std::string RecordingCanvas::Str(const IColor& c) {
    // The colour is written in the order A, R, G, B.
    return Num(c.A) + "," + Num(c.R) + "," + Num(c.G) + "," + Num(c.B);
}

std::string RecordingCanvas::Str(const IRECT& r) {
    return Num(r.L) + "," + Num(r.T) + "," + Num(r.R) + "," + Num(r.B);
}

std::string RecordingCanvas::Str(const IBlendSetting* b) {
    // A null blend is written as "-", so calls with and without a blend can be told apart.
    return b ? "b(" + Num(b->type) + "," + Num(b->weight) + ")" : "-";
}

std::vector<std::string> RecordingCanvas::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    return out;
}

void RecordingCanvas::DrawLine(const IColor& c, float x1, float y1, float x2, float y2,
                               const IBlendSetting* b, float t) {
    // Each drawing override records first and only then calls ICanvas. Its line therefore comes in
    // calls before anything the base class does for it.
    Record(Join({"DrawLine", Str(c), Num(x1), Num(y1), Num(x2), Num(y2), Str(b), Num(t)}));
    ICanvas::DrawLine(c, x1, y1, x2, y2, b, t);
}

void RecordingCanvas::DrawTriangle(const IColor& c, float x1, float y1, float x2, float y2,
                                   float x3, float y3, const IBlendSetting* b, float t) {
    Record(Join({"DrawTriangle", Str(c), Num(x1), Num(y1), Num(x2), Num(y2), Num(x3), Num(y3),
                 Str(b), Num(t)}));
    ICanvas::DrawTriangle(c, x1, y1, x2, y2, x3, y3, b, t);
}

void RecordingCanvas::DrawRect(const IColor& c, const IRECT& r, const IBlendSetting* b, float t) {
    Record(Join({"DrawRect", Str(c), Str(r), Str(b), Num(t)}));
    ICanvas::DrawRect(c, r, b, t);
}

void RecordingCanvas::DrawRoundRectCorners(const IColor& c, const IRECT& r, float tl, float tr,
                                           float bl, float br, const IBlendSetting* b, float t) {
    Record(Join({"DrawRoundRectCorners", Str(c), Str(r), Num(tl), Num(tr), Num(bl), Num(br), Str(b),
                 Num(t)}));
    ICanvas::DrawRoundRectCorners(c, r, tl, tr, bl, br, b, t);
}

void RecordingCanvas::DrawEllipse(const IColor& c, const IRECT& r, const IBlendSetting* b,
                                  float t) {
    Record(Join({"DrawEllipse", Str(c), Str(r), Str(b), Num(t)}));
    ICanvas::DrawEllipse(c, r, b, t);
}

void RecordingCanvas::FillTriangle(const IColor& c, float x1, float y1, float x2, float y2,
                                   float x3, float y3, const IBlendSetting* b) {
    Record(Join(
        {"FillTriangle", Str(c), Num(x1), Num(y1), Num(x2), Num(y2), Num(x3), Num(y3), Str(b)}));
    ICanvas::FillTriangle(c, x1, y1, x2, y2, x3, y3, b);
}

void RecordingCanvas::FillRect(const IColor& c, const IRECT& r, const IBlendSetting* b) {
    Record(Join({"FillRect", Str(c), Str(r), Str(b)}));
    ICanvas::FillRect(c, r, b);
}

void RecordingCanvas::FillRoundRectCorners(const IColor& c, const IRECT& r, float tl, float tr,
                                           float bl, float br, const IBlendSetting* b) {
    Record(
        Join({"FillRoundRectCorners", Str(c), Str(r), Num(tl), Num(tr), Num(bl), Num(br), Str(b)}));
    ICanvas::FillRoundRectCorners(c, r, tl, tr, bl, br, b);
}

void RecordingCanvas::FillCircle(const IColor& c, float cx, float cy, float r,
                                 const IBlendSetting* b) {
    Record(Join({"FillCircle", Str(c), Num(cx), Num(cy), Num(r), Str(b)}));
    ICanvas::FillCircle(c, cx, cy, r, b);
}

void RecordingCanvas::FillEllipse(const IColor& c, const IRECT& r, const IBlendSetting* b) {
    Record(Join({"FillEllipse", Str(c), Str(r), Str(b)}));
    ICanvas::FillEllipse(c, r, b);
}

void RecordingCanvas::DrawArc(const IColor& c, float cx, float cy, float r, float a1, float a2,
                              const IBlendSetting* b, float t) {
    Record(Join({"DrawArc", Str(c), Num(cx), Num(cy), Num(r), Num(a1), Num(a2), Str(b), Num(t)}));
    ICanvas::DrawArc(c, cx, cy, r, a1, a2, b, t);
}

void RecordingCanvas::DrawCircle(const IColor& c, float cx, float cy, float r,
                                 const IBlendSetting* b, float t) {
    Record(Join({"DrawCircle", Str(c), Num(cx), Num(cy), Num(r), Str(b), Num(t)}));
    ICanvas::DrawCircle(c, cx, cy, r, b, t);
}

void RecordingCanvas::FillArc(const IColor& c, float cx, float cy, float r, float a1, float a2,
                              const IBlendSetting* b) {
    Record(Join({"FillArc", Str(c), Num(cx), Num(cy), Num(r), Num(a1), Num(a2), Str(b)}));
    ICanvas::FillArc(c, cx, cy, r, a1, a2, b);
}

void RecordingCanvas::DrawDashedLine(const IColor& c, float x1, float y1, float x2, float y2,
                                     const IBlendSetting* b, float t, float dash) {
    Record(Join(
        {"DrawDashedLine", Str(c), Num(x1), Num(y1), Num(x2), Num(y2), Str(b), Num(t), Num(dash)}));
    ICanvas::DrawDashedLine(c, x1, y1, x2, y2, b, t, dash);
}

void RecordingCanvas::DrawConvexPolygon(const IColor& c, const float* x, const float* y, int n,
                                        const IBlendSetting* b, float t) {
    // Only the point count is logged, not the points.
    Record(Join({"DrawConvexPolygon", Str(c), Num(n), Str(b), Num(t)}));
    ICanvas::DrawConvexPolygon(c, x, y, n, b, t);
}

void RecordingCanvas::FillConvexPolygon(const IColor& c, const float* x, const float* y, int n,
                                        const IBlendSetting* b) {
    Record(Join({"FillConvexPolygon", Str(c), Num(n), Str(b)}));
    ICanvas::FillConvexPolygon(c, x, y, n, b);
}

void RecordingCanvas::DrawGrid(const IColor& c, const IRECT& r, float w, float h,
                               const IBlendSetting* b, float t) {
    Record(Join({"DrawGrid", Str(c), Str(r), Num(w), Num(h), Str(b), Num(t)}));
    ICanvas::DrawGrid(c, r, w, h, b, t);
}

void RecordingCanvas::DrawData(const IColor& c, const IRECT& r, const float* y, int n,
                               const float* x, const IBlendSetting* b, float t,
                               const IColor* fill) {
    // Only the point count is logged, and a missing fill is written as "-".
    Record(Join({"DrawData", Str(c), Str(r), Num(n), Str(b), Num(t), fill ? Str(*fill) : "-"}));
    ICanvas::DrawData(c, r, y, n, x, b, t, fill);
}

void RecordingCanvas::DrawSVG(const ISVGHandle& svg, const IRECT& r, const IBlendSetting* b,
                              const IColor* stroke, const IColor* fill) {
    std::string call = Join({"DrawSVG", Str(r), Str(b)});
    // Stroke and fill are appended only when given, so a plain draw ends at the blend.
    if (stroke)
        call += " stroke " + Str(*stroke);
    if (fill)
        call += " fill " + Str(*fill);
    Record(call);
    ICanvas::DrawSVG(svg, r, b, stroke, fill);
}

void RecordingCanvas::DrawRotatedSVG(const ISVGHandle& svg, float cx, float cy, float w, float h,
                                     double angle, const IBlendSetting* b) {
    Record(Join({"DrawRotatedSVG", Num(cx), Num(cy), Num(w), Num(h), Num(angle), Str(b)}));
    ICanvas::DrawRotatedSVG(svg, cx, cy, w, h, angle, b);
}

void RecordingCanvas::DrawRotatedBitmap(const IBitmapHandle& bmp, float cx, float cy, double angle,
                                        const IBlendSetting* b) {
    Record(Join({"DrawRotatedBitmap", bmp.name.Get(), Num(cx), Num(cy), Num(angle), Str(b)}));
    ICanvas::DrawRotatedBitmap(bmp, cx, cy, angle, b);
}

bool RecordingCanvas::RunColorPicker(IColor& color, const char* title,
                                     ColorPickerCompletion completion) {
    Record(Join({"RunColorPicker", Str(color), title ? title : ""}));
    // With no queued answer the colour is left as it was and false is returned. Otherwise the
    // colour is set at once, and the completion is kept in pendingColorAnswer, replacing any one
    // kept before.
    if (colorPickerAnswers.empty())
        return false;
    const IColor answer = colorPickerAnswers.front();
    colorPickerAnswers.pop_front();
    color = answer;
    if (completion)
        pendingColorAnswer = [completion, answer] { completion(answer); };
    return true;
}

bool RecordingCanvas::AnswerTextEntry() {
    if (textEntryAnswers.empty())
        return false;
    const std::string text = textEntryAnswers.front();
    textEntryAnswers.pop_front();
    // The queued text goes in as if the user had typed it; with an empty queue this returns false
    // and nothing changes.
    ApplyTextEntryValue(text.c_str());
    return true;
}

void RecordingCanvas::DrawBitmapRegion(const IBitmapHandle& bmp, const IRECT& dest, int sx, int sy,
                                       const IBlendSetting* b) {
    // Only logged; ICanvas is not called for this one.
    Record(Join({"DrawBitmapRegion", bmp.name.Get(), Str(dest), Num(sx), Num(sy), Str(b)}));
}

bool RecordingCanvas::IsImageExtensionSupported(const char* ext) const {
    // Only the exact lowercase "png" and "jpg" match; a null extension gives false.
    return ext && (std::strcmp(ext, "png") == 0 || std::strcmp(ext, "jpg") == 0);
}

void RecordingCanvas::PathAddArc(float cx, float cy, float r, float a1, float a2, int winding) {
    // The path calls are only logged and build no path.
    Record(Join({"PathAddArc", Num(cx), Num(cy), Num(r), Num(a1), Num(a2), Num(winding)}));
}

void RecordingCanvas::PathAddMove(float x, float y) {
    Record(Join({"PathAddMove", Num(x), Num(y)}));
}

void RecordingCanvas::PathAddLine(float x, float y) {
    Record(Join({"PathAddLine", Num(x), Num(y)}));
}

void RecordingCanvas::PathAddCubic(float a, float b, float c, float d, float e, float f) {
    Record(Join({"PathAddCubic", Num(a), Num(b), Num(c), Num(d), Num(e), Num(f)}));
}

void RecordingCanvas::PathAddQuad(float a, float b, float c, float d) {
    Record(Join({"PathAddQuad", Num(a), Num(b), Num(c), Num(d)}));
}

void RecordingCanvas::PathStrokeCurrent(const IFillPattern& p, float t, const IStrokeStyle& s,
                                        const IBlendSetting* b) {
    // Only the first stop's colour and the dash count are logged.
    Record(Join({"PathStrokeCurrent", Str(p.stops[0].color), Num(t), Num(s.dashCount), Str(b)}));
}

void RecordingCanvas::PathFillCurrent(const IFillPattern& p, const IFillStyle& s,
                                      const IBlendSetting* b) {
    Record(
        Join({"PathFillCurrent", Str(p.stops[0].color), Num(s.fillRule), Num(s.keepPath), Str(b)}));
}

void RecordingCanvas::PathSetTransform(const IAffineMatrix& m) {
    Record(Join(
        {"PathSetTransform", Num(m.xx), Num(m.yx), Num(m.xy), Num(m.yy), Num(m.tx), Num(m.ty)}));
}

void RecordingCanvas::SetClipRect(const IRECT& r) {
    Record(Join({"SetClipRect", Str(r)}));
}

void RecordingCanvas::QueryMousePosition(float& x, float& y) const {
    // Returns the last position set by WarpMouseCursor or by the test through mouseX and mouseY.
    x = mouseX;
    y = mouseY;
}

void RecordingCanvas::SetCursorHidden(bool hide, bool lock) {
    Record(Join({"SetCursorHidden", Num(hide), Num(lock)}));
    // Only hide is kept; lock is logged but not stored.
    cursorHidden = hide;
}

int RecordingCanvas::SetCursorShape(int kind) {
    Record(Join({"SetCursorShape", Num(kind)}));
    return ICanvas::SetCursorShape(kind);
}

void RecordingCanvas::WarpMouseCursor(float x, float y) {
    Record(Join({"WarpMouseCursor", Num(x), Num(y)}));
    mouseX = x;
    mouseY = y;
}

bool RecordingCanvas::ReadClipboardText(VxString& out) {
    // out is set even when the clipboard is empty; false then says there was no text.
    out.SetBounded(clipboard.Get());
    return clipboard.GetLength() > 0;
}

bool RecordingCanvas::WriteClipboardText(const char* utf8) {
    clipboard.SetBounded(utf8);
    return true;
}

EMsgBoxResult RecordingCanvas::RunMessageBox(const char* text, const char* caption,
                                             EMsgBoxButtons buttons, MsgBoxCompletion completion) {
    // Mouse capture is cleared before anything else. The box's text and a StandingCall are pushed
    // at the same index, and the StandingCall holds the index of the line just recorded.
    ClearMouseCapture();
    Record(Join({"RunMessageBox", text, caption, Num(static_cast<int>(buttons))}));
    standingMessageBoxes.emplace_back(text ? text : "");
    const int id = nextBoxId++;
    standingCalls.push_back(
        {id, calls.size() - 1, caption ? caption : "", static_cast<int>(buttons)});
    // The hook is taken out before it runs. A box opened inside it therefore does not run it
    // again, and it sees this box as still standing.
    if (const std::function<void()> loop = std::exchange(whileNextBoxStands, nullptr))
        loop();
    // With no queued answer the box answers OK.
    EMsgBoxResult result = EMsgBoxResult::OK;
    if (!messageBoxAnswers.empty()) {
        result = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
    }
    // Held answers keep the box standing and return None. The completion and the box id are queued
    // in the same order, and AnswerMessageBox later pairs them.
    if (messageBoxAnswersLater) {
        pendingMessageBoxAnswers.push_back([completion, result] {
            if (completion)
                completion(result);
        });
        pendingBoxIds.push_back(id);
        return EMsgBoxResult::None;
    }
    // The box is taken down before its completion runs, so the completion no longer sees it
    // standing.
    TakeDownBox(id);
    if (completion)
        completion(result);
    return result;
}

bool RecordingCanvas::ReplaceMessageBoxText(const char* shown, const char* text) {
    const std::string was = shown ? shown : "";
    // Searches from the newest box down and changes only the first one whose text matches.
    // standingCalls is read at the same index because the two vectors are kept in step.
    for (std::size_t i = standingMessageBoxes.size(); i-- > 0;) {
        if (standingMessageBoxes[i] != was)
            continue;
        standingMessageBoxes[i] = text ? text : "";
        const StandingCall& call = standingCalls[i];
        // The log may have been cleared since the box was shown.
        if (call.at < calls.size() && calls[call.at].starts_with("RunMessageBox " + was))
            calls[call.at] = Join({"RunMessageBox", standingMessageBoxes[i].c_str(),
                                   call.caption.c_str(), Num(call.buttons)});
        return true;
    }
    return false;
}

bool RecordingCanvas::AnswerMessageBox() {
    if (pendingMessageBoxAnswers.empty())
        return false;
    // The answer is moved out and popped before it runs. A completion that opens or holds another
    // box then queues behind it, and the queue is not changed under the running call.
    const std::function<void()> answer = std::move(pendingMessageBoxAnswers.front());
    pendingMessageBoxAnswers.pop_front();
    if (!pendingBoxIds.empty()) {
        TakeDownBox(pendingBoxIds.front());
        pendingBoxIds.pop_front();
    }
    answer();
    return true;
}

void RecordingCanvas::TakeDownBox(int id) {
    // Both vectors are erased at the same index to keep them in step; an id that is no longer
    // standing changes nothing.
    for (std::size_t i = 0; i < standingCalls.size(); ++i)
        if (standingCalls[i].id == id) {
            standingCalls.erase(standingCalls.begin() + std::ptrdiff_t(i));
            standingMessageBoxes.erase(standingMessageBoxes.begin() + std::ptrdiff_t(i));
            return;
        }
}

void RecordingCanvas::RunFileDialog(VxString& fileName, VxString& dir, EFileAction action,
                                    const char* extensions, FileDialogCompletion completion) {
    Record(Join({"RunFileDialog", Num(static_cast<int>(action)), extensions ? extensions : ""}));
    // The name the dialog was opened with is kept so a test can check it.
    fileDialogStartNames.emplace_back(fileName.Get());
    if (const std::function<void()> loop = std::exchange(whileNextFileDialogStands, nullptr))
        loop();
    // The name is cleared first, so with no queued answer the dialog behaves as cancelled: the
    // name is empty and dir is left untouched.
    fileName.SetBounded("");
    if (!fileDialogAnswers.empty()) {
        const std::string path = fileDialogAnswers.front();
        fileDialogAnswers.pop_front();
        fileName.SetBounded(path.c_str());
        // The answer becomes the whole name, and dir takes everything up to and including the last
        // slash. "/tmp/a/b.ini" gives the dir "/tmp/a/", and a path with no slash gives an empty
        // dir.
        const size_t slash = path.rfind('/');
        dir.SetBounded(slash == std::string::npos ? "" : path.substr(0, slash + 1).c_str());
    }
    if (completion)
        completion(fileName, dir);
}

void RecordingCanvas::RunFolderDialog(VxString& dir, FileDialogCompletion completion) {
    VxString none;
    // Goes through RunFileDialog with an empty name, Open and no extensions, so a folder dialog is
    // logged as a RunFileDialog line and uses the same queue and hook. The whole answered path
    // then replaces dir.
    RunFileDialog(none, dir, EFileAction::Open, "", nullptr);
    dir.SetBounded(none.Get());
    if (completion)
        completion(none, dir);
}

bool RecordingCanvas::OpenInBrowser(const char* url) {
    Record(Join({"OpenInBrowser", url}));
    // The test decides through browserOpens whether opening succeeds.
    return browserOpens;
}

int RecordingCanvas::liveFonts = 0;

std::unique_ptr<PlatformFont> RecordingCanvas::FontFromResourceFile(const char*, const char* file) {
    // The three font sources give a FakeFont only for a non-empty file name, data or family;
    // otherwise they give null.
    return file && *file ? std::make_unique<FakeFont>() : nullptr;
}

std::unique_ptr<PlatformFont> RecordingCanvas::FontFromMemory(const char*, const void* data,
                                                              int size) {
    return data && size > 0 ? std::make_unique<FakeFont>() : nullptr;
}

std::unique_ptr<PlatformFont> RecordingCanvas::FontFromFamilyStyle(const char*, const char* family,
                                                                   const char*) {
    return family && *family ? std::make_unique<FakeFont>() : nullptr;
}

bool RecordingCanvas::RegisterFont(const char* fontID, const PlatformFont&) {
    Record(Join({"RegisterFont", fontID}));
    // The test decides through fontsRegister whether registering succeeds.
    return fontsRegister;
}

void RecordingCanvas::CachePlatformFont(const char* fontID, std::unique_ptr<PlatformFont> font) {
    // cachedFonts and fontCache grow together, so index i of one matches index i of the other.
    cachedFonts.push_back(fontID);
    fontCache.push_back(std::move(font));
}

void RecordingCanvas::ShowNativeTextEntry(int paramIdx, const IText&, const IRECT& bounds,
                                          int length, const char* initial) {
    Record(Join({"ShowNativeTextEntry", Num(paramIdx), Str(bounds), Num(length), initial}));
}

IPopupMenu* RecordingCanvas::ShowNativePopupMenu(IPopupMenu& menu, bool& answersLater,
                                                 const IRECT& bounds) {
    Record(Join({"ShowNativePopupMenu", Num(menu.NItems()), Str(bounds)}));
    // lastNativeMenu keeps the menu so a test can answer it later. The choice is set on the menu
    // even when negative, but the menu comes back only for a choice of 0 or more.
    lastNativeMenu = &menu;
    answersLater = nativeMenuAnswersLater;
    menu.SetChosenItemIdx(nativeMenuChoice);
    return nativeMenuChoice >= 0 ? &menu : nullptr;
}

std::unique_ptr<APIBitmap> RecordingCanvas::DecodeImageFile(const char* path, int scale, int,
                                                            const char*) {
    ++decodeCount;
    // stbi_info reads only the image header for width and height, so the fake bitmap has the
    // file's size and no pixels. A file it cannot read gives null, which still counts as a decode
    // and is still listed.
    decodedPaths.push_back(path);
    int w = 0, h = 0, comp = 0;
    if (!stbi_info(path, &w, &h, &comp))
        return nullptr;
    return std::make_unique<FakeBitmap>(w, h, float(scale), 1.f);
}

std::unique_ptr<APIBitmap> RecordingCanvas::DecodeImageData(const char*, const void* data, int size,
                                                            int scale) {
    // Counted like a file decode, but nothing is added to decodedPaths.
    ++decodeCount;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), size, &w, &h, &comp))
        return nullptr;
    return std::make_unique<FakeBitmap>(w, h, float(scale), 1.f);
}

std::unique_ptr<APIBitmap>
RecordingCanvas::CreateOffscreenBitmap(int w, int h, bool, float screenScale, float drawScale) {
    Record(Join({"CreateOffscreenBitmap", Num(w), Num(h), Num(screenScale), Num(drawScale)}));
    return std::make_unique<FakeBitmap>(w, h, screenScale, drawScale);
}

void RecordingCanvas::ReadLayerPixels(const IOffscreenLayer& layer, VxHeapBuf& out) {
    // The buffer is four bytes per pixel of the layer's bitmap, or empty with no bitmap. It is
    // zeroed and then filled from layerPixels as far as both reach: for a 2 by 2 layer and 10
    // bytes of layerPixels, the last 6 of 16 bytes stay 0.
    const int size = layer.bitmap ? layer.bitmap->width * layer.bitmap->height * 4 : 0;
    out.Resize(size);
    if (size > 0) {
        std::memset(out.Get(), 0, static_cast<size_t>(size));
        std::memcpy(out.Get(), layerPixels.data(), std::min(layerPixels.size(), size_t(size)));
    }
}

void RecordingCanvas::ApplyLayerShadow(IOffscreenLayer&, const VxHeapBuf& mask,
                                       const ILayerShadow&) {
    const auto* bytes = static_cast<const uint8_t*>(mask.Get());
    // The mask bytes are copied into lastShadowMask, so a test can check the mask the layer
    // passed.
    lastShadowMask.assign(bytes, bytes + mask.GetSize());
    Record("ApplyLayerShadow");
}

APIBitmap* RecordingCanvas::MakeBitmap(int width, int height, float scale) {
    // Gives a fake bitmap with draw scale 1 and no pixels.
    return new FakeBitmap(width, height, scale, 1.f);
}

float RecordingCanvas::MeasureTextBounds(const IText& text, const char* str, IRECT& bounds) const {
    // The width is the byte count times half the text size. Each match of a two-byte kerningPair,
    // overlapping ones included because the search resumes one byte on, takes off kerningAdjust.
    // "AVAV" at size 10 with pair "AV" and adjust 1 gives 20 - 2 = 18.
    float w = float(std::strlen(str)) * text.size * 0.5f;
    if (kerningPair.size() == 2)
        for (const char* p = std::strstr(str, kerningPair.c_str()); p;
             p = std::strstr(p + 1, kerningPair.c_str()))
            w -= kerningAdjust;
    // The bounds keep their left and top, take the measured width, and take the text size as their
    // height.
    bounds = {bounds.L, bounds.T, bounds.L + w, bounds.T + text.size};
    return w;
}

void RecordingCanvas::DrawTextString(const IText& text, const char* str, const IRECT& bounds,
                                     const IBlendSetting* blend) {
    // Text is only logged, never drawn.
    Record(Join({"DrawTextString", str, Str(bounds), Num(text.size), Str(blend)}));
}

void RecordingCanvas::StartDrawFrame() {
    // Logged before the base runs, so "StartDrawFrame" comes ahead of anything the base does for
    // the frame.
    Record("StartDrawFrame");
    ICanvas::StartDrawFrame();
}

void RecordingCanvas::ResizeNativeView(bool flag) {
    // Only logged; no view is resized.
    Record(Join({"ResizeNativeView", Num(flag)}));
}

} // namespace vx::test
