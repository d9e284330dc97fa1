/*
 * Tests the editor's scheduler as it drives transfers to a simulated pedal: bank restores and
 * their acknowledgements, backups to a file, firmware chunking and factory-preset streams. The
 * helpers put the editor directly into the middle of a transfer by filling its buffers, indices
 * and flags. The scheduler then picks the transfer up on the following ticks. DeviceRig records
 * every sent message together with the tick it left on. Each test checks those messages' command
 * bytes, the pedal's resulting state, the files written and the message boxes shown.
 */
#include "device/Packing.h"
#include "device/TransferMessages.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using namespace omnar::test;

using devsim::Concat;

// Sets up a bank as if it had just been imported. count is the number of messages the bank holds:
// in the first test that is 12, one preset plus the IR's eleven parts.
void LoadBank(RigEditor& editor, const Bytes& bank, int count) {
    std::copy(bank.begin(), bank.end(), editor.mBankBuffer.begin());
    editor.mBankLength = int(bank.size());
    editor.mRestoreIndex = 0;
    editor.mRestoreCount = count;
    // With mBulkBeginPending set, the scheduler opens the restore with a bulk-begin message, which
    // is the 0x5A at the head of the expected command list.
    editor.mRestoreActive = editor.mRestoreReady = editor.mBulkBeginPending = true;
}

// A stream of factory presets under way: `count` writes, each into its slot.
void StartFactoryPresetStream(RigEditor& editor, int count) {
    // Puts the writes back to back in one buffer. The sent trace below shows the slot as the byte
    // after 0x7F 0x0C.
    Bytes stream;
    for (int slot = 0; slot < count; ++slot) {
        Bytes write = devsim::BuildDump(0x7F, 0x0C, std::uint8_t(slot), devsim::DefaultPreset(9));
        stream.insert(stream.end(), write.begin(), write.end());
    }
    std::copy(stream.begin(), stream.end(), editor.mStreamBuffer.begin());
    editor.mStreamIndex = 0;
    editor.mStreamCount = count;
    // Here too mBulkBeginPending makes the stream start with 0x5A before its first write.
    editor.mStreamSending = editor.mBulkBeginPending = true;
}

// The bank holds dumps built with command 0x41, yet the restore trace shows each one leaving as a
// 0x7F write.
Bytes PresetReply(int slot, const devsim::PresetImage& image) {
    return devsim::BuildDump(0x41, 0x1F, std::uint8_t(slot), image);
}

TEST(Scheduler, RestoreWritesPresetsAndIRsThenTheDeviceIsFoundAgain) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    devsim::PresetImage preset = devsim::DefaultPreset(3);
    preset[2] = 'R';
    const auto ir = devsim::SyntheticFactoryIR(4);
    std::vector<Bytes> irParts = devsim::BuildIRDump(12, ir);
    irParts.back()[irParts.back().size() - 2] ^= 0x21; // a stale check in the file
    LoadBank(*rig.editor, Concat({PresetReply(3, preset), Concat(irParts)}), 12);
    // Marks where this test's traffic begins, so the messages sent while connecting are not
    // counted.
    const std::size_t from = rig.sent.size();
    // 60 is the tick budget. One further Step lets the closing messages go out.
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mRestoreActive; }, 60));
    rig.Step();

    std::vector<int> commands;
    std::vector<int> middleTicks;
    // Byte 5 of each message is its command: in "F0 00 51 21 05 5A" that byte is 0x5A.
    for (std::size_t i = from; i < rig.sent.size() && commands.size() < 14; ++i) {
        commands.push_back(rig.sent[i][5]);
        if (rig.sent[i][5] == 0x78)
            middleTicks.push_back(rig.sentTicks[i]);
    }
    // The expected order is bulk begin, the preset write, the IR start part, nine middle parts,
    // the IR end part and bulk end.
    EXPECT_EQ(commands, (std::vector<int>{0x5A, 0x7F, 0x77, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78,
                                          0x78, 0x78, 0x78, 0x79, 0x5B}));
    for (std::size_t i = 1; i < middleTicks.size(); ++i)
        EXPECT_EQ(middleTicks[i], middleTicks[i - 1] + 1) << "one middle part a tick";
    EXPECT_EQ(rig.pedal.State().presets[3], preset);
    ASSERT_TRUE(rig.pedal.State().userIRs[12].has_value());
    // Even though the last part carries a stale check byte, the pedal ends up holding exactly ir.
    EXPECT_EQ(*rig.pedal.State().userIRs[12], ir);
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Finished successfully!"});
    // A finished restore leaves the editor disconnected until the poll finds the pedal again. The
    // test reconnects before reading the local preset file.
    EXPECT_FALSE(rig.editor->mConnected) << "found again by the poll";
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(ReadFile(rig.PresetFile(3)), Bytes(preset.begin(), preset.end()));
}

TEST(Scheduler, AcknowledgementsOfARestore) {
    struct Case {
        std::uint8_t reply;
        std::vector<bool> readyAfter; // after each of the three replies
        bool done;
        std::vector<std::string> boxes;
        std::size_t bulkEnds; // a finished or refused restore lets the pedal out of bulk mode
    };
    // 0x71 is accepted for every write and ends in one bulk end. 0x73 leaves the restore active
    // and never done. 0x72 stops at the first reply with an error box and still sends a bulk end.
    const Case cases[] = {
        {0x71, {true, true, false}, true, {}, 1},
        {0x73, {true, true, false}, false, {}, 0},
        {0x72, {false}, false, {"Communication error!"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reply));
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        // The pedal drops every 0x7F write, so the only acknowledgements the editor sees are the
        // ones fed here.
        rig.pedal.AddFault(*devsim::ParseFaultRule("drop:7F:always").rule);
        const auto image = devsim::DefaultPreset(0);
        LoadBank(*rig.editor,
                 Concat({PresetReply(0, image), PresetReply(1, image), PresetReply(2, image)}), 3);
        const std::size_t from = rig.sent.size();
        for (const bool ready : c.readyAfter) {
            // Before each reply, the test waits up to 5 ticks for the editor to be waiting on a
            // restore acknowledgement.
            ASSERT_TRUE(rig.RunUntil(
                [&] { return rig.editor->mAwaited == decltype(rig.editor->mAwaited)::RestoreAck; },
                5));
            rig.FeedNow(devsim::BuildShortReply(c.reply));
            EXPECT_EQ(rig.editor->mRestoreReady, ready);
        }
        EXPECT_EQ(rig.editor->mRestoreDone, c.done);
        EXPECT_EQ(rig.editor->mRestoreActive, c.reply == 0x73);
        // 0x055B is the bulk-end command, counted only from the start of the restore.
        EXPECT_EQ(rig.SentWithCommand(0x055B, from).size(), c.bulkEnds);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
    }
}

TEST(Scheduler, StrayAcknowledgementsChangeNothing) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    std::filesystem::path library = rig.home.PresetsFolder();
    // Counts the library's files so the test can show the stray replies made none and removed
    // none.
    const std::size_t files = std::distance(std::filesystem::directory_iterator(library), {});
    const std::size_t from = rig.sent.size();
    for (const std::uint8_t reply : {'q', '}', 's', 'r', '~', 'c'})
        rig.FeedNow(devsim::BuildShortReply(reply));
    rig.Steps(3);
    EXPECT_EQ(std::size_t(std::distance(std::filesystem::directory_iterator(library), {})), files);
    // Answers no write awaits: who answers is asked, once, and one pedal does.
    EXPECT_EQ(std::vector<Bytes>(rig.sent.begin() + std::ptrdiff_t(from), rig.sent.end()),
              std::vector<Bytes>{IdentityRequest()});
    EXPECT_TRUE(rig.MessageBoxes().empty());
    EXPECT_TRUE(rig.editor->mConnected);
}

TEST(Scheduler, BackupCollectsPresetsThenTheUserIRsTheyPlay) {
    devsim::SimState state = devsim::FactoryState();
    // The selections are traced as the comments give them. Preset 30 holds 2 and 44, and 2*128+44
    // = 300. Preset 40 holds 3 and 1, and 3*128+1 = 385.
    state.presets[10][34 + 40] = 1; // IR A: 7
    state.presets[10][34 + 54] = 7;
    state.presets[20][34 + 41] = 1; // IR B: 2
    state.presets[20][34 + 56] = 2;
    state.presets[30][34 + 40] = 1; // IR A: 300
    state.presets[30][34 + 53] = 2;
    state.presets[30][34 + 54] = 44;
    state.presets[40][34 + 41] = 1; // IR B: factory IR 385, on every pedal
    state.presets[40][34 + 55] = 3;
    state.presets[40][34 + 56] = 1;
    state.userIRs.resize(devsim::kUserIRCount);
    state.userIRs[2] = devsim::SyntheticFactoryIR(1);
    state.userIRs[7] = devsim::SyntheticFactoryIR(2);
    state.userIRs[300] = devsim::SyntheticFactoryIR(4);
    // Only user IRs 2, 7 and 300 exist on this pedal. Factory IR 385 is not among them.
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.Connect());
    const std::string path = rig.home.Folder() + "/backup.z3b";
    rig.editor->mBankExportPath = VxString(path.c_str());
    rig.editor->mBackupActive = rig.editor->mBackupReady = true;
    // 800 ticks leaves room for 128 preset reads plus the IR reads.
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mBackupActive; }, 800));

    std::vector<Bytes> expected;
    for (int slot = 0; slot < 128; ++slot)
        expected.push_back(devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), state.presets[slot]));
    for (const int n : {2, 7, 300})
        for (Bytes& part : devsim::BuildIRDump(n, *state.userIRs[std::size_t(n)]))
            expected.push_back(std::move(part));
    EXPECT_EQ(ReadFile(path), Concat(expected));
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Finished successfully!"});
}

TEST(Scheduler, ABackupWithoutUserIRsFinishesTwoTicksAfterTheLastPreset) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    const std::string path = rig.home.Folder() + "/plain.z3b";
    rig.editor->mBankExportPath = VxString(path.c_str());
    rig.editor->mBackupActive = rig.editor->mBackupReady = true;
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.editor->mBackupPresetIndex == 128 && rig.editor->mBackupReady; }, 800));
    const int lastReply = rig.ticks;
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mBackupActive; }, 5));
    EXPECT_EQ(rig.ticks - lastReply, 2);
    // Each preset dump is 267 bytes, so the file holds 128 of them and nothing more.
    EXPECT_EQ(ReadFile(path).size(), 128u * 267u);
}

TEST(Scheduler, ABackupThatCannotBeWrittenSaysError) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    const std::string path = rig.home.Folder() + "/no such folder/bank.z3b";
    rig.editor->mBankExportPath = VxString(path.c_str());
    rig.editor->mBackupActive = rig.editor->mBackupReady = true;
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mBackupActive; }, 800));
    // The missing folder surfaces as the system's ENOENT text, with the file's name.
    EXPECT_EQ(rig.MessageBoxes(),
              std::vector<std::string>{
                  "Cannot write bank.z3b: " + std::string(std::strerror(ENOENT)) + "."});
    // A failed write leaves no partial file behind.
    EXPECT_FALSE(FileExists(path));
}

TEST(Scheduler, FirmwareLeavesAsStartChunksAndALastChunk) {
    struct Case {
        int packed;
        std::vector<std::size_t> sizes;
    };
    // Each case pairs a packed image size with the expected byte size of every 0x04 message, in
    // send order.
    const Case cases[] = {
        {241, {250, 10}},
        {480, {250, 249}},
        {721, {250, 247, 247, 10}},
        {100, {110, 9}}, // too short for a full start: nothing beyond the image is sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        DeviceRig rig;
        auto& editor = *rig.editor;
        // The image's content does not matter here, only its length.
        std::fill_n(editor.mTransferBuffer.begin(), c.packed, std::uint8_t(0x11));
        editor.mTransferSize = editor.mTransferRemaining = c.packed;
        editor.mTransferPos = 0;
        editor.mFirmwareSending = true;
        // Two ticks beyond the number of chunks give the sender time to clear mFirmwareSending.
        rig.Steps(int(c.sizes.size()) + 2);
        std::vector<std::size_t> sizes;
        for (const Bytes& m : rig.sent)
            if (m[4] == 0x04)
                sizes.push_back(m.size());
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_FALSE(editor.mFirmwareSending);
    }
}

TEST(Scheduler, AFactoryPresetStreamEndsWithAResetAndAnEmptyLibrary) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(FileExists(rig.PresetFile(0)));
    auto& editor = *rig.editor;
    StartFactoryPresetStream(editor, 2);
    const std::size_t from = rig.sent.size();
    ASSERT_TRUE(
        rig.RunUntil([&] { return !editor.mStreamActive && editor.mStreamIndex == 2; }, 20));
    rig.Step();
    std::vector<std::string> trace;
    for (std::size_t i = from; i < from + 5 && i < rig.sent.size(); ++i)
        trace.push_back(Hex(rig.sent[i], 8));
    // Both slot writes sit between bulk begin and bulk end, and the 0x56 reset follows only after
    // that.
    EXPECT_EQ(trace, (std::vector<std::string>{"F0 00 51 21 05 5A 0C F7", "F0 00 51 21 05 7F 0C 00",
                                               "F0 00 51 21 05 7F 0C 01", "F0 00 51 21 05 5B 0C F7",
                                               "F0 00 51 21 05 56 0C 01"}));
    // Tag 77 shows the stream's progress once it has ended.
    EXPECT_EQ(editor.TagText(77), "100 %");
    EXPECT_FALSE(FileExists(rig.PresetFile(0))) << "the local library starts over";
}

// A stream's message the port did not take went nowhere: the stream ends
// there, said where, and nothing later goes. The local library, which
// starts over only once the closing reset went, stays as it was.
TEST(Scheduler, AFactoryPresetStreamWhoseMessageDidNotGoKeepsTheLibrary) {
    struct Case {
        const char* what;
        // The refusal starts inside the hook below, so the message sent right after that answer is
        // the first one the port refuses.
        int refusedAfterSlot; // the port refuses from the pedal's answer to this slot's write on
        std::uint8_t refusedCommand; // what it refuses then, which reaches no pedal
        int writes;                  // the stream's writes tried, the one refused with them
        std::string box;
    };
    // In the first case the pedal answers slot 0, and the port then refuses the next 0x7F write.
    // Two writes are tried, and the box names message 1 of 3. In the second case all three writes
    // go, and only the reset is refused.
    const Case cases[] = {
        {"the second write", 0, 0x7F, 2,
         "The factory presets were written only up to message 1 of 3: the MIDI port did not take "
         "it."},
        {"the closing reset", 2, 0x56, 3,
         "The factory reset was not sent: the MIDI port did not take it."},
    };
    constexpr int kWrites = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        // ADD_FAILURE with continue lets the next case still run when connecting fails.
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        auto& editor = *rig.editor;
        StartFactoryPresetStream(editor, kWrites);
        rig.whenPedalTook = [&](const Bytes& m) {
            // Byte 7 of a write is its slot. Only the pedal's taking of the chosen slot's write
            // starts the refusal.
            if (CommandOf(m) != 0x057F || m[7] != c.refusedAfterSlot)
                return;
            // From this point on, the host's output port reports that it did not take each
            // message.
            rig.host.output->answer = false;
            // The fake port keeps what it refused: the pedal must not take it.
            rig.pedal.AddFault(
                {devsim::FaultKind::Drop, {devsim::kEditorGroup, c.refusedCommand}, 0, true});
        };
        const std::size_t from = rig.sent.size();
        editor.Panel().ClearCalls();
        EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 40))
            << "nothing said";
        // Twenty more ticks show that nothing else is sent once the box has been shown.
        rig.Steps(20);
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(int(rig.SentWithCommand(0x057F, from).size()), c.writes);
        EXPECT_FALSE(editor.mStreamActive || editor.mStreamSending);
        EXPECT_TRUE(FileExists(rig.PresetFile(0))) << "the local library was cleared";
    }
}

TEST(Scheduler, ARestoreWaitingForItsDeviceLetsThePollFindIt) {
    DeviceRig rig;
    const Bytes dump = PresetReply(4, devsim::DefaultPreset(60));
    // The bank is loaded before any pedal is connected, so the restore waits until the poll finds
    // one.
    LoadBank(*rig.editor, dump, 1);
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(
        rig.RunUntil([&] { return rig.editor->mRestoreDone || !rig.editor->mRestoreActive; }, 40));
    // Slot 4 now holds the preset taken from the bank's dump.
    EXPECT_EQ(rig.pedal.State().presets[4], devsim::DefaultPreset(60));
}

} // namespace
