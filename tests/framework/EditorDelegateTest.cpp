/*
 * Tests how the standalone product's editor delegate builds, attaches, resizes, fits, saves and
 * restores its drawing context, and how it routes parameter values, control messages, MIDI and
 * keys to controls. The fixture installs a make-graphics function that returns an AttachingCanvas
 * at 1920 x 1200, scale 0.5, with the pointer at (12, 34). It also installs a layout function that
 * logs "layout" and then runs the test's own layout hook. Attach, detach and layout land in
 * `events`, controls write to `controlLog`, and the product's handlers log to its own log, read
 * back through Entries.
 */
#include "framework/IByteChunk.h"
#include "tests/framework/PluginFixtures.h"
#include "tests/support/TestControl.h"
#include "toolkit/IKeyPress.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using ui::IRECT;

// A product whose make-graphics function builds the recording context at
// 1920 x 1200, draw scale 0.5, as the real one does.
class EditorDelegateTest : public ::testing::Test {
protected:
    EditorDelegateTest() {
        product.SetMakeGraphicsFunc([this] {
            auto canvas = std::make_unique<AttachingCanvas>(product, events, 1920, 1200, 0.5f);
            // The pointer position is what key events are routed by: the key test relies on (12,
            // 34) lying inside its listener's 100 x 100 rectangle.
            canvas->mouseX = 12.f;
            canvas->mouseY = 34.f;
            return canvas;
        });
        product.SetLayoutFunc([this](ui::ICanvas* canvas) {
            events.push_back("layout");
            // The hook is optional: tests that add no controls leave it empty and get only the
            // "layout" entry.
            if (layout)
                layout(canvas);
        });
    }
    // Valid only while the editor is open: after CloseEditor, GetGraphics returns null (as the
    // reopen test checks).
    AttachingCanvas& Canvas() { return static_cast<AttachingCanvas&>(*product.GetGraphics()); }

    // Logs first: the controls write to them while the product goes.
    std::vector<std::string> events;
    std::vector<std::string> controlLog;
    std::function<void(ui::ICanvas*)> layout;
    // Declared before the product, which is built with its address, so the host is destroyed after
    // the product.
    FakeHost host;
    TestProduct product{&host};
};

TEST_F(EditorDelegateTest, FirstOpenAttachesTheContextAsBuiltThenLaysOutAndPushesValues) {
    int parent = 0;
    EXPECT_EQ(product.OpenEditor(&parent), &parent);
    EXPECT_EQ(events, (std::vector<std::string>{"attach 1920x1200@0.5", "layout"}));
    // One "ui-param" entry for each of the configuration's 151 parameters: attach pushes every
    // value after layout.
    EXPECT_EQ(product.Entries("ui-param").size(), 151u);
}

TEST_F(EditorDelegateTest, ReopenAppliesTheSizeAndScaleKeptAtClose) {
    product.OpenEditor(nullptr);
    Canvas().Resize(1280, 800, 1.5f, false);
    // Closing keeps the context's last size and scale, here 1280 x 800 at 1.5, in the product's
    // stored state.
    product.CloseEditor();
    EXPECT_EQ(product.GetGraphics(), nullptr);
    EXPECT_EQ(product.StoredWidth(), 1280);
    EXPECT_EQ(product.StoredHeight(), 800);
    EXPECT_EQ(product.StoredScale(), 1.5f);

    events.clear();
    product.OpenEditor(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"attach 1280x800@1.5", "layout"}));
}

TEST_F(EditorDelegateTest, CloseRunsTheProductHookOnceEvenWhenItClosesAgain) {
    product.OpenEditor(nullptr);
    // The hook re-enters CloseEditor from inside a close; the test checks that the product logs
    // "close" once and detaches once.
    product.onEditorClose = [this] { product.CloseEditor(); };
    product.CloseEditor();
    EXPECT_EQ(product.Entries("close").size(), 1u);
    EXPECT_EQ(events.back(), "detach");
    EXPECT_EQ(product.GetGraphics(), nullptr);
    // The guard is cleared again: a later close still runs the hook.
    product.onEditorClose = nullptr;
    product.CloseEditor();
    EXPECT_EQ(product.Entries("close").size(), 2u);
}

TEST_F(EditorDelegateTest, HostResizeGivesThatSizeAtDrawScaleOne) {
    product.OpenEditor(nullptr);
    product.ResizeEditorFromHost(1000, 700);
    EXPECT_EQ(Canvas().Width(), 1000);
    EXPECT_EQ(Canvas().Height(), 700);
    EXPECT_EQ(Canvas().GetDrawScale(), 1.f);
}

// An editor larger than the room takes the largest draw scale at which it
// fits, no smaller than the context allows; one that fits keeps its scale.
TEST_F(EditorDelegateTest, FitIntoShrinksOnlyAnEditorLargerThanTheRoom) {
    struct Case {
        const char* name;
        float scale;
        int width, height;
        bool shrinks;
        float fitted;
    };
    // Fitting uses the smaller of the width and height ratios. For 1920 x 1200 at scale 1 into
    // 1920 x 1179, that is min(1, 1179/1200) = 0.9825. Into 1280 x 1000 it is min(0.667, 0.833) =
    // 1280/1920. Into 100 x 100 it would be about 0.052, raised to the 0.5 floor. At 0.5 the
    // editor is drawn at 960 x 600 and already fits. A 0 x 0 room changes nothing and returns
    // false.
    const Case cases[] = {
        {"a menu bar of 21 on a 1920 x 1200 screen", 1.f, 1920, 1179, true, 1179.f / 1200.f},
        {"narrower than tall", 1.f, 1280, 1000, true, 1280.f / 1920.f},
        {"exactly the room", 1.f, 1920, 1200, false, 1.f},
        {"room to spare", 0.5f, 1920, 1179, false, 0.5f},
        {"a room below the smallest scale", 1.f, 100, 100, true, 0.5f},
        {"no room at all", 1.f, 0, 0, false, 1.f},
    };
    product.OpenEditor(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from 1920 x 1200, because the case before it changed the scale;
        // fitting alters only the scale, never the size.
        Canvas().Resize(1920, 1200, c.scale, false);
        EXPECT_EQ(product.FitEditorInto(c.width, c.height), c.shrinks);
        EXPECT_FLOAT_EQ(Canvas().GetDrawScale(), c.fitted);
        EXPECT_EQ(Canvas().Width(), 1920);
        EXPECT_EQ(Canvas().Height(), 1200);
    }
}

TEST_F(EditorDelegateTest, ConstrainEditorSizeUsesTheConfiguredLimits) {
    struct Case {
        int width, height;
        bool inside;
        int wantWidth, wantHeight;
    };
    // The cases imply a floor of 640 x 400 and a height cap of 3600, with 5760 wide still allowed.
    // The call returns true only when nothing had to change.
    const Case cases[] = {
        {5760, 3700, false, 5760, 3600},
        {1920, 1200, true, 1920, 1200},
        {100, 100, false, 640, 400},
        {640, 3600, true, 640, 3600},
    };
    for (const Case& c : cases) {
        // Copied because ConstrainEditorSize writes the clamped size back through its arguments.
        int w = c.width, h = c.height;
        EXPECT_EQ(product.ConstrainEditorSize(w, h), c.inside) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(h, c.wantHeight);
    }
}

TEST_F(EditorDelegateTest, RestoreEditorStateWithoutContextStoresWhatTheChunkHolds) {
    IByteChunk chunk;
    chunk.Put(int32_t{1280});
    chunk.Put(int32_t{800});
    chunk.Put(int16_t{0}); // 10 bytes: the scale is cut
    // Width and height (8 bytes) are read and stored, but the 2 leftover bytes cannot hold the
    // 4-byte float, so the call returns -1 and the stored scale stays 0.
    EXPECT_EQ(product.RestoreEditorState(chunk, 0), -1);
    EXPECT_EQ(product.StoredWidth(), 1280);
    EXPECT_EQ(product.StoredHeight(), 800);
    EXPECT_EQ(product.StoredScale(), 0.f);

    // A negative position reads nothing.
    EXPECT_EQ(product.RestoreEditorState(chunk, -4), -1);
    // The failed read resets the stored width to 0 rather than keeping 1280.
    EXPECT_EQ(product.StoredWidth(), 0);

    IByteChunk whole;
    whole.Put(int32_t{7});
    whole.Put(int32_t{1000});
    whole.Put(int32_t{700});
    whole.Put(1.25f);
    // Starting at 4 skips the leading 7; the return value is the position after the scale: 4 + 12
    // = 16.
    EXPECT_EQ(product.RestoreEditorState(whole, 4), 16);
    IByteChunk saved;
    EXPECT_TRUE(product.SaveEditorState(saved));
    int32_t w = 0, h = 0;
    float s = 0.f;
    // Each Get returns the next position, so the nested calls read w at 0, h at 4 and s at 8,
    // ending at 12.
    EXPECT_EQ(saved.Get(s, saved.Get(h, saved.Get(w, 0))), 12);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(s, 1.25f);
}

TEST_F(EditorDelegateTest, RestoreEditorStateWithContextResizesOnlyForACompleteSize) {
    struct Case {
        int32_t width, height;
        float scale;
        int wantWidth;
        float wantScale;
    };
    product.OpenEditor(nullptr);
    // In order: a zero field leaves the context as it is.
    for (const Case c : {Case{0, 800, 1.f, 1920, 0.5f},
                         {1280, 800, 0.f, 1920, 0.5f},
                         {1280, 800, 1.f, 1280, 1.f}}) {
        IByteChunk chunk;
        chunk.Put(c.width);
        chunk.Put(c.height);
        chunk.Put(c.scale);
        // All three chunks are complete 12-byte reads; only the resize they cause differs.
        EXPECT_EQ(product.RestoreEditorState(chunk, 0), 12);
        EXPECT_EQ(Canvas().Width(), c.wantWidth) << c.width << "x" << c.height << "@" << c.scale;
        EXPECT_EQ(Canvas().GetDrawScale(), c.wantScale) << c.width << "x" << c.height;
    }
}

// Reaches a control that listens to MIDI.
class MidiControl : public TestControl {
public:
    using TestControl::TestControl;
    // Note prefixes the control's name, which gives entries such as "listener midi 144" (0x90 in
    // decimal).
    void OnMidi(const IMidiMsg& msg) override { Note("midi " + std::to_string(msg.status)); }
    void OnDelegateMessage(int tag, int size, const void*) override {
        Note("message " + std::to_string(tag) + " " + std::to_string(size));
    }
};

TEST_F(EditorDelegateTest, ValuesReachEveryControlAndSlotOfTheParameter) {
    TestControl *a = nullptr, *b = nullptr, *other = nullptr;
    layout = [&](ui::ICanvas* canvas) {
        a = new TestControl(controlLog, "a", IRECT(0, 0, 10, 10), 7);
        // b listens to parameter 5 in slot 0 and to parameter 7 in slots 1 and 2, so one value for
        // 7 must reach both of those slots.
        b = new TestControl(controlLog, "b", IRECT(0, 0, 10, 10), {5, 7, 7});
        other = new TestControl(controlLog, "other", IRECT(0, 0, 10, 10), 8);
        canvas->AddControl(a);
        canvas->AddControl(b);
        canvas->AddControl(other);
    };
    product.OpenEditor(nullptr);
    // A value that is not normalised is turned into the control's 0..1 range: 25.0 arrives as
    // 0.25.
    product.SendParameterValueToUI(7, 25.0, false);
    EXPECT_DOUBLE_EQ(a->GetValue(0), 0.25);
    EXPECT_DOUBLE_EQ(b->GetValue(1), 0.25);
    EXPECT_DOUBLE_EQ(b->GetValue(2), 0.25);
    EXPECT_DOUBLE_EQ(b->GetValue(0), 0.5); // parameter 5, pushed at attach
    // Parameter 8 is untouched, so it still holds the 0.5 pushed at attach.
    EXPECT_DOUBLE_EQ(other->GetValue(0), 0.5);
}

TEST_F(EditorDelegateTest, TaggedControlsMidiAndKeysGoThroughTheContext) {
    MidiControl* listener = nullptr;
    TestControl* deaf = nullptr;
    layout = [&](ui::ICanvas* canvas) {
        listener = new MidiControl(controlLog, "listener", IRECT(0, 0, 100, 100));
        listener->SetWantsMidi(true);
        listener->handlesKeys = true;
        deaf = new MidiControl(controlLog, "deaf", IRECT(0, 0, 10, 10));
        canvas->AddControl(new TestControl(controlLog, "background", IRECT(0, 0, 1920, 1200)));
        canvas->AddControl(listener, 61);
        canvas->AddControl(deaf, 62);
    };
    product.OpenEditor(nullptr);
    // Cleared so that the entries from layout and attach do not count in the expectations below.
    controlLog.clear();

    product.PushControlValueToUI(62, 0.75);
    EXPECT_DOUBLE_EQ(deaf->GetValue(0), 0.75);
    // A tag with no control is ignored, which is why the log shows no entry for it.
    product.PushControlValueToUI(99, 0.75); // no control under the tag
    product.PushControlMessageToUI(61, 3, 4, nullptr);
    // Only the listener asked for MIDI, so the deaf control logs nothing, while the product's own
    // UI handler still logs "ui-midi 90".
    product.DeliverMidiMsgToUI(IMidiMsg{0, 0x90, 60, 100, 0});
    EXPECT_EQ(controlLog, (std::vector<std::string>{"listener message 3 4", "listener midi 144"}));
    EXPECT_EQ(product.Entries("ui-midi"), (std::vector<std::string>{"ui-midi 90"}));

    IKeyPress key;
    key.utf8[0] = 'x';
    // The pointer (12, 34) is over the listener only.
    EXPECT_TRUE(product.OnKeyDownFromHost(key));
    EXPECT_EQ(controlLog.back(), "listener keydown x");
    EXPECT_TRUE(product.OnKeyUpFromHost(key));
    EXPECT_EQ(controlLog.back(), "listener keyup x");
    product.CloseEditor();
    // With the context gone after close, key presses from the host are not handled.
    EXPECT_FALSE(product.OnKeyDownFromHost(key));
    EXPECT_FALSE(product.OnKeyUpFromHost(key));
}

} // namespace
} // namespace vx::test
