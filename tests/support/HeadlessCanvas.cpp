/*
 * Renders the vector canvas without a window and reads its frames back. The constructor gives the
 * layer its device and presenter. Attach sizes the drawable in pixels and makes the draw context.
 * DrawFrame draws one frame through RunFrame, and LastFrame or WriteFramePNG read what the
 * presenter last showed. Fonts load from a resource file, memory or a family name; each cached one
 * is added to the shared descriptor cache and kept in fonts for as long as the canvas lives.
 */
#include "tests/support/HeadlessCanvas.h"

#include "framework/ICanvasEditorDelegate.h"
#include "render/canvas/CoreTextFont.h"
#include "render/canvas/FontDescriptorCache.h"
#include "tests/render/support/TestAssets.h"
#include "tests/support/RunFrame.h"

#include <algorithm>

namespace vx::test {

HeadlessCanvas::HeadlessCanvas(ui::ICanvasEditorDelegate& delegate, int width, int height,
                               float drawScale, float screenScale)
    : ICanvasVG(delegate, width, height, 60, drawScale) {
    this->screenScale = screenScale;
    layer->setDevice(device);
    layer->setPresenter(presenter);
    layer->presentsWithTransaction = true; // a frame is presented when DrawFrame returns
}

HeadlessCanvas::~HeadlessCanvas() {
    if (DrawContextHandle())
        DestroyDrawContext(); // while this object's platform part still exists
}

void HeadlessCanvas::Attach() {
    // The drawable is in device pixels: a 400 by 300 canvas at total scale 2 gets 800 by 600.
    const float s = GetTotalScale();
    layer->drawableSize = {size_t(float(Width()) * s), size_t(float(Height()) * s), 1};
    CreateDrawContext();
    SetScreenScale(GetScreenScale());
}

bool HeadlessCanvas::DrawFrame() {
    return RunFrame(*this);
}

std::vector<unsigned char> HeadlessCanvas::LastFrame(int* width, int* height) const {
    std::vector<unsigned char> pixels = presenter->lastFrame(width, height);
    // BGRA premultiplied to straight RGBA; through a pointer, as a checked
    // unoptimised build spent seconds a test in the vector's operator[].
    unsigned char* p = pixels.data();
    // Only whole pixels are walked; a trailing partial pixel is left as it was. Each pixel swaps B
    // and R. When the pixel is partly transparent, each colour is also divided by alpha with
    // rounding: alpha 128 and a stored 64 give (64*255+64)/128 = 128. Alpha 0 and 255 keep their
    // stored colour, and std::min caps a channel that exceeded its alpha at 255.
    for (unsigned char* const end = p + pixels.size() / 4 * 4; p != end; p += 4) {
        const unsigned a = p[3];
        unsigned b = p[0], g = p[1], r = p[2];
        if (a > 0 && a < 255) {
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
    }
    return pixels;
}

std::string HeadlessCanvas::WriteFramePNG(const std::string& name) const {
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = LastFrame(&w, &h);
    // With no frame yet, nothing is written and the result is an empty string.
    if (pixels.empty())
        return {};
    return render_test::write_test_png(name + ".png", w, h, 4, pixels.data());
}

std::unique_ptr<ui::PlatformFont> HeadlessCanvas::FontFromResourceFile(const char*,
                                                                       const char* fileName) {
    return ui::LoadFontFromResource(fileName, ResourceBundleId(), "");
}

std::unique_ptr<ui::PlatformFont> HeadlessCanvas::FontFromMemory(const char*, const void* data,
                                                                 int size) {
    return ui::LoadFontFromMemory(data, size);
}

std::unique_ptr<ui::PlatformFont>
HeadlessCanvas::FontFromFamilyStyle(const char*, const char* family, const char* style) {
    return ui::LoadFontFromFamily(family, ui::TextStyleFromName(style));
}

void HeadlessCanvas::CachePlatformFont(const char* fontID, std::unique_ptr<ui::PlatformFont> font) {
    // A null font is dropped, and nothing goes into the shared cache.
    if (!font)
        return;
    ui::SharedFontDescriptorCache().AddFont(fontID, *font);
    fonts.push_back(std::move(font));
}

void* AttachingHeadlessCanvas::AttachToParentWindow(void* parent) {
    Attach();
    // Attach, then layout, then Attach again: the second call sizes the drawable and draw context
    // from whatever width, height and scale the layout left.
    GetDelegate().RunLayoutFunc(this);
    Attach();
    return parent;
}

} // namespace vx::test
