/*
 * Test helpers that drive the ak layer as a user would, through GTK and GDK. Pointer, key, scroll,
 * gesture and close-box input is built as GdkEvents aimed at the deepest GDK window under a point
 * and put on the display's queue, while the hand functions send real input through a second X
 * connection with XTest. Injected events share one rising timestamp (g_lastTime), a list of frame
 * clocks still to flush them (g_unflushed) and the last press's real time (g_lastPress). After
 * injecting, a test pumps the loop with PumpUntil or one of the Wait functions before it checks
 * results. Further helpers drive file drags, hosted GTK entries and text views, popup menus,
 * alerts and the file, color and font choosers.
 */
#include "platform/ak/test/AkTest.h"

#include "platform/ak/Alert.h"
#include "platform/ak/Backing.h"
#include "platform/ak/FilePanel.h"
#include "platform/ak/Menu.h"
#include "platform/ak/RunLoop.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ak::test {

namespace {

// The timestamp that every injected event takes from; Place, Key and the drag events add one to
// it, and NextTime may jump it by 1000 or set it to the caller's time.
uint32_t g_lastTime = 1000;

// A nonzero wanted time is used as given and becomes the base for later stamps, even if it is
// earlier than the last one. With zero, the clock moves on 1000 ms: after 1000, NextTime(0) gives
// 2000; NextTime(5000) gives 5000 and the next ++ stamps 5001.
uint32_t NextTime(uint32_t wanted) {
    // Far enough apart that presses never count as one click by accident.
    g_lastTime = wanted ? wanted : g_lastTime + 1000;
    return g_lastTime;
}

// The deepest GDK window under a point of the top-level window; its children
// are listed topmost first.
GdkWindow* DeepestAt(GdkWindow* window, double& x, double& y) {
    // Each pass goes one level deeper and moves x and y into the child's coordinates, so on return
    // they are local to the window returned. Example: the point (50, 40) over a child at (10, 10)
    // sized 100×100 becomes (40, 30), and the search goes on inside that child.
    for (;;) {
        GdkWindow* hit = nullptr;
        GList* children = gdk_window_get_children(window);
        for (GList* item = children; item; item = item->next) {
            auto* child = static_cast<GdkWindow*>(item->data);
            // A hidden child still has a position and size, and without this check it could take
            // the event.
            if (!gdk_window_is_visible(child))
                continue;
            int cx = 0;
            int cy = 0;
            gdk_window_get_position(child, &cx, &cy);
            const int w = gdk_window_get_width(child);
            const int h = gdk_window_get_height(child);
            // The bounds are half-open: the pixel at cx + w belongs to whatever lies to the right.
            if (x >= cx && y >= cy && x < cx + w && y < cy + h) {
                hit = child;
                x -= cx;
                y -= cy;
                break;
            }
        }
        // Only the list is freed; the windows in it belong to GDK.
        g_list_free(children);
        if (!hit)
            return window;
        window = hit;
    }
}

// Null until the window's GTK widget is realized; PointerEvent then builds an event with no
// window.
GdkWindow* ToplevelOf(Window& window) {
    return gtk_widget_get_window(window.GetBacking().window);
}

// The default seat's pointer and keyboard are set on injected events so GTK treats them as input
// from that device.
GdkDevice* Pointer() {
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

GdkDevice* Keyboard() {
    return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
}

// The frame clocks asked to flush an injected motion that have not yet done
// so, with the window each motion went to.
struct Unflushed {
    // Both references are taken in Put and released in Forget.
    GdkFrameClock* clock;
    GdkWindow* window;
};
// Holds at most one entry per frame clock, because Put adds one only when the clock is not yet
// listed.
std::vector<Unflushed> g_unflushed;

void OnFlushed(GdkFrameClock* clock, gpointer);

// Disconnecting by function removes every OnFlushed connection on that clock, which is exactly one
// since each clock is listed once. The caller must take the entry out of g_unflushed itself.
void Forget(const Unflushed& entry) {
    g_signal_handlers_disconnect_by_func(entry.clock, reinterpret_cast<gpointer>(&OnFlushed),
                                         nullptr);
    g_object_unref(entry.clock);
    g_object_unref(entry.window);
}

// Connected with g_signal_connect_after, so it runs once GDK's own flush-events handling has
// released the held events.
void OnFlushed(GdkFrameClock* clock, gpointer) {
    const auto flushed = std::find_if(g_unflushed.begin(), g_unflushed.end(),
                                      [&](const Unflushed& entry) { return entry.clock == clock; });
    // A clock that is no longer listed has already been forgotten, so there is nothing left to
    // release.
    if (flushed == g_unflushed.end())
        return;
    // Copied before the erase, because erasing invalidates the iterator while Forget still needs
    // the clock and window.
    const Unflushed entry = *flushed;
    g_unflushed.erase(flushed);
    Forget(entry);
}

// True while a frame is still to flush an injected event. A window that has
// gone or hides draws no frame, and its events are dropped anyway.
bool EventsUnflushed() {
    // Erase returns the next iterator, so the loop advances only when it keeps an entry.
    for (auto entry = g_unflushed.begin(); entry != g_unflushed.end();) {
        // Such a window will never flush, so keeping its entry would hold every wait until its
        // timeout.
        if (gdk_window_is_destroyed(entry->window) || !gdk_window_is_viewable(entry->window)) {
            Forget(*entry);
            entry = g_unflushed.erase(entry);
        } else {
            ++entry;
        }
    }
    return !g_unflushed.empty();
}

// Takes ownership of the event. gdk_display_put_event queues a copy, so freeing ours at the end
// leaves the queued one in place.
void Put(GdkEvent* event) {
    gdk_display_put_event(gdk_display_get_default(), event);
    // GDK holds the last motion back until its window's next frame flushes
    // events, and any event put while a frame has paused them (a redraw
    // after a focus change, say) until that frame resumes them: the event is
    // out of sight meanwhile, so an idle display is not yet a served one.
    // Real input asks for that frame, so ours does too, and notes that the
    // event is not served before it.
    if (event->any.window)
        if (GdkFrameClock* clock = gdk_window_get_frame_clock(event->any.window)) {
            // Only the first event for a clock registers the handler; later events until the flush
            // share that pending entry.
            const bool noted =
                std::any_of(g_unflushed.begin(), g_unflushed.end(),
                            [&](const Unflushed& entry) { return entry.clock == clock; });
            if (!noted) {
                g_unflushed.push_back({GDK_FRAME_CLOCK(g_object_ref(clock)),
                                       GDK_WINDOW(g_object_ref(event->any.window))});
                g_signal_connect_after(clock, "flush-events", G_CALLBACK(&OnFlushed), nullptr);
            }
            // Requested on every put, also for a clock already listed, so a frame is asked for
            // after each event.
            gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
        }
    // Freeing the event also drops the window reference that PointerEvent or the caller stored in
    // it.
    gdk_event_free(event);
}

// On return x and y hold the point in the target window's coordinates. send_event is FALSE, so the
// event reads as coming from the server and not from another client. The event owns its window
// reference.
GdkEvent* PointerEvent(GdkEventType type, Window& window, Point at, double& x, double& y) {
    GdkWindow* toplevel = ToplevelOf(window);
    x = at.x;
    y = at.y;
    GdkWindow* target = toplevel ? DeepestAt(toplevel, x, y) : nullptr;
    GdkEvent* event = gdk_event_new(type);
    event->any.window = target ? GDK_WINDOW(g_object_ref(target)) : nullptr;
    event->any.send_event = FALSE;
    gdk_event_set_device(event, Pointer());
    gdk_event_set_source_device(event, Pointer());
    return event;
}

// Fills the coordinates every pointer event carries.
template <class PointerFields>
void Place(PointerFields& fields, Window& window, Point at, double x, double y) {
    // Each pointer event is stamped one past the last. Root coordinates come from the window's
    // frame: a frame at (100, 200) with the point (10, 20) gives the root (110, 220).
    fields.time = ++g_lastTime;
    fields.x = x;
    fields.y = y;
    fields.x_root = window.Frame().MinX() + at.x;
    fields.y_root = window.Frame().MinY() + at.y;
}

// The last injected press: GTK's own gestures (a text view's, an entry's)
// count a press as part of a multiple click while a real-time timer of the
// double-click time runs, whatever the events' times say.
struct LastPress {
    // Microseconds on the monotonic clock, compared with g_get_monotonic_time in
    // WaitUntilNotAMultipleClick.
    gint64 realTimeUs = 0;
    unsigned button = 0;
    double xRoot = 0;
    double yRoot = 0;
};
LastPress g_lastPress;

// A press the caller meant as a click of its own waits, if it falls where the
// previous one did, until that timer has run out: no event marks its end.
void WaitUntilNotAMultipleClick(const GdkEventButton& press) {
    // These starting values count only until g_object_get fills both from GTK's settings.
    int doubleTime = 400;
    int distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &doubleTime,
                 "gtk-double-click-distance", &distance, nullptr);
    // A press counts as near when it uses the same button and lies within the double-click
    // distance on both axes of root coordinates.
    const bool near = press.button == g_lastPress.button &&
                      std::abs(press.x_root - g_lastPress.xRoot) <= distance &&
                      std::abs(press.y_root - g_lastPress.yRoot) <= distance;
    // One millisecond past the double-click time, in real microseconds: a press at t with 400 ms
    // gives t + 401000.
    const gint64 free = g_lastPress.realTimeUs + gint64{doubleTime + 1} * 1000;
    // The loop is pumped during the wait rather than slept, so earlier events keep being served.
    // The extra 1000 ms in the timeout leaves room past the wait itself. A press elsewhere or with
    // another button does not wait.
    if (near)
        PumpUntil([&] { return g_get_monotonic_time() >= free; }, doubleTime + 1000);
}

// Place stamps the event first, and NextTime then replaces that stamp. With no time given, the
// press lands 1000 ms after the previous event, so two presses never fall within a double click by
// event time.
void ButtonEvent(GdkEventType type, Window& window, Point at, const Button& button) {
    double x = 0;
    double y = 0;
    GdkEvent* event = PointerEvent(type, window, at, x, y);
    auto& b = event->button;
    Place(b, window, at, x, y);
    b.time = NextTime(button.timeMs);
    b.button = button.number;
    b.state = button.modifiers;
    // A release carries the bit of the button being released, as X reports the state from before
    // the event. The button masks are consecutive bits, so button 3 shifts BUTTON1 by two to
    // BUTTON3.
    if (type == GDK_BUTTON_RELEASE)
        b.state |= GDK_BUTTON1_MASK << (button.number - 1);
    if (type == GDK_BUTTON_PRESS) {
        // An explicit time asks for the multiple click it may make.
        if (!button.timeMs)
            WaitUntilNotAMultipleClick(b);
        // Recorded after any wait, with the real time at which the press is put, whether or not
        // its event time was explicit.
        g_lastPress = {g_get_monotonic_time(), b.button, b.x_root, b.y_root};
    }
    Put(event);
}

} // namespace

void Press(Window& window, Point inWindow, Button button) {
    ButtonEvent(GDK_BUTTON_PRESS, window, inWindow, button);
}

void Release(Window& window, Point inWindow, Button button) {
    ButtonEvent(GDK_BUTTON_RELEASE, window, inWindow, button);
}

// With an explicit time the release comes 10 ms later (5000 gives a press at 5000 and a release at
// 5010). With zero the release also takes NextTime's default, 1000 ms past the press.
void Click(Window& window, Point inWindow, Button button) {
    Press(window, inWindow, button);
    button.timeMs = button.timeMs ? button.timeMs + 10 : 0;
    Release(window, inWindow, button);
}

// A normal, nonlinear crossing, the kind a pointer coming in from outside the window produces.
void Enter(Window& window, Point inWindow) {
    double x = 0;
    double y = 0;
    GdkEvent* event = PointerEvent(GDK_ENTER_NOTIFY, window, inWindow, x, y);
    auto& c = event->crossing;
    Place(c, window, inWindow, x, y);
    c.mode = GDK_CROSSING_NORMAL;
    c.detail = GDK_NOTIFY_NONLINEAR;
    Put(event);
}

// heldButton 0 adds no button bit; heldButton 1 adds BUTTON1_MASK, heldButton 2 adds BUTTON2_MASK,
// and so on.
void Move(Window& window, Point inWindow, unsigned heldButton, unsigned modifiers) {
    double x = 0;
    double y = 0;
    GdkEvent* event = PointerEvent(GDK_MOTION_NOTIFY, window, inWindow, x, y);
    auto& m = event->motion;
    Place(m, window, inWindow, x, y);
    m.state = modifiers | (heldButton ? GDK_BUTTON1_MASK << (heldButton - 1) : 0);
    Put(event);
}

void Scroll(Window& window, Point inWindow, int direction, double dx, double dy) {
    double x = 0;
    double y = 0;
    GdkEvent* event = PointerEvent(GDK_SCROLL, window, inWindow, x, y);
    auto& s = event->scroll;
    Place(s, window, inWindow, x, y);
    // The direction is the caller's raw GdkScrollDirection value, passed on unchecked.
    s.direction = static_cast<GdkScrollDirection>(direction);
    s.delta_x = dx;
    s.delta_y = dy;
    Put(event);
}

void Pinch(Window& window, Point inWindow, int phase, double scale, double angleDelta) {
    double x = 0;
    double y = 0;
    GdkEvent* event = PointerEvent(GDK_TOUCHPAD_PINCH, window, inWindow, x, y);
    auto& p = event->touchpad_pinch;
    Place(p, window, inWindow, x, y);
    // The phase is the caller's raw GdkTouchpadGesturePhase value; a pinch always reports two
    // fingers.
    p.phase = static_cast<gint8>(phase);
    p.n_fingers = 2;
    p.scale = scale;
    p.angle_delta = angleDelta;
    Put(event);
}

void Swipe(Window& window, Point inWindow, int phase, double dx, double dy) {
    double x = 0;
    double y = 0;
    GdkEvent* event = PointerEvent(GDK_TOUCHPAD_SWIPE, window, inWindow, x, y);
    auto& s = event->touchpad_swipe;
    Place(s, window, inWindow, x, y);
    s.phase = static_cast<gint8>(phase);
    // A swipe always reports three fingers.
    s.n_fingers = 3;
    s.dx = dx;
    s.dy = dy;
    Put(event);
}

// A delete event on the toplevel, the request a window manager's close button makes. It goes
// through Put, so WaitUntilServed waits for it too.
void CloseBox(Window& window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(ToplevelOf(window)));
    Put(event);
}

// The keysym and the hardware keycode come from the caller separately, and the key event goes to
// the toplevel. Only the device is set, not a source device.
void Key(Window& window, unsigned xKeycode, unsigned keysym, bool down, unsigned modifiers) {
    GdkEvent* event = gdk_event_new(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    auto& k = event->key;
    k.window = GDK_WINDOW(g_object_ref(ToplevelOf(window)));
    k.time = ++g_lastTime;
    k.state = modifiers;
    k.keyval = keysym;
    k.hardware_keycode = static_cast<guint16>(xKeycode);
    gdk_event_set_device(event, Keyboard());
    Put(event);
}

// done is tested before every iteration, so a condition that already holds returns true without
// running the loop. When Iterate reports nothing to do, a 1 ms sleep keeps the loop from spinning.
// The deadline is on the monotonic clock, and on timeout the result is false.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
    while (!done()) {
        if (g_get_monotonic_time() >= deadline)
            return false;
        if (!RunLoop::Iterate(false))
            g_usleep(1000);
    }
    return true;
}

// False when there is no display. Otherwise served means that no frame clock is still holding an
// injected event, GDK has nothing queued and the default main context has no source ready.
bool WaitUntilServed(int timeoutMs) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
    // The answer comes after every event the server sent before it.
    gdk_display_sync(display);
    return PumpUntil(
        [&] {
            // The display's event source is ready while an event waits,
            // whether from the server or injected.
            return !EventsUnflushed() && !gdk_display_has_pending(display) &&
                   !g_main_context_pending(nullptr);
        },
        timeoutMs);
}

// The pointer is polled in whole pixels and counts as arrived within one point on each axis; the
// wait for served events follows only once it has arrived.
bool WaitUntilPointerAt(Point onScreen) {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    const bool there = PumpUntil([&] {
        int x = 0;
        int y = 0;
        // A round trip: the motion the server sent before its answer is queued by now.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return std::abs(x - onScreen.x) < 1 && std::abs(y - onScreen.y) < 1;
    });
    return there && WaitUntilServed();
}

namespace {

// Runs input on the hand's connection and waits until the server has taken it.
void ByHand(const std::function<void(Display*)>& input) {
    // The second connection is opened on the first call and kept for the process. If it cannot be
    // opened it stays null, and every later hand call does nothing.
    GdkDisplay* display = gdk_display_get_default();
    static Display* hand = display ? XOpenDisplay(gdk_display_get_name(display)) : nullptr;
    if (!hand)
        return;
    input(hand);
    // XSync returns once the server has processed the faked input. The resulting events still have
    // to reach GDK on its own connection.
    XSync(hand, False);
}

} // namespace

// A round trip on GDK's own connection: the server has handled every request sent before it.
// Nothing is pumped, so events it caused may still be waiting.
void WaitUntilRequestsTaken() {
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_sync(display);
}

void HandMove(Point onScreen) {
    ByHand([&](Display* hand) {
        // Screen -1 means the current screen. The coordinates are rounded to whole pixels.
        XTestFakeMotionEvent(hand, -1, int(std::lround(onScreen.x)), int(std::lround(onScreen.y)),
                             CurrentTime);
    });
}

void HandButton(unsigned number, bool down) {
    ByHand([&](Display* hand) { XTestFakeButtonEvent(hand, number, down, CurrentTime); });
}

namespace {

// Returning FALSE lets the window's own draw handlers run after this one.
gboolean NoteDrawn(GtkWidget*, cairo_t*, gpointer drawn) {
    *static_cast<bool*>(drawn) = true;
    return FALSE;
}

} // namespace

bool WaitUntilDrawn(Window& window) {
    GtkWidget* widget = window.GetBacking().window;
    bool drawn = false;
    // The handler writes through a pointer to a local, so it is disconnected before return whether
    // or not a draw came.
    const gulong handler = g_signal_connect(widget, "draw", G_CALLBACK(&NoteDrawn), &drawn);
    // Queuing a draw makes a draw come even when nothing is marked dirty, so the wait cannot hang
    // on an unchanged window.
    gtk_widget_queue_draw(widget);
    const bool done = PumpUntil([&] { return drawn; });
    g_signal_handler_disconnect(widget, handler);
    return done;
}

bool WaitUntilSettled(Window& window) {
    return WaitUntilDrawn(window) && WaitUntilServed();
}

// False if the window is not mapped before PumpUntil's timeout; the settling wait then does not
// run.
bool WaitUntilShown(Window& window) {
    GtkWidget* widget = window.GetBacking().window;
    // Mapped, then the first frame's configure and draw.
    return PumpUntil([&] { return gtk_widget_get_mapped(widget) != 0; }) &&
           WaitUntilSettled(window);
}

// Runs fn synchronously inside GTK's handling of a property event whose time is an hour (3600 ×
// 1000 ms) past the server's current time. fn therefore sees that event as GTK's current event.
// The handler is disconnected afterwards, because it holds a pointer to fn.
// gdk_x11_get_server_time costs a round trip to the server.
void RunDuringLateStampedEvent(Window& window, const std::function<void()>& fn) {
    GtkWidget* widget = window.GetBacking().window;
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow)
        return;
    // A property event: the layer's own input handling leaves it to GTK, which
    // makes it the current event while its handlers run.
    const gulong handler =
        g_signal_connect(widget, "property-notify-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) noexcept -> gboolean {
                             (*static_cast<const std::function<void()>*>(data))();
                             // TRUE stops the event's further handling once fn has run.
                             return TRUE;
                         }),
                         const_cast<std::function<void()>*>(&fn));
    GdkEvent* event = gdk_event_new(GDK_PROPERTY_NOTIFY);
    event->property.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->property.atom = gdk_atom_intern_static_string("OMNAR_TEST_LATE_EVENT");
    event->property.time = gdk_x11_get_server_time(gdkWindow) + 3600u * 1000u;
    event->property.state = GDK_PROPERTY_NEW_VALUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
    g_signal_handler_disconnect(widget, handler);
}

// Writes OMNAR_TEST_OUTPUT_DIR/name.png and returns its path, or an empty string when cairo cannot
// write the PNG. create_directories throws std::filesystem::filesystem_error if the folder cannot
// be made.
std::string SaveSnapshot(Window& window, const std::string& name) {
    // The name may hold a subfolder ("pages/start-up").
    const std::filesystem::path file =
        std::filesystem::path(OMNAR_TEST_OUTPUT_DIR) / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    const std::string path = file.string();
    Surface surface = window.Snapshot();
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        return {};
    return path;
}

} // namespace ak::test

namespace ak::test {

// Each point in the path goes out as a motion. With drop set and a non-empty path, the drop's
// result is returned and EndFileDrag is not called. In every other case the drag is ended and the
// result is false. Example: in a non-flipped view 100 high, (10, 30) reaches the widget as (10,
// 70).
bool DragFiles(View& view, const std::string& uriList, const std::vector<Point>& path, bool drop) {
    // GTK hands the widget its coordinates; non-flipped views count y up.
    auto inWidget = [&](Point p) {
        return view.IsFlipped() ? p : Point{p.x, view.Frame().size.height - p.y};
    };
    for (const Point& point : path)
        DeliverFileDrag(view, DragPhase::Motion, uriList, inWidget(point));
    if (drop && !path.empty())
        return DeliverFileDrag(view, DragPhase::Drop, uriList, inWidget(path.back()));
    EndFileDrag(view);
    return false;
}

namespace {

// The direct-save (XDS) target and property name, shared by both sides of a promised-file drag.
GdkAtom DirectSaveAtom() {
    return gdk_atom_intern_static_string("XdndDirectSave0");
}

// State that the signal handlers share through their data pointer. It lives on DragPromisedFile's
// stack, so every handler is connected to a source widget destroyed before that function returns.
struct PromiseDrag {
    const PromisedFile* file = nullptr;
    bool ended = false;
    bool failed = false;
    bool succeeded = false;
};

// The local path the receiver wrote into the drag window's property, or
// empty when it is missing or names another host.
std::string PlaceNamedByReceiver(GdkDragContext* context) {
    // The property is read as any type and not deleted, so DragPromisedFile removes it at the end.
    GdkAtom type = GDK_NONE;
    int format = 0;
    int length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(gdk_drag_context_get_source_window(context), DirectSaveAtom(), GDK_NONE,
                          0, 4096, FALSE, &type, &format, &length, &data))
        return {};
    // A negative length is clamped to zero before it becomes a string size.
    const std::string uri(reinterpret_cast<const char*>(data), std::size_t(std::max(length, 0)));
    g_free(data);
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    std::string place;
    // g_filename_from_uri gives null for anything but a file URI. A host is accepted when absent,
    // equal to this machine's name or "localhost".
    if (path &&
        (!host || g_strcmp0(host, g_get_host_name()) == 0 || g_strcmp0(host, "localhost") == 0))
        place = path;
    g_free(path);
    g_free(host);
    return place;
}

void PromiseDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint, guint,
                    gpointer data) noexcept {
    const auto& drag = *static_cast<PromiseDrag*>(data);
    // Only the direct-save target is answered; any other target request leaves the selection
    // empty.
    if (gtk_selection_data_get_target(selection) != DirectSaveAtom())
        return;
    const std::string place = PlaceNamedByReceiver(context);
    // The one-byte direct-save answers: "E" when the receiver named no usable place, "F" when the
    // file is marked to fail or could not be written, "S" when its bytes were written there.
    const char* answer = "E";
    if (!place.empty()) {
        const std::string& bytes = drag.file->bytes;
        answer = !drag.file->fails && g_file_set_contents(place.c_str(), bytes.data(),
                                                          gssize(bytes.size()), nullptr)
                     ? "S"
                     : "F";
    }
    gtk_selection_data_set(selection, DirectSaveAtom(), 8, reinterpret_cast<const guchar*>(answer),
                           1);
}

// The name goes up before any receiver can look: as the drag begins.
void PromiseDragBegin(GtkWidget*, GdkDragContext* context, gpointer data) noexcept {
    const std::string& name = static_cast<PromiseDrag*>(data)->file->name;
    // The name replaces any value already on the drag's source window, stored as 8-bit text/plain.
    gdk_property_change(gdk_drag_context_get_source_window(context), DirectSaveAtom(),
                        gdk_atom_intern_static_string("text/plain"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(name.data()), int(name.size()));
}

void PromiseDragEnd(GtkWidget*, GdkDragContext* context, gpointer data) noexcept {
    auto& drag = *static_cast<PromiseDrag*>(data);
    // ended is what stops DragPromisedFile's wait, and it is set only after the result is
    // recorded.
    drag.succeeded = gdk_drag_drop_succeeded(context);
    drag.ended = true;
}

// Pointer input while the drag holds the pointer: GDK hands it to the drag
// before anything else, whichever window it names.
void DragPointerEvent(GdkEventType type, GdkWindow* window, Point onScreen) {
    // Only root coordinates and button 1 are filled in: the drag reads the screen position, and
    // the window-local x and y are left at zero.
    GdkEvent* event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(window));
    gdk_event_set_device(event, Pointer());
    gdk_event_set_source_device(event, Pointer());
    if (type == GDK_MOTION_NOTIFY) {
        auto& m = event->motion;
        m.time = ++g_lastTime;
        m.x_root = onScreen.x;
        m.y_root = onScreen.y;
        m.state = GDK_BUTTON1_MASK;
    } else {
        auto& b = event->button;
        b.time = ++g_lastTime;
        b.x_root = onScreen.x;
        b.y_root = onScreen.y;
        b.button = 1;
        b.state = GDK_BUTTON1_MASK;
    }
    Put(event);
}

} // namespace

// False when the view has no GDK window yet, since the screen point cannot be worked out.
bool DragPromisedFile(View& view, Point at, const PromisedFile& file) {
    GdkWindow* viewWindow = gtk_widget_get_window(view.GetBacking().widget);
    if (!viewWindow)
        return false;
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(viewWindow, &originX, &originY);
    // Example: with a window origin of (300, 200) and a non-flipped view 50 high, the point (5,
    // 10) becomes y 40 and the screen point (305, 240).
    const double y = view.IsFlipped() ? at.y : view.Frame().size.height - at.y;
    const Point onScreen{originX + at.x, originY + y};

    // An invisible widget serves as the drag source. ref_sink takes its floating reference, which
    // is released only after destroy, and it is realized so the drag has a window to start from.
    GtkWidget* source = g_object_ref_sink(gtk_invisible_new());
    gtk_widget_realize(source);
    PromiseDrag drag{&file};
    g_signal_connect(source, "drag-begin", G_CALLBACK(PromiseDragBegin), &drag);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(PromiseDataGet), &drag);
    g_signal_connect(source, "drag-end", G_CALLBACK(PromiseDragEnd), &drag);
    // A refused drop ends at once, without the icon's way back.
    g_signal_connect(source, "drag-failed",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkDragResult,
                                    gpointer data) noexcept -> gboolean {
                         // Setting failed makes a refused or cancelled drop count as not taken
                         // even when GDK reports success; returning TRUE skips the icon's way
                         // back.
                         static_cast<PromiseDrag*>(data)->failed = true;
                         return TRUE;
                     }),
                     &drag);
    GtkTargetEntry target{const_cast<char*>("XdndDirectSave0"), 0, 0};
    GtkTargetList* targets = gtk_target_list_new(&target, 1);
    // Begun with button 1 and the copy action, with no triggering event.
    GdkDragContext* context =
        gtk_drag_begin_with_coordinates(source, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    bool taken = false;
    if (context) {
        // Held so the context can still be queried after GTK finishes the drag and drops its own
        // reference.
        g_object_ref(context);
        GdkWindow* dragWindow =
            GDK_WINDOW(g_object_ref(gdk_drag_context_get_source_window(context)));
        GdkWindow* toplevel = gdk_window_get_toplevel(viewWindow);
        DragPointerEvent(GDK_MOTION_NOTIFY, toplevel, onScreen);
        // The receiver's answer to the motion: whether it would take the drop.
        PumpUntil([&] { return gdk_drag_context_get_selected_action(context) != 0; });
        DragPointerEvent(GDK_BUTTON_RELEASE, toplevel, onScreen);
        // A cancelled drag counts as succeeded in GDK: its failure tells.
        taken = PumpUntil([&] { return drag.ended; }) && !drag.failed && drag.succeeded;
        // Deleted here so a later drag does not find this file's name still set.
        gdk_property_delete(dragWindow, DirectSaveAtom());
        g_object_unref(dragWindow);
        g_object_unref(context);
    }
    // The source is destroyed before its last reference goes, which also ends the handlers holding
    // &drag.
    gtk_widget_destroy(source);
    g_object_unref(source);
    return taken;
}

// A NativeView hosting a fresh GtkEntry, the hosted control that the other native helpers find as
// the view's first child.
Ref<NativeView> MakeTextField(Rect frame) {
    auto view = MakeRef<NativeView>(frame);
    HostWidget(*view, gtk_entry_new());
    return view;
}

// The hosted widget is the first child of the view's container.
bool FocusNativeWidget(NativeView& view) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(view.GetBacking().widget));
    GtkWidget* target = children ? static_cast<GtkWidget*>(children->data) : nullptr;
    g_list_free(children);
    // A scrolled text view takes the focus in its text, not its scroller.
    if (target && GTK_IS_SCROLLED_WINDOW(target) && gtk_bin_get_child(GTK_BIN(target)))
        target = gtk_bin_get_child(GTK_BIN(target));
    if (!target)
        return false;
    gtk_widget_grab_focus(target);
    // The focus may pass on into a child (an editable combo's entry).
    return PumpUntil([&] {
        GtkWidget* top = gtk_widget_get_toplevel(target);
        GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
        return focus && (focus == target || gtk_widget_is_ancestor(focus, target)) &&
               gtk_widget_has_focus(focus);
    });
}

namespace {

// The hosted widget: the first child of the view's container, or null when it has none.
GtkWidget* FirstChildOf(NativeView& view) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(view.GetBacking().widget));
    GtkWidget* child = children ? static_cast<GtkWidget*>(children->data) : nullptr;
    g_list_free(children);
    return child;
}

GtkWidget* EntryOf(NativeView& view) {
    GtkWidget* child = FirstChildOf(view);
    return child && GTK_IS_ENTRY(child) ? child : nullptr;
}

GtkWidget* ScrollerOf(NativeView& view) {
    GtkWidget* child = FirstChildOf(view);
    return child && GTK_IS_SCROLLED_WINDOW(child) ? child : nullptr;
}

} // namespace

// For an entry, insert_text moves position past the inserted text, and the cursor is set there:
// "ab|cd" at 2 with "xy" gives "abxy|cd" at 4. The length passed is in bytes of the UTF-8 string.
// A text view gets an interactive insert at its cursor, which refuses non-editable text. Other
// widgets get nothing.
void TypeIntoNativeWidget(NativeView& view, const std::string& text) {
    if (GtkWidget* entry = EntryOf(view)) {
        int position = gtk_editable_get_position(GTK_EDITABLE(entry));
        gtk_editable_insert_text(GTK_EDITABLE(entry), text.c_str(), int(text.size()), &position);
        gtk_editable_set_position(GTK_EDITABLE(entry), position);
    } else if (GtkWidget* scroller = ScrollerOf(view)) {
        GtkWidget* inner = gtk_bin_get_child(GTK_BIN(scroller));
        if (inner && GTK_IS_TEXT_VIEW(inner))
            gtk_text_buffer_insert_interactive_at_cursor(
                gtk_text_view_get_buffer(GTK_TEXT_VIEW(inner)), text.c_str(), int(text.size()),
                TRUE);
    }
}

// 0 when the view hosts no scrolled window.
double NativeVerticalScroll(NativeView& view) {
    GtkWidget* scroller = ScrollerOf(view);
    return scroller ? gtk_adjustment_get_value(
                          gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller)))
                    : 0;
}

// Returns the largest vertical scroll value seen over the next frameTimeMs of frame time, measured
// from the current frame. This catches a peak that an animated scroll passes and then leaves. The
// result is -1 when there is no scroller, the scroller is not realized (no frame clock) or the
// wait times out.
double MostVerticalScrollOver(NativeView& view, int frameTimeMs) {
    GtkWidget* scroller = ScrollerOf(view);
    GdkFrameClock* clock = scroller ? gtk_widget_get_frame_clock(scroller) : nullptr;
    if (!clock)
        return -1;
    struct Watch {
        GtkAdjustment* adjustment;
        gint64 until;
        // Starts at 0, so the result is never below 0 even when every value seen is.
        double most = 0;
        bool done = false;
    } watch{gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller)),
            gdk_frame_clock_get_frame_time(clock) + gint64{frameTimeMs} * 1000};
    // A tick callback of our own keeps frames coming when nothing else asks.
    const guint tick = gtk_widget_add_tick_callback(
        scroller,
        [](GtkWidget*, GdkFrameClock* frames, gpointer data) -> gboolean {
            auto& w = *static_cast<Watch*>(data);
            w.most = std::max(w.most, gtk_adjustment_get_value(w.adjustment));
            // Frame time is the clock's own, so the watch ends on the first frame whose time
            // reaches until.
            w.done = gdk_frame_clock_get_frame_time(frames) >= w.until;
            return w.done ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        &watch, nullptr);
    if (!PumpUntil([&] { return watch.done; })) {
        // On timeout the tick callback still points at watch on this stack, so it is removed
        // before return; when done, it has already removed itself.
        gtk_widget_remove_tick_callback(scroller, tick);
        return -1;
    }
    return watch.most;
}

void PressReturnInNativeWidget(NativeView& view) {
    if (GtkWidget* entry = EntryOf(view)) {
        // gtk_widget_activate emits the entry's activate signal, as Return does.
        gtk_widget_activate(entry);
        return;
    }
    GtkWidget* scroller = ScrollerOf(view);
    GtkWidget* inner = scroller ? gtk_bin_get_child(GTK_BIN(scroller)) : nullptr;
    // A text view must be realized: the key event needs its GDK window.
    if (!inner || !GTK_IS_TEXT_VIEW(inner) || !gtk_widget_get_realized(inner))
        return;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(inner)));
    event->key.keyval = GDK_KEY_Return;
    event->key.hardware_keycode = guint16(KeycodeOf(GDK_KEY_Return));
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(inner))));
    // Sent straight to the text view with gtk_widget_event, bypassing the queue and its frame
    // flush, so it is handled before this function returns.
    gtk_widget_event(inner, event);
    gdk_event_free(event);
}

// Counts display lines, wrapped lines included, not paragraphs: 1 for an entry, 0 for views that
// host neither an entry nor a text view.
int NativeDisplayLines(NativeView& view) {
    if (EntryOf(view))
        return 1;
    GtkWidget* scroller = ScrollerOf(view);
    GtkWidget* inner = scroller ? gtk_bin_get_child(GTK_BIN(scroller)) : nullptr;
    if (!inner || !GTK_IS_TEXT_VIEW(inner))
        return 0;
    WaitUntilServed(); // the text view lays its lines out when idle
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(GTK_TEXT_VIEW(inner)), &at);
    int lines = 1;
    // Each forward move that does not land on the buffer's end adds a line. Text wrapped into
    // three lines moves to the second (2), to the third (3), then to the end, and the count is 3.
    while (gtk_text_view_forward_display_line(GTK_TEXT_VIEW(inner), &at) &&
           !gtk_text_iter_is_end(&at))
        ++lines;
    return lines;
}

void SetTheme(const char* name, bool preferDark) {
    // Changes the process-wide GTK settings, which every window then follows.
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", name,
                 "gtk-application-prefer-dark-theme", preferDark ? TRUE : FALSE, nullptr);
}

Application* App() {
    // One Application for the whole test process, created on the first call and kept alive by this
    // static reference.
    static Ref<Application> app = Application::Create();
    return app.Get();
}

} // namespace ak::test

namespace ak::test {

namespace {

// A popup GtkMenu sits as the only child of its own toplevel GtkWindow, so the open menu is found
// among the toplevels. The result is the first mapped one in list order, and only the list itself
// is freed.
GtkWidget* OpenMenu() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !found; item = item->next) {
        auto* window = static_cast<GtkWidget*>(item->data);
        GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child))
            found = child;
    }
    g_list_free(toplevels);
    return found;
}

// Null when no alert is running.
GtkWidget* RunningAlert() {
    return static_cast<GtkWidget*>(Alert::Running());
}

// A key pressed and released in a window of GTK's own, as the window system
// reports it there.
void PutKeystroke(GdkWindow* window, unsigned keysym, unsigned modifiers) {
    // Press then release, each through Put, with a keycode looked up from the keysym.
    for (auto type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.time = ++g_lastTime;
        event->key.state = modifiers;
        event->key.keyval = keysym;
        event->key.hardware_keycode = static_cast<guint16>(KeycodeOf(keysym));
        gdk_event_set_device(event, Keyboard());
        Put(event);
    }
}

} // namespace

bool IsMenuOpen() {
    return OpenMenu() != nullptr;
}

bool WaitUntilNoMenu() {
    GdkDisplay* display = gdk_display_get_default();
    // Also waits for the pointer grab to go, since events injected while a grab lasts go to the
    // grab and not to the window under the point.
    return PumpUntil(
               [&] { return !OpenMenu() && !gdk_display_device_is_grabbed(display, Pointer()); }) &&
           WaitUntilServed();
}

namespace {

// Null for a null container or an index past the last child, since g_list_nth_data returns null
// there.
GtkWidget* ChildAt(GtkWidget* container, int index) {
    if (!container)
        return nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(container));
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, guint(index)));
    g_list_free(items);
    return item;
}

} // namespace

bool ChooseInOpenMenu(int index) {
    GtkWidget* menu = OpenMenu();
    GtkWidget* item = ChildAt(menu, index);
    // False when no menu is open or it has no item at that index.
    if (!item)
        return false;
    // What a click on the item does: deactivate the menu, then activate it.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    return true;
}

// The item's rectangle on screen: its offset within the menu's toplevel plus that toplevel's
// origin. An empty Rect when no menu is open or the index has no item.
Rect OpenMenuItemOnScreen(int index) {
    GtkWidget* menu = OpenMenu();
    if (!menu)
        return {};
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, guint(index)));
    g_list_free(items);
    GtkWidget* top = item ? gtk_widget_get_toplevel(item) : nullptr;
    GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr;
    if (!window)
        return {};
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(item, top, 0, 0, &x, &y);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    return {{double(originX + x), double(originY + y)},
            {double(gtk_widget_get_allocated_width(item)),
             double(gtk_widget_get_allocated_height(item))}};
}

namespace {

// Draws each item of a mapped shell into its own ARGB image. items and titles get one entry per
// child in the same order, separators included. An unmapped or null shell gives an empty snapshot.
MenuSnapshot SnapshotMenuShell(GtkWidget* shell) {
    MenuSnapshot shot;
    if (!shell || !gtk_widget_get_mapped(shell))
        return shot;
    // Hover and keyboard selection would paint over the items.
    gtk_menu_shell_deselect(GTK_MENU_SHELL(shell));
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* entry = items; entry; entry = entry->next) {
        auto* item = static_cast<GtkWidget*>(entry->data);
        // At least 1 × 1, so an item with no allocation still gets an image surface.
        const int width = std::max(1, gtk_widget_get_allocated_width(item));
        const int height = std::max(1, gtk_widget_get_allocated_height(item));
        Surface pixels(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_t* cr = cairo_create(pixels.get());
        gtk_widget_draw(item, cr);
        cairo_destroy(cr);
        cairo_surface_flush(pixels.get());
        shot.items.push_back(std::move(pixels));
        Rect title;
        // The title is the item's child in item coordinates, or an empty Rect for an item without
        // a child.
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(item))) {
            int x = 0;
            int y = 0;
            gtk_widget_translate_coordinates(child, item, 0, 0, &x, &y);
            title = {{double(x), double(y)},
                     {double(gtk_widget_get_allocated_width(child)),
                      double(gtk_widget_get_allocated_height(child))}};
        }
        shot.titles.push_back(title);
    }
    g_list_free(items);
    return shot;
}

} // namespace

MenuSnapshot SnapshotMenuBar(Window& window) {
    Menu* bar = window.MenuBar();
    return SnapshotMenuShell(bar ? bar->Shell() : nullptr);
}

MenuSnapshot SnapshotOpenMenu() {
    return SnapshotMenuShell(OpenMenu());
}

// True when a menu was open and has been cancelled.
bool CancelOpenMenu() {
    GtkWidget* menu = OpenMenu();
    if (menu)
        gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    return menu != nullptr;
}

bool OpenMenuKey(unsigned keysym, unsigned modifiers) {
    GtkWidget* menu = OpenMenu();
    // The menu's own window, not its toplevel's: the one X reports the keys to.
    GdkWindow* window = menu ? gtk_widget_get_window(menu) : nullptr;
    if (!window)
        return false;
    PutKeystroke(window, keysym, modifiers);
    return true;
}

bool ChooseInOpenSubmenu(int index, int subIndex) {
    GtkWidget* menu = OpenMenu();
    GtkWidget* item = ChildAt(menu, index);
    // Null when the item has no submenu, and ChildAt then yields null.
    GtkWidget* submenu = item ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
    GtkWidget* subItem = ChildAt(submenu, subIndex);
    if (!subItem)
        return false;
    // Activating the item directly leaves the menus up, so the top menu is cancelled afterwards to
    // close them as a click would.
    gtk_menu_item_activate(GTK_MENU_ITEM(subItem));
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    return true;
}

// The keycode of the keymap's first entry for the keysym, or 0 when no key produces it.
unsigned KeycodeOf(unsigned keysym) {
    GdkKeymapKey* keys = nullptr;
    int count = 0;
    unsigned keycode = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          keysym, &keys, &count) &&
        count > 0)
        keycode = keys[0].keycode;
    g_free(keys);
    return keycode;
}

bool IsAlertShown() {
    GtkWidget* dialog = RunningAlert();
    return dialog && gtk_widget_get_mapped(dialog);
}

std::string AlertTitle() {
    GtkWidget* dialog = RunningAlert();
    const char* title = dialog ? gtk_window_get_title(GTK_WINDOW(dialog)) : nullptr;
    return title ? title : "";
}

// index is used as the dialog's response id, not as a position among its buttons.
bool AlertPressButton(int index) {
    GtkWidget* dialog = RunningAlert();
    GtkWidget* button =
        dialog ? gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), index) : nullptr;
    if (button)
        gtk_button_clicked(GTK_BUTTON(button));
    return button != nullptr;
}

bool AlertKey(unsigned keysym, unsigned modifiers) {
    GtkWidget* dialog = RunningAlert();
    GdkWindow* window = dialog ? gtk_widget_get_window(dialog) : nullptr;
    if (!window)
        return false;
    PutKeystroke(window, keysym, modifiers);
    return true;
}

bool AlertCloseBox() {
    GtkWidget* dialog = RunningAlert();
    GdkWindow* window = dialog ? gtk_widget_get_window(dialog) : nullptr;
    if (!window)
        return false;
    // A delete event on the dialog, as from its close box; it goes through Put like other injected
    // input.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(window));
    Put(event);
    return true;
}

} // namespace ak::test

namespace ak::test {

namespace {

// The running file chooser, or null when none is running.
GtkWidget* RunningPanel() {
    return static_cast<GtkWidget*>(SavePanel::Running());
}

// Takes ownership of a g_malloc'd string and frees it; null becomes an empty string.
std::string Owned(gchar* text) {
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Clicks the button that carries this response id. False when no chooser is running or it has no
// such button.
bool Respond(int response) {
    GtkWidget* panel = RunningPanel();
    GtkWidget* button =
        panel ? gtk_dialog_get_widget_for_response(GTK_DIALOG(panel), response) : nullptr;
    if (button)
        gtk_button_clicked(GTK_BUTTON(button));
    return button != nullptr;
}

// The column of a tree model that holds files, -1 when none does.
int FileColumnOf(GtkTreeModel* model) {
    for (int column = 0; model && column < gtk_tree_model_get_n_columns(model); ++column)
        if (gtk_tree_model_get_column_type(model, column) == G_TYPE_FILE)
            return column;
    return -1;
}

// The chooser's list of files: the tree view whose model holds files.
GtkTreeView* FileListOf(GtkWidget* widget) {
    // A depth-first search that returns the first tree view found, in child order.
    if (GTK_IS_TREE_VIEW(widget) &&
        FileColumnOf(gtk_tree_view_get_model(GTK_TREE_VIEW(widget))) >= 0)
        return GTK_TREE_VIEW(widget);
    // The chooser's parts are internal children: forall, not foreach.
    GtkTreeView* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                auto* result = static_cast<GtkTreeView**>(data);
                if (!*result)
                    *result = FileListOf(child);
            },
            &found);
    return found;
}

// Selects the rows of these files too, keeping the rows selected already.
bool AddRowsOfFiles(GtkWidget* panel, const std::vector<std::string>& paths) {
    GtkTreeView* list = FileListOf(panel);
    GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
    const int column = FileColumnOf(model);
    if (column < 0)
        return false;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(list);
    std::size_t added = 0;
    GtkTreeIter row;
    for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
        GFile* file = nullptr;
        gtk_tree_model_get(model, &row, column, &file, -1);
        const std::string path = file ? Owned(g_file_get_path(file)) : "";
        if (file)
            g_object_unref(file);
        // Each matching row is selected and counted once. The result is true only when the count
        // equals paths.size(), so a path with no row, or one listed twice, gives false.
        if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
            gtk_tree_selection_select_iter(selection, &row);
            ++added;
        }
    }
    return added == paths.size();
}

} // namespace

bool IsFilePanelShown() {
    GtkWidget* panel = RunningPanel();
    return panel && gtk_widget_get_mapped(panel);
}

std::string FilePanelFolder() {
    GtkWidget* panel = RunningPanel();
    std::string folder;
    // The chooser reports its folder once it has loaded it.
    PumpUntil([&] {
        folder = panel ? Owned(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(panel))) : "";
        return !panel || !folder.empty();
    });
    return folder;
}

std::string FilePanelName() {
    GtkWidget* panel = RunningPanel();
    return panel ? Owned(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(panel))) : "";
}

bool FilePanelShows(const std::string& fileName) {
    GtkWidget* panel = RunningPanel();
    GtkFileFilter* filter = panel ? gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(panel)) : nullptr;
    // With no filter every name is shown, provided a chooser is running.
    if (!filter)
        return panel != nullptr;
    GtkFileFilterInfo info{};
    // Only the display name is offered to the filter, so the result rests on name patterns alone.
    info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME);
    info.display_name = fileName.c_str();
    return gtk_file_filter_filter(filter, &info);
}

bool FilePanelAccept(const std::vector<std::string>& paths) {
    GtkWidget* panel = RunningPanel();
    if (!panel || paths.empty())
        return false;
    auto* chooser = GTK_FILE_CHOOSER(panel);
    // In save mode only the first path is used, typed as the name; any others are ignored.
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_current_name(chooser, paths.front().c_str());
        // The chooser checks a typed name against its folder before it
        // answers: the folder loaded, and what the name started served.
        if (FilePanelFolder().empty() || !WaitUntilServed())
            return false;
    } else {
        const auto chosenAre = [&](const std::vector<std::string>& wanted) {
            GSList* chosen = gtk_file_chooser_get_filenames(chooser);
            std::vector<std::string> names;
            for (GSList* item = chosen; item; item = item->next)
                names.push_back(static_cast<char*>(item->data));
            g_slist_free_full(chosen, g_free);
            return std::is_permutation(names.begin(), names.end(), wanted.begin(), wanted.end());
        };
        // The chooser selects once its folder has loaded; a folder chooser
        // counts its current folder as chosen until then. Each call replaces
        // the selection, so the others are added as a Ctrl-click adds rows.
        gtk_file_chooser_unselect_all(chooser);
        gtk_file_chooser_select_filename(chooser, paths.front().c_str());
        // The first path alone, tested as an unordered set, must read back as chosen before the
        // rest are added.
        if (!PumpUntil([&] { return chosenAre({paths.front()}); }))
            return false;
        if (paths.size() > 1) {
            if (!AddRowsOfFiles(panel, {paths.begin() + 1, paths.end()}))
                return false;
            if (!PumpUntil([&] { return chosenAre(paths); }))
                return false;
        }
    }
    // Answers as the accept button would; false when the chooser has no button for it.
    return Respond(GTK_RESPONSE_ACCEPT);
}

bool FilePanelCancel() {
    return Respond(GTK_RESPONSE_CANCEL);
}

// Waits until the chooser's size reports the new width and its allocation has caught up; the
// height is not checked. The wait fails if a different chooser, or none, is running by then.
bool FilePanelResize(int width, int height) {
    GtkWidget* panel = RunningPanel();
    if (!panel)
        return false;
    gtk_window_resize(GTK_WINDOW(panel), width, height);
    return PumpUntil([&] {
        if (RunningPanel() != panel)
            return false;
        int w = 0;
        int h = 0;
        gtk_window_get_size(GTK_WINDOW(panel), &w, &h);
        return w == width && gtk_widget_get_allocated_width(panel) >= width;
    });
}

} // namespace ak::test

namespace ak::test {

// The hosted widget's allocation size, placed at its offset within the window's GTK widget. An
// empty Rect when nothing is hosted or the view is in no window.
Rect NativeWidgetRectInWindow(NativeView& view) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(view.GetBacking().widget));
    GtkWidget* widget = children ? static_cast<GtkWidget*>(children->data) : nullptr;
    g_list_free(children);
    if (!widget || !view.GetWindow())
        return {};
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, view.GetWindow()->GetBacking().window, 0, 0, &x, &y);
    return {{double(x), double(y)}, {double(allocation.width), double(allocation.height)}};
}

// True only when the focus lies inside the view's hosted widget and the window draws its focus
// indicator, as after keyboard navigation.
bool FocusShownOn(NativeView& view) {
    Window* window = view.GetWindow();
    if (!window)
        return false;
    GtkWindow* gtkWindow = GTK_WINDOW(window->GetBacking().window);
    GtkWidget* focus = gtk_window_get_focus(gtkWindow);
    return focus && gtk_widget_is_ancestor(focus, view.GetBacking().widget) &&
           gtk_window_get_focus_visible(gtkWindow);
}

// The GDK window's cursor as an untyped pointer; null when the window is unrealized or has no
// cursor of its own.
void* CursorOfWindow(Window& window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window.GetBacking().window);
    return gdkWindow ? gdk_window_get_cursor(gdkWindow) : nullptr;
}

} // namespace ak::test

namespace ak::test {

// Sets the chooser's color without answering it, so the dialog stays open; false when no color
// dialog exists.
bool ColorPanelPick(Color color) {
    auto* dialog = static_cast<GtkWidget*>(ColorPanel::Dialog());
    if (!dialog)
        return false;
    const GdkRGBA rgba{color.red, color.green, color.blue, color.alpha};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    return true;
}

// Sets the font from a description string without answering the dialog; false when no font dialog
// exists.
bool FontPanelPick(const std::string& description) {
    auto* dialog = static_cast<GtkWidget*>(FontPanel::Dialog());
    if (dialog)
        gtk_font_chooser_set_font(GTK_FONT_CHOOSER(dialog), description.c_str());
    return dialog != nullptr;
}

// Answers any dialog given as a raw pointer with OK or Cancel; false for null.
bool PanelAnswer(void* dialog, bool accept) {
    if (!dialog)
        return false;
    gtk_dialog_response(GTK_DIALOG(dialog), accept ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    return true;
}

} // namespace ak::test
