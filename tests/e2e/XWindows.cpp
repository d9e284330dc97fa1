/*
 * Connects to the X server for end-to-end tests and works on the windows of the program under
 * test. It finds a window by title and _NET_WM_PID, reads a window's size, origin and pixels,
 * judges whether a window is painted, and fakes pointer moves and button presses through XTest.
 * Most methods give nothing or false when there is no connection, and Open polls until the server
 * answers. An error handler, installed once before the first connection, turns errors about
 * windows that have vanished into failed calls. AreaReader reads one fixed rectangle again and
 * again, through a shared-memory image when MIT-SHM attaches and through plain XGetImage
 * otherwise.
 */
#include "tests/e2e/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

namespace e2e {

namespace {

// The connection is carried as void*, so every Xlib call casts it back here.
Display* Dpy(void* display) {
    return static_cast<Display*>(display);
}

// Gives an empty string when WM_NAME is unset or unreadable, so such a window never matches a
// non-empty title.
std::string Title(Display* dpy, Window window) {
    XTextProperty property{};
    if (!XGetWMName(dpy, window, &property) || !property.value)
        return {};
    // nitems counts the bytes of an 8-bit name, so the copy ends at the name's length and not at a
    // terminator.
    std::string title(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return title;
}

// _NET_WM_PID, which GTK sets on its top-level windows; -1 when absent.
long WindowPid(Display* dpy, Window window) {
    // Only-if-exists is True: if no client ever interned the atom, no window can carry it, so -1
    // comes back without creating the atom.
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib hands format-32 data back as an array of long, so the cast matches on 64-bit hosts too;
    // any other format or item count leaves -1.
    if (XGetWindowProperty(dpy, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && items == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// The handler in place before ours; other errors still go to it, which by default is Xlib's
// handler that prints and exits.
XErrorHandler g_defaultHandler = nullptr;

// The program's windows come and go while a test walks them: a request about a
// window already gone fails and answers nothing, instead of ending the test.
// So does a copy of a window unmapped or resized since its size was read:
// the copy answers nothing and the caller reads again.
int IgnoreGoneWindows(Display* dpy, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        return 0;
    if (error->error_code == BadMatch && error->request_code == X_GetImage)
        return 0;
    // With no earlier handler, every other error is dropped as well.
    return g_defaultHandler ? g_defaultHandler(dpy, error) : 0;
}

Display* OpenDisplay() {
    // A static initializer runs once per process. This keeps XSetErrorHandler from ever returning
    // IgnoreGoneWindows itself, which would make the fallback call recurse.
    static const bool installed = [] {
        g_defaultHandler = XSetErrorHandler(&IgnoreGoneWindows);
        return true;
    }();
    (void)installed;
    // nullptr takes the server from DISPLAY; the result is null while that server is not yet up.
    return XOpenDisplay(nullptr);
}

} // namespace

// One attempt only; a null connection is left for Open to retry.
XDisplay::XDisplay() : mDisplay(OpenDisplay()) {}

// Returns true at once if the constructor connected; otherwise it retries every 100 ms, so a
// one-second timeout gives about ten more tries and a zero timeout gives none.
bool XDisplay::Open(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!mDisplay && std::chrono::steady_clock::now() < deadline) {
        // No connection, so no event can say the server has come up: polled.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mDisplay = OpenDisplay();
    }
    return mDisplay != nullptr;
}

XDisplay::~XDisplay() {
    if (mDisplay)
        XCloseDisplay(Dpy(mDisplay));
}

// Looks only at the root's direct children, in XQueryTree's bottom-to-top stacking order, and
// stops at the first viewable one whose title and pid both match exactly.
std::optional<unsigned long> XDisplay::FindWindow(const std::string& title, int pid) {
    Display* dpy = Dpy(mDisplay);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<unsigned long> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(dpy, children[i], &attributes) &&
            attributes.map_state == IsViewable && Title(dpy, children[i]) == title &&
            WindowPid(dpy, children[i]) == pid)
            found = children[i];
    }
    // XQueryTree may leave children null when the count is zero.
    if (children)
        XFree(children);
    return found;
}

// Looks at least once even with a zero timeout, because the search runs before the deadline check.
std::optional<unsigned long> XDisplay::WaitForWindow(const std::string& title, int pid,
                                                     std::chrono::milliseconds timeout) {
    if (!mDisplay)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto window = FindWindow(title, pid))
            return window;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // The poll's period, not a pause: the title and the pid are set by
        // the program in several requests, so the tree is looked at again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A window that has gone gives nothing: the handler swallows BadWindow and the call returns 0.
std::optional<WindowSize> XDisplay::Size(unsigned long window) {
    XWindowAttributes attributes{};
    if (!mDisplay || !XGetWindowAttributes(Dpy(mDisplay), window, &attributes))
        return std::nullopt;
    return WindowSize{attributes.width, attributes.height};
}

// The window's top-left corner in root coordinates; it is negative when the window reaches past
// the screen's top or left edge.
std::optional<std::pair<int, int>> XDisplay::Origin(unsigned long window) {
    if (!mDisplay)
        return std::nullopt;
    Display* dpy = Dpy(mDisplay);
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return std::nullopt;
    return std::pair{x, y};
}

// Returns how many distinct pixel values there are and the share of the most common one. For
// example, a 1920x1240 window at (0,-40) on a 1920x1200 screen gives left 0, top 40, and a read
// area of 1920x1200.
XDisplay::Colours XDisplay::Shades(unsigned long window, int grid) {
    const auto whole = Size(window);
    const auto origin = Origin(window);
    if (!whole || !origin)
        return {};
    // Only the part on the screen can be read: the panel at scale 1 with the
    // menu bar above it is taller than the display.
    Display* dpy = Dpy(mDisplay);
    const int screen = DefaultScreen(dpy);
    const int left = std::max(0, -origin->first), top = std::max(0, -origin->second);
    const WindowSize shown{std::min(whole->width, DisplayWidth(dpy, screen) - origin->first) - left,
                           std::min(whole->height, DisplayHeight(dpy, screen) - origin->second) -
                               top};
    // An empty Colours has zero distinct values, so ShowsArt and ShowsContent both answer false.
    if (shown.width < 8 || shown.height < 8)
        return {};
    XImage* image = XGetImage(dpy, window, left, top, unsigned(shown.width), unsigned(shown.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    // Every pixel, or the inner points of a grid x grid lattice.
    const int columns = grid ? grid : shown.width, rows = grid ? grid : shown.height;
    std::map<unsigned long, int> counts;
    int samples = 0;
    for (int y = grid ? 1 : 0; y < rows; ++y)
        for (int x = grid ? 1 : 0; x < columns; ++x, ++samples)
            ++counts[XGetPixel(image, grid ? x * shown.width / grid : x,
                               grid ? y * shown.height / grid : y)];
    XDestroyImage(image);
    int most = 0;
    for (const auto& [colour, n] : counts)
        most = std::max(most, n);
    return {counts.size(), samples ? double(most) / samples : 0.0};
}

// 225 samples; more than 8 distinct values means more than a blank or cleared window would give.
bool XDisplay::ShowsArt(unsigned long window) {
    // A blank or cleared window gives one or two colours on a coarse grid.
    return Shades(window, 16).distinct > 8;
}

// Reads every pixel and needs both variety and one colour covering over 40% of the window.
bool XDisplay::ShowsContent(unsigned long window) {
    // A painted box is mostly its plain background with antialiased letters
    // on it; unpainted, it shows whatever lay under it (the panel's grain).
    const Colours c = Shades(window, 0);
    return c.distinct > 8 && c.dominantShare > 0.4;
}

// The rectangle must lie wholly inside the window. Values come in row-major order, width times
// height of them, as the visual encodes them.
std::optional<std::vector<unsigned long>> XDisplay::Pixels(unsigned long window, int x, int y,
                                                           int width, int height) {
    const auto size = Size(window);
    if (!size || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > size->width ||
        y + height > size->height)
        return std::nullopt;
    XImage* image = XGetImage(Dpy(mDisplay), window, x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    std::vector<unsigned long> pixels(std::size_t(width) * std::size_t(height));
    unsigned long* out = pixels.data();
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            *out++ = XGetPixel(image, column, row);
    XDestroyImage(image);
    return pixels;
}

// Unlike FindWindow there is no title filter, and the order is the stacking order from bottom to
// top.
std::vector<unsigned long> XDisplay::ShownWindows(int pid) {
    std::vector<unsigned long> shown;
    if (!mDisplay)
        return shown;
    Display* dpy = Dpy(mDisplay);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // Menus and tooltips place themselves, past any window manager.
        if (XGetWindowAttributes(dpy, children[i], &attributes) &&
            attributes.map_state == IsViewable && !attributes.override_redirect &&
            WindowPid(dpy, children[i]) == pid)
            shown.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

// Gives 0 when there is no connection.
unsigned long XDisplay::Root() const {
    return mDisplay ? DefaultRootWindow(Dpy(mDisplay)) : 0;
}

// Reads only the global auto-repeat setting, not per-key settings.
bool XDisplay::RepeatsHeldKeys() {
    if (!mDisplay)
        return false;
    XKeyboardState state{};
    XGetKeyboardControl(Dpy(mDisplay), &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

// Sends the WM_DELETE_WINDOW message a window manager would send. With an empty event mask, the
// server delivers it to the client that created the window, and that client decides whether to
// close. True only means Xlib accepted the event.
bool XDisplay::RequestClose(unsigned long window) {
    if (!mDisplay)
        return false;
    Display* dpy = Dpy(mDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(dpy, window, False, NoEventMask, &event) != 0;
    XFlush(dpy);
    return sent;
}

// x and y are absolute screen coordinates.
bool XDisplay::MovePointer(int x, int y) {
    if (!mDisplay)
        return false;
    // Screen -1: the screen the pointer is on.
    const bool sent = XTestFakeMotionEvent(Dpy(mDisplay), -1, x, y, CurrentTime) != 0;
    XFlush(Dpy(mDisplay));
    return sent;
}

// Uses X button numbers (1 is left); a click needs a press and then a release.
bool XDisplay::Button(int button, bool down) {
    if (!mDisplay)
        return false;
    const bool sent = XTestFakeButtonEvent(Dpy(mDisplay), unsigned(button), down ? True : False,
                                           CurrentTime) != 0;
    XFlush(Dpy(mDisplay));
    return sent;
}

// Gives the pointer position in root coordinates.
std::optional<std::pair<int, int>> XDisplay::Pointer() {
    if (!mDisplay)
        return std::nullopt;
    Display* dpy = Dpy(mDisplay);
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &windowX, &windowY,
                       &mask))
        return std::nullopt;
    return std::pair{x, y};
}

// Borrows the XDisplay's connection without owning it, so the reader must be destroyed before that
// XDisplay closes the connection. If any shared-memory step fails, mImage stays null and Read
// falls back to XGetImage.
AreaReader::AreaReader(XDisplay& display, unsigned long window, int x, int y, int width, int height)
    : mDisplay(display.mDisplay), mWindow(window), mX(x), mY(y), mWidth(width), mHeight(height) {
    Display* dpy = Dpy(mDisplay);
    if (!dpy || width <= 0 || height <= 0 || !XShmQueryExtension(dpy))
        return;
    const int screen = DefaultScreen(dpy);
    // The image is created with no buffer; its bytes_per_line, known only afterwards, sizes the
    // segment.
    auto* info = new XShmSegmentInfo{};
    XImage* image =
        XShmCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)),
                        ZPixmap, nullptr, info, unsigned(width), unsigned(height));
    if (image) {
        // Rows may be padded past width times bytes per pixel, so the stride decides the size.
        info->shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * unsigned(height),
                             IPC_CREAT | 0600);
        if (info->shmid >= 0) {
            info->shmaddr = image->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
            info->readOnly = False;
            // Marked for removal now: it goes with the last detach, even after a crash.
            const bool attached = info->shmaddr != reinterpret_cast<char*>(-1) &&
                                  XShmAttach(dpy, info) && XSync(dpy, False);
            shmctl(info->shmid, IPC_RMID, nullptr);
            if (attached) {
                mImage = image;
                mSegment = info;
                return;
            }
            // Failure path: detaches only memory that shmat actually mapped.
            if (info->shmaddr != reinterpret_cast<char*>(-1))
                shmdt(info->shmaddr);
        }
        // data is nulled so XDestroyImage does not try to free shared memory it never allocated.
        image->data = nullptr;
        XDestroyImage(image);
    }
    delete info;
}

AreaReader::~AreaReader() {
    if (!mImage)
        return;
    auto* info = static_cast<XShmSegmentInfo*>(mSegment);
    auto* image = static_cast<XImage*>(mImage);
    // XSync makes the server drop its attachment before this process unmaps the segment.
    XShmDetach(Dpy(mDisplay), info);
    XSync(Dpy(mDisplay), False);
    shmdt(info->shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    delete info;
}

// Copies bytes_per_line times height raw bytes, row padding included, in the server's pixel
// format; gives false when the read fails.
bool AreaReader::Read() {
    Display* dpy = Dpy(mDisplay);
    if (!dpy)
        return false;
    if (mImage) {
        auto* image = static_cast<XImage*>(mImage);
        if (!XShmGetImage(dpy, mWindow, image, mX, mY, AllPlanes))
            return false;
        mBytes.assign(image->data,
                      image->data + std::size_t(image->bytes_per_line) * unsigned(mHeight));
        return true;
    }
    // Without shared memory, each Read allocates and destroys a fresh image.
    XImage* image =
        XGetImage(dpy, mWindow, mX, mY, unsigned(mWidth), unsigned(mHeight), AllPlanes, ZPixmap);
    if (!image)
        return false;
    mBytes.assign(image->data,
                  image->data + std::size_t(image->bytes_per_line) * unsigned(mHeight));
    XDestroyImage(image);
    return true;
}

} // namespace e2e
