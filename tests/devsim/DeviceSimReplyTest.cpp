/*
 * Checks the replies and state changes of a fault-free DeviceSim against the golden byte vectors.
 * The DeviceSimReplies fixture sends every message at its own clock `now`, which a test moves
 * forward to cross the reboot after a firmware update. Multi-part transfers (IR uploads, IR
 * restores, firmware) go through SendAll, which gathers every reply in order, so a test sees the
 * single acknowledgement or refusal a whole transfer earns. Single-message tests read the state
 * back through State() and the dumps the pedal sends.
 */
#include "tests/devsim/DeviceSim.h"
#include "tests/devsim/GoldenVectors.h"
#include "tests/devsim/SimTestSupport.h"

#include <gtest/gtest.h>

using namespace devsim;
using namespace devsim::test;

namespace {

// One request and the exact list of replies it should get; an empty list means the pedal answers
// nothing.
struct ReplyCase {
    const char* name;
    Bytes request;
    std::vector<Bytes> replies;
};

class DeviceSimReplies : public ::testing::Test {
protected:
    std::vector<Bytes> Send(const Bytes& message) { return sim.Receive(message, now); }
    // Replies are moved out in message order, so the result reads as one stream across the
    // transfer.
    std::vector<Bytes> SendAll(const std::vector<Bytes>& messages) {
        std::vector<Bytes> replies;
        for (const Bytes& m : messages) {
            for (Bytes& r : Send(m)) {
                replies.push_back(std::move(r));
            }
        }
        return replies;
    }

    DeviceSim sim;
    std::int64_t now = 0;
};

// Copies the name field into the synthetic IR at kIRNameOffset, so the name shows in the name list
// and the upload tests can tell images apart.
IRImage TestImage(const char* name) {
    IRImage image = SyntheticFactoryIR(3);
    const auto field = TextField(name);
    std::copy(field.begin(), field.end(), image.begin() + kIRNameOffset);
    return image;
}

} // namespace

// Cases marked with an empty reply list are writes or notices the pedal takes silently, including
// a globals write while ackGlobalsWrite is off.
TEST_F(DeviceSimReplies, AnswersEachRequestAsTheGoldenTableSays) {
    const Bytes presetZero = Of(golden::kSimPresetDumpReplySlot0);
    const ReplyCase cases[] = {
        {"identity", Of(golden::kIdentityRequest), {Of(golden::kIdentityReply)}},
        {"globals", EditorMessage({0x55, 0x0C, 0x00}), {Of(golden::kSimGlobalsReply)}},
        {"setup", EditorMessage({0x55, 0x0C, 0x01}), {Of(golden::kSettingsDumpSetupAtDefaults)}},
        {"program map",
         EditorMessage({0x55, 0x0C, 0x02}),
         {Of(golden::kSettingsDumpProgramMapIdentity)}},
        {"preset dump", EditorMessage({0x40, 0x0C, 0x00}), {presetZero}},
        {"preset select", EditorMessage({0x23, 0x0C, 0x00}), {presetZero}},
        {"param change", Of(golden::kParamChangeLevel100), {}},
        {"IR A high digit",
         EditorMessage({0x50, 0x0C, 0x39, 0x01}),
         {Of(golden::kReplyIRDigitAck)}},
        {"IR B high digit",
         EditorMessage({0x50, 0x0C, 0x3B, 0x00}),
         {Of(golden::kReplyIRDigitAck)}},
        {"globals write", Of(golden::kSettingsDumpGlobalsAtDefaults), {}},
        {"setup write", Of(golden::kSettingsDumpSetupAtDefaults), {Of(golden::kReplyWritten)}},
        {"program map write",
         Of(golden::kSettingsDumpProgramMapIdentity),
         {Of(golden::kReplyWritten)}},
        {"reset all", Of(golden::kFactoryResetAll), {Of(golden::kReplyWritten)}},
        {"reset presets", EditorMessage({0x56, 0x0C, 0x01}), {Of(golden::kReplyWritten)}},
        {"reset settings", EditorMessage({0x56, 0x0C, 0x02}), {Of(golden::kReplyWritten)}},
        {"bulk begin", Of(golden::kBulkBegin), {}},
        {"bulk end", Of(golden::kBulkEnd), {}},
        {"editor closed", Of(golden::kEditorClosed), {}},
        {"edit buffer", Of(golden::kCurrentPresetAtDefaults), {}},
        {"restore preset", AsWrite(presetZero, 0x7F), {Of(golden::kReplyRestored)}},
        {"loader entry", Of(golden::kFirmwareEnter), {Of(golden::kLoaderReady)}},
    };
    // A fresh sim per case, not the fixture's, so no case sees state left by an earlier write or
    // reset.
    for (const ReplyCase& c : cases) {
        DeviceSim fresh;
        EXPECT_EQ(fresh.Receive(c.request, 0), c.replies) << c.name;
    }
}

TEST_F(DeviceSimReplies, ReportsTheChecksumOfEverySlot) {
    // Flipping one bit of slot 5 makes its check differ from the factory one, so the report must
    // be computed from the stored presets.
    sim.MutableState().presets[5][40] ^= 1;
    const auto replies = Send(EditorMessage({0x55, 0x0C, 0x03}));
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& report = replies[0];
    EXPECT_EQ(report[7], 0x03);
    // Slot 0 is untouched, so its pair must equal the check bytes of the golden slot-0 dump.
    EXPECT_EQ(report[8], golden::kSimPresetDumpReplySlot0[264]);
    EXPECT_EQ(report[9], golden::kSimPresetDumpReplySlot0[265]);
    for (int slot = 0; slot < kPresetCount; ++slot) {
        const auto check = PresetCheck(sim.State().presets[slot]);
        // The report holds two check bytes per slot, starting at byte 8: slot 5's pair is at 18
        // and 19.
        EXPECT_EQ(report[8 + 2 * slot], check[0]) << slot;
        EXPECT_EQ(report[9 + 2 * slot], check[1]) << slot;
    }
}

TEST_F(DeviceSimReplies, EditsStoreAndSelectPresets) {
    // Parameter changes land in the edit buffer and draw no reply.
    EXPECT_TRUE(Send(Of(golden::kParamChangeLevel100)).empty());
    EXPECT_TRUE(Send(Of(golden::kParamChangeRoomSize64)).empty());
    EXPECT_EQ(sim.State().editBuffer[kPresetValuesOffset + 0], 100);

    const auto stored = Send(Of(golden::kStoreToSlot9));
    ASSERT_EQ(stored.size(), 1u);
    // The store is answered with a dump using command 0x41 for slot 9, carrying the edited value.
    EXPECT_EQ(stored[0][5], 0x41);
    EXPECT_EQ(stored[0][7], 9);
    EXPECT_EQ(stored[0][kDumpDataOffset + kPresetValuesOffset], 100);
    EXPECT_EQ(NameIn(stored[0], 10), "Preset 001"); // the edit buffer came from slot 0
    EXPECT_EQ(sim.State().currentSlot, 9);
    // Storing copies the edit buffer into slot 9 and makes it current.
    EXPECT_EQ(sim.State().presets[9], sim.State().editBuffer);

    // Selecting a slot replaces the edit buffer with that slot's contents and answers with its
    // dump.
    const auto selected = Send(Of(golden::kPresetSelect5));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(NameIn(selected[0], 10), "Preset 006");
    EXPECT_EQ(sim.State().currentSlot, 5);
    EXPECT_EQ(sim.State().editBuffer[kPresetValuesOffset], 64);
}

TEST_F(DeviceSimReplies, EditorWritesChangeTheState) {
    Send(Of(golden::kSettingsDumpGlobalsAtDefaults));
    const PresetImage& globals = sim.State().globals;
    EXPECT_EQ(globals[6], 0); // 2 keeps the pot display mode
    EXPECT_EQ(globals[8], 12);
    EXPECT_EQ(globals[11], 127);
    EXPECT_EQ(globals[13], 127);

    // A program map reversed over its first 128 entries, so entry 0 becomes 127 and shows that the
    // write was stored.
    Bytes map(256, 0);
    for (int i = 0; i < 128; ++i) {
        map[i] = static_cast<std::uint8_t>(127 - i);
    }
    Send(BuildDump(0x52, 0x0C, 2, map));
    EXPECT_EQ(sim.State().programMap[0], 127);

    // An edit-buffer dump replaces the edit buffer only; the stored preset in slot 0 keeps its
    // name.
    Send(Of(golden::kCurrentPresetAtDefaults));
    EXPECT_EQ(NameIn(Bytes(sim.State().editBuffer.begin(), sim.State().editBuffer.end()), 2), "");
    EXPECT_EQ(NameIn(Bytes(sim.State().presets[0].begin(), sim.State().presets[0].end()), 2),
              "Preset 001");

    // Only with ackGlobalsWrite set does a globals write draw the 'written' reply.
    DeviceSim acking(FactoryState(), SimOptions{.ackGlobalsWrite = true});
    EXPECT_EQ(acking.Receive(Of(golden::kSettingsDumpGlobalsAtDefaults), 0),
              std::vector<Bytes>{Of(golden::kReplyWritten)});

    // A full reset restores the globals and the program map, undoing both writes above.
    Send(Of(golden::kFactoryResetAll));
    EXPECT_EQ(sim.State().globals, DefaultGlobals());
    EXPECT_EQ(sim.State().programMap[0], 0);
}

TEST_F(DeviceSimReplies, UploadedIRComesBackBitExact) {
    const IRImage image = TestImage("My Cab");
    std::vector<Bytes> upload = BuildIRDump(37, image);
    // The first part draws 'ready', the middle parts nothing, and the last part 'stored'.
    const std::vector<Bytes> acks = SendAll(upload);
    EXPECT_EQ(acks, (std::vector<Bytes>{Of(golden::kReplyIRReady), Of(golden::kReplyIRStored)}));
    ASSERT_TRUE(sim.State().userIRs[37].has_value());
    EXPECT_EQ(*sim.State().userIRs[37], image);

    // The dump request carries the IR number as two 7-bit bytes; the pedal's reply must equal the
    // uploaded messages byte for byte.
    const auto dump = Send(EditorMessage({0x69, 0x0C, 0x00, 37}));
    EXPECT_EQ(dump, upload);

    const auto names = Send(EditorMessage({0x6A, 0x0C, 0x04}));
    ASSERT_EQ(names.size(), 1u);
    // Names sit in 32-byte fields after the 8-byte header: entry 5 of this reply holds IR 37's
    // name and entry 0 is empty.
    EXPECT_EQ(NameIn(names[0], 8 + 32 * 5), "My Cab");
    EXPECT_EQ(NameIn(names[0], 8), "");
}

// The pedal holds every IR number an editor may play: user IRs 0..383 and
// factory IRs 384..391 take an upload and send it back; a number past them
// names nothing.
TEST_F(DeviceSimReplies, HoldsAndAnswersForEveryIRNumber) {
    for (const int n : {0, 255, 256, 300, 383, 384, 391}) {
        SCOPED_TRACE("IR " + std::to_string(n));
        const IRImage image = TestImage(("IR " + std::to_string(n)).c_str());
        EXPECT_EQ(SendAll(BuildIRDump(n, image)),
                  (std::vector<Bytes>{Of(golden::kReplyIRReady), Of(golden::kReplyIRStored)}));
        // The number splits into two 7-bit bytes, as 300 gives 2 and 44.
        const auto high = static_cast<std::uint8_t>(n / 128),
                   low = static_cast<std::uint8_t>(n % 128);
        EXPECT_EQ(Send(EditorMessage({0x69, 0x0C, high, low})), BuildIRDump(n, image));
    }
    // 3 * 128 + 8 is 392, one past the last factory IR, so the request gets no reply.
    EXPECT_TRUE(Send(EditorMessage({0x69, 0x0C, 0x03, 0x08})).empty()) << "IR 392";
}

TEST_F(DeviceSimReplies, EmptyAndFactoryIRsStillAnswer) {
    // An IR slot that was never uploaded still answers in 11 parts, ending with the blank image's
    // check bytes.
    const auto blank = Send(Of(golden::kIRDumpRequestSlot200));
    ASSERT_EQ(blank.size(), 11u);
    EXPECT_EQ(Bytes(blank.back().end() - 3, blank.back().end() - 1),
              Of(golden::kBlankIRTransferCheck));

    // 3 * 128 + 6 is 390, factory IR index 6 once the 384 user slots are passed.
    const auto factory = Send(EditorMessage({0x69, 0x0C, 0x03, 0x06})); // IR 390
    ASSERT_EQ(factory.size(), 11u);
    EXPECT_EQ(factory, BuildIRDump(390, sim.State().factoryIRs[6]));

    const auto names = Send(Of(golden::kIRNamesRequest32));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(NameIn(names[0], 8), "Quorbel");
    EXPECT_EQ(NameIn(names[0], 8 + 32 * 7), "Isle V30");
    const auto after = Send(EditorMessage({0x6A, 0x0C, 33}));
    EXPECT_EQ(NameIn(after[0], 8), "");
}

TEST_F(DeviceSimReplies, BadUploadsAreRefused) {
    std::vector<Bytes> upload = BuildIRDump(3, TestImage("x"));
    Bytes wrongSize = upload[0];
    // Byte 11 belongs to the declared size; with it changed the first part is refused outright and
    // no 'ready' comes back.
    wrongSize[11] ^= 1;
    EXPECT_EQ(Send(wrongSize), std::vector<Bytes>{Of(golden::kReplyError)});

    // Spoiling a check byte of the last part lets the transfer start but fails it at the end, and
    // IR 3 stays empty.
    upload.back()[upload.back().size() - 2] ^= 1;
    EXPECT_EQ(SendAll(upload),
              (std::vector<Bytes>{Of(golden::kReplyIRReady), Of(golden::kReplyError)}));
    EXPECT_FALSE(sim.State().userIRs[3].has_value());

    std::vector<Bytes> longOne = BuildIRDump(3, TestImage("x"));
    // A duplicated middle part makes the transfer too long and a removed one too short; both fail
    // only at the last part.
    longOne.insert(longOne.begin() + 2, longOne[1]);
    EXPECT_EQ(SendAll(longOne),
              (std::vector<Bytes>{Of(golden::kReplyIRReady), Of(golden::kReplyError)}));

    std::vector<Bytes> shortOne = BuildIRDump(3, TestImage("x"));
    shortOne.erase(shortOne.begin() + 4);
    EXPECT_EQ(SendAll(shortOne),
              (std::vector<Bytes>{Of(golden::kReplyIRReady), Of(golden::kReplyError)}));
}

TEST_F(DeviceSimReplies, RestoreWritesAreAcknowledged) {
    Bytes preset = Of(golden::kSimPresetDumpReplySlot0);
    // Restoring to a slot other than the one the dump came from is accepted.
    preset[7] = 12;
    EXPECT_EQ(Send(AsWrite(preset, 0x7F)), std::vector<Bytes>{Of(golden::kReplyRestored)});
    Bytes spoilt = AsWrite(preset, 0x7F);
    // A flipped data byte spoils the check, so the restore is refused.
    spoilt[100] ^= 1;
    EXPECT_EQ(Send(spoilt), std::vector<Bytes>{Of(golden::kReplyRestoreRefused)});

    const IRImage image = TestImage("Restored");
    std::vector<Bytes> parts = BuildIRDump(44, image);
    // An IR restore uses 0x77 for the first part, 0x78 for the middle ones and 0x79 for the last,
    // each acknowledged with its own replies.
    parts.front() = AsWrite(parts.front(), 0x77);
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        parts[i] = AsWrite(parts[i], 0x78);
    }
    parts.back() = AsWrite(parts.back(), 0x79);
    EXPECT_EQ(SendAll(parts),
              (std::vector<Bytes>{Of(golden::kReplyRestoreStep), Of(golden::kReplyIRRestored)}));
    EXPECT_EQ(*sim.State().userIRs[44], image);

    // A flipped byte in the last part spoils the transfer's check and the restore is refused.
    parts.back()[parts.back().size() - 3] ^= 1;
    EXPECT_EQ(SendAll(parts), (std::vector<Bytes>{Of(golden::kReplyRestoreStep),
                                                  Of(golden::kReplyIRRestoreRefused)}));

    // Acknowledgements only answer restore writes.
    EXPECT_TRUE(Send(Of(golden::kBulkEnd)).empty());
}

TEST_F(DeviceSimReplies, FirmwareIsReassembledAndTheDeviceReboots) {
    // The cast keeps the low 8 bits, so every byte value appears and a misplaced chunk would show.
    Bytes firmware(1000);
    for (std::size_t i = 0; i < firmware.size(); ++i) {
        firmware[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    const auto messages = FirmwareMessages(firmware);
    EXPECT_EQ(Send(Of(golden::kFirmwareEnter)), std::vector<Bytes>{Of(golden::kLoaderReady)});
    EXPECT_TRUE(Send(Of(golden::kIdentityRequest)).empty()); // the loader ignores editor commands
    // Only the whole image draws a reply: 'done' after the last message.
    EXPECT_EQ(SendAll(messages), std::vector<Bytes>{Of(golden::kLoaderDone)});
    EXPECT_EQ(sim.State().firmware, firmware);
    EXPECT_EQ(sim.State().firmwareUpdates, 1);

    // The loader finished at 0 and the default reboot takes 2000 ms, so the pedal is silent until
    // the clock reaches 2000.
    now = 1999;
    EXPECT_TRUE(Send(Of(golden::kIdentityRequest)).empty());
    now = 2000;
    EXPECT_EQ(Send(Of(golden::kIdentityRequest)), std::vector<Bytes>{Of(golden::kIdentityReply)});
}

TEST_F(DeviceSimReplies, SpoiltFirmwareEndsTheLoader) {
    auto messages = FirmwareMessages(Bytes(700, 0x5A));
    // The spoilt byte fails the image's check at the end of the transfer.
    messages.back()[messages.back().size() - 2] ^= 1;
    Send(Of(golden::kFirmwareEnter));
    EXPECT_EQ(SendAll(messages), std::vector<Bytes>{Of(golden::kLoaderError)});
    EXPECT_FALSE(sim.State().loaderActive);
    EXPECT_TRUE(sim.State().firmware.empty());
    // A failed load neither stores firmware nor reboots, so the pedal answers at once.
    EXPECT_EQ(Send(Of(golden::kIdentityRequest)), std::vector<Bytes>{Of(golden::kIdentityReply)});
}

TEST(DeviceSimInjection, InjectedMessagesComeOutWithTheNextPoll) {
    DeviceSim sim;
    sim.InjectParamValue(0, 99, 10);
    sim.InjectParamValue(0x4D, 1, 10);
    sim.InjectPresetChange(7, 10);
    sim.InjectRaw({0xF0, 0x00, 0x51, 0x21, 0x05, 0x71, 0xF7}, 20);
    // Messages injected at 10 come out at a poll at 10, in injection order; the raw one, due at
    // 20, waits.
    const auto first = sim.Poll(10);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], Of(golden::kParamValueLevel99));
    EXPECT_EQ(first[1], Of(golden::kParamValueKnobBankB));
    EXPECT_EQ(first[2][7], 7);
    // The injected preset change moved the current slot, and injecting 0x4D with value 1 set
    // knobBankB.
    EXPECT_EQ(sim.State().currentSlot, 7);
    EXPECT_TRUE(sim.State().knobBankB);
    EXPECT_EQ(sim.Poll(20), std::vector<Bytes>{Of(golden::kReplyRestored)});
    // Each injected message shows in the trace as outgoing, with a readable line.
    ASSERT_EQ(sim.Trace().size(), 4u);
    EXPECT_TRUE(sim.Trace()[3].outgoing);
    EXPECT_EQ(sim.Trace()[0].text, "ParamValue index 0 value 99");
}

TEST(DeviceSimFixes, RefusedRestorePartsReservedBytesAndTheDumpVersion) {
    // A refused first restore part is answered like the other restore refusals.
    DeviceSim sim;
    Bytes first = BuildIRDump(3, SyntheticFactoryIR(1)).front();
    // The restore variant of a bad first part is refused with the '~' short reply, not the
    // upload's error reply.
    first[11] ^= 1; // a packed size other than 2785
    EXPECT_EQ(sim.Receive(AsWrite(first, 0x77), 0), std::vector<Bytes>{BuildShortReply('~')});

    // Reserved bytes of a type-0 write are not stored, so never echoed.
    const Bytes globals = Of(golden::kSettingsDumpGlobalsAtDefaults);
    // Takes the data bytes of the golden globals dump from byte 8, then sets the reserved bytes to
    // 0x55.
    PresetImage data{};
    std::copy_n(globals.begin() + 8, data.size(), data.begin());
    const std::size_t reserved[] = {14, 15, 18, 100, 255};
    for (const std::size_t d : reserved)
        data[d] = 0x55;
    sim.Receive(BuildDump(0x52, 0x0C, 0, data), 0);
    const auto reply = sim.Receive(EditorMessage({0x55, 0x0C, 0x00}), 0);
    ASSERT_EQ(reply.size(), 1u);
    // Every reserved byte reads back at its default, so the write skipped them.
    for (const std::size_t d : reserved)
        EXPECT_EQ(reply[0][8 + d], DefaultGlobals()[d]) << d;

    // Another firmware version shows in the settings replies, never in preset dumps.
    SimState state = FactoryState();
    // A firmware version byte other than the factory one.
    state.versionByte = 0x0E;
    DeviceSim newer(state);
    const auto dump = newer.Receive(EditorMessage({0x40, 0x0C, 0x05}), 0);
    ASSERT_EQ(dump.size(), 1u);
    // Preset dumps keep 0x0C at byte 6 while the settings reply carries the state's version byte.
    EXPECT_EQ(dump[0][6], 0x0C);
    const auto settings = newer.Receive(EditorMessage({0x55, 0x0C, 0x00}), 0);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0][6], 0x0E);
}
