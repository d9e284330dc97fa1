/*
 * Tests the editor object on its own, with no pedal attached: a FakeHost records every message the
 * editor sends, and the Editor subclass makes protected state public so each test can set flags
 * such as connection or applying-values and then read what changed. The fixture's Edit drives a
 * value change the way a user edit arrives, and Tick runs one pass of the transfer timer, so tests
 * can check what is held back and what is released later. The cases cover the defaults after
 * construction, when a value change reaches the pedal, the chorus depth and level interplay, the
 * dump watchdog, and the absence of MIDI echo.
 */
#include "device/OmnarControl.h"
#include "device/ParamTable.h"
#include "tests/device/LibraryFixtures.h"
#include "tests/framework/PluginFixtures.h"
#include "tests/support/TempUserHomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The editor keeps its settings and library in the user's folders: here temporary ones.
const auto* const kHomes = ::testing::AddGlobalTestEnvironment(new omnar::test::TempUserHomes);

// The editor with its shared state in reach, as the other Parts reach it.
class Editor : public OmnarControl {
public:
    using OmnarControl::mApplyingValues;
    using OmnarControl::mConnected;
    using OmnarControl::mDeviceParamIds;
    using OmnarControl::mDeviceValues;
    using OmnarControl::mDumpWaitArmed;
    using OmnarControl::mDumpWaitTicks;
    using OmnarControl::mFactoryIRNames;
    using OmnarControl::mGate;
    using OmnarControl::mPollEnabled;
    using OmnarControl::mPresetNumber;
    using OmnarControl::mPresetNumberRestorePending;
    using OmnarControl::mPresetNumberRestoreTicks;
    using OmnarControl::mProgramMap;
    using OmnarControl::mSuppressParamSend;
    using OmnarControl::mUserEditing;
    using OmnarControl::OmnarControl;
};

// Expected bytes of one value change, a SysEx frame from F0 to F7 with the device id at byte 7 and
// the value at byte 8; for example, ParamChange(20, 99) is what an edit of index 16 to 99 must
// send. Both arguments are cut to uint8_t, so they must stay within a MIDI data byte.
Bytes ParamChange(int deviceId, int value) {
    return {0xF0, 0x00, 0x51, 0x21, 0x05, 0x50, 0x0C, std::uint8_t(deviceId), std::uint8_t(value),
            0xF7};
}

// Each test gets a fresh host and editor. The editor is held in a unique_ptr so a table-driven
// test can rebuild it for every row.
class OmnarControlTest : public ::testing::Test {
protected:
    // A user edit as the editor delegate makes it: the value, then OnParamChange.
    void Edit(int index, int value) {
        // The plain value goes through the parameter's own ToNormalised, so SetParamFromNormalised
        // lands on exactly that value and runs the same change handling a user edit would.
        editor->SetParamFromNormalised(index, editor->GetParam(index)->ToNormalised(value));
    }
    int Value(int index) const { return int(editor->GetParam(index)->CurrentValue()); }
    // Returns a reference to the host's record, so clear() on it starts a new count between steps.
    std::vector<Bytes>& Sent() { return host.output->messages; }
    // One tick of the transfer timer, as the main loop would run it.
    void Tick() {
        // OnZMK3Timer takes a Timer; this stub's Stop does nothing, so a tick that stops its timer
        // has no effect on later ticks.
        struct StubTimer : vx::Timer {
            void Stop() override {}
        } timer;
        editor->OnZMK3Timer(timer);
    }

    vx::test::FakeHost host;
    // Declared after host: members are built in declaration order, so the host exists before the
    // editor takes its address, and the editor is destroyed first.
    std::unique_ptr<Editor> editor = std::make_unique<Editor>(vx::InstanceInfo{&host});
};

TEST_F(OmnarControlTest, NewObjectIsQuietAtItsDefaults) {
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(editor->NParams(), 151);
    EXPECT_EQ(editor->mPresetNumber, 0);
    EXPECT_FALSE(editor->mConnected);
    EXPECT_FALSE(editor->mUserEditing);
    EXPECT_TRUE(editor->mApplyingValues);
    EXPECT_TRUE(editor->mPollEnabled);
    // Parameter indices and device ids differ: index 16 goes out as device id 20, and index 74 as
    // 16.
    EXPECT_EQ(editor->mDeviceParamIds[16], 20);
    EXPECT_EQ(editor->mDeviceParamIds[74], 16);
    EXPECT_EQ(editor->mFactoryIRNames[0], "Flat Response");
    EXPECT_EQ(editor->mFactoryIRNames[8], "Isle V30");

    // The object's parameters are the table's, untouched ones included.
    std::array<vx::IParam, omnar::kParamCount> reference;
    // Plain parameters are filled by the same table function through pointers. A CurrentValue
    // equal to Default for every index shows that construction changed no value.
    std::array<vx::IParam*, omnar::kParamCount> pointers{};
    std::transform(reference.begin(), reference.end(), pointers.begin(),
                   [](vx::IParam& p) { return &p; });
    omnar::SetUpParameters(pointers);
    for (int i = 0; i < omnar::kParamCount; ++i) {
        const vx::IParam& p = *editor->GetParam(i);
        SCOPED_TRACE("parameter " + std::to_string(i));
        EXPECT_STREQ(p.Name(), reference[i].Name());
        EXPECT_EQ(p.Type(), reference[i].Type());
        EXPECT_EQ(p.Min(), reference[i].Min());
        EXPECT_EQ(p.Max(), reference[i].Max());
        EXPECT_EQ(p.CurrentValue(), reference[i].Default());
    }
}

TEST_F(OmnarControlTest, ParamChangeReachesTheDeviceOnlyWhenItShould) {
    struct Case {
        const char* what;
        bool connected;
        bool applying;
        bool changed;
        int index;
        Bytes sent; // empty: nothing
        bool stored;
    };
    // One row per way the decision is carried out; the decision itself has
    // its own table in ParamSendTest.
    constexpr int kNew = 99;
    const Case cases[] = {
        {"user edit of a preset value", true, false, true, 16, ParamChange(20, kNew), true},
        {"no device", false, false, true, 5, {}, false},
        {"program applying values", true, true, true, 5, {}, true},
        {"user IR digit goes again", true, false, false, 53, ParamChange(57, kNew), false},
        {"not a preset value", true, false, true, 101, {}, false},
    };
    constexpr int kOld = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old editor is released before the new one is built, so only one editor is tied to
        // the host at a time.
        editor = nullptr;
        editor = std::make_unique<Editor>(vx::InstanceInfo{&host});
        Sent().clear();
        omnar::test::TakeAsConnected(*editor, c.connected);
        editor->mApplyingValues = c.applying;
        editor->mDeviceValues.fill(kOld);
        // An unchanged row pre-sets the device value to kNew, so the edit repeats the last known
        // value. Only the IR digit row (index 53) is still sent again.
        if (!c.changed)
            editor->mDeviceValues[std::size_t(c.index)] = kNew;

        Edit(c.index, kNew);

        EXPECT_EQ(Sent(), c.sent.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.sent});
        // The device value becomes kNew when the edit was stored, or when it already was kNew; the
        // no-device and not-a-preset rows keep kOld.
        EXPECT_EQ(editor->mDeviceValues[std::size_t(c.index)],
                  c.stored || !c.changed ? kNew : kOld);
        // Every preset value shown brings the preset number back later.
        EXPECT_EQ(editor->mPresetNumberRestorePending, c.index < omnar::kPresetValueCount);
    }
}

TEST_F(OmnarControlTest, ChorusDepthRaisesTheSilentLevelAndHoldsSendsForOneTick) {
    omnar::test::TakeAsConnected(*editor);
    editor->mApplyingValues = false;
    ASSERT_EQ(Value(66), 0);

    // Depth 30 with a level of 0 makes the editor raise the level at index 66 to 64 and send it as
    // device id 70, while the depth's own send (device id 72) waits behind mSuppressParamSend.
    Edit(68, 30);

    // The level goes out; the depth waits behind the block it set.
    EXPECT_EQ(Sent(), std::vector<Bytes>{ParamChange(70, 64)});
    EXPECT_EQ(Value(66), 64);
    EXPECT_EQ(editor->mDeviceValues[66], 64);
    EXPECT_EQ(editor->mDeviceValues[68], 30);
    EXPECT_TRUE(editor->mSuppressParamSend);

    Sent().clear();
    Edit(0, 10);
    EXPECT_TRUE(Sent().empty()) << "held back within the tick";
    Edit(53, 0);
    EXPECT_EQ(Sent(), std::vector<Bytes>{ParamChange(57, 0)}) << "IR digits ignore the block";

    Sent().clear();
    Tick();
    EXPECT_FALSE(editor->mSuppressParamSend);
    // The held values go out in the order they were edited, with the level edit first, and the
    // following tick shows they are not sent again.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{ParamChange(0, 10), ParamChange(72, 30)}))
        << "what the block held goes at the next tick, once";
    Sent().clear();
    Tick();
    EXPECT_TRUE(Sent().empty());
    Edit(0, 11);
    EXPECT_EQ(Sent(), std::vector<Bytes>{ParamChange(0, 11)});

    // With a level already up, the depth goes out on its own.
    Sent().clear();
    Edit(68, 40);
    EXPECT_EQ(Sent(), std::vector<Bytes>{ParamChange(72, 40)});
    EXPECT_EQ(Value(66), 64);
}

TEST_F(OmnarControlTest, PresetDumpRequestArmsTheWatchdog) {
    // Set to a nonzero count first, so the request's reset of it to 0 can be seen.
    editor->mDumpWaitTicks = 5;
    editor->SendPresetDumpRequest(3);
    const Bytes request{0xF0, 0x00, 0x51, 0x21, 0x05, 0x40, 0x0C, 3, 0xF7};
    EXPECT_EQ(Sent(), std::vector<Bytes>{request});
    EXPECT_TRUE(editor->mDumpWaitArmed);
    EXPECT_EQ(editor->mDumpWaitTicks, 0);
}

TEST_F(OmnarControlTest, SettingsDumpOfAnUnknownTypeSendsNothing) {
    // A type outside 0 to 2 yields no message, whether it is too large or negative.
    editor->SendSettingsDump(3);
    editor->SendSettingsDump(-1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OmnarControlTest, ATimerTickWithoutTransfersSendsNothing) {
    Tick();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OmnarControlTest, DeviceMidiIsNotEchoed) {
    // A control change queued as if it came from the device; OnUITimer drains the queue, and none
    // of it may appear on the output.
    editor->PushCallbackMidiMsg(vx::IMidiMsg{0, 0xB0, 7, 100});
    struct StubTimer : vx::Timer {
        void Stop() override {}
    } uiTimer;
    editor->OnUITimer(uiTimer);
    EXPECT_TRUE(Sent().empty()) << "no MIDI thru";
}

} // namespace
