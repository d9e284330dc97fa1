#include "device/Packing.h"
#include "device/TransferMessages.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace omnar::test;

struct Scenario {
    const char* name;
    const char* command; // the command the fault hits, counted from the scenario's start
    int occurrence;
    bool connectFirst;
    std::function<void(DeviceRig&)> start;
    std::function<bool(DeviceRig&)> transferred;
};

constexpr int kIRFetched = 3;
constexpr int kIRUploaded = 21;

Bytes FirmwareImage() {
    Bytes image(1500);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t(i * 7);
    return image;
}

std::string BackupPath(DeviceRig& rig) {
    return rig.home.Folder() + "/backup.z3b";
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"sync", "40", 3, false, [](DeviceRig&) {},
         [](DeviceRig& rig) {
             for (int slot = 0; slot < 128; ++slot) {
                 const auto& preset = rig.pedal.State().presets[std::size_t(slot)];
                 if (ReadFile(rig.PresetFile(slot)) != Bytes(preset.begin(), preset.end()))
                     return false;
             }
             return true;
         }},
        {"IR fetch", "69", 1, true,
         [](DeviceRig& rig) {
             auto& state = rig.pedal.MutableState();
             state.userIRs[kIRFetched] = devsim::SyntheticFactoryIR(3);
             state.presets[40][34 + 40] = 1;
             state.presets[40][34 + 54] = kIRFetched;
             rig.editor->SendPresetSelect(40);
         },
         [](DeviceRig& rig) { return FileExists(rig.home.UserIRFolder() + "004.dat"); }},
        {"IR upload", "60", 1, true,
         [](DeviceRig& rig) {
             rig.editor->mIRUploadSlot = kIRUploaded;
             OmnarControl::Name name{};
             rig.editor->NormalizeAndPackIR(name, kIRUploaded, true);
         },
         [](DeviceRig& rig) {
             const auto& ir = rig.pedal.State().userIRs[kIRUploaded];
             return ir &&
                    ReadFile(rig.home.UserIRFolder() + "022.dat") == Bytes(ir->begin(), ir->end());
         }},
        {"backup", "40", 5, true,
         [](DeviceRig& rig) {
             rig.editor->mBankExportPath = VxString(BackupPath(rig).c_str());
             rig.editor->mBackupActive = rig.editor->mBackupReady = true;
         },
         [](DeviceRig& rig) { return ReadFile(BackupPath(rig)).size() == 128u * 267u; }},
        {"restore", "7F", 2, true,
         [](DeviceRig& rig) {
             Bytes bank;
             for (int slot = 0; slot < 3; ++slot) {
                 devsim::PresetImage image = devsim::DefaultPreset(slot);
                 image[2] = 'R';
                 const Bytes dump = devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), image);
                 bank.insert(bank.end(), dump.begin(), dump.end());
             }
             auto& editor = *rig.editor;
             std::copy(bank.begin(), bank.end(), editor.mBankBuffer.begin());
             editor.mBankLength = int(bank.size());
             editor.mRestoreIndex = 0;
             editor.mRestoreCount = 3;
             editor.mRestoreActive = editor.mRestoreReady = editor.mBulkBeginPending = true;
         },
         [](DeviceRig& rig) {
             for (int slot = 0; slot < 3; ++slot)
                 if (rig.pedal.State().presets[std::size_t(slot)][2] != 'R')
                     return false;
             return true;
         }},
        {"firmware", "L20", 3, true,
         [](DeviceRig& rig) {
             const Bytes packed = omnar::Pack8To7(FirmwareImage());
             auto& editor = *rig.editor;
             std::copy(packed.begin(), packed.end(), editor.mTransferBuffer.begin());
             editor.mTransferSize = editor.mTransferRemaining = int(packed.size());
             editor.mTransferPos = 0;
             const auto check = omnar::TransferCheck(packed);
             editor.mTransferCheckHi = check[0];
             editor.mTransferCheckLo = check[1];
             editor.mFirmwarePrepared = true;
             editor.SendSysEx(omnar::BuildFirmwareEnter().View());
         },
         [](DeviceRig& rig) { return rig.pedal.State().firmware == FirmwareImage(); }},
    };
    return scenarios;
}

struct Outcome {
    const char* scenario;
    const char* fault; // KIND, with the scenario's command and occurrence added
    bool transferred;
    bool connected;
    std::vector<std::string> boxes;
};

using Boxes = std::vector<std::string>;
const Boxes kNone;
const Boxes kDone{"Finished successfully!"};
const Boxes kCommError{"Communication error!"};
const Boxes kBackupLost{"The bank was not backed up: the pedal was disconnected. No file was "
                        "written."};
const Boxes kFirmwareDone{"Firmware update finished."};
const Boxes kFirmwareError{"Error in update!"};

// Within the deadline a delay is 1 s; past it, 6 s. Preset and IR dump
// requests have no refusal; only their replies carry check bytes to spoil. A device found gone is
// found again by the poll and resynchronised, which fetches a lost IR once more.
const Outcome kOutcomes[] = {
    {"sync", "drop", true, true, kNone},
    {"sync", "corrupt", true, true, kNone},
    {"sync", "delay=1000", true, true, kNone},
    {"sync", "delay=6000", true, true, kNone},
    {"sync", "disconnect", false, false, kNone},
    {"IR fetch", "drop", true, true, kNone},
    {"IR fetch", "corrupt", true, true, kNone}, // asked for once more
    {"IR fetch", "delay=1000", true, true, kNone},
    {"IR fetch", "delay=6000", true, true, kNone},
    {"IR fetch", "disconnect", false, false, kNone},
    {"IR upload", "drop", false, false, kCommError},
    {"IR upload", "nak", false, true, {"ERROR!"}},
    {"IR upload", "delay=1000", true, true, kNone},
    {"IR upload", "delay=6000", false, false, kCommError},
    {"IR upload", "disconnect", false, false, kCommError},
    {"backup", "drop", true, true, kDone},
    {"backup", "corrupt", true, true, kDone},
    {"backup", "delay=1000", true, true, kDone},
    {"backup", "delay=6000", true, true, kDone},
    {"backup", "disconnect", false, false, kBackupLost},
    {"restore", "drop", false, false, kCommError},
    {"restore", "nak", false, true, kCommError},
    {"restore", "delay=1000", true, true, kDone},
    {"restore", "delay=6000", false, false, kCommError},
    {"restore", "disconnect", false, false, kCommError},
    {"firmware", "drop", false, false, kFirmwareError},
    {"firmware", "nak", false, false, kFirmwareError},
    {"firmware", "delay=1000", true, true, kFirmwareDone},
    {"firmware", "delay=6000", true, true, kFirmwareDone},
    {"firmware", "disconnect", false, false, kFirmwareError},
};

TEST(DeviceFaults, EachTransferMeetsEachFaultWithItsMessageAndItsLibraryIntact) {
    for (const Outcome& o : kOutcomes) {
        const auto scenario =
            std::find_if(Scenarios().begin(), Scenarios().end(),
                         [&](const Scenario& s) { return o.scenario == std::string(s.name); });
        ASSERT_NE(scenario, Scenarios().end());
        SCOPED_TRACE(std::string(o.scenario) + " / " + o.fault);
        DeviceRig rig;
        if (scenario->connectFirst) {
            ASSERT_TRUE(rig.Connect());
        }
        const auto key = devsim::ParseCommandName(scenario->command);
        int earlier = 0;
        for (const Bytes& m : rig.sent)
            earlier += (m[4] == key->group && m[5] == key->command) ? 1 : 0;
        const std::string rule = std::string(o.fault) + ":" + scenario->command + ":" +
                                 std::to_string(earlier + scenario->occurrence);
        const devsim::FaultParse parsed = devsim::ParseFaultRule(rule);
        ASSERT_TRUE(parsed.rule) << parsed.error;
        rig.pedal.AddFault(*parsed.rule);
        scenario->start(rig);
        const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
        rig.editor->Panel().ClearCalls();
        rig.Steps(250);

        EXPECT_EQ(scenario->transferred(rig), o.transferred);
        EXPECT_EQ(rig.MessageBoxes(), o.boxes);
        // A lost device is looked for again; a firmware update always ends that way.
        const bool lookingAgain = !o.connected;
        if (lookingAgain && !rig.pedal.Disconnected() && !rig.pedal.State().loaderActive) {
            EXPECT_TRUE(rig.editor->mConnected) << "found again by the poll";
        } else {
            EXPECT_EQ(rig.editor->mConnected, o.connected);
        }
        if (!rig.editor->mConnected && std::string(o.scenario) != "firmware") {
            EXPECT_EQ(rig.editor->TagText(152), "Connecting to the device...");
        }
        for (const std::string& wrong : UnverifiedWrites(rig, before))
            ADD_FAILURE() << wrong;
        if (std::string(o.scenario) == "firmware") {
            EXPECT_TRUE(rig.editor->Panel().FindControlByTag(150)->IsHidden()) << "page closed";
            EXPECT_TRUE(rig.editor->mPollEnabled);
        }
        if (std::string(o.scenario) == "restore" && !rig.pedal.Disconnected()) {
            EXPECT_FALSE(rig.pedal.State().bulkOpen) << "the pedal was left in bulk mode";
        }
        if (std::string(o.scenario) == "backup" && !o.transferred) {
            EXPECT_FALSE(FileExists(BackupPath(rig)));
        }
    }
}

constexpr int kPresetOfOwnIRs = 15;

// Preset 15, selected, plays user IR `played` in slot 7 or 8, fetched into
// the library; returns the name the slot's row shows for it.
std::string SelectPresetPlaying(DeviceRig& rig, bool slotA, int played) {
    auto& state = rig.pedal.MutableState();
    auto& preset = state.presets[kPresetOfOwnIRs];
    const std::size_t values = 34;
    preset[values + (slotA ? 40 : 41)] = 1;
    preset[values + (slotA ? 53 : 55)] = std::uint8_t(played >> 7);
    preset[values + (slotA ? 54 : 56)] = std::uint8_t(played & 0x7F);
    state.userIRs[std::size_t(played)] = devsim::SyntheticFactoryIR(3);
    if (!rig.Connect())
        return "";
    rig.editor->SendPresetSelect(kPresetOfOwnIRs);
    const std::string file = rig.home.UserIRFolder() + SlotFileName(played);
    if (!rig.RunUntil([&] { return FileExists(file); }, 100))
        return "";
    rig.Steps(2);
    return rig.editor->TagText(slotA ? 74 : 75);
}

// A WAV chosen for the slot: through its IMPORT, or imported into row 5 of
// its list, clicked first.
void ChooseNewIR(DeviceRig& rig, bool slotA, bool fromList) {
    rig.OfferWav("Fault Cab");
    if (!fromList) {
        rig.editor->OnIRImportButton(slotA ? 7 : 8);
        return;
    }
    rig.editor->OnIRListButton(slotA ? 7 : 8);
    rig.Steps(2);
    ListGesture(rig, 5, false);
    ListGesture(rig, 5, true);
}

// The IR number the pedal's edit buffer plays in the slot.
int PedalPlays(const DeviceRig& rig, bool slotA) {
    const auto& values = rig.pedal.State().editBuffer;
    const std::size_t high = 34 + (slotA ? 53 : 55);
    return values[high] * 128 + values[high + 1];
}

std::size_t LowDigitsSent(const DeviceRig& rig, bool slotA, std::size_t from) {
    const auto id = omnar::DeviceParamIdTable[slotA ? 54 : 56];
    const auto changes = rig.SentWithCommand(0x0550, from);
    return std::size_t(
        std::count_if(changes.begin(), changes.end(), [&](const Bytes& m) { return m[7] == id; }));
}

// The pedal takes the high digit of the slot's new IR number, but its '_'
// is lost: the low digit never goes and the pedal plays the IR it had. The
// upload ends in the transfer's box, the slot's row, its numbers and a later
// export name the IR the pedal plays, and a '_' after the deadline is a
// stray that sends nothing. Preset 15 plays user IR 12 in slot 7 and 140 in
// slot 8; IMPORT uploads to the preset's own IR, the list imports into the
// row clicked in the IR's bank.
TEST(DeviceFaults, AnUnansweredIRAssignmentLeavesTheSlotOnTheIRThePedalPlays) {
    struct Case {
        const char* what;
        bool slotA;
        bool fromList;
    };
    const Case cases[] = {
        {"slot 7, IMPORT", true, false},
        {"slot 8, IMPORT", false, false},
        {"slot 7, list import", true, true},
        {"slot 8, list import", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int played = c.slotA ? 12 : 140;
        const int high = c.slotA ? 53 : 55;
        const int low = high + 1;
        const int label = c.slotA ? 74 : 75;
        DeviceRig rig;
        const std::string playedName = SelectPresetPlaying(rig, c.slotA, played);
        ASSERT_NE(playedName, "") << "preset 15 and its IR did not come";
        const auto& state = rig.pedal.State();

        const std::size_t from = rig.sent.size();
        const std::size_t earlier = rig.SentWithCommand(0x0550).size();
        rig.pedal.AddFault(
            *devsim::ParseFaultRule("unanswered:50:" + std::to_string(earlier + 1)).rule);
        ChooseNewIR(rig, c.slotA, c.fromList);
        // The slot's row, its numbers and an export name the IR the pedal plays.
        const auto namesThePlayedIR = [&](const std::string& when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(PedalPlays(rig, c.slotA), played) << "the pedal was moved to another IR";
            EXPECT_EQ(rig.editor->TagText(label), playedName) << "the slot's row";
            EXPECT_EQ(c.slotA ? rig.editor->mUserIRNumberA : rig.editor->mUserIRNumberB, played);
            const auto value = [&](int i) { return int(rig.editor->GetParam(i)->CurrentValue()); };
            EXPECT_EQ(value(high) * 128 + value(low), played);
            const std::string path = rig.home.Folder() + "/export.z3p";
            VxString exported(path.c_str());
            rig.editor->ExportPreset(exported);
            const Bytes file = ReadFile(path);
            ASSERT_EQ(file.size(), 262u + 2436u);
            const std::string field(file.begin() + (c.slotA ? 198 : 230),
                                    file.begin() + (c.slotA ? 230 : 262));
            EXPECT_EQ(field.substr(0, field.find_last_not_of(' ') + 1), playedName)
                << "the export names another IR";
            const auto& image = *state.userIRs[std::size_t(played)];
            EXPECT_TRUE(std::equal(file.begin() + 262, file.end(), image.begin(), image.end()))
                << "the export carries another IR";
        };
        EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60))
            << "no box within 6 s";
        rig.Steps(3);
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Communication error!"});
        namesThePlayedIR("at the deadline");
        rig.FeedNow(devsim::BuildShortReply('_'));
        rig.Steps(3);
        EXPECT_EQ(LowDigitsSent(rig, c.slotA, from), 0u);
        namesThePlayedIR("after a late '_'");
    }
}

// Answered, the high digit is followed by the low one, once: the slot plays
// the uploaded IR and its row names it, and a second '_' sends nothing more.
TEST(DeviceFaults, AnAnsweredIRAssignmentSendsItsLowDigitOnce) {
    for (const bool slotA : {true, false})
        for (const bool fromList : {false, true}) {
            SCOPED_TRACE(std::string(slotA ? "slot 7" : "slot 8") + (fromList ? ", list" : ""));
            DeviceRig rig;
            ASSERT_NE(SelectPresetPlaying(rig, slotA, slotA ? 12 : 140), "");
            const std::size_t from = rig.sent.size();
            ChooseNewIR(rig, slotA, fromList);
            ASSERT_TRUE(rig.RunUntil(
                [&] { return rig.editor->TagText(slotA ? 74 : 75) == "Fault Cab"; }, 100))
                << "the slot's row never named the uploaded IR";
            rig.FeedNow(devsim::BuildShortReply('_'));
            rig.Steps(3);
            EXPECT_EQ(LowDigitsSent(rig, slotA, from), 1u);
            const int chosen = (fromList ? 5 : kPresetOfOwnIRs) + (slotA ? 0 : 128);
            EXPECT_EQ(PedalPlays(rig, slotA), chosen);
            EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
        }
}

// Slot 8 chosen while slot 7's '_' is on its way: answered late but within
// the deadline, each slot gets its own low digit once; lost, slot 7's box
// stands and neither low digit goes. Either way the pedal plays the IRs the
// rows name. A list click assigns the row's IR of bank 0, IMPORT uploads to
// the current preset's own IR.
TEST(DeviceFaults, ASlotChosenWhileTheOtherAwaitsItsAnswerWaitsForIt) {
    struct Case {
        const char* what;
        bool importA;
        bool importB;
        bool answered;
    };
    const Case cases[] = {
        {"list, then list", false, false, true},
        {"IMPORT, then list", true, false, true},
        {"list, then IMPORT", false, true, true},
        {"list, then list, unanswered", false, false, false},
        {"IMPORT, then list, unanswered", true, false, false},
        {"list, then IMPORT, unanswered", false, true, false},
    };
    constexpr int kRowA = 3;
    constexpr int kRowB = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        // Both IRs of the list, on the pedal and in the library, named apart.
        for (const int n : {kRowA, kRowB}) {
            const devsim::IRImage image = devsim::SyntheticFactoryIR(n == kRowA ? 1 : 5);
            rig.pedal.MutableState().userIRs[std::size_t(n)] = image;
            WriteFile(rig.home.UserIRFolder() + SlotFileName(n), Bytes(image.begin(), image.end()));
            rig.editor->BuildIRNameList(n);
        }
        // The current preset plays them the other way round, as user IRs.
        auto& state = rig.pedal.MutableState();
        PlayIR(state, state.currentSlot, true, kRowB, "Own IRs");
        PlayIR(state, state.currentSlot, false, kRowA, "Own IRs");
        ASSERT_TRUE(rig.Connect());
        const std::size_t from = rig.sent.size();
        const auto nameOf = [&](int n) {
            return std::string(rig.editor->mIRNames[std::size_t(n)].data());
        };
        // The IR number the gesture chose and the name its row is to show.
        const auto choose = [&](bool slotA, bool import) -> std::pair<int, std::string> {
            if (import) {
                // The IR the connection fetched comes first: an import is
                // refused while a dump is awaited.
                EXPECT_TRUE(rig.RunUntil(
                    [&] { return rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None; },
                    20));
                rig.OfferWav("Fault Cab");
                const int own = rig.editor->mPresetNumber + (slotA ? 0 : 128);
                rig.editor->OnIRImportButton(slotA ? 7 : 8);
                // The pedal first says what the IR holds; then the slot is
                // chosen, its high digit sent or waiting for the other's '_'.
                EXPECT_TRUE(rig.RunUntil(
                    [&] {
                        return (slotA ? rig.editor->mUserIRNumberA : rig.editor->mUserIRNumberB) ==
                               own;
                    },
                    100));
                return {own, "Fault Cab"};
            }
            const int row = slotA ? kRowA : kRowB;
            ListGesture(rig, row, false);
            return {row, nameOf(row)};
        };
        // The list opens on the slot's IR bank, asking the pedal for its names.
        const auto openList = [&](bool slotA) {
            rig.editor->OnIRListButton(slotA ? 7 : 8);
            rig.Steps(2);
        };
        if (!c.importA)
            openList(true);
        const std::size_t earlier = rig.SentWithCommand(0x0550).size();
        rig.pedal.AddFault(
            *devsim::ParseFaultRule((c.answered ? "delay=1000:50:" : "unanswered:50:") +
                                    std::to_string(earlier + 1))
                 .rule);
        const auto [chosenA, nameA] = choose(true, c.importA);
        if (!c.importB)
            openList(false);
        const auto [chosenB, nameB] = choose(false, c.importB);
        ASSERT_NE(nameA, nameB);

        rig.Steps(100); // past the deadline and any upload, on the rig's clock
        const std::size_t lowDigits = c.answered ? 1 : 0;
        EXPECT_EQ(LowDigitsSent(rig, true, from), lowDigits);
        EXPECT_EQ(LowDigitsSent(rig, false, from), lowDigits);
        EXPECT_EQ(PedalPlays(rig, true), c.answered ? chosenA : kRowB);
        EXPECT_EQ(PedalPlays(rig, false), c.answered ? chosenB : kRowA);
        EXPECT_EQ(rig.editor->TagText(74), c.answered ? nameA : nameOf(kRowB));
        EXPECT_EQ(rig.editor->TagText(75), c.answered ? nameB : nameOf(kRowA));
        EXPECT_EQ(rig.MessageBoxes(), c.answered ? kNone : kCommError);
    }
}

// What the slot's row is to name for the IR the pedal's edit buffer plays
// there: the image it holds, or the empty IR's text.
std::string PedalsSlotName(const DeviceRig& rig, bool slotA) {
    const int n = PedalPlays(rig, slotA);
    const auto& image = rig.pedal.State().userIRs[std::size_t(n)];
    if (!image)
        return "Empty Slot " + std::to_string(n % 32 + 1);
    const std::string name(image->begin() + devsim::kIRNameOffset,
                           image->begin() + devsim::kIRNameOffset + devsim::kTextFieldSize);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The slot's IMPORT, and a WAV imported into a row of the list clicked
// first, point the slot at the IR they upload to: the image waits for the
// pedal's '_' to the high digit, here 2.5 s late, and for the low digit, so
// the pedal never takes an IR part amid an assignment. Refused, the upload
// leaves the slot on that IR, which keeps what it held, and the row, the
// numbers and the values name it as the pedal plays it. Preset 15 plays
// user IR 12 in slot 7 and 140 in slot 8.
TEST(DeviceFaults, AnIRUploadWaitsForItsAssignmentAndARefusalLeavesTheRowOnThePedalsIR) {
    struct Case {
        const char* what;
        bool slotA;
        bool fromList;
        int refused; // the IR part's command
    };
    const Case cases[] = {
        {"slot 7 IMPORT, its first part refused", true, false, 0x60},
        {"slot 7 IMPORT, its last part refused", true, false, 0x66},
        {"slot 8 list import, its first part refused", false, true, 0x60},
        {"slot 8 list import, its last part refused", false, true, 0x66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_NE(SelectPresetPlaying(rig, c.slotA, c.slotA ? 12 : 140), "");
        const auto fault = [&](const std::string& kind, int command) {
            const std::size_t nth = rig.SentWithCommand(0x0500 | command).size() + 1;
            char rule[40];
            std::snprintf(rule, sizeof rule, "%s:%02X:%zu", kind.c_str(), command, nth);
            rig.pedal.AddFault(*devsim::ParseFaultRule(rule).rule);
        };
        fault("delay=2500", 0x50); // the '_' to the high digit
        fault("nak", c.refused);
        const std::size_t from = rig.sent.size();
        ChooseNewIR(rig, c.slotA, c.fromList);
        ASSERT_TRUE(rig.RunUntil(
            [&] { return !rig.MessageBoxes().empty() && LowDigitsSent(rig, c.slotA, from) > 0; },
            150))
            << "the upload or the assignment never ended";
        rig.Steps(5);
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"ERROR!"});

        const auto lowId = omnar::DeviceParamIdTable[c.slotA ? 54 : 56];
        std::size_t lowAt = rig.sent.size(), partAt = rig.sent.size();
        for (std::size_t i = rig.sent.size(); i-- > from;) {
            if (CommandOf(rig.sent[i]) == 0x0550 && rig.sent[i][7] == lowId)
                lowAt = i;
            if (CommandOf(rig.sent[i]) == 0x0560)
                partAt = i;
        }
        ASSERT_LT(partAt, rig.sent.size()) << "no IR part went";
        EXPECT_LT(lowAt, partAt) << "an IR part went before the assignment's low digit";
        EXPECT_EQ(LowDigitsSent(rig, c.slotA, from), 1u);

        const int chosen = (c.fromList ? 5 : kPresetOfOwnIRs) + (c.slotA ? 0 : 128);
        const int high = c.slotA ? 53 : 55;
        const auto value = [&](int i) { return int(rig.editor->GetParam(i)->CurrentValue()); };
        EXPECT_EQ(PedalPlays(rig, c.slotA), chosen);
        EXPECT_EQ(c.slotA ? rig.editor->mUserIRNumberA : rig.editor->mUserIRNumberB, chosen);
        EXPECT_EQ(value(high) * 128 + value(high + 1), chosen);
        EXPECT_EQ(rig.editor->TagText(c.slotA ? 74 : 75), PedalsSlotName(rig, c.slotA))
            << "the row names another IR than the pedal's slot plays";
    }
}

// The imports a busy pedal refuses, and what each is.
enum class RefusedImport { Slot8Import, ListImport, PresetImport };

// Preset 15, playing user IR 12 in slot 7, as a file that carries IR 12's
// image, which an import of it would upload to IR 15.
std::string ExportOwnPreset(DeviceRig& rig) {
    const std::string preset = rig.home.Folder() + "/own.z3p";
    VxString exported(preset.c_str());
    rig.editor->ExportPreset(exported);
    EXPECT_EQ(ReadFile(preset).size(), 262u + 2436u);
    rig.Steps(5);
    return preset;
}

void ImportRefused(DeviceRig& rig, RefusedImport kind, const std::string& preset) {
    switch (kind) {
    case RefusedImport::Slot8Import:
        ChooseNewIR(rig, false, false);
        break;
    case RefusedImport::ListImport:
        ChooseNewIR(rig, false, true);
        break;
    case RefusedImport::PresetImport:
        rig.editor->Panel().fileDialogAnswers.push_back(preset);
        rig.editor->OnImportPresetButton();
        break;
    }
}

std::string Refusal(RefusedImport kind, const std::string& why) {
    return std::string(kind == RefusedImport::PresetImport ? "The preset"
                                                           : "The impulse response") +
           " was not imported: " + why + ".";
}

// A transfer under way and an import tried while it holds the pedal: preset
// 15 plays user IR 12 in slot 7 and is exported, then a transfer starts, is
// held at a reply of the pedal, and the import is tried. What is sent counts
// from the transfer's start, the boxes from the import's.
struct BusyPedal {
    DeviceRig rig;
    std::string preset;
    std::size_t from = 0;
    std::size_t boxes = 0;
    std::size_t dialogs = 0;

    void Prepare() {
        ASSERT_NE(SelectPresetPlaying(rig, true, 12), "") << "preset 15 and its IR did not come";
        preset = ExportOwnPreset(rig);
        from = rig.sent.size();
    }
    std::size_t Sent(int command) const { return rig.SentWithCommand(command, from).size(); }
    // Holds the replies to the nth message with the command (group and
    // command, 0x04.. for the loader) from now on, until released.
    void Hold(int command, std::size_t nth) {
        char rule[32];
        std::snprintf(rule, sizeof rule, "hold:%s%02X:%zu", command >> 8 == 0x04 ? "L" : "",
                      command & 0x7F, rig.SentWithCommand(command).size() + nth);
        rig.pedal.AddFault(*devsim::ParseFaultRule(rule).rule);
    }
    // Once the transfer got to `reached`, the import is tried.
    void ImportWhen(const std::function<bool()>& reached, RefusedImport kind) {
        ASSERT_TRUE(rig.RunUntil(reached, 100)) << "the transfer did not get there";
        dialogs = rig.editor->Panel().fileDialogStartNames.size();
        boxes = rig.MessageBoxes().size();
        ImportRefused(rig, kind, preset);
    }
    // The import's box said why, no file was asked for, and the transfer
    // ended with its own boxes only.
    void ExpectRefused(RefusedImport kind, const std::string& why, const Boxes& transferBoxes) {
        EXPECT_EQ(rig.editor->Panel().fileDialogStartNames.size(), dialogs)
            << "a file was asked for";
        Boxes expected{Refusal(kind, why)};
        expected.insert(expected.end(), transferBoxes.begin(), transferBoxes.end());
        const Boxes shown = rig.MessageBoxes();
        EXPECT_EQ(Boxes(shown.begin() + std::ptrdiff_t(boxes), shown.end()), expected);
    }
};

// A second import while the pedal still takes the first IR would share its
// one transfer: the first IR would be cut short, or taken by the pedal but
// never written to the library nor named on its slot. The second is refused
// with a box, before any file is asked for, at each stage of the first
// upload; the first ends as it would alone, on the pedal and in the library.
// Preset 15 plays user IR 12 in slot 7, whose IMPORT uploads to IR 15.
TEST(DeviceFaults, AnImportWhileAnIRUploadIsUnderWayIsRefused) {
    enum class Stage { AwaitingReadiness, Midway, AwaitingVerdict };
    using Second = RefusedImport;
    struct Case {
        const char* what;
        Stage stage;
        Second second;
    };
    const Case cases[] = {
        {"slot 8 IMPORT, before the pedal is ready", Stage::AwaitingReadiness, Second::Slot8Import},
        {"slot 8 IMPORT, midway", Stage::Midway, Second::Slot8Import},
        {"slot 8 IMPORT, before the verdict", Stage::AwaitingVerdict, Second::Slot8Import},
        {"list import, midway", Stage::Midway, Second::ListImport},
        {"preset import, before the verdict", Stage::AwaitingVerdict, Second::PresetImport},
    };
    constexpr int kFirst = kPresetOfOwnIRs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusyPedal busy;
        ASSERT_NO_FATAL_FAILURE(busy.Prepare());
        DeviceRig& rig = busy.rig;
        const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");

        if (c.stage == Stage::AwaitingReadiness)
            busy.Hold(0x0560, 1);
        if (c.stage == Stage::AwaitingVerdict)
            busy.Hold(0x0566, 1);
        rig.OfferWav("First Cab");
        rig.editor->OnIRImportButton(7);
        // Once the pedal said what IR 15 holds.
        rig.RunUntil([&] { return !rig.editor->mStagedIRImage.empty(); }, 20);
        const Bytes first = rig.editor->mStagedIRImage;
        ASSERT_EQ(first.size(), 2436u);
        ASSERT_NO_FATAL_FAILURE(busy.ImportWhen(
            [&] {
                switch (c.stage) {
                case Stage::AwaitingReadiness:
                    return busy.Sent(0x0560) > 0;
                case Stage::Midway:
                    return busy.Sent(0x0565) >= 2;
                case Stage::AwaitingVerdict:
                    return busy.Sent(0x0566) > 0;
                }
                return false;
            },
            c.second));
        rig.pedal.Release();
        rig.Steps(100); // past every deadline

        const auto& stored = rig.pedal.State().userIRs[kFirst];
        EXPECT_TRUE(stored && Bytes(stored->begin(), stored->end()) == first)
            << "the pedal does not hold the first IR";
        EXPECT_TRUE(ReadFile(rig.home.UserIRFolder() + SlotFileName(kFirst)) == first)
            << "the library does not hold the first IR";
        for (const std::string& wrong : UnverifiedWrites(rig, before))
            ADD_FAILURE() << wrong;
        EXPECT_EQ(busy.Sent(0x0560), 1u) << "a second upload started";
        busy.ExpectRefused(c.second, "the pedal is still receiving an impulse response", {});
        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_EQ(rig.editor->TagText(74), "First Cab");
    }
}

// An import while the pedal is busy with a bank restore or backup, with
// loading the library's presets or with a firmware update would share the one
// awaited reply with it: held back past a restore, its upload took the place
// of the reconnection's checksum report and the library the restore cleared
// was never refilled; sent during a sync, it lost its 'c' to the sync's end
// and never finished; during a backup, its parts went out between the
// backup's requests. The import is refused with a box naming the transfer,
// before any file is asked for; the transfer ends as it would alone, the
// library holding the pedal's presets and the pedal its IRs. Each transfer
// is held at a reply until past the tick that would send an upload's first
// part, or caught between two of its parts. A single reply awaited counts as
// well: an IR's dump the panel fetches (preset 40 plays user IR 3, which the
// library lacks) and the connection's settings, each held. Preset 15 plays
// user IR 12 in slot 7.
TEST(DeviceFaults, AnImportWhileARestoreOrSyncIsUnderWayIsRefused) {
    enum class Transfer {
        Restore,
        Rebuild,
        Reconnection,
        Backup,
        FirmwareReady,
        FirmwareSending,
        IRDump,
        ConnectionSettings
    };
    using Second = RefusedImport;
    struct Case {
        const char* what;
        Transfer transfer;
        Second second;
    };
    const Case cases[] = {
        {"restore, slot 8 IMPORT", Transfer::Restore, Second::Slot8Import},
        {"restore, list import", Transfer::Restore, Second::ListImport},
        {"restore, preset import", Transfer::Restore, Second::PresetImport},
        {"rebuild, slot 8 IMPORT", Transfer::Rebuild, Second::Slot8Import},
        {"rebuild, preset import", Transfer::Rebuild, Second::PresetImport},
        {"reconnection, slot 8 IMPORT", Transfer::Reconnection, Second::Slot8Import},
        {"backup, slot 8 IMPORT", Transfer::Backup, Second::Slot8Import},
        {"backup, preset import", Transfer::Backup, Second::PresetImport},
        {"firmware before the loader is ready, slot 8 IMPORT", Transfer::FirmwareReady,
         Second::Slot8Import},
        {"firmware midway, preset import", Transfer::FirmwareSending, Second::PresetImport},
        {"an IR dump awaited, slot 8 IMPORT", Transfer::IRDump, Second::Slot8Import},
        {"an IR dump awaited, preset import", Transfer::IRDump, Second::PresetImport},
        {"the connection's settings awaited, slot 8 IMPORT", Transfer::ConnectionSettings,
         Second::Slot8Import},
        {"the connection's settings awaited, preset import", Transfer::ConnectionSettings,
         Second::PresetImport},
    };
    const char* const kLoadingPresets = "the pedal is busy loading presets into the local library";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusyPedal busy;
        // Preset 40 plays user IR 3, which the library lacks until it is selected.
        if (c.transfer == Transfer::IRDump) {
            busy.rig.pedal.MutableState().userIRs[3] = devsim::SyntheticFactoryIR(4);
            PlayIR(busy.rig.pedal.MutableState(), 40, true, 3, "Cab 3");
        }
        ASSERT_NO_FATAL_FAILURE(busy.Prepare());
        DeviceRig& rig = busy.rig;
        const auto pedalIRs = rig.pedal.State().userIRs;
        int playedB = PedalPlays(rig, false);

        const auto checksumsAsked = [&] {
            const auto asked = rig.SentWithCommand(0x0555, busy.from);
            return std::count_if(asked.begin(), asked.end(),
                                 [](const Bytes& m) { return m[7] == 3; });
        };
        const auto firmwareParts = [&] { return busy.Sent(0x0413) + busy.Sent(0x0420); };
        const auto startFirmware = [&] {
            const std::string path = rig.home.Folder() + "/fw.bin";
            WriteFile(path, Bytes(5000, 0x5A));
            rig.editor->OnHostRequestingMessage(1);
            rig.editor->Panel().fileDialogAnswers.push_back(path);
            rig.editor->OnUpdateFirmwareButton();
        };
        // What the import is refused with, and the boxes the transfer ends with.
        std::string why = kLoadingPresets;
        Boxes transferBoxes;
        std::function<bool()> reached;
        switch (c.transfer) {
        case Transfer::Restore: {
            busy.Hold(0x057F, 1);
            // The restore's identity request, the reconnection's, then its checksums.
            busy.Hold(0x0555, 3);
            Bytes bank;
            for (int slot = 0; slot < 3; ++slot) {
                devsim::PresetImage image = devsim::DefaultPreset(slot);
                image[2] = 'R';
                const Bytes dump = devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), image);
                bank.insert(bank.end(), dump.begin(), dump.end());
            }
            const std::string path = rig.home.Folder() + "/bank.z3b";
            WriteFile(path, bank);
            rig.editor->Panel().fileDialogAnswers.push_back(path);
            rig.editor->OnHostRequestingMessage(5);
            why = "the pedal is busy with a bank restore";
            transferBoxes = kDone;
            reached = [&] { return busy.Sent(0x057F) > 0; };
            break;
        }
        case Transfer::Rebuild:
            busy.Hold(0x0540, 128);
            rig.editor->OnHostRequestingMessage(3);
            reached = [&] { return busy.Sent(0x0540) >= 128; };
            break;
        case Transfer::Reconnection:
            rig.pedal.MutableState().presets[3][2] = 'X';
            busy.Hold(0x0555, 2);
            rig.editor->OnReconnectButton();
            reached = [&] { return checksumsAsked() > 0; };
            break;
        case Transfer::Backup:
            busy.Hold(0x0540, 5);
            rig.editor->Panel().fileDialogAnswers.push_back(BackupPath(rig));
            rig.editor->OnHostRequestingMessage(6);
            why = "the pedal is busy with a bank backup";
            transferBoxes = kDone;
            reached = [&] { return busy.Sent(0x0540) >= 5; };
            break;
        case Transfer::FirmwareReady:
        case Transfer::FirmwareSending:
            if (c.transfer == Transfer::FirmwareReady)
                busy.Hold(0x0410, 1);
            startFirmware();
            why = "the pedal is busy with a firmware update";
            transferBoxes = kFirmwareDone;
            reached = [&] {
                return c.transfer == Transfer::FirmwareReady ? busy.Sent(0x0410) > 0
                                                             : firmwareParts() >= 3;
            };
            break;
        case Transfer::IRDump: {
            const auto& preset = rig.pedal.State().presets[40];
            playedB = preset[34 + 55] * 128 + preset[34 + 56];
            busy.Hold(0x0569, 1);
            rig.editor->SendPresetSelect(40);
            why = "the pedal is still sending an impulse response";
            reached = [&] {
                return busy.Sent(0x0569) > 0 &&
                       rig.editor->mAwaited == decltype(rig.editor->mAwaited)::IRDump;
            };
            break;
        }
        case Transfer::ConnectionSettings:
            busy.Hold(0x0555, 3); // identity, checksums, then the settings
            rig.editor->OnReconnectButton();
            why = "the pedal is still sending its settings";
            reached = [&] {
                return rig.editor->mAwaited == decltype(rig.editor->mAwaited)::Connect;
            };
            break;
        }
        ASSERT_NO_FATAL_FAILURE(busy.ImportWhen(reached, c.second));
        rig.Steps(2);
        rig.pedal.Release();
        if (c.transfer == Transfer::Restore) {
            ASSERT_TRUE(rig.RunUntil([&] { return checksumsAsked() > 0; }, 200))
                << "the pedal was not found again";
            rig.Steps(2);
            rig.pedal.Release();
        }
        const auto libraryIsThePedals = [&] {
            for (int slot = 0; slot < 128; ++slot) {
                const auto& image = rig.pedal.State().presets[std::size_t(slot)];
                if (ReadFile(rig.PresetFile(slot)) != Bytes(image.begin(), image.end()))
                    return false;
            }
            return true;
        };
        rig.RunUntil(
            [&] {
                return !rig.editor->mBackupActive && rig.editor->mConnected && libraryIsThePedals();
            },
            400);
        rig.Steps(100); // past every deadline

        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_TRUE(libraryIsThePedals()) << "the library does not hold the pedal's presets";
        if (c.transfer == Transfer::Restore) {
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_EQ(rig.pedal.State().presets[std::size_t(slot)][2], 'R')
                    << "preset " << slot << " was not restored";
        }
        if (c.transfer == Transfer::Backup) {
            EXPECT_GT(ReadFile(BackupPath(rig)).size(), 128u * 267u)
                << "the backup does not hold the pedal's presets and IR";
        }
        if (c.transfer == Transfer::FirmwareReady || c.transfer == Transfer::FirmwareSending) {
            EXPECT_EQ(rig.pedal.State().firmware, Bytes(5000, 0x5A));
        }
        EXPECT_TRUE(rig.pedal.State().userIRs == pedalIRs) << "an IR of the pedal was replaced";
        // A list import's first click assigns its row's IR, as it does alone.
        EXPECT_EQ(PedalPlays(rig, false), c.second == Second::ListImport ? 5 : playedB)
            << "slot 8 plays another IR";
        EXPECT_TRUE(rig.editor->mStagedIRImage.empty() && !rig.editor->mIRUploadSending &&
                    rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None)
            << "an upload was left under way";
        EXPECT_EQ(busy.Sent(0x0560), 0u) << "an upload started";
        busy.ExpectRefused(c.second, why, transferBoxes);
    }
}

// A backup, a restore or a firmware update started while a transfer holds the
// pedal's one awaited reply would share it: each is refused in words before a
// file is asked for, sends nothing, and the transfer under way ends as alone.
TEST(DeviceFaults, ABackupRestoreOrFirmwareStartedWhileThePedalIsBusyIsRefused) {
    enum class Start { Backup, Restore, Firmware };
    struct Case {
        const char* what;
        bool duringBackup; // else during the library's sync
        Start start;
        const char* refused;
    };
    const Case cases[] = {
        {"sync, backup", false, Start::Backup, "The bank was not backed up"},
        {"sync, restore", false, Start::Restore, "The bank was not restored"},
        {"sync, firmware", false, Start::Firmware, "The firmware was not updated"},
        {"backup, backup", true, Start::Backup, "The bank was not backed up"},
        {"backup, restore", true, Start::Restore, "The bank was not restored"},
        {"backup, firmware", true, Start::Firmware, "The firmware was not updated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusyPedal busy;
        ASSERT_NO_FATAL_FAILURE(busy.Prepare());
        DeviceRig& rig = busy.rig;
        const std::size_t held = c.duringBackup ? 5 : 128;
        busy.Hold(0x0540, held);
        if (c.duringBackup) {
            rig.editor->Panel().fileDialogAnswers.push_back(BackupPath(rig));
            rig.editor->OnHostRequestingMessage(6);
        } else {
            rig.editor->OnHostRequestingMessage(3);
        }
        ASSERT_TRUE(rig.RunUntil([&] { return busy.Sent(0x0540) >= held; }, 100))
            << "the transfer did not get there";
        const std::size_t dialogs = rig.editor->Panel().fileDialogStartNames.size();
        const std::size_t boxes = rig.MessageBoxes().size();
        const std::string second = rig.home.Folder() + "/second";
        WriteFile(second, Bytes(5000, 0x5A));
        rig.editor->Panel().fileDialogAnswers.push_back(second);
        switch (c.start) {
        case Start::Backup:
            rig.editor->OnHostRequestingMessage(6);
            break;
        case Start::Restore:
            rig.editor->OnHostRequestingMessage(5);
            break;
        case Start::Firmware:
            rig.editor->OnHostRequestingMessage(1);
            rig.editor->OnUpdateFirmwareButton();
            break;
        }
        const std::string why = c.duringBackup
                                    ? "the pedal is busy with a bank backup"
                                    : "the pedal is busy loading presets into the local library";
        const Boxes shown = rig.MessageBoxes();
        EXPECT_EQ(shown.size() > boxes ? shown[boxes] : "nothing said",
                  std::string(c.refused) + ": " + why + ".");
        EXPECT_EQ(rig.editor->Panel().fileDialogStartNames.size(), dialogs)
            << "a file was asked for";
        rig.pedal.Release();
        EXPECT_TRUE(rig.RunUntil(
            [&] { return !rig.editor->mBackupActive && !rig.editor->mSlotSyncActive; }, 400))
            << "the transfer under way did not end";
        EXPECT_EQ(busy.Sent(0x0410) + busy.Sent(0x057F), 0u) << "the second sent its first message";
        if (c.duringBackup) {
            EXPECT_GT(ReadFile(BackupPath(rig)).size(), 128u * 267u)
                << "the backup does not hold the pedal's presets and IR";
        }
        EXPECT_EQ(ReadFile(second), Bytes(5000, 0x5A)) << "the second's file was written";
    }
}

} // namespace
