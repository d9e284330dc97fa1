#pragma once

// What the harness asks of the X server directly: finding the program's
// top-level window, its size, and the close request a window manager would
// send. Input goes through xdotool, as a user's would; a benchmark's steady
// stream of pointer motions goes through XTest from here, without a process
// per motion.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct WindowSize {
    int width = 0;
    int height = 0;
};

class XDisplay {
public:
    // The display named by DISPLAY; Open() false when there is none.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool Open() const { return mDisplay != nullptr; }
    // Tries again until the timeout: a busy server may refuse a connection
    // for a moment.
    bool Open(std::chrono::milliseconds timeout);

    // A mapped top-level window of the process with the title, polled until
    // the timeout.
    std::optional<unsigned long> WaitForWindow(const std::string& title, int pid,
                                               std::chrono::milliseconds timeout);
    std::optional<WindowSize> Size(unsigned long window);
    // The top-left corner of the window's content in screen pixels.
    std::optional<std::pair<int, int>> Origin(unsigned long window);
    // True once the window holds a drawn picture rather than one flat colour.
    bool ShowsArt(unsigned long window);
    // Whether the window holds drawn content (a box's text and button), not
    // just the plain colour a mapped but unpainted window shows.
    bool ShowsContent(unsigned long window);
    // The pixels of a rectangle of the window, row by row; nothing when it
    // cannot be read (gone, or the rectangle lies outside it).
    std::optional<std::vector<unsigned long>> Pixels(unsigned long window, int x, int y, int width,
                                                     int height);
    // WM_DELETE_WINDOW, as the window manager sends it for the close button.
    bool RequestClose(unsigned long window);
    // Whether the server repeats a key held down, as it does for a typed key
    // whose release a loaded machine delays.
    bool RepeatsHeldKeys();
    // The root window: the screen as shown, every window on it; 0 unopened.
    unsigned long Root() const;
    // The process's mapped top-level windows a user answers (the main window,
    // dialogs, boxes), without its menus and other pop-ups.
    std::vector<unsigned long> ShownWindows(int pid);

    // The pointer moved to a screen point, and a button pressed or released,
    // as the server's own input; sent at once.
    bool MovePointer(int x, int y);
    bool Button(int button, bool down);
    // Where the pointer stands on the screen.
    std::optional<std::pair<int, int>> Pointer();

private:
    friend class AreaReader;
    std::optional<unsigned long> FindWindow(const std::string& title, int pid);
    // The window's distinct colours and the share of its commonest one, at
    // every pixel (grid 0) or on a grid x grid lattice.
    struct Colours {
        std::size_t distinct = 0;
        double dominantShare = 0.0;
    };
    Colours Shades(unsigned long window, int grid);
    void* mDisplay = nullptr;
};

// A rectangle of a window read again and again through shared memory, for a
// watcher polling it every millisecond: XGetImage's copy through the socket
// and unpacking pixel by pixel would take the core from the program watched.
// Without the shared memory extension each read falls back to XGetImage.
class AreaReader {
public:
    AreaReader(XDisplay& display, unsigned long window, int x, int y, int width, int height);
    ~AreaReader();
    AreaReader(const AreaReader&) = delete;
    AreaReader& operator=(const AreaReader&) = delete;

    // Reads the rectangle now; false when it cannot be read (the window
    // gone). The rectangle must lie inside the window and on the screen.
    bool Read();
    // The last read's pixels, row by row in the server's format; equal
    // bytes, equal pictures.
    const std::vector<char>& Bytes() const { return mBytes; }

private:
    void* mDisplay;
    unsigned long mWindow;
    int mX, mY, mWidth, mHeight;
    void* mImage = nullptr; // the shared XImage
    void* mSegment = nullptr;
    std::vector<char> mBytes;
};

} // namespace e2e
