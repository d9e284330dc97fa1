#include "device/BankFormat.h"
#include "device/Packing.h"
#include "device/PedalGate.h"
#include "device/TransferMessages.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;

using devsim::Concat;

Bytes PresetReply(int slot) {
    return devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), devsim::DefaultPreset(slot));
}

Bytes IRDump(int n, const devsim::IRImage& image = devsim::SyntheticFactoryIR(3)) {
    return Concat(devsim::BuildIRDump(n, image));
}

std::string Prompted(DeviceRig& rig, const std::string& path) {
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    return path;
}

TEST(BankFormat, OnlyWholeDumpsAndIRTransfersMakeABank) {
    const Bytes ir = IRDump(5);
    Bytes badDump = PresetReply(1);
    badDump[100] ^= 1;
    Bytes badIR = ir;
    badIR[300] ^= 1;
    Bytes cut = PresetReply(0);
    cut.pop_back();
    Bytes highByte = PresetReply(2);
    highByte[50] = 0x90;
    const std::vector<Bytes> parts = devsim::BuildIRDump(5, devsim::SyntheticFactoryIR(3));
    std::vector<Bytes> swapped = parts;
    std::swap(swapped[1], swapped[0]);
    std::vector<Bytes> noLast(parts.begin(), parts.end() - 1);
    struct Case {
        const char* name;
        Bytes bank;
        std::optional<int> count;
    };
    const Case cases[] = {
        {"two dumps", Concat({PresetReply(0), PresetReply(1)}), 2},
        {"a dump and an IR", Concat({PresetReply(0), ir}), 1 + int(parts.size())},
        {"a blank IR", IRDump(9, devsim::BlankIRImage()), int(parts.size())},
        {"foreign SysEx", Concat({PresetReply(0), {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}}), {}},
        {"loader entry", Concat({PresetReply(0), {0xF0, 0x00, 0x51, 0x21, 0x04, 0x10, 0xF7}}), {}},
        {"cut message", cut, {}},
        {"bad dump check", badDump, {}},
        {"bad IR check", badIR, {}},
        {"parts out of order", Concat(swapped), {}},
        {"no last part", Concat(noLast), {}},
        {"a byte of 0x80 or more", highByte, {}},
        // Bytes the restore never reaches are padding, unless they start a message.
        {"trailing junk", Concat({PresetReply(0), {0x00, 0x13, 0xF7, 0x7F}}), 1},
        {"padded with zeros to 1 MiB",
         [] {
             Bytes bank = Concat({PresetReply(0), PresetReply(1)});
             bank.resize(1048576, 0x00);
             return bank;
         }(),
         2},
        {"a trailing message fragment", Concat({PresetReply(0), {0x00, 0xF0, 0x00, 0x51}}), {}},
        {"nothing but padding", Bytes(300, 0x00), {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(omnar::CountBankMessages(c.bank), c.count) << c.name;
}

// What the box says about a refused bank: a damaged IR is named as such.
TEST(BankFile, ARefusedBankSaysWhy) {
    Bytes badIR = IRDump(5);
    badIR[300] ^= 1;
    struct Case {
        const char* name;
        Bytes bank;
        std::string box;
    };
    const Case cases[] = {
        {"a damaged IR dump", Concat({PresetReply(0), badIR}),
         "Damaged impulse response in the bank file."},
        {"over 1 MiB", Bytes(1048577, 0x00),
         "The file is too large: a bank file holds at most 1048576 bytes."},
        {"no messages", Bytes(10, 0x00), "Unknown file format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        const std::string path = rig.home.Folder() + "/bank.z3b";
        WriteFile(path, c.bank);
        Prompted(rig, path);
        rig.editor->OnHostRequestingMessage(5);
        const auto boxes = rig.MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], c.box);
        EXPECT_FALSE(rig.editor->mRestoreActive);
    }
}

TEST(BankFile, AMalformedBankArmsNothing) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    const std::string path = rig.home.Folder() + "/bad.z3b";
    WriteFile(path, Concat({PresetReply(0), {0xF0, 0x00, 0x51, 0x21, 0x04, 0x10, 0xF7}}));
    Prompted(rig, path);
    rig.editor->OnHostRequestingMessage(5);
    EXPECT_EQ(rig.MessageBoxes(),
              (std::vector<std::string>{"This operation will overwrite the current "
                                        "Presets!\nAre you sure to continue?",
                                        "Unknown file format."}));
    EXPECT_FALSE(rig.editor->mRestoreActive);
    EXPECT_EQ(rig.editor->mBankPath, path);
}

TEST(BankFile, SizeLimitAndRefusals) {
    struct Case {
        const char* name;
        std::size_t size; // 0: no file
        bool connected;
        bool cancel;
        std::vector<std::string> after; // boxes after the question
    };
    const Case cases[] = {
        {"exactly the limit is read", omnar::kBankFileMax, true, false, {"Unknown file format."}},
        {"one byte more is not, and says why",
         omnar::kBankFileMax + 1,
         true,
         false,
         {"The file is too large: a bank file holds at most 1048576 bytes."}},
        {"missing file", 0, true, false, {"Cannot open bank.z3b: No such file or directory."}},
        {"cancelled", 534, true, true, {}},
        {"no device",
         534,
         false,
         false,
         {"The bank was not restored: the pedal is not connected."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        if (c.connected) {
            ASSERT_TRUE(rig.Connect());
        }
        const std::string path = rig.home.Folder() + "/bank.z3b";
        if (c.size == 534)
            WriteFile(path, Concat({PresetReply(0), PresetReply(1)}));
        else if (c.size)
            WriteFile(path, Bytes(c.size, 0x01));
        if (c.cancel)
            rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
        Prompted(rig, path);
        rig.editor->OnHostRequestingMessage(5);
        std::vector<std::string> boxes = rig.MessageBoxes();
        ASSERT_FALSE(boxes.empty());
        boxes.erase(boxes.begin());
        EXPECT_EQ(boxes, c.after);
        EXPECT_FALSE(rig.editor->mRestoreActive);
        EXPECT_EQ(rig.editor->mBankPath, c.cancel ? "" : path);
    }
}

TEST(BankFile, TwoDumpsRestoreAsBulkBeginThenTwoWrites) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    const std::string path = rig.home.Folder() + "/two.z3b";
    WriteFile(path, Concat({PresetReply(4), PresetReply(5)}));
    Prompted(rig, path);
    rig.editor->OnHostRequestingMessage(5);
    EXPECT_EQ(rig.editor->mRestoreCount, 2);
    const std::size_t from = rig.sent.size();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mRestoreActive; }, 20));
    std::vector<int> commands;
    for (std::size_t i = from; i < rig.sent.size() && commands.size() < 5; ++i)
        commands.push_back(CommandOf(rig.sent[i]));
    // Who answers is asked first.
    EXPECT_EQ(commands, (std::vector<int>{0x0555, 0x055A, 0x057F, 0x057F, 0x055B}));

    // The chosen path is offered again by the next backup, cancelled here.
    rig.editor->Panel().fileDialogAnswers.clear();
    EXPECT_FALSE(rig.editor->ChooseBankExportPath());
    EXPECT_EQ(rig.editor->Panel().fileDialogStartNames.back(), path);
    EXPECT_EQ(rig.editor->mBankPath, path);
}

TEST(BankFile, BackupChangeRestoreGivesTheDeviceBack) {
    devsim::SimState state = devsim::FactoryState();
    state.presets[10][34 + 40] = 1; // IR A: 7
    state.presets[10][34 + 54] = 7;
    state.userIRs.resize(devsim::kUserIRCount);
    state.userIRs[7] = devsim::SyntheticFactoryIR(2);
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.Connect());
    const std::string path = Prompted(rig, rig.home.Folder() + "/full.z3b");
    rig.editor->OnHostRequestingMessage(6);
    ASSERT_TRUE(rig.editor->mBackupActive);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mBackupActive; }, 800));
    ASSERT_EQ(ReadFile(path).size(), 128u * 267u + IRDump(7).size());

    devsim::SimState& changed = rig.pedal.MutableState();
    changed.presets[3][2] = 'X';
    changed.presets[10][34 + 20] ^= 0x11;
    changed.userIRs[7] = devsim::BlankIRImage();

    Prompted(rig, path);
    rig.editor->OnHostRequestingMessage(5);
    ASSERT_TRUE(rig.editor->mRestoreActive);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mConnected; }, 400));
    EXPECT_EQ(rig.pedal.State().presets, state.presets);
    EXPECT_EQ(rig.pedal.State().userIRs[7], state.userIRs[7]);
    ASSERT_TRUE(rig.Connect()) << "found and synchronised again";
    EXPECT_EQ(ReadFile(rig.PresetFile(3)), Bytes(state.presets[3].begin(), state.presets[3].end()));
}

// A restore cut short says so; a backup whose pedal went says that no file
// was written, and none was: the older bank file stays whole, and where
// there was none, none appears.
TEST(BankFile, FaultsDuringRestoreAndBackup) {
    struct Case {
        const char* name;
        const char* fault;
        bool backup;
        bool olderFile;
        const char* box; // the last one
    };
    const char* const lost =
        "The bank was not backed up: the pedal was disconnected. No file was written.";
    const Case cases[] = {
        {"refused write", "nak:7F:5", false, true, "Communication error!"},
        {"disconnect mid-restore", "disconnect:7F:3", false, true, "Communication error!"},
        {"disconnect mid-backup", "disconnect:40:20", true, true, lost},
        {"disconnect mid-backup, no older file", "disconnect:40:20", true, false, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        const std::string path = rig.home.Folder() + "/kept.z3b";
        const Bytes old = Concat({PresetReply(0), PresetReply(1), PresetReply(2), PresetReply(3),
                                  PresetReply(4), PresetReply(5)});
        if (c.olderFile)
            WriteFile(path, old);
        // Counted from the rig's start: the connection asked for a few dumps already.
        devsim::FaultRule rule = *devsim::ParseFaultRule(c.fault).rule;
        if (c.backup)
            rule.occurrence += int(rig.SentWithCommand(0x0540).size());
        rig.pedal.AddFault(rule);
        Prompted(rig, path);
        rig.editor->OnHostRequestingMessage(c.backup ? 6 : 5);
        ASSERT_TRUE(rig.RunUntil(
            [&] { return !rig.editor->mRestoreActive && !rig.editor->mBackupActive; }, 800));
        rig.Steps(2);
        const std::vector<std::string> boxes = rig.MessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), c.box);
        if (c.olderFile)
            EXPECT_EQ(ReadFile(path), old) << "the older bank file is intact";
        else
            EXPECT_EQ(Snapshot(rig.home.Folder()).count(path), 0u) << "a bank file was written";
        // Nor anything beside it: a partial write left under another name.
        for (const auto& [file, bytes] : Snapshot(rig.home.Folder()))
            EXPECT_FALSE(file.find("kept") != std::string::npos && file != path)
                << "left behind: " << file;
    }
}

TEST(Firmware, PackingSizesAndChecks) {
    struct Case {
        Bytes file;
        Bytes packed;
        std::array<std::uint8_t, 2> check;
    };
    const Case cases[] = {
        {{0xFF}, {0x7F, 0x40}, {0x01, 0x3F}},
        {Bytes(7, 0xFF), {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00}, {0x07, 0x78}},
    };
    for (const Case& c : cases) {
        const Bytes packed = omnar::Pack8To7(c.file);
        EXPECT_EQ(packed, c.packed);
        EXPECT_EQ(omnar::TransferCheck(packed), c.check);
    }
    EXPECT_EQ(omnar::PackFirmwareFile(Bytes(65535, 0xA5))->size(), 74898u);
    EXPECT_FALSE(omnar::PackFirmwareFile(Bytes(65536, 0xA5)));
    EXPECT_FALSE(omnar::PackFirmwareFile(Bytes(209, 0xA5)));
    EXPECT_EQ(omnar::PackFirmwareFile(Bytes(210, 0xA5))->size(), 241u);
}

TEST(Firmware, FilesOutsideTheLimitsAreRefusedWithABox) {
    struct Case {
        std::size_t size; // 0: an empty file; -1: no file
        bool sent;
        std::vector<std::string> boxes;
    };
    const std::string unknown = "Unknown file format.";
    for (const Case& c :
         {Case{65535, true, {}},
          {65536, false, {"The file is too large: a firmware file holds at most 65535 bytes."}},
          {209, false, {unknown}},
          {0, false, {unknown}},
          {std::size_t(-1), false, {"Cannot open fw.bin: No such file or directory."}}}) {
        SCOPED_TRACE(c.size);
        DeviceRig rig;
        const std::string path = rig.home.Folder() + "/fw.bin";
        if (c.size != std::size_t(-1))
            WriteFile(path, Bytes(c.size, 0xFF));
        rig.editor->PrepareFirmwareTransfer(VxString(path.c_str()));
        EXPECT_EQ(rig.editor->mFirmwarePrepared, c.sent);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        rig.Steps(1);
        EXPECT_EQ(rig.SentWithCommand(0x0410).size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(rig.editor->mTransferSize, 74898);
            EXPECT_EQ(rig.editor->mTransferBuffer.size(), 74898u);
        }
    }
}

TEST(Firmware, AnImageArrivesBitExactAndTheRebootedDeviceIsFound) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    Bytes image(50000);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t(i * 31 + (i >> 8));
    const std::string path = rig.home.Folder() + "/fw.bin";
    WriteFile(path, image);
    rig.editor->OnHostRequestingMessage(1);
    // The user reads the box while the rebooted pedal is found again.
    auto& panel = rig.editor->Panel();
    panel.messageBoxAnswersLater = true;
    rig.editor->PrepareFirmwareTransfer(VxString(path.c_str()));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 400));
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Firmware update finished."});
    EXPECT_EQ(rig.pedal.State().firmware, image);
    ASSERT_TRUE(rig.Connect(600)) << "the poll finds the rebooted device";
    ASSERT_TRUE(panel.AnswerMessageBox());
    for (const char* group : {"bcontrols", "bcontrolsa", "postbcontrolsb"})
        panel.ForEachControlInGroup(group, [&](vx::ui::IControl* control) {
            EXPECT_FALSE(control->IsDisabled()) << group << ": the front panel stayed disabled";
        });
    EXPECT_TRUE(panel.FindControlByTag(150)->IsHidden()) << "the firmware page closed";
}

TEST(Firmware, LoaderFaultsEndInAnError) {
    for (const char* fault : {"nak:L20", "drop:L10"}) {
        SCOPED_TRACE(fault);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.pedal.AddFault(*devsim::ParseFaultRule(fault).rule);
        const std::string path = rig.home.Folder() + "/fw.bin";
        WriteFile(path, Bytes(5000, 0x5A));
        rig.editor->PrepareFirmwareTransfer(VxString(path.c_str()));
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 200));
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Error in update!"});
        EXPECT_FALSE(rig.editor->mFirmwarePrepared);
        EXPECT_FALSE(rig.editor->mConnected);
        EXPECT_TRUE(rig.editor->mPollEnabled);
    }
}

// A connected rig with the firmware page open and the image in fw.bin, at *path.
void OpenFirmwarePage(DeviceRig& rig, const Bytes& image, std::string& path) {
    ASSERT_TRUE(rig.Connect());
    path = rig.home.Folder() + "/fw.bin";
    WriteFile(path, image);
    rig.editor->OnHostRequestingMessage(1);
}

// The firmware parts the pedal got since message `from`.
int FirmwarePartsSent(const DeviceRig& rig, std::size_t from) {
    return int(rig.SentWithCommand(0x0413, from).size() + rig.SentWithCommand(0x0420, from).size());
}

// The image's send started on an open page, and `parts` of it sent; `from`:
// the message its parts are counted from.
void SendFirmwareParts(DeviceRig& rig, const Bytes& image, int parts, std::size_t& from) {
    std::string path;
    ASSERT_NO_FATAL_FAILURE(OpenFirmwarePage(rig, image, path));
    from = rig.sent.size();
    rig.editor->PrepareFirmwareTransfer(VxString(path.c_str()));
    ASSERT_TRUE(rig.RunUntil([&] { return FirmwarePartsSent(rig, from) >= parts; }, 400));
}

// The pedal gone, or the port closed, while the image goes out: the update
// ends in its error, and the page never shows parts as sent that the pedal
// did not get. The ports gone while the loader checks the image end it too:
// its verdict can no longer come.
TEST(Firmware, ASendCutByThePedalsLossEndsInAnError) {
    struct Case {
        const char* what;
        int cutAfter; // parts sent before the cut; 0: all, the verdict lost
        bool portsGone;
        bool portClosed;
    };
    const Bytes image(20000, 0x3C);
    const int parts = int((omnar::PackFirmwareFile(image)->size() + omnar::kFirmwarePartBytes - 1) /
                          omnar::kFirmwarePartBytes);
    const Case cases[] = {
        {"the pedal's ports gone", 25, true, false},
        {"the port closed", 41, false, true},
        {"the server's end: ports gone and closed", 30, true, true},
        {"the pedal's ports gone as the last part is due", parts - 1, true, false},
        {"the ports gone while the loader checks", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        std::string path;
        ASSERT_NO_FATAL_FAILURE(OpenFirmwarePage(rig, image, path));
        const std::size_t from = rig.sent.size();
        const auto partsSent = [&] { return FirmwarePartsSent(rig, from); };
        const int cutAfter = c.cutAfter > 0 ? c.cutAfter : parts;
        // The pedal takes nothing after the cut (the last part: no verdict).
        rig.pedal.AddFault(
            *devsim::ParseFaultRule((c.cutAfter > 0 ? "disconnect:L20:" : "drop:L20:") +
                                    std::to_string(cutAfter - 1))
                 .rule);
        rig.editor->PrepareFirmwareTransfer(VxString(path.c_str()));
        ASSERT_TRUE(rig.RunUntil([&] { return partsSent() >= cutAfter; }, 400));
        rig.host.portLost = c.portsGone;
        rig.host.output->portOpen = !c.portClosed;
        std::vector<std::string> shown;
        ASSERT_TRUE(rig.RunUntil(
            [&] {
                shown.push_back(rig.editor->TagText(149));
                return !rig.MessageBoxes().empty();
            },
            200))
            << "the page stands at " << shown.back();
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Error in update!"});
        if (c.cutAfter > 0) {
            EXPECT_EQ(std::count(shown.begin(), shown.end(), "100 %"), 0)
                << "100 % shown with " << partsSent() << " of " << parts << " parts sent";
            // The port watch looks each tick while the parts go: the tick
            // after the loss sends nothing.
            EXPECT_EQ(partsSent(), cutAfter) << "sent on past the pedal's loss";
        }
        EXPECT_FALSE(rig.editor->mFirmwareSending);
        EXPECT_FALSE(rig.editor->mConnected);
        EXPECT_TRUE(rig.editor->mPollEnabled);
    }
}

// The pedal's client dies mid-send and the JACK server waits on it for
// seconds (ten client timeouts, 4 s here) before it drops its ports: nothing
// sent meanwhile leaves. The send holds, the figure never counts a part the
// server did not take, and the ports' leaving ends the update at once.
TEST(Firmware, ASendHeldByAStalledServerEndsAsThePedalsPortsLeave) {
    const Bytes image(20000, 0x3C);
    const int packed = int(omnar::PackFirmwareFile(image)->size());
    DeviceRig rig;
    std::string path;
    ASSERT_NO_FATAL_FAILURE(OpenFirmwarePage(rig, image, path));
    const std::size_t from = rig.sent.size();
    const auto partsTaken = [&] { return FirmwarePartsSent(rig, from); };
    rig.pedal.AddFault(*devsim::ParseFaultRule("disconnect:L20:39").rule);
    rig.editor->PrepareFirmwareTransfer(VxString(path.c_str()));
    ASSERT_TRUE(rig.RunUntil([&] { return partsTaken() >= 40; }, 400));
    const int taken = partsTaken();
    const int takenFigure = taken * omnar::kFirmwarePartBytes * 100 / packed;
    rig.host.outputStalled = true;
    int most = 0;
    for (int tick = 0; tick < 40; ++tick) {
        rig.Step();
        most = std::max(most, std::atoi(rig.editor->TagText(149).c_str()));
    }
    EXPECT_LE(most, takenFigure) << "the page counted parts the server never took";
    EXPECT_TRUE(rig.MessageBoxes().empty()) << "ended while the ports were still there";

    rig.host.outputStalled = false;
    rig.host.portLost = true;
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 2))
        << "the ports' leaving did not end the update at once";
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Error in update!"});
    EXPECT_LE(partsTaken(), taken + 1) << "sent on after the stall";
    EXPECT_FALSE(rig.editor->mFirmwareSending);
}

// A server that takes nothing more while the pedal's ports stay listed: the
// send holds, and ends in its error once no part has left for the loader's
// five seconds (50 steps); a hold shorter than that goes on to the end.
TEST(Firmware, ASendNothingLeavesForFiveSecondsEndsInAnError) {
    struct Case {
        const char* what;
        int heldSteps;
        const char* box;
        bool endedInTheHold;
    };
    const Case cases[] = {
        {"held 4.5 s, then taken", 45, "Firmware update finished.", false},
        {"held 5.5 s", 55, "Error in update!", true},
    };
    const Bytes image(20000, 0x3C);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        std::size_t from = 0;
        ASSERT_NO_FATAL_FAILURE(SendFirmwareParts(rig, image, 40, from));
        const auto partsTaken = [&] { return FirmwarePartsSent(rig, from); };
        const int taken = partsTaken();
        rig.host.outputStalled = true;
        rig.Steps(c.heldSteps);
        EXPECT_EQ(!rig.MessageBoxes().empty(), c.endedInTheHold);
        rig.host.outputStalled = false;
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 400))
            << "the send never ended";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{c.box});
        if (c.endedInTheHold) {
            EXPECT_LE(partsTaken(), taken + 1) << "sent on after the stall";
        }
        EXPECT_FALSE(rig.editor->mFirmwareSending);
    }
}

// A loader "done" that comes before the last part went (a late or doubled
// reply, a MIDI merge) is no verdict: the send goes on, and only the done
// that follows the last part ends the update as a success.
TEST(Firmware, AStrayLoaderDoneBeforeTheLastPartIsNoVerdict) {
    const Bytes done = {0xF0, 0x00, 0x51, 0x21, 0x04, 0x14, 0xF7};
    const Bytes image(20000, 0x3C);
    const int parts = int((omnar::PackFirmwareFile(image)->size() + omnar::kFirmwarePartBytes - 1) /
                          omnar::kFirmwarePartBytes);
    struct Case {
        const char* what;
        int after; // parts sent when the done comes
    };
    const Case cases[] = {
        {"after the enter", 0},
        {"after the start", 1},
        {"after chunk 10", 11},
        {"after the last chunk", parts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        // After the last part the pedal's own verdict is lost: the done
        // given here is the one that follows it.
        if (c.after == parts)
            rig.pedal.AddFault(
                *devsim::ParseFaultRule("unanswered:L20:" + std::to_string(parts - 1)).rule);
        std::size_t from = 0;
        ASSERT_NO_FATAL_FAILURE(SendFirmwareParts(rig, image, c.after, from));
        ASSERT_EQ(FirmwarePartsSent(rig, from), c.after);
        rig.FeedNow(done);
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 400));
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Firmware update finished."});
        EXPECT_EQ(FirmwarePartsSent(rig, from), parts);
        EXPECT_EQ(rig.SentWithCommand(0x0410, from).size(), 1u);
        EXPECT_EQ(rig.pedal.State().firmware, image);
    }
}

// A pedal started in its loader answers no identity request, so asking who
// answers finds only the other one; both answer the loader's enter, as one
// loader answering it twice does. The second ready ends the update before
// any loader takes a part of the image, and the box says what was seen (no
// two serials answered) and that the pedal waits in its loader.
TEST(Firmware, ASecondReadyEndsTheUpdateBeforeAnyPart) {
    enum class Ready { SecondPedalInItsLoader, OneLoaderTwice };
    const struct {
        const char* what;
        Ready ready;
    } cases[] = {
        {"a second pedal in its loader", Ready::SecondPedalInItsLoader},
        {"one loader answering the enter twice", Ready::OneLoaderTwice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        std::string path;
        ASSERT_NO_FATAL_FAILURE(OpenFirmwarePage(rig, Bytes(5000, 0x5A), path));
        if (c.ready == Ready::SecondPedalInItsLoader) {
            devsim::SimState other = devsim::FactoryState();
            other.serial = "OMN-SIM-000002";
            other.loaderActive = true;
            rig.otherPedals.emplace_back(other);
        } else {
            rig.pedal.AddFault(*devsim::ParseFaultRule("stray=12:L10").rule);
        }
        const std::size_t from = rig.sent.size();
        rig.editor->Panel().fileDialogAnswers.push_back(path);
        rig.editor->OnUpdateFirmwareButton();
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 100))
            << "nothing said";
        rig.Steps(20);
        EXPECT_EQ(rig.MessageBoxes(),
                  std::vector<std::string>{
                      "The firmware was not updated: its loader answered the start twice, as two "
                      "pedals' loaders on these MIDI ports do.\nNothing more was sent, and the "
                      "pedal waits in its loader: run the update again with one pedal connected."});
        EXPECT_EQ(rig.SentWithCommand(0x0410, from).size(), 1u);
        EXPECT_EQ(FirmwarePartsSent(rig, from), 0) << "the image went to both";
        EXPECT_FALSE(rig.editor->mFirmwareSending);
        EXPECT_TRUE(rig.pedal.State().loaderActive);
    }
}

// The update started as the user starts it, the image chosen in the dialog.
void PressUpdate(DeviceRig& rig, const std::string& path) {
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->OnUpdateFirmwareButton();
}

// A second pedal outside its loader, joined to the ports while the image
// goes, refuses the next part with the loader's error. Nothing more is sent:
// its serial, asked for, says a second pedal answered, and the box says
// where the update stopped and that the pedal waits in its loader.
TEST(Firmware, ASecondPedalJoinedMidwayStopsTheUpdateBeforeItsNextPart) {
    const Bytes image(20000, 0x3C);
    const int parts = int((omnar::PackFirmwareFile(image)->size() + omnar::kFirmwarePartBytes - 1) /
                          omnar::kFirmwarePartBytes);
    struct Case {
        const char* what;
        int joinedAfter; // parts sent when the second pedal joins
    };
    const Case cases[] = {
        {"joined after the start", 1},
        {"joined after 43 parts", 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failing row ends only itself.
        [&] {
            DeviceRig rig;
            std::string path;
            ASSERT_NO_FATAL_FAILURE(OpenFirmwarePage(rig, image, path));
            const std::size_t from = rig.sent.size();
            PressUpdate(rig, path);
            ASSERT_TRUE(
                rig.RunUntil([&] { return FirmwarePartsSent(rig, from) >= c.joinedAfter; }, 400));
            rig.otherPedals.emplace_back(SecondPedal(),
                                         devsim::SimOptions{.refusesLoaderOutside = true});
            ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 100))
                << "nothing said; " << FirmwarePartsSent(rig, from) << " of " << parts << " sent";
            rig.Steps(20);
            const std::string stopped = "The firmware update stopped after part " +
                                        std::to_string(c.joinedAfter + 1) + " of " +
                                        std::to_string(parts) +
                                        ": a second pedal, OMN-SIM-000002, answered on these MIDI "
                                        "ports.\nNothing more was sent, and the pedal waits in its "
                                        "loader: run the update again with one pedal connected.";
            EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{stopped});
            EXPECT_EQ(FirmwarePartsSent(rig, from), c.joinedAfter + 1)
                << "sent on past the refusal";
            EXPECT_TRUE(rig.pedal.State().loaderActive) << "the pedal left its loader";
            EXPECT_TRUE(rig.pedal.State().firmware.empty());
            // The second pedal took the part it refused, then only requests.
            std::vector<std::string> taken;
            for (const devsim::TraceEntry& entry : rig.otherPedals.front().Trace())
                if (!entry.outgoing &&
                    (entry.bytes[4] == 0x04 ||
                     omnar::PedalGate::KindOf(entry.bytes) != omnar::PedalGate::Kind::Request))
                    taken.push_back(entry.text);
            EXPECT_EQ(taken.size(), 1u) << ::testing::PrintToString(taken);
            EXPECT_FALSE(rig.editor->mFirmwareSending);
        }();
    }
}

// A loader that says a stray done and ready around its answer to the enter
// is one pedal: the image goes on to it whole and the update finishes.
TEST(Firmware, AStrayDoneAndReadyAfterTheEnterIsNoSecondPedal) {
    const Bytes image(20000, 0x3C);
    const int parts = int((omnar::PackFirmwareFile(image)->size() + omnar::kFirmwarePartBytes - 1) /
                          omnar::kFirmwarePartBytes);
    for (const char* rule : {"stray=14+12:L10", "stray=14+12+*:L10"}) {
        SCOPED_TRACE(rule);
        DeviceRig rig;
        std::string path;
        ASSERT_NO_FATAL_FAILURE(OpenFirmwarePage(rig, image, path));
        rig.pedal.AddFault(*devsim::ParseFaultRule(rule).rule);
        const std::size_t from = rig.sent.size();
        PressUpdate(rig, path);
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 600))
            << "nothing said";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Firmware update finished."});
        EXPECT_EQ(rig.SentWithCommand(0x0410, from).size(), 1u);
        EXPECT_EQ(FirmwarePartsSent(rig, from), parts);
        EXPECT_EQ(rig.pedal.State().firmware, image);
    }
}

// Two pedals answered the last round: the editor takes them as there until
// one answers alone, and the loader's enter, refused, is said at once in the
// update's words, not waited for until "Error in update!".
TEST(Firmware, AnEnterTheGateRefusesIsSaidInTheUpdatesWords) {
    DeviceRig rig;
    rig.otherPedals.emplace_back(SecondPedal());
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 200));
    ASSERT_EQ(rig.MessageBoxes(), std::vector<std::string>{kTwoPedalsBox});
    rig.otherPedals.clear();
    const std::string path = rig.home.Folder() + "/fw.bin";
    WriteFile(path, Bytes(5000, 0x5A));
    rig.editor->OnHostRequestingMessage(1);
    const std::size_t from = rig.sent.size();
    PressUpdate(rig, path);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.MessageBoxes().size() > 1; }, 100)) << "nothing said";
    rig.Steps(40);
    EXPECT_EQ(rig.MessageBoxes(),
              (std::vector<std::string>{
                  kTwoPedalsBox,
                  "The firmware was not updated: two pedals answer on these MIDI ports."}));
    EXPECT_TRUE(rig.SentWithCommand(0x0410, from).empty());
    EXPECT_FALSE(rig.editor->mFirmwarePrepared);
}

// The older update path asks the pedal to take its block image with one
// entry message. Refused by the port, that message never went: the box
// says so in the update's words, where success was silent.
TEST(Firmware, TheOlderPathsEntryRefusedIsSaid) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    const std::string path = rig.home.Folder() + "/old-path.bin";
    WriteFile(path, Bytes(5000, 0x5A));
    rig.editor->Panel().ClearCalls();
    rig.host.output->answer = false;
    rig.editor->FirmwareUpdate(VxString(path.c_str()));
    rig.host.output->answer = true;
    EXPECT_EQ(
        rig.MessageBoxes(),
        std::vector<std::string>{"The firmware was not updated: the MIDI port did not take it."});
}

} // namespace
