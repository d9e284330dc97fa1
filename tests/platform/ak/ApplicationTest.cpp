/*
 * Exercises the application's main loop: modal runs and modal sessions, timers ticking inside
 * them, tasks posted from any thread, windows closed from their own callbacks, the event hook and
 * event peeking. The fixture opens windows through NewWindow and closes every one in TearDown,
 * then lets the loop serve what is pending, so no test leaves a window behind for the next. Many
 * tests post work with RunOnMainLater before starting RunModal. That work then runs inside the
 * modal loop, where it can stop the run, close its window or nest a further run.
 */
#include "platform/ak/Application.h"
#include "platform/ak/TimeoutSource.h"
#include "platform/ak/View.h"
#include "platform/ak/test/AkTest.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ak::ModalResponse::Abort;
using ak::test::App;

// Counts the mouse-downs that reach the view, so a test can tell whether an event got past the
// event hook.
struct Counting : ak::View {
    void MouseDown(const ak::Event&) override { ++downs; }
    int downs = 0;
};

struct ApplicationTest : ::testing::Test {
    void SetUp() override { ASSERT_NE(App(), nullptr); }
    // Closing alone leaves work queued; WaitUntilServed lets the loop serve it before the next
    // test begins.
    void TearDown() override {
        for (auto& window : windows)
            window->Close();
        ak::test::WaitUntilServed();
    }
    ak::Window& NewWindow() {
        windows.push_back(ak::MakeRef<ak::Window>(ak::Rect{{50, 50}, {200, 150}},
                                                  ak::StyleMask::Titled | ak::StyleMask::Closable));
        return *windows.back();
    }
    std::vector<ak::Ref<ak::Window>> windows;
};

// The 2 ms timer asks the modal run to stop with 42 on its fifth tick, then still finishes that
// tick, which pumps the loop itself. inTick marks a tick in progress, so reentered turns true if
// the timer fires again while one of its own ticks is pumping.
TEST_F(ApplicationTest, TimersTickInsideAModalRunWithoutReentering) {
    auto& window = NewWindow();
    int ticks = 0;
    bool inTick = false;
    bool reentered = false;
    ak::TimeoutSource timer(2, [&] {
        reentered |= inTick;
        inTick = true;
        if (++ticks == 5)
            App()->StopModal(&window, 42);
        // A tick that pumps the loop itself must not see itself again, even
        // once a later timer shows its interval has passed.
        bool passed = false;
        // Started to fire only after 3 ms, longer than the outer 2 ms interval, so the pump below
        // lasts until the outer timer is due again.
        ak::TimeoutSource later(
            3, [&] { passed = true; }, ak::TimeoutSource::Start::AfterInterval);
        ak::test::PumpUntil([&] { return passed; });
        inTick = false;
    });
    EXPECT_EQ(App()->RunModal(&window), 42);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(reentered);
}

// An idle editor's timers (20, 50 and 100 ms) each woke the loop on their
// own grid. On the clock's shared grid every tick of the 50 ms timer comes in
// the same wake as one of the 25 ms timer, however late the loop or far
// apart the two were started.
TEST_F(ApplicationTest, TimersWhoseIntervalsShareMultiplesTickInOneWake) {
    // Set by the quick timer, cleared by an idle source of lower priority than
    // the timers, which runs only in a later wake.
    struct Wake {
        bool quickTicked = false;
        // Id of the pending idle source, zero when none; the destructor removes a pending one
        // because it points at this struct on the stack.
        guint clearer = 0;
        ~Wake() {
            if (clearer)
                g_source_remove(clearer);
        }
    } wake;
    // The quick timer marks the wake in which it ticked and adds one low-priority idle source to
    // clear the mark. A second tick before that source runs returns at once through exchange, so
    // at most one clearer is pending.
    ak::TimeoutSource quick(25, [&] {
        if (std::exchange(wake.quickTicked, true))
            return;
        wake.clearer = g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer data) {
                // Being of lower priority than the timers, this cannot run in the wake where they
                // fire, so a slow tick of that same wake still reads the mark as set.
                auto* w = static_cast<Wake*>(data);
                w->quickTicked = false;
                w->clearer = 0;
                return G_SOURCE_REMOVE;
            },
            &wake, nullptr);
    });
    // Started off the quick timer's phase: 10 ms later.
    const gint64 offset = g_get_monotonic_time() + 10000;
    // Pumps for about 10 ms before the slow timer is created, so its start lies off the quick
    // timer's phase.
    ASSERT_TRUE(ak::test::PumpUntil([&] { return g_get_monotonic_time() >= offset; }));
    int slowTicks = 0, together = 0;
    ak::TimeoutSource slow(50, [&] {
        ++slowTicks;
        // together counts slow ticks that found the mark set, that is, ticks in the same wake as a
        // quick tick. Since 50 is twice 25, every slow tick on the shared grid should find it.
        together += wake.quickTicked ? 1 : 0;
    });
    // Ten slow ticks take about half a second and give at least nine ticks that must line up.
    ASSERT_TRUE(ak::test::PumpUntil([&] { return slowTicks >= 10; }));
    // The first comes at once, off the grid.
    EXPECT_GE(together, slowTicks - 1);
}

// The owner window has two 1 ms timers and is closed and released from inside the dialog's second
// tick. ownerTicks must then stay at the count seen at close, even though the modal run goes on
// until the sixth tick.
TEST_F(ApplicationTest, AWindowsTimerDiesWithItInsideAModalRun) {
    auto& dialog = NewWindow();
    auto owner = ak::MakeRef<ak::Window>(ak::Rect{{300, 50}, {100, 100}}, ak::StyleMask::Titled);
    int ownerTicks = 0;
    int ticksAtClose = -1;
    int stopTicks = 0;
    owner->StartTimer(1, [&] { ++ownerTicks; });
    // Stops its own timer from inside its tick: no further tick, no crash.
    const int once = owner->StartTimer(
        1, [&] { owner->StopTimer(once); }, ak::TimeoutSource::Start::Now);
    dialog.StartTimer(5, [&] {
        if (++stopTicks == 2) {
            ticksAtClose = ownerTicks;
            owner->Close();
            owner.Reset(); // the last reference: freed after this tick
        } else if (stopTicks == 6) {
            App()->StopModal(&dialog);
        }
    });
    // StopModal without a code ends the run with ModalResponse::Stop.
    EXPECT_EQ(App()->RunModal(&dialog), ak::ModalResponse::Stop);
    EXPECT_GT(ticksAtClose, 0);
    EXPECT_EQ(ownerTicks, ticksAtClose);
    // An empty callback is refused with bad_function_call rather than started as a timer.
    EXPECT_THROW(dialog.StartTimer(1, {}), std::bad_function_call);
}

// Trace: the outer run serves the first task, which starts the inner run. Inside it, the second
// task stops the outer run with 7 and posts a third task. That task still runs inside the inner
// loop, logs, and stops the inner run without a code, -1000. Only when the inner RunModal returns
// does control reach the outer loop, which then sees its stop and returns 7.
TEST_F(ApplicationTest, StopModalOfAnOuterRunEndsItWhenControlReturns) {
    auto& outer = NewWindow();
    auto& inner = NewWindow();
    std::vector<std::string> log;
    ak::Application::RunOnMainLater([&] {
        ak::Application::RunOnMainLater([&] {
            App()->StopModal(&outer, 7);
            ak::Application::RunOnMainLater([&] {
                log.push_back("inner still running");
                App()->StopModal(&inner);
            });
        });
        log.push_back("inner: " + std::to_string(App()->RunModal(&inner)));
    });
    log.push_back("outer: " + std::to_string(App()->RunModal(&outer)));
    EXPECT_EQ(log, (std::vector<std::string>{"inner still running", "inner: -1000", "outer: 7"}));
}

TEST_F(ApplicationTest, AModalSessionContinuesUntilStopped) {
    auto& window = NewWindow();
    // A session does one step of modal handling per RunModalSession call and answers Continue
    // until a stop arrives. ModalWindow reports the window from BeginModalSession until
    // EndModalSession.
    auto* session = App()->BeginModalSession(&window);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(App()->ModalWindow(), &window);
    EXPECT_EQ(App()->RunModalSession(session), ak::ModalResponse::Continue);
    ak::Application::RunOnMainLater([&] { App()->StopModal(&window, 12); });
    int result = ak::ModalResponse::Continue;
    // Up to 100 steps are allowed for the posted StopModal to be served, after which its code 12
    // is returned.
    for (int i = 0; i < 100 && result == ak::ModalResponse::Continue; ++i)
        result = App()->RunModalSession(session);
    EXPECT_EQ(result, 12);
    App()->EndModalSession(session);
    EXPECT_EQ(App()->ModalWindow(), nullptr);
}

TEST_F(ApplicationTest, ClosingTheModalWindowAbortsItsRun) {
    auto& window = NewWindow();
    // Closing the window from a task inside the run must end the run with Abort and hide the
    // window.
    ak::Application::RunOnMainLater([&] { window.Close(); });
    EXPECT_EQ(App()->RunModal(&window), Abort);
    EXPECT_FALSE(window.IsVisible());
    // A closed window cannot start a run that would never end.
    EXPECT_EQ(App()->RunModal(&window), Abort);
}

// Closes itself from ShouldClose and drops the test's reference there; title is copied from
// Title() after both, so the test can see the object was still there to be read.
struct SelfClosingWindow : ak::Window {
    using Window::Window;
    bool ShouldClose() override {
        Close();
        // Drops the last reference the test held: the window must outlive
        // this callback all the same.
        if (owner)
            owner->Reset();
        title = Title();
        return false;
    }
    // Points at the test's Ref; set before the close box is pressed.
    ak::Ref<ak::Window>* owner = nullptr;
    std::string title;
};

TEST_F(ApplicationTest, AWindowClosedAndReleasedByItsCloseBoxOutlivesTheCallback) {
    auto window =
        ak::MakeRef<SelfClosingWindow>(ak::Rect{{80, 80}, {120, 90}}, ak::StyleMask::Closable);
    window->SetTitle("closing");
    ak::Ref<ak::Window> ref = window;
    window->owner = &ref;
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    // watch keeps the window alive after the callback, so this pointer still points into the
    // window when it is read below.
    std::string* title = &window->title;
    ak::Ref<SelfClosingWindow> watch = window;
    // From here, once ShouldClose resets ref, watch holds the only reference left.
    window.Reset();
    ak::test::CloseBox(*watch);
    ASSERT_TRUE(ak::test::PumpUntil([&] { return watch->IsClosed(); }));
    EXPECT_EQ(*title, "closing");
    // ref was reset from inside the close callback.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(watch->IsKeyWindow());
}

TEST_F(ApplicationTest, TasksRunInOrderFromAnyThreadAndInNestedLoops) {
    auto& window = NewWindow();
    std::vector<int> order;
    // All fifty tasks are posted from the worker before the main loop runs again, and they must
    // come out in posting order.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            ak::Application::RunOnMainLater([&order, i] { order.push_back(i); });
    });
    worker.join();
    // The first task runs a modal loop: the rest are served inside it.
    std::vector<int> seenInModal;
    // Queued behind the worker's fifty; its inner task copies order from inside the modal run, and
    // the wait below expects all fifty there in posting order.
    ak::Application::RunOnMainLater([&] {
        ak::Application::RunOnMainLater([&] {
            seenInModal = order;
            App()->StopModal(&window);
        });
        App()->RunModal(&window);
    });
    ASSERT_TRUE(ak::test::PumpUntil([&] { return seenInModal.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seenInModal[size_t(i)], i);
    // An empty task is refused at once with bad_function_call.
    EXPECT_THROW(ak::Application::RunOnMainLater({}), std::bad_function_call);
}

TEST_F(ApplicationTest, TheEventHookSeesInputFirstAndMayConsumeIt) {
    auto& window = NewWindow();
    auto view = ak::MakeRef<Counting>();
    window.SetContentView(view.Get());
    window.MakeKeyAndOrderFront();
    ASSERT_TRUE(ak::test::WaitUntilShown(window));

    std::vector<ak::EventType> hooked;
    uint32_t flagsDuringDispatch = 0;
    bool consume = true;
    // The hook sees each event first, with the event already set as CurrentEvent. Returning true
    // for LeftMouseDown consumes the press, so the view never counts it, while the release is
    // passed on.
    App()->SetEventHook([&](const ak::Event& event) {
        hooked.push_back(event.type);
        flagsDuringDispatch = App()->CurrentEvent() ? App()->CurrentEvent()->modifierFlags : 0;
        return consume && event.type == ak::EventType::LeftMouseDown;
    });
    ak::test::Press(window, {20, 20}, {1, ak::test::Mod::Shift});
    ak::test::Release(window, {20, 20}, {1, ak::test::Mod::Shift});
    ASSERT_TRUE(ak::test::PumpUntil([&] { return hooked.size() >= 2; }));
    EXPECT_EQ(view->downs, 0);
    EXPECT_EQ(flagsDuringDispatch, ak::ModifierFlag::Shift);
    // The application's modifier state still follows the shifted events even though the press was
    // consumed, and no button is held after the release.
    EXPECT_EQ(App()->ModifierFlags(), ak::ModifierFlag::Shift);
    EXPECT_EQ(App()->PressedMouseButtons(), 0u);

    // With consuming off, the press reaches the view, and PressedMouseButtons reports 1 while it
    // is held.
    consume = false;
    ak::test::Press(window, {20, 20});
    ASSERT_TRUE(ak::test::PumpUntil([&] { return view->downs == 1; }));
    EXPECT_EQ(App()->PressedMouseButtons(), 1u);
    ak::test::Release(window, {20, 20});
    EXPECT_TRUE(ak::test::WaitUntilServed());
    // The hook captures this test's locals, so it is cleared before they go.
    App()->SetEventHook({});
}

TEST_F(ApplicationTest, PeekSeesAQueuedEventWithoutTakingIt) {
    auto& window = NewWindow();
    auto view = ak::MakeRef<Counting>();
    window.SetContentView(view.Get());
    window.MakeKeyAndOrderFront();
    ASSERT_TRUE(ak::test::WaitUntilShown(window));
    // PeekEvent reports whether a queued event is of a listed type without taking it: nothing is
    // queued before the press, and a KeyDown peek passes over the queued mouse-down.
    EXPECT_FALSE(App()->PeekEvent({ak::EventType::LeftMouseDown}, 10));
    ak::test::Press(window, {20, 20});
    EXPECT_FALSE(App()->PeekEvent({ak::EventType::KeyDown}, 10));
    EXPECT_TRUE(App()->PeekEvent({ak::EventType::LeftMouseDown}, 10));
    // The matching peek left the press queued, so the view has seen nothing until the loop pumps.
    EXPECT_EQ(view->downs, 0);
    ASSERT_TRUE(ak::test::PumpUntil([&] { return view->downs == 1; }));
    ak::test::Release(window, {20, 20});
    EXPECT_TRUE(ak::test::WaitUntilServed());
}

} // namespace
