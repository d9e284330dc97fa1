#include "device/MessageBuilders.h"
#include "pages/PageNames.h"
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;
using Boxes = std::vector<std::string>;

constexpr int kStoreParamId = 0x12;

std::size_t StoresSent(const DeviceRig& rig, std::size_t from) {
    const auto changes = rig.SentWithCommand(0x0550, from);
    return std::size_t(std::count_if(changes.begin(), changes.end(), [](const Bytes& m) {
        return m.size() > 7 && m[7] == kStoreParamId;
    }));
}

// A press and a release of a switch of the program's panel.
void Click(DeviceRig& rig, int tag) {
    rig.editor->OnFootswitch(tag);
    rig.editor->OnFootswitch(tag);
}

// The factory reset replaces every preset, CC table and program map of each
// pedal that takes it. The pedals are asked who answers once the question
// is agreed to: with two there, or none, it is sent to none, the library
// stays, and what stopped it is said; with one it goes as ever.
TEST(GatedWrites, TheFactoryResetGoesOnlyToAPedalThatAnsweredAlone) {
    enum class Ports { OnePedal, TwoPedals, PedalLostUnderTheQuestion };
    struct Case {
        const char* what;
        Ports ports;
        int type;
        Boxes boxes; // after "Are you sure?"
    };
    const std::string kResetToTwo =
        "The factory reset was not sent: two pedals answer on these MIDI ports.";
    const Case cases[] = {
        {"one pedal, RESET ALL", Ports::OnePedal, 0, {"Finished successfully!"}},
        {"one pedal, RESET PRESETS", Ports::OnePedal, 1, {"Finished successfully!"}},
        {"one pedal, RESET SETTINGS", Ports::OnePedal, 2, {"Finished successfully!"}},
        {"two pedals, RESET ALL", Ports::TwoPedals, 0, {kTwoPedalsBox, kResetToTwo}},
        {"two pedals, RESET PRESETS", Ports::TwoPedals, 1, {kTwoPedalsBox, kResetToTwo}},
        {"the pedal lost under the question",
         Ports::PedalLostUnderTheQuestion,
         0,
         {"The factory reset was not sent: the pedal is not connected."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            devsim::SimState first = devsim::FactoryState();
            first.presets[3][devsim::kPresetNameOffset] = 'Q';
            first.ccTable[0] = 9;
            DeviceRig rig(true, first);
            ASSERT_TRUE(rig.Connect());
            if (c.ports == Ports::TwoPedals)
                rig.otherPedals.emplace_back(SecondPedal());
            if (c.ports == Ports::PedalLostUnderTheQuestion)
                rig.editor->Panel().whileNextBoxStands = [&] {
                    rig.host.portLost = true;
                    EXPECT_TRUE(rig.RunUntil([&] { return !rig.editor->mConnected; }, 20))
                        << "the pedal's loss went unseen";
                };
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            const std::size_t from = rig.sent.size();
            rig.editor->Panel().ClearCalls();
            rig.editor->OnFactoryResetButton(c.type);
            rig.RunUntil([&] { return rig.MessageBoxes().size() > 1; }, 200);
            rig.Steps(10);

            Boxes expected{"Are you sure?"};
            expected.insert(expected.end(), c.boxes.begin(), c.boxes.end());
            EXPECT_EQ(rig.MessageBoxes(), expected);
            const bool sent = c.ports == Ports::OnePedal;
            const bool presetsReset = sent && c.type <= 1;
            const bool settingsReset = sent && c.type != 1;
            EXPECT_EQ(rig.SentWithCommand(0x0556, from).size(), sent ? 1u : 0u);
            EXPECT_EQ(rig.pedal.State().presets[3][devsim::kPresetNameOffset],
                      presetsReset ? 'P' : 'Q');
            EXPECT_EQ(rig.pedal.State().ccTable[0],
                      settingsReset ? devsim::FactoryState().ccTable[0] : 9);
            // The library goes with the pedal's presets, and only then.
            if (!presetsReset) {
                EXPECT_TRUE(Snapshot(rig.home.Folder() + "/OmnarControl") == before)
                    << "the local library changed";
            }
            for (const devsim::DeviceSim& other : rig.otherPedals) {
                EXPECT_TRUE(other.State().presets == SecondPedal().presets)
                    << "the second pedal's presets were reset";
                EXPECT_EQ(other.State().userIRs[0], SecondPedal().userIRs[0]);
            }
        }();
    }
}

// SAVE stores the edit buffer into the slot on every pedal that takes it:
// it asks who answers first, as an import does, and with a second pedal
// joined to the ports stores into neither.
TEST(GatedWrites, SaveStoresOnlyIntoAPedalThatAnsweredAlone) {
    enum class Joined { Never, BeforeSave, WhileSaveBlinks };
    struct Case {
        const char* what;
        Joined joined;
    };
    const Case cases[] = {
        {"one pedal", Joined::Never},
        {"a second pedal joined before SAVE", Joined::BeforeSave},
        {"a second pedal joined while SAVE blinks", Joined::WhileSaveBlinks},
    };
    constexpr int kSlot = 0x28;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig(false);
            rig.StartAsTheProgram();
            ASSERT_TRUE(rig.Connect());
            rig.editor->SendPresetSelect(kSlot);
            ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mPresetNumber == kSlot; }, 20));
            rig.editor->SetParamFromNormalised(0, rig.editor->GetParam(0)->ToNormalised(100));
            rig.Step();
            ASSERT_EQ(rig.pedal.State().editBuffer[34], 100);
            if (c.joined == Joined::BeforeSave)
                rig.otherPedals.emplace_back(SecondPedal());
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            const devsim::PresetImage stored = rig.pedal.State().presets[kSlot];
            const std::size_t from = rig.sent.size();
            rig.editor->Panel().ClearCalls();
            Click(rig, omnar::pages::tag::kSaveButton);
            rig.Step();
            if (c.joined == Joined::WhileSaveBlinks)
                rig.otherPedals.emplace_back(SecondPedal());
            Click(rig, omnar::pages::tag::kSaveButton);
            rig.Steps(30);

            const bool alone = c.joined == Joined::Never;
            EXPECT_EQ(StoresSent(rig, from), alone ? 1u : 0u);
            const Boxes refused{
                kTwoPedalsBox, "The preset was not stored: two pedals answer on these MIDI ports."};
            EXPECT_EQ(rig.MessageBoxes(), alone ? Boxes{} : refused);
            if (alone) {
                EXPECT_EQ(rig.pedal.State().presets[kSlot][34], 100);
                EXPECT_EQ(ReadFile(rig.PresetFile(kSlot)),
                          Bytes(rig.pedal.State().presets[kSlot].begin(),
                                rig.pedal.State().presets[kSlot].end()));
            } else {
                EXPECT_TRUE(rig.pedal.State().presets[kSlot] == stored) << "the first pedal stored";
                EXPECT_TRUE(Snapshot(rig.home.Folder() + "/OmnarControl") == before)
                    << "the local library changed";
            }
            for (const devsim::DeviceSim& other : rig.otherPedals)
                EXPECT_TRUE(other.State().presets[kSlot] == SecondPedal().presets[kSlot])
                    << "the second pedal's slot was replaced";
            EXPECT_FALSE(rig.editor->mStorePending) << "SAVE still blinks";
        }();
    }
}

// The second pedal's answer to an identity request, fed as the ports bring it.
Bytes SecondPedalsIdentity(std::int64_t nowMs) {
    devsim::DeviceSim second(SecondPedal());
    const omnar::DeviceMessage request = omnar::BuildIdentityRequest();
    const auto replies =
        second.Receive(Bytes(request.Bytes().begin(), request.Bytes().end()), nowMs);
    return replies.empty() ? Bytes{} : replies.front();
}

// A restore or an IR upload writes to the pedal that answered alone when it
// began. A pedal joined meanwhile takes each later write too and answers it,
// and a second serial may answer an identity request: the transfer stops
// before its next write, at most one write reached the other pedal, the box
// names where it stopped, and no success box follows.
TEST(GatedWrites, ATransferThatMeetsAnotherPedalStopsBeforeItsNextWrite) {
    // A restore of presets 0..9, and of user IR 6 after them.
    enum class Transfer { Restore, RestoreWithIR, IRUpload };
    enum class Meets {
        PedalJoined,  // a second pedal takes the write and answers it
        StrayAnswer,  // one pedal, its answer to the write comes twice
        SecondSerial, // an identity answer with another serial
    };
    struct Case {
        const char* what;
        Transfer transfer;
        Meets meets;
        int at;      // the restored slot (10: the IR), or the upload's part (1 the first) it meets
        Boxes boxes; // from the restore's question, or the upload's start, on
    };
    constexpr int kSlots = 10;
    const std::string twice =
        "one write was answered twice, as two pedals on these MIDI ports answer it";
    const std::string twoPedals = "two pedals answer on these MIDI ports";
    const std::string tookToo = ", which a second pedal may have taken too";
    const Case cases[] = {
        {"restore, a second pedal joins at slot 3's write",
         Transfer::Restore,
         Meets::PedalJoined,
         3,
         {"The bank was restored only up to and including preset 3" + tookToo + ": " + twice + ".",
          kTwoPedalsBox}},
        {"restore, a second pedal joins at the last write",
         Transfer::Restore,
         Meets::PedalJoined,
         kSlots - 1,
         {"The bank was restored whole, up to and including preset 9" + tookToo + ": " + twice +
              ".",
          kTwoPedalsBox}},
        {"restore, slot 3's answer comes twice",
         Transfer::Restore,
         Meets::StrayAnswer,
         3,
         {"The bank was restored only up to and including preset 3" + tookToo + ": " + twice +
          "."}},
        {"restore, another serial answers after slot 3",
         Transfer::Restore,
         Meets::SecondSerial,
         3,
         {"The bank was restored only up to and including preset 3: " + twoPedals + ".",
          kTwoPedalsBox}},
        {"restore, a second pedal joins at the IR's first part",
         Transfer::RestoreWithIR,
         Meets::PedalJoined,
         kSlots,
         {"The bank was restored only up to and including User IR 6" + tookToo + ": " + twice + ".",
          kTwoPedalsBox}},
        {"IR upload, a second pedal joins at the first part",
         Transfer::IRUpload,
         Meets::PedalJoined,
         1,
         {"The impulse response was not imported into User IR 1: " + twice +
              ".\nIts upload stopped after part 1 of 11.",
          kTwoPedalsBox}},
        {"IR upload, another serial answers after part 3",
         Transfer::IRUpload,
         Meets::SecondSerial,
         3,
         {"The impulse response was not imported into User IR 1: " + twoPedals +
              ".\nIts upload stopped after part 3 of 11.",
          kTwoPedalsBox}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig;
            ASSERT_TRUE(rig.Connect());
            const bool restore = c.transfer != Transfer::IRUpload;
            constexpr int kBankIR = 5;
            std::vector<devsim::PresetImage> bank;
            Bytes bankFile;
            for (int slot = 0; slot < kSlots && restore; ++slot) {
                bank.push_back(devsim::DefaultPreset(slot));
                bank.back()[devsim::kPresetNameOffset] = 'R';
                const Bytes dump = devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), bank.back());
                bankFile.insert(bankFile.end(), dump.begin(), dump.end());
            }
            for (const Bytes& part : devsim::BuildIRDump(kBankIR, devsim::SyntheticFactoryIR(3)))
                if (c.transfer == Transfer::RestoreWithIR)
                    bankFile.insert(bankFile.end(), part.begin(), part.end());
            const devsim::SimState first = rig.pedal.State();
            // Where the messages sent after the one that meets the other pedal
            // begin; the upload's parts the first pedal took.
            std::size_t metAt = 0;
            int partsTaken = 0;
            rig.whenPedalTook = [&](const Bytes& m) {
                const int command = CommandOf(m);
                const bool part = command == 0x0560 || command == 0x0565 || command == 0x0566;
                partsTaken += part;
                const bool meets = c.at == kSlots ? command == 0x0577
                                   : restore      ? command == 0x057F && m[7] == c.at
                                                  : part && partsTaken == c.at;
                if (metAt || !meets)
                    return;
                metAt = rig.sent.size();
                if (c.meets == Meets::PedalJoined)
                    rig.otherPedals.emplace_back(SecondPedal());
                if (c.meets == Meets::StrayAnswer)
                    rig.Feed(devsim::BuildShortReply('q'));
                if (c.meets == Meets::SecondSerial)
                    rig.Feed(SecondPedalsIdentity(rig.nowMs));
            };
            rig.editor->Panel().ClearCalls();
            if (restore) {
                const std::string path = rig.home.Folder() + "/ten.z3b";
                WriteFile(path, bankFile);
                rig.editor->Panel().fileDialogAnswers.push_back(path);
                rig.editor->OnHostRequestingMessage(5);
            } else {
                rig.OfferWav("Joined Cab");
                rig.editor->SetParamFromNormalised(40, 1.0); // slot 7 plays user IR 1
                rig.Step();
                rig.editor->OnIRImportButton(7);
            }
            EXPECT_TRUE(rig.RunUntil([&] { return metAt > 0; }, 400)) << "never met";
            rig.Steps(100); // three rounds of the poll

            Boxes boxes = rig.MessageBoxes();
            if (restore && !boxes.empty())
                boxes.erase(boxes.begin()); // the restore's question
            EXPECT_EQ(boxes, c.boxes);
            const auto all = rig.MessageBoxes();
            EXPECT_EQ(std::count(all.begin(), all.end(), "Finished successfully!"), 0);
            // Nothing the transfer writes went after the write that met the other pedal.
            for (const int write : {0x057F, 0x0577, 0x0578, 0x0579, 0x0560, 0x0565, 0x0566})
                EXPECT_TRUE(rig.SentWithCommand(write, metAt).empty())
                    << "written after: " << Hex(rig.SentWithCommand(write, metAt).front(), 8);
            for (int slot = 0; slot < kSlots && restore; ++slot) {
                const bool restored = slot <= c.at;
                EXPECT_TRUE(rig.pedal.State().presets[slot] ==
                            (restored ? bank[slot] : first.presets[slot]))
                    << "slot " << slot << (restored ? " not restored" : " restored");
            }
            for (const int n : {0, kBankIR})
                EXPECT_TRUE(rig.pedal.State().userIRs[n] == first.userIRs[n])
                    << "the first pedal took user IR " << n;
            for (const devsim::DeviceSim& other : rig.otherPedals) {
                for (int slot = 0; slot < 128; ++slot)
                    EXPECT_TRUE(other.State().presets[slot] ==
                                (restore && slot == c.at && slot < kSlots
                                     ? bank[slot]
                                     : SecondPedal().presets[slot]))
                        << "the second pedal's slot " << slot;
                for (const int n : {0, kBankIR})
                    EXPECT_TRUE(other.State().userIRs[n] == SecondPedal().userIRs[n])
                        << "the second pedal took user IR " << n;
            }
            // Left alone, the pedal is found again and its changed presets read.
            if (rig.otherPedals.empty()) {
                EXPECT_TRUE(rig.RunUntil(
                    [&] {
                        return rig.editor->mConnected && !rig.editor->mSlotSyncActive &&
                               !rig.editor->mDumpWaitArmed;
                    },
                    400))
                    << "not connected again";
                EXPECT_EQ(ReadFile(rig.PresetFile(c.at)),
                          Bytes(rig.pedal.State().presets[c.at].begin(),
                                rig.pedal.State().presets[c.at].end()));
            }
        }();
    }
}

} // namespace

namespace {

// The states in which nothing that changes a pedal may leave the editor.
enum class Ports { TwoPedals, NoPedal };

// The connected pedal's ports lost, and found again with a second pedal
// joined to them, or with the pedal answering nothing: the panel was the
// pedal's, and what changes on it would go to the pedals.
bool LosePortsTo(DeviceRig& rig, Ports ports) {
    if (ports == Ports::TwoPedals)
        rig.otherPedals.emplace_back(SecondPedal());
    else
        rig.pedal.AddFault({devsim::FaultKind::Drop, {devsim::kEditorGroup, 0x55}, 0, true});
    rig.host.portLost = true;
    if (ports == Ports::NoPedal)
        return rig.RunUntil([&] { return !rig.editor->mConnected; }, 20);
    const auto twoSaid = [&] {
        const Boxes boxes = rig.MessageBoxes();
        return std::count(boxes.begin(), boxes.end(), kTwoPedalsBox) == 1;
    };
    return rig.RunUntil(twoSaid, 100) && !rig.editor->mConnected;
}

// What the pedal took that is no request: anything that changes what it
// stores or plays.
std::vector<std::string> WritesTaken(const devsim::DeviceSim& pedal) {
    std::vector<std::string> writes;
    for (const devsim::TraceEntry& entry : pedal.Trace()) {
        if (entry.outgoing || entry.bytes.size() < 6)
            continue;
        const int command = CommandOf(entry.bytes);
        const bool request = command == 0x0555 || command == 0x0540 || command == 0x0569 ||
                             command == 0x056A || command == 0x055F;
        if (!request)
            writes.push_back(entry.text);
    }
    return writes;
}

void OpenMidiPageAndType(DeviceRig& rig, bool cc) {
    rig.editor->OnHostRequestingMessage(2);
    rig.Steps(3);
    if (cc)
        rig.editor->OnOpenMidiCCMap();
    else
        rig.editor->OnOpenMidiProgramMap();
    rig.Steps(5);
    rig.TypeIntoBox(cc ? 101 : 110, 44);
}

} // namespace

// Each action that changes a pedal, with two pedals on the ports or none:
// it sends nothing that changes either, and says why in words of its own.
// A knob turned goes nowhere, the box about two pedals standing; without a
// pedal the panel is edited alone, as ever. A MIDI page's entry typed for a
// pedal that went is said when it goes.
TEST(GatedWrites, EachActionRefusedForTwoPedalsOrNoneSendsNothingAndSaysWhy) {
    struct Case {
        const char* what;
        Ports ports;
        std::function<void(DeviceRig&)> before; // with the pedal connected
        std::function<void(DeviceRig&)> act;
        Boxes boxes; // from the ports' loss on
    };
    const auto nothing = [](DeviceRig&) {};
    const auto irUpload = [](DeviceRig& rig) {
        rig.OfferWav("cabinet");
        rig.editor->OnIRImportButton(7);
    };
    const auto irAssignment = [](DeviceRig& rig) {
        rig.editor->OnIRListButton(7);
        rig.Step();
        ListGesture(rig, 5, false);
    };
    const auto ccPage = [](DeviceRig& rig) { OpenMidiPageAndType(rig, true); };
    const auto programPage = [](DeviceRig& rig) { OpenMidiPageAndType(rig, false); };
    const auto ccBack = [](DeviceRig& rig) { rig.editor->OnMidiCCBack(); };
    const auto programBack = [](DeviceRig& rig) { rig.editor->OnMidiProgramBack(); };
    const auto globalSetting = [](DeviceRig& rig) {
        rig.editor->OnHostRequestingMessage(2);
        rig.Steps(3);
        rig.EditParam(90);
    };
    const auto knob = [](DeviceRig& rig) { rig.EditParam(0); };
    const std::string two = ": two pedals answer on these MIDI ports.";
    const std::string none = ": the pedal is not connected.";
    const std::string gone = ": the pedal was disconnected.";
    const std::string upload = "The impulse response was not imported";
    const std::string assignment = "The impulse response was not assigned";
    const std::string globals = "The global settings were not sent";
    const std::string cc = "The MIDI CC map was not sent";
    const std::string program = "The MIDI program map was not sent";
    const Case cases[] = {
        {"an IR upload, two pedals",
         Ports::TwoPedals,
         nothing,
         irUpload,
         {kTwoPedalsBox, upload + two}},
        {"an IR upload, no pedal", Ports::NoPedal, nothing, irUpload, {upload + none}},
        {"an IR assignment, two pedals",
         Ports::TwoPedals,
         nothing,
         irAssignment,
         {kTwoPedalsBox, assignment + two}},
        {"an IR assignment, no pedal", Ports::NoPedal, nothing, irAssignment, {assignment + none}},
        {"the CC page, two pedals", Ports::TwoPedals, ccPage, ccBack, {cc + gone, kTwoPedalsBox}},
        {"the CC page, no pedal", Ports::NoPedal, ccPage, ccBack, {cc + gone}},
        {"the program page, two pedals",
         Ports::TwoPedals,
         programPage,
         programBack,
         {program + gone, kTwoPedalsBox}},
        {"the program page, no pedal", Ports::NoPedal, programPage, programBack, {program + gone}},
        {"a global setting, two pedals",
         Ports::TwoPedals,
         nothing,
         globalSetting,
         {kTwoPedalsBox, globals + two}},
        {"a global setting, no pedal", Ports::NoPedal, nothing, globalSetting, {globals + none}},
        {"a knob, two pedals", Ports::TwoPedals, nothing, knob, {kTwoPedalsBox}},
        {"a knob, no pedal", Ports::NoPedal, nothing, knob, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig(false);
        rig.StartAsTheProgram();
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        c.before(rig);
        rig.editor->Panel().ClearCalls();
        if (!LosePortsTo(rig, c.ports)) {
            ADD_FAILURE() << "the ports were not found again as the row means";
            continue;
        }
        rig.pedal.ClearTrace();
        for (devsim::DeviceSim& other : rig.otherPedals)
            other.ClearTrace();
        c.act(rig);
        rig.Steps(50);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        EXPECT_EQ(WritesTaken(rig.pedal), std::vector<std::string>{}) << "the first pedal";
        for (const devsim::DeviceSim& other : rig.otherPedals)
            EXPECT_EQ(WritesTaken(other), std::vector<std::string>{}) << "the second pedal";
    }
}

namespace {

// The pedal swapped on the same MIDI interface: another serial, every preset
// named "O...", an image in its user IR 0 and its own CC table.
devsim::SimState ExchangedPedal() {
    devsim::SimState other = AnotherPedal("OMN-SIM-000009", 'O', 4);
    other.ccTable = {7, 7, 7, 30, 30, 0, 127, 7};
    return other;
}

// The actions that change a pedal and ask first, as the player starts them.
const auto reset = [](int type) {
    return [type](DeviceRig& rig) { rig.editor->OnFactoryResetButton(type); };
};
const auto restore = [](DeviceRig& rig) {
    devsim::PresetImage image = devsim::DefaultPreset(4);
    image[devsim::kPresetNameOffset] = 'R';
    const std::string bank = rig.home.Folder() + "/bank.z3b";
    WriteFile(bank, devsim::BuildDump(0x41, 0x0C, 4, image));
    rig.editor->Panel().fileDialogAnswers.push_back(bank);
    rig.editor->OnHostRequestingMessage(5);
};
const auto save = [](DeviceRig& rig) { Click(rig, omnar::pages::tag::kSaveButton); };
const auto importPreset = [](DeviceRig& rig) {
    const std::string path = rig.home.Folder() + "/Deep Growl.z3p";
    VxString target(path.c_str());
    rig.editor->ExportPreset(target);
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->OnImportPresetButton();
};
const auto irUpload = [](DeviceRig& rig) {
    rig.OfferWav("Swapped Cab");
    rig.editor->OnIRImportButton(7);
};
// Slot 7's LIST; the second click a single click on its sixth row.
const auto irList = [](DeviceRig& rig) { rig.editor->OnIRListButton(7); };
const auto irRow = [](DeviceRig& rig) { ListGesture(rig, 5, false); };
const auto rebuild = [](DeviceRig& rig) { rig.editor->OnHostRequestingMessage(3); };
const auto firmware = [](DeviceRig& rig) {
    const std::string image = rig.home.Folder() + "/fw.bin";
    WriteFile(image, Bytes(5000, 0x5A));
    rig.editor->OnHostRequestingMessage(1);
    rig.editor->Panel().fileDialogAnswers.push_back(image);
    rig.editor->OnUpdateFirmwareButton();
};

// Where the player stands while the pedals on the ports change under an
// action: its question, its file chooser, between SAVE's two clicks, or
// before a write that asks nothing of him.
enum class Under { TheBox, TheChooser, TheClicks, NoQuestion };
struct AskingAction {
    const char* what;
    Under under;
    std::function<void(DeviceRig&)> act;
    std::string refused; // the line's start: "... was not ..."
    // Between the clicks: the second click's, when not the first's again.
    std::function<void(DeviceRig&)> secondClick = nullptr;
};
const AskingAction kAskingActions[] = {
    {"RESET ALL", Under::TheBox, reset(0), "The factory reset was not sent"},
    {"RESET PRESETS", Under::TheBox, reset(1), "The factory reset was not sent"},
    {"RESET SETTINGS", Under::TheBox, reset(2), "The factory reset was not sent"},
    {"Restore Bank", Under::TheBox, restore, "The bank was not restored"},
    {"SAVE", Under::TheClicks, save, "The preset was not stored"},
    {"a preset imported", Under::TheChooser, importPreset, "The preset was not imported"},
    {"an IR upload", Under::TheChooser, irUpload, "The impulse response was not imported"},
    {"an IR assigned from the list", Under::TheClicks, irList,
     "The impulse response was not assigned", irRow},
    {"Rebuild Local Library", Under::TheBox, rebuild, "The local library was not rebuilt"},
    {"Update Firmware", Under::TheChooser, firmware, "The firmware was not updated"},
};

// The pedals change (`change`) where the player stands under the action.
void ActWhileThePedalsChange(DeviceRig& rig, const AskingAction& action,
                             const std::function<void()>& change) {
    if (action.under == Under::TheBox)
        rig.editor->Panel().whileNextBoxStands = change;
    if (action.under == Under::TheChooser)
        rig.WhileNextChooserStands(change);
    if (action.under == Under::NoQuestion)
        change();
    action.act(rig);
    if (action.under == Under::TheClicks) {
        rig.Step();
        change();
        (action.secondClick ? action.secondClick : action.act)(rig);
    }
}
} // namespace

// An action is meant for the pedal on the panel. Exchanged for another
// between its question and the OK, the pedal that answers alone is not that
// one: the action sends nothing that changes either pedal, says so in its
// own words, no success follows, and the new pedal is connected as any
// exchanged pedal is.
TEST(GatedWrites, AnActionMeantForThePedalOnThePanelIsNotSentToAnExchangedOne) {
    const std::string other = ": another pedal answered on these MIDI ports.";
    for (const AskingAction& c : kAskingActions) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig(false);
            rig.StartAsTheProgram();
            ASSERT_TRUE(rig.Connect());
            const devsim::SimState firstWas = rig.pedal.State();
            std::optional<devsim::DeviceSim> first;
            const auto exchange = [&] {
                first.emplace(std::move(rig.pedal));
                rig.pedal = devsim::DeviceSim(ExchangedPedal());
            };
            const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
            rig.editor->Panel().ClearCalls();
            ActWhileThePedalsChange(rig, c, exchange);
            ASSERT_TRUE(first) << "the pedal was never exchanged";
            const auto connectedToTheNewOne = [&] {
                return rig.editor->mConnected && !rig.editor->mSlotSyncActive &&
                       rig.editor->TagText(omnar::pages::tag::kStatusSerial)
                           .starts_with("SERIAL: OMN-SIM-000009");
            };
            EXPECT_TRUE(rig.RunUntil(connectedToTheNewOne, 400)) << "the new pedal not connected";
            rig.Steps(20);

            const Boxes boxes = rig.MessageBoxes();
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), c.refused + other), 1)
                << ::testing::PrintToString(boxes);
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Finished successfully!"), 0);
            EXPECT_EQ(StoresChanged(firstWas, first->State()), std::vector<std::string>{})
                << "the pedal on the panel";
            EXPECT_EQ(StoresChanged(ExchangedPedal(), rig.pedal.State()),
                      std::vector<std::string>{})
                << "the exchanged pedal";
            EXPECT_TRUE(rig.pedal.State().editBuffer == ExchangedPedal().editBuffer ||
                        !c.secondClick)
                << "the exchanged pedal plays another IR";
            for (const std::string& wrong : UnverifiedWrites(rig, before))
                ADD_FAILURE() << wrong;
        }();
    }
}

// An action refused because a second pedal answers says so in its own
// line, whether the two pedals were known before it was chosen or the second
// one joined under its question: the box about two pedals says who answers,
// the action's line what did not happen, and nothing says it succeeded.
TEST(GatedWrites, AnActionRefusedForTwoPedalsSaysItsOwnLineKnownOrJoinedUnderItsQuestion) {
    std::vector<AskingAction> actions(std::begin(kAskingActions), std::end(kAskingActions));
    actions.push_back({"Back Up Bank", Under::TheChooser,
                       [](DeviceRig& rig) {
                           rig.editor->Panel().fileDialogAnswers.push_back(rig.home.Folder() +
                                                                           "/backup.z3b");
                           rig.editor->OnHostRequestingMessage(6);
                       },
                       "The bank was not backed up"});
    actions.push_back({"a global setting", Under::NoQuestion,
                       [](DeviceRig& rig) {
                           rig.editor->OnHostRequestingMessage(2);
                           rig.Steps(3);
                           rig.EditParam(90);
                       },
                       "The global settings were not sent"});
    for (const AskingAction& c : actions)
        for (const bool known : {true, false}) {
            SCOPED_TRACE(std::string(c.what) +
                         (known ? ", two pedals known before" : ", joined under its question"));
            DeviceRig rig(false);
            rig.StartAsTheProgram();
            if (!rig.Connect() || (known && !LosePortsTo(rig, Ports::TwoPedals))) {
                ADD_FAILURE() << "the ports were not as the row means";
                continue;
            }
            rig.editor->Panel().ClearCalls();
            ActWhileThePedalsChange(rig, c, [&] {
                if (rig.otherPedals.empty())
                    rig.otherPedals.emplace_back(SecondPedal());
            });
            // A backup cut short says too that it wrote nothing.
            const std::string refused =
                c.refused + ": two pedals answer on these MIDI ports." +
                (c.refused.ends_with("backed up") ? " No file was written." : "");
            const auto count = [&](const std::string& text) {
                const Boxes boxes = rig.MessageBoxes();
                return std::count(boxes.begin(), boxes.end(), text);
            };
            EXPECT_TRUE(rig.RunUntil([&] { return count(refused) > 0; }, 200))
                << ::testing::PrintToString(rig.MessageBoxes());
            rig.Steps(20);
            EXPECT_EQ(count(refused), 1) << ::testing::PrintToString(rig.MessageBoxes());
            if (!known)
                EXPECT_EQ(count(kTwoPedalsBox), 1) << ::testing::PrintToString(rig.MessageBoxes());
            EXPECT_EQ(count("Finished successfully!"), 0);
        }
}

// The firmware page talks to whatever answers, a pedal found or not, and the
// connection flag says so; no pedal answered alone all the same. A knob
// turned and a global setting typed there, once the pedal went silent,
// reach no pedal on the ports.
TEST(GatedWrites, TheFirmwarePageOpenedWithoutAPedalLetsNoWritePass) {
    DeviceRig rig(false);
    rig.StartAsTheProgram();
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(LosePortsTo(rig, Ports::NoPedal));
    rig.editor->OnHostRequestingMessage(1);
    rig.Step();
    rig.pedal.ClearTrace();
    rig.EditParam(0);
    rig.editor->OnHostRequestingMessage(2);
    rig.Steps(3);
    rig.EditParam(90);
    rig.Steps(20);
    EXPECT_EQ(WritesTaken(rig.pedal), std::vector<std::string>{});
    const Boxes boxes = rig.MessageBoxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Finished successfully!"), 0);
}

// The gate's table through the actions that reach it: each row lets a write
// past every check of the action's own, the connection flag standing, while
// the gate's fact says the pedal on the panel is not the one answering alone.
// The gate alone refuses it: nothing reaches a pedal on the ports.
TEST(GatedWrites, TheGateRefusesWhatTheActionsOwnChecksLetThrough) {
    enum class Link { OtherPedal, TwoPedals };
    struct Case {
        const char* what;
        Link link;
        std::function<void(DeviceRig&)> write;
    };
    const auto knob = [](DeviceRig& rig) { rig.EditParam(0); };
    const Case cases[] = {
        // Another serial answered SAVE's question alone; the refusal comes
        // once the question's ticks are over, and the knob goes before it.
        {"a knob turned while another pedal's answer to SAVE stands", Link::OtherPedal, knob},
        // The firmware page takes the editor as connected, whatever answered.
        {"a knob turned on the firmware page while two pedals answer", Link::TwoPedals, knob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig(false);
            rig.StartAsTheProgram();
            ASSERT_TRUE(rig.Connect());
            if (c.link == Link::OtherPedal) {
                Click(rig, omnar::pages::tag::kSaveButton);
                rig.Step();
                rig.pedal = devsim::DeviceSim(ExchangedPedal());
                Click(rig, omnar::pages::tag::kSaveButton);
                ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mGate.OtherPedalAlone(); }, 20))
                    << "the other pedal's answer never came";
            } else {
                ASSERT_TRUE(LosePortsTo(rig, Ports::TwoPedals));
                rig.editor->OnHostRequestingMessage(1);
                rig.Step();
            }
            ASSERT_TRUE(rig.editor->mConnected) << "the action's own check stops the write";
            rig.pedal.ClearTrace();
            for (devsim::DeviceSim& other : rig.otherPedals)
                other.ClearTrace();
            c.write(rig);
            rig.Steps(10);

            // The new pedal's connection may begin meanwhile; its sync is no write of the panel's.
            const auto panelWrites = [](const devsim::DeviceSim& pedal) {
                std::vector<std::string> writes = WritesTaken(pedal);
                std::erase_if(writes, [](const std::string& w) { return w.starts_with("Bulk"); });
                return writes;
            };
            EXPECT_EQ(panelWrites(rig.pedal), std::vector<std::string>{}) << "the pedal";
            for (const devsim::DeviceSim& other : rig.otherPedals)
                EXPECT_EQ(panelWrites(other), std::vector<std::string>{}) << "the second pedal";
        }();
    }
}

// A restore's write that did not go (the port refused it) ends the restore
// there: the index and the progress stop at it, the box names the last
// preset that went, no later write follows and no success is said.
TEST(GatedWrites, ARestoreWriteThatDidNotGoEndsTheRestoreWhereItStood) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    Bytes bankFile;
    for (int slot = 0; slot < 10; ++slot) {
        devsim::PresetImage image = devsim::DefaultPreset(slot);
        image[devsim::kPresetNameOffset] = 'R';
        const Bytes dump = devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), image);
        bankFile.insert(bankFile.end(), dump.begin(), dump.end());
    }
    const std::string path = rig.home.Folder() + "/ten.z3b";
    WriteFile(path, bankFile);
    rig.whenPedalTook = [&](const Bytes& m) {
        if (CommandOf(m) == 0x057F && m[7] == 3)
            rig.host.output->answer = false;
    };
    rig.editor->Panel().ClearCalls();
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->OnHostRequestingMessage(5);
    EXPECT_TRUE(rig.RunUntil([&] { return rig.MessageBoxes().size() > 1; }, 200));
    rig.host.output->answer = true;
    rig.Steps(20);
    EXPECT_EQ(
        rig.MessageBoxes(),
        (Boxes{
            "This operation will overwrite the current Presets!\nAre you sure to continue?",
            "The bank was restored only up to and including preset 3: the MIDI port did not take "
            "it."}));
    EXPECT_EQ(rig.SentWithCommand(0x057F).size(), 5u) << "a write followed the one refused";
    EXPECT_FALSE(rig.editor->mRestoreActive);
}

// A settings page stops the poll while it is open: a second pedal joined
// meanwhile is found only by asking. Each settings write asks who answers
// first, as SAVE does: with two answers neither pedal's settings change, no
// success is said, the box about two pedals says why, and the page shows
// what the pedal holds again.
TEST(GatedWrites, ASettingsWriteAfterASecondPedalJoinedChangesNeither) {
    struct Case {
        const char* what;
        std::function<void(DeviceRig&)> open;
        std::function<void(DeviceRig&)> write;
    };
    const auto globalSettings = [](DeviceRig& rig) {
        rig.editor->OnHostRequestingMessage(2);
        rig.Steps(3);
    };
    const auto ccPage = [&](DeviceRig& rig) {
        globalSettings(rig);
        rig.editor->OnOpenMidiCCMap();
        rig.Steps(5);
    };
    const auto programPage = [&](DeviceRig& rig) {
        globalSettings(rig);
        rig.editor->OnOpenMidiProgramMap();
        rig.Steps(5);
    };
    const Case cases[] = {
        {"TUNER FREQUENCY on Global Settings", globalSettings,
         [](DeviceRig& rig) { rig.EditParam(90); }},
        {"LOW on the CC page, then BACK", ccPage,
         [](DeviceRig& rig) {
             rig.TypeIntoBox(101, 24);
             rig.editor->OnMidiCCBack();
         }},
        {"an entry on the program page, then BACK", programPage,
         [](DeviceRig& rig) {
             rig.TypeIntoBox(110, 44);
             rig.editor->OnMidiProgramBack();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            devsim::SimState first = devsim::FactoryState();
            first.ccTable = {11, 21, 31, 41, 51, 61, 71, 81};
            DeviceRig rig(false, first);
            rig.StartAsTheProgram();
            ASSERT_TRUE(rig.Connect());
            c.open(rig);
            const double tuner = rig.editor->GetParam(90)->CurrentValue();
            rig.otherPedals.emplace_back(SecondPedal());
            rig.editor->Panel().ClearCalls();
            c.write(rig);
            rig.Steps(40);

            const Boxes boxes = rig.MessageBoxes();
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kTwoPedalsBox), 1)
                << ::testing::PrintToString(boxes);
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Finished successfully!"), 0);
            EXPECT_EQ(StoresChanged(first, rig.pedal.State()), std::vector<std::string>{})
                << "the first pedal";
            EXPECT_EQ(StoresChanged(SecondPedal(), rig.otherPedals[0].State()),
                      std::vector<std::string>{})
                << "the second pedal";
            EXPECT_EQ(rig.editor->GetParam(90)->CurrentValue(), tuner)
                << "the page shows a tuner frequency no pedal holds";
        }();
    }
}

// A second pedal joined under a write answers it too; when its answer is a
// refusal or comes after the write was answered, no write awaits it: the
// pedals are asked who answers, the box about two pedals says so, and
// nothing the player changes afterwards reaches either pedal.
TEST(GatedWrites, AnAnswerNoWriteAwaitsAsksWhoAnswers) {
    struct Case {
        const char* what;
        int lastWrite; // the command whose answer comes twice
        std::function<void(DeviceRig&)> act;
        Bytes secondAnswer;
    };
    const Case cases[] = {
        {"an IR upload's last part, 'a' then 'b'", 0x0566,
         [](DeviceRig& rig) {
             rig.OfferWav("Late Cab");
             rig.editor->SetParamFromNormalised(40, 1.0);
             rig.Step();
             rig.editor->OnIRImportButton(7);
         },
         devsim::BuildShortReply('b')},
        {"the CC map's write, 'W' twice", 0x0552,
         [](DeviceRig& rig) { rig.editor->SendSettingsDump(1); }, devsim::BuildShortReply('W')},
        {"a restore's last write, 'q' twice", 0x057F,
         [](DeviceRig& rig) {
             const std::string bank = rig.home.Folder() + "/one.z3b";
             WriteFile(bank, devsim::BuildDump(0x41, 0x0C, 4, devsim::DefaultPreset(4)));
             rig.editor->Panel().fileDialogAnswers.push_back(bank);
             rig.editor->OnHostRequestingMessage(5);
         },
         devsim::BuildShortReply('q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        bool joined = false;
        rig.whenPedalTook = [&](const Bytes& m) {
            if (joined || CommandOf(m) != c.lastWrite)
                return;
            joined = true;
            rig.Feed(c.secondAnswer);
            rig.otherPedals.emplace_back(SecondPedal());
        };
        rig.editor->Panel().ClearCalls();
        c.act(rig);
        EXPECT_TRUE(rig.RunUntil([&] { return joined; }, 400)) << "the write never went";
        const auto twoSaid = [&] {
            const Boxes boxes = rig.MessageBoxes();
            return std::count(boxes.begin(), boxes.end(), kTwoPedalsBox) == 1;
        };
        EXPECT_TRUE(rig.RunUntil(twoSaid, 60)) << ::testing::PrintToString(rig.MessageBoxes());
        EXPECT_FALSE(rig.editor->mConnected);
        rig.pedal.ClearTrace();
        rig.otherPedals[0].ClearTrace();
        rig.EditParam(0);
        rig.Steps(5);
        EXPECT_EQ(WritesTaken(rig.pedal), std::vector<std::string>{}) << "the first pedal";
        EXPECT_EQ(WritesTaken(rig.otherPedals[0]), std::vector<std::string>{})
            << "the second pedal";
    }
}
