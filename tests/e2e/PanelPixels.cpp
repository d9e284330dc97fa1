/*
 * Reads a rectangle of the panel back from an X window as raw pixel values, and compares two such
 * reads. Grab opens a display connection of its own, which the unique_ptr closes on every return
 * path. It takes the panel's scale from the window's width over 1920 and places the panel at the
 * window's bottom. It then turns the panel-unit rectangle into window pixels clipped to the
 * window, and copies each pixel. DifferenceFrom counts the positions whose values differ.
 */
#include "tests/e2e/PanelPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace e2e {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

} // namespace

std::optional<PanelPixels> PanelPixels::Grab(unsigned long window, PanelArea rect) {
    // A connection of its own: a grab must not disturb the harness's.
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), window, &attributes) || attributes.width < 16)
        return std::nullopt;
    const double scale = attributes.width / kPanelWidth;
    // For a window 960 wide and 700 high, the scale is 0.5 and the panel's top is 700 - 600 = 100;
    // the + 0.5 rounds the scaled height.
    const int panelTop = attributes.height - int(kPanelHeight * scale + 0.5);
    // Worked on kStatusRow at scale 0.5: x 330, y 100 + 2 = 102 (2.5 truncated), width 200, height
    // 34.
    const int x = int(rect.left * scale);
    const int y = panelTop + int(rect.top * scale);
    // The width and height are clipped to the window's right and bottom edges, so XGetImage is
    // never asked for pixels outside the window.
    const int width = std::min(int((rect.right - rect.left) * scale), attributes.width - x);
    const int height = std::min(int((rect.bottom - rect.top) * scale), attributes.height - y);
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        return std::nullopt;
    XImage* image = XGetImage(display.get(), window, x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    PanelPixels grab;
    grab.mWidth = width;
    grab.mHeight = height;
    grab.mPixels.reserve(std::size_t(width) * std::size_t(height));
    // The pixels are stored row by row, so pixel (column, row) sits at row * width + column.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            grab.mPixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return grab;
}

double PanelPixels::DifferenceFrom(const PanelPixels& other) const {
    // A mismatch in size, or an empty grab, counts as every pixel differing.
    if (mWidth != other.mWidth || mHeight != other.mHeight || mPixels.empty())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < mPixels.size(); ++i)
        differing += mPixels[i] != other.mPixels[i];
    return double(differing) / double(mPixels.size());
}

} // namespace e2e
