#include "device/MessageBuilders.h"
#include "device/Packing.h"
#include "device/PanelReach.h"
#include "device/ReplyRules.h"
#include "device/TransferMessages.h"
#include "platform/sys/Log.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace omnar::test;

// "55 0F", "5A", "40 7F": the command and, for requests, their argument.
std::vector<std::string> RequestTrace(const std::vector<Bytes>& sent) {
    std::vector<std::string> trace;
    for (const Bytes& m : sent) {
        char text[16];
        if (m.size() == 9)
            std::snprintf(text, sizeof text, "%02X %02X", m[5], m[7]);
        else
            std::snprintf(text, sizeof text, "%02X", m[5]);
        trace.push_back(text);
    }
    return trace;
}

Bytes Image(const devsim::PresetImage& image) {
    return Bytes(image.begin(), image.end());
}

bool Disabled(DeviceRig& rig, const char* group) {
    bool disabled = true;
    rig.editor->Panel().ForEachControlInGroup(
        group, [&](vx::ui::IControl* control) { disabled = control->IsDisabled(); });
    return disabled;
}

TEST(DeviceLink, IdentityPollLeavesEvery33rdTickWhileNoDeviceAnswers) {
    DeviceRig rig;
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:55:always").rule);
    std::vector<int> pollTicks;
    for (int tick = 1; tick <= 100; ++tick) {
        const std::size_t before = rig.sent.size();
        rig.Step();
        if (rig.sent.size() > before)
            pollTicks.push_back(tick);
    }
    EXPECT_EQ(pollTicks, (std::vector<int>{33, 66, 99}));
    EXPECT_EQ(RequestTrace(rig.sent), (std::vector<std::string>{"55 0F", "55 0F", "55 0F"}));
    EXPECT_FALSE(rig.editor->mConnected);
}

TEST(DeviceLink, VersionGate) {
    struct Case {
        std::uint8_t version;
        const char* fault;
        bool connects;
        std::string message;
    };
    const Case cases[] = {
        {0x0C, nullptr, true, ""},
        {0x09, nullptr, false, "Please upgrade Omnar to actual version 12."},
        {0x0C, "corrupt:55:always", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        devsim::SimState state = devsim::FactoryState();
        state.versionByte = c.version;
        DeviceRig rig(true, state);
        if (c.fault)
            rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        int posted = 0;
        for (int i = 0; i < 100 && !rig.editor->mConnected; ++i) {
            rig.Step();
            if (rig.editor->mMessagePending) {
                ++posted;
                EXPECT_EQ(rig.editor->mPendingMessage, c.message);
                rig.editor->mMessagePending = false;
            }
        }
        // The idle work shows what was left for it.
        for (const std::string& box : rig.MessageBoxes()) {
            ++posted;
            EXPECT_EQ(box, c.message);
        }
        EXPECT_EQ(rig.editor->mConnected, c.connects);
        EXPECT_EQ(posted, c.message.empty() ? 0 : 1);
        EXPECT_EQ(Disabled(rig, "bcontrols"), !c.connects);
        EXPECT_EQ(Disabled(rig, "postbcontrolsb"), !c.connects);
        if (c.connects) {
            EXPECT_EQ(RequestTrace(rig.sent)[1], "55 03");
            EXPECT_EQ(rig.editor->TagText(151), "DEVICE: Vorlix Quorbel Omnar");
            EXPECT_EQ(rig.editor->TagText(152), "VERSION: 1.2");
            EXPECT_EQ(rig.editor->TagText(153), "SERIAL: OMN-SIM-000001" + std::string(18, ' '));
        }
    }
}

TEST(DeviceLink, AVersionAboveThe7BitRangeGetsTheEditorText) {
    // Only a message handed over directly can carry it; the wire cannot.
    DeviceRig rig;
    Bytes identity = devsim::BuildDump(0x52, 0x0C, 0x0F, devsim::PresetImage{});
    identity[6] = 130;
    rig.FeedNow(identity);
    EXPECT_FALSE(rig.editor->mConnected);
    EXPECT_FALSE(rig.editor->mMessagePending) << "dropped: not a 7-bit message";
    EXPECT_EQ(omnar::VersionGateMessage(130),
              "Editor version out of date. Please download the most recent version.");
}

TEST(DeviceLink, ConnectingWithAnEmptyLibraryFetchesEverySlot) {
    devsim::SimState state = devsim::FactoryState();
    state.currentSlot = 17;
    state.presets[17][34 + 0] = 99; // Level
    state.presets[17][34 + 19] = 4; // Reverb Extension Factor, range 2..5
    state.globals[1] = 1;           // parameter 89
    state.globals[6] = 1;           // parameter 94
    state.globals[16] = 1;          // parameter 99 "CABINET BYPASS"
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.Connect());

    std::vector<std::string> expected = {"55 0F", "55 03", "5A"};
    for (int slot = 0; slot < 128; ++slot) {
        char text[8];
        std::snprintf(text, sizeof text, "40 %02X", slot);
        expected.push_back(text);
    }
    expected.insert(expected.end(), {"55 00", "5B", "40 11"});
    EXPECT_EQ(RequestTrace(rig.sent), expected);

    for (int slot = 0; slot < 128; ++slot) {
        EXPECT_EQ(ReadFile(rig.PresetFile(slot)), Image(rig.pedal.State().presets[slot]));
        const auto pair = devsim::PresetCheck(rig.pedal.State().presets[slot]);
        EXPECT_EQ(rig.editor->mPresetChecksums[std::size_t(slot)], pair);
    }
    const auto value = [&](int index) { return rig.editor->GetParam(index)->CurrentValue(); };
    EXPECT_EQ(value(89), 1);
    EXPECT_EQ(value(94), 1);
    EXPECT_EQ(value(99), 1);
    EXPECT_EQ(value(0), 99);
    EXPECT_EQ(value(19), 4);
    EXPECT_EQ(rig.editor->mPresetNumber, 17);
    EXPECT_EQ(rig.editor->TagText(1), "17");
    EXPECT_EQ(rig.editor->TagText(148), "Preset 018")
        << "the pedal's padding is no part of the name";
    EXPECT_FALSE(rig.editor->mApplyingValues);
    EXPECT_TRUE(rig.SentWithCommand(0x0550).empty()) << "received values are not echoed";
    EXPECT_FALSE(Disabled(rig, "bcontrols"));
}

TEST(DeviceLink, ALibraryInStepIsNotFetchedAgain) {
    DeviceRig rig;
    std::filesystem::create_directories(rig.home.PresetsFolder());
    for (int slot = 0; slot < 128; ++slot)
        WriteFile(rig.PresetFile(slot), Image(rig.pedal.State().presets[slot]));
    rig.editor->RefreshPresetList();
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(RequestTrace(rig.sent),
              (std::vector<std::string>{"55 0F", "55 03", "55 00", "5B", "40 00"}));
}

// A harness driving the program edits the panel once it is told the panel
// shows the pedal's preset: before, an edit is the panel's alone and the
// preset, once taken, replaces it. The pedal's reply being on its way is not
// that moment; the preset taken is, and an edit from then on reaches the pedal.
TEST(DeviceLink, ThePanelIsSaidToShowThePedalsPresetOnceItsEditsReachThePedal) {
    setenv(sys::kHarnessTraceVariable, "1", 1);
    devsim::SimState state = devsim::FactoryState();
    state.currentSlot = 17;
    DeviceRig rig(true, state);
    std::filesystem::create_directories(rig.home.PresetsFolder());
    for (int slot = 0; slot < 128; ++slot)
        WriteFile(rig.PresetFile(slot), Image(rig.pedal.State().presets[slot]));
    rig.editor->RefreshPresetList();
    std::string said;
    std::optional<std::string> saidWhenSent;
    rig.whenPedalTook = [&](const Bytes& message) {
        if (CommandOf(message) != 0x0540 || saidWhenSent)
            return;
        said += testing::internal::GetCapturedStderr();
        saidWhenSent = said;
        testing::internal::CaptureStderr();
    };
    testing::internal::CaptureStderr();
    const bool shown = rig.RunUntil(
        [&] {
            said += testing::internal::GetCapturedStderr();
            testing::internal::CaptureStderr();
            return said.find("preset shown: ") != std::string::npos;
        },
        100);
    said += testing::internal::GetCapturedStderr();
    unsetenv(sys::kHarnessTraceVariable);
    ASSERT_TRUE(shown) << "never said: " << said;
    ASSERT_TRUE(saidWhenSent) << "the current preset was not asked for";
    EXPECT_EQ(saidWhenSent->find("preset shown: "), std::string::npos)
        << "said before the pedal sent its preset";
    EXPECT_NE(said.find("preset shown: 17\n"), std::string::npos) << said;
    EXPECT_FALSE(rig.editor->mApplyingValues);
    const std::size_t before = rig.sent.size();
    rig.EditParam(omnar::panel_reach::kIROnA);
    const auto sent = rig.SentWithCommand(0x0550, before);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Bytes& m) { return m[7] == 0x2C; }))
        << "the edit did not reach the pedal";
}

// Two pedals joined to one pair of ports both answer every request: the
// library would be filled from both. It is said once, and nothing more is
// fetched or stored until one pedal answers alone; a second answer that
// comes late stops what the first began.
TEST(DeviceLink, TwoPedalsOnOnePairOfPortsAreSaidAndFillNothing) {
    struct Case {
        const char* what;
        int lateMs; // the second pedal's first answer comes this much later
    };
    const Case cases[] = {
        {"both answer at once", 0},
        {"the second answers 300 ms later", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        rig.otherPedals.emplace_back(SecondPedal());
        if (c.lateMs > 0)
            rig.otherPedals[0].AddFault(
                *devsim::ParseFaultRule("delay=" + std::to_string(c.lateMs) + ":55:1").rule);
        const auto identityRequests = [&] {
            const auto asked = rig.SentWithCommand(0x0555);
            return std::count_if(asked.begin(), asked.end(),
                                 [](const Bytes& m) { return m[7] == 0x0F; });
        };
        EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 100));
        const std::size_t said = rig.sent.size();
        // Three more rounds of the poll answered by both.
        EXPECT_TRUE(rig.RunUntil([&] { return identityRequests() >= 4; }, 400))
            << "the poll stopped: connected";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{kTwoPedalsBox});
        EXPECT_FALSE(rig.editor->mConnected);
        EXPECT_FALSE(rig.editor->mSlotSyncActive);
        EXPECT_TRUE(rig.SentWithCommand(0x0540, said).empty()) << "a preset was fetched";
        EXPECT_TRUE(UnverifiedWrites(rig, {}).empty());
        if (c.lateMs == 0) {
            EXPECT_EQ(Snapshot(rig.home.Folder() + "/OmnarControl").size(), 0u)
                << "library files were written";
        }

        // The second pedal leaves: the one left is found, and its library fetched.
        rig.otherPedals.clear();
        const bool connected = rig.Connect();
        EXPECT_TRUE(connected);
        if (!connected)
            continue;
        EXPECT_TRUE(UnverifiedWrites(rig, {}).empty());
        EXPECT_EQ(ReadFile(rig.PresetFile(5)), Image(rig.pedal.State().presets[5]));
        EXPECT_EQ(rig.MessageBoxes().size(), 1u);
    }
}

// A pedal joined to the ports of a connected editor answers what the editor
// asks as the first one does, and the editor sends no identity request of
// its own to find it: a preset selected on the panel, a rebuild, a backup, a
// restore, an import or a firmware update would read or write both. Two
// answers are two pedals: said as ever, nothing more written to the
// library, a backup or the pedals, and no connection until one pedal answers
// alone. Each but the preset select asks who answers before its first
// message, which the pedals' second answers to it would find too late: a
// restore's writes and the loader's enter take no answer of the same kind.
TEST(DeviceLink, APedalJoinedToAConnectedEditorIsSaidAndFillsNothing) {
    enum class Act { SelectPreset, Rebuild, BackUp, Restore, ImportIR, Firmware };
    struct Case {
        const char* what;
        Act act;
        bool midTransfer; // the second pedal joins once five presets were asked for
    };
    const Case cases[] = {
        {"a preset selected on the panel", Act::SelectPreset, false},
        {"Rebuild Local Library", Act::Rebuild, false},
        {"Back Up Bank", Act::BackUp, false},
        {"Restore Bank", Act::Restore, false},
        {"an IR imported into the second pedal's user IR 0", Act::ImportIR, false},
        {"Update Firmware", Act::Firmware, false},
        {"joined during the rebuild's fetch", Act::Rebuild, true},
        {"joined during the backup", Act::BackUp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        const bool connected = rig.Connect();
        EXPECT_TRUE(connected);
        if (!connected)
            continue;
        if (!c.midTransfer)
            rig.otherPedals.emplace_back(SecondPedal());
        const Library before = Snapshot(rig.home.Folder() + "/OmnarControl");
        const std::string backup = rig.home.Folder() + "/both.z3b";
        const std::size_t from = rig.sent.size();
        rig.editor->Panel().ClearCalls();
        switch (c.act) {
        case Act::SelectPreset:
            rig.editor->SendPresetSelect(9);
            break;
        case Act::Rebuild:
            rig.editor->OnHostRequestingMessage(3);
            break;
        case Act::BackUp:
            rig.editor->Panel().fileDialogAnswers.push_back(backup);
            rig.editor->OnHostRequestingMessage(6);
            break;
        case Act::Restore: {
            devsim::PresetImage image = devsim::DefaultPreset(0);
            image[2] = 'R';
            const std::string bank = rig.home.Folder() + "/bank.z3b";
            WriteFile(bank, devsim::BuildDump(0x41, 0x0C, 0, image));
            rig.editor->Panel().fileDialogAnswers.push_back(bank);
            rig.editor->OnHostRequestingMessage(5);
            break;
        }
        case Act::ImportIR:
            rig.OfferWav("Friend Cab");
            rig.editor->OnIRImportButton(7);
            break;
        case Act::Firmware: {
            const std::string firmware = rig.home.Folder() + "/fw.bin";
            WriteFile(firmware, Bytes(5000, 0x5A));
            rig.editor->OnHostRequestingMessage(1);
            rig.editor->Panel().fileDialogAnswers.push_back(firmware);
            rig.editor->OnUpdateFirmwareButton();
            break;
        }
        }
        if (c.midTransfer) {
            const bool fetching =
                rig.RunUntil([&] { return rig.SentWithCommand(0x0540, from).size() >= 5; }, 100);
            EXPECT_TRUE(fetching);
            if (!fetching)
                continue;
            rig.otherPedals.emplace_back(SecondPedal());
        }
        const auto said = [&] {
            const auto boxes = rig.MessageBoxes();
            return std::count(boxes.begin(), boxes.end(), kTwoPedalsBox) > 0 ||
                   std::count(boxes.begin(), boxes.end(), "Finished successfully!") > 0;
        };
        EXPECT_TRUE(rig.RunUntil(said, 1000)) << "nothing said";
        rig.Steps(100); // three rounds of the poll, answered by both
        const auto boxes = rig.MessageBoxes();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kTwoPedalsBox), 1)
            << "boxes: " << ::testing::PrintToString(boxes);
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Finished successfully!"), 0);
        EXPECT_FALSE(rig.editor->mConnected);
        EXPECT_NE(rig.editor->TagText(148).substr(0, 1), "X") << "the second pedal's preset shown";
        for (const std::string& wrong : UnverifiedWrites(rig, before))
            ADD_FAILURE() << wrong;
        for (const auto& [path, bytes] : Snapshot(rig.home.Folder() + "/OmnarControl"))
            EXPECT_TRUE(before.count(path) || c.midTransfer) << "written: " << path;
        // Asked first, the rebuild deletes nothing either, and says only why.
        if (!c.midTransfer) {
            const Library after = Snapshot(rig.home.Folder() + "/OmnarControl");
            EXPECT_EQ(after.size(), before.size()) << "library files deleted";
            EXPECT_TRUE(after == before) << "the library changed";
        }
        for (const std::string& box : boxes)
            EXPECT_TRUE(c.midTransfer || !box.starts_with("The local library was deleted")) << box;
        EXPECT_FALSE(std::filesystem::exists(backup)) << "a backup was written";
        EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty()) << "an IR part was sent";
        EXPECT_EQ(rig.otherPedals[0].State().userIRs[0], devsim::SyntheticFactoryIR(2));
        if (c.act != Act::SelectPreset && !c.midTransfer) {
            std::vector<std::string> beforeAlone;
            for (const std::string& asked :
                 RequestTrace({rig.sent.begin() + std::ptrdiff_t(from), rig.sent.end()}))
                if (asked != "55 0F")
                    beforeAlone.push_back(asked);
            EXPECT_TRUE(beforeAlone.empty())
                << beforeAlone.size() << " sent before one pedal answered alone, the first "
                << beforeAlone.front();
        }

        // The second pedal leaves: the one left is found, and its library fetched.
        rig.otherPedals.clear();
        EXPECT_TRUE(rig.Connect()) << "not connected again";
        EXPECT_TRUE(UnverifiedWrites(rig, before).empty());
        EXPECT_EQ(ReadFile(rig.PresetFile(9)), Image(rig.pedal.State().presets[9]));
    }
}

// A pedal exchanged for another on the same ports is not the one whose user
// IRs the editor learnt, nor the one the player chose the import for: the
// import is refused in its own words, replaces nothing, and the new pedal is
// connected.
TEST(DeviceLink, APedalExchangedOnThePortsTakesNoImportMeantForTheFirst) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    // The list shows bank 1, whose names the first pedal reports: IR 40 empty.
    rig.editor->SetParamFromNormalised(86, 1.0 / 8);
    rig.Steps(5);
    devsim::SimState other = SecondPedal();
    other.userIRs[40] = devsim::SyntheticFactoryIR(3);
    rig.pedal = devsim::DeviceSim(other);
    rig.editor->Panel().ClearCalls();
    const std::size_t from = rig.sent.size();
    rig.OfferWav("Friend Cab");
    // Row 8 of the left column of bank 1: IR 40.
    ListGesture(rig, 8, true);
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60)) << "no question";
    rig.Steps(50);
    const auto boxes = rig.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "The impulse response was not imported: another pedal answered on these MIDI ports.");
    EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty()) << "an IR part was sent";
    EXPECT_EQ(rig.pedal.State().userIRs[40], devsim::SyntheticFactoryIR(3));
    EXPECT_TRUE(rig.editor->mConnected);
    EXPECT_EQ(rig.editor->TagText(153).substr(0, 22), "SERIAL: OMN-SIM-000002");
}

// A pedal exchanged for another on the same ports is connected anew however
// it is found: gone with its ports and back, or answering with another
// serial once a JACK server that stood still answers again. The editor asks
// its settings and checksums and fetches the presets that differ: the
// library holds the new pedal's, and the panel names what it plays.
TEST(DeviceLink, APedalExchangedOnThePortsIsConnectedAnewStallOrNone) {
    struct Case {
        const char* what;
        bool stalled; // found at a stall's end, its ports never gone
    };
    const Case cases[] = {
        {"exchanged while the server stood still", true},
        {"exchanged with its ports gone and back", false},
    };
    // Eleven slots differ, among them the one the new pedal plays.
    devsim::SimState other = devsim::FactoryState();
    other.serial = "OMN-SIM-000002";
    std::vector<int> differing;
    for (int slot = 30; slot <= 40; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "Stall %03d ", slot + 1);
        std::copy(name, name + std::strlen(name),
                  other.presets[std::size_t(slot)].begin() + devsim::kPresetNameOffset);
        differing.push_back(slot);
    }
    other.currentSlot = 39;
    other.editBuffer = other.presets[39];
    const std::string stall = "The JACK server does not answer: the audio starts once it does";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        if (!rig.Connect()) {
            ADD_FAILURE() << "not connected";
            continue;
        }
        const std::size_t from = rig.sent.size();
        if (c.stalled) {
            rig.host.stallNotice = stall;
            rig.Steps(10);
            rig.pedal = devsim::DeviceSim(other);
            rig.Steps(25);
            rig.host.stallNotice.clear();
            rig.host.midiResumed = true;
        } else {
            rig.pedal = devsim::DeviceSim(other);
            rig.host.portLost = true;
        }
        const auto libraryIsTheNewPedals = [&] {
            return std::all_of(differing.begin(), differing.end(), [&](int slot) {
                return ReadFile(rig.PresetFile(slot)) == Image(other.presets[std::size_t(slot)]);
            });
        };
        rig.RunUntil(
            [&] {
                return libraryIsTheNewPedals() &&
                       rig.editor->TagText(omnar::panel_reach::kPresetNameTag) == "Stall 040";
            },
            200);
        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_EQ(rig.editor->TagText(153).substr(0, 22), "SERIAL: OMN-SIM-000002");
        const auto trace = RequestTrace(
            std::vector<Bytes>(rig.sent.begin() + std::ptrdiff_t(from), rig.sent.end()));
        EXPECT_NE(std::find(trace.begin(), trace.end(), "55 03"), trace.end())
            << "the checksums were not asked";
        std::vector<int> fetched;
        for (const Bytes& m : rig.SentWithCommand(0x0540, from))
            fetched.push_back(m[7]);
        std::sort(fetched.begin(), fetched.end());
        fetched.erase(std::unique(fetched.begin(), fetched.end()), fetched.end());
        EXPECT_EQ(fetched, differing) << "not the differing presets fetched";
        EXPECT_TRUE(libraryIsTheNewPedals()) << "the library keeps the old pedal's presets";
        EXPECT_EQ(rig.editor->TagText(omnar::panel_reach::kPresetNameTag), "Stall 040");
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
    }
}

// One pedal sends again the dump it was just asked for, as when its player
// presses that preset's switch or changes a setting on it: no second pedal.
// Asked who answers, one pedal answers, so the connection stays and the
// later dump is taken as the pedal's, whenever it comes and whether or not
// the JACK server is said to stand still; a knob turned half a second later
// reaches the pedal, and a MIDI page's BACK writes the pedal's latest table.
// A knob turned while the repeat is held went to the pedal after it: the
// held dump taken, the panel keeps the player's value, as the pedal does.
// An identity request nobody answers has the held replies taken in 3 s.
// Only a dump again within a tick of the answer may be a second pedal's, and
// is held while they are asked; one later is the pedal's own, taken at once,
// in a stall too, where no answer to who answers may come. The connection
// is never made again: no checksums asked after the request.
TEST(DeviceLink, OnePedalsReplyThatComesTwiceKeepsTheConnectionAndTheLaterDump) {
    enum class Ask { PresetSelect, GlobalSettings, CCPage, ProgramPage };
    struct Case {
        std::string what;
        Ask ask;
        int laterMs; // the pedal's dump again, this long after its answer
        bool stalled;
        bool turnWhileHeld = false;
        bool identityLost = false; // the answer to the hold's identity request
    };
    std::vector<Case> cases;
    for (const auto& [what, ask] : {std::pair{"preset select", Ask::PresetSelect},
                                    {"Global Settings", Ask::GlobalSettings},
                                    {"the CC page", Ask::CCPage},
                                    {"the program page", Ask::ProgramPage}})
        for (const int ms : {20, 100, 200})
            cases.push_back({std::string(what) + ", again " + std::to_string(ms) + " ms later", ask,
                             ms, false});
    cases.push_back({"preset select in a stall, again 100 ms later", Ask::PresetSelect, 100, true});
    cases.push_back({"preset select in a stall, again 1.5 s later", Ask::PresetSelect, 1500, true});
    cases.push_back({"preset select, a knob turned while the repeat is held", Ask::PresetSelect,
                     100, false, true});
    cases.push_back({"Global Settings, a setting turned while the repeat is held",
                     Ask::GlobalSettings, 100, false, true});
    cases.push_back({"preset select, nobody answers who answers, a knob turned meanwhile",
                     Ask::PresetSelect, 100, false, true, true});
    const std::string stall = "The JACK server does not answer: the audio starts once it does";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        const bool connected = rig.Connect();
        EXPECT_TRUE(connected);
        if (!connected)
            continue;
        if (c.stalled) {
            rig.host.stallNotice = stall;
            rig.Steps(2);
        }
        devsim::SimState& pedal = rig.pedal.MutableState();
        const int settingsType = c.ask == Ask::GlobalSettings ? 0 : c.ask == Ask::CCPage ? 1 : 2;
        const auto isTheRequest = [&](const Bytes& m) {
            return c.ask == Ask::PresetSelect ? CommandOf(m) == 0x0523 && m[7] == 9
                                              : CommandOf(m) == 0x0555 && m[7] == settingsType;
        };
        std::int64_t againAt = -1;
        std::size_t sentBeforeAgain = 0;
        rig.whenPedalTook = [&](const Bytes& m) {
            if (againAt >= 0 || !isTheRequest(m))
                return;
            againAt = rig.nowMs + c.laterMs;
            sentBeforeAgain = rig.sent.size();
            // The next settings request is the identity request the repeat brings.
            if (c.identityLost)
                rig.pedal.AddFault({devsim::FaultKind::Unanswered, {devsim::kEditorGroup, 0x55}});
            // The pedal's player changes what it just sent, and it sends it again.
            switch (c.ask) {
            case Ask::PresetSelect:
                pedal.presets[9][devsim::kPresetValuesOffset] = 77;
                rig.pedal.InjectPresetChange(9, againAt);
                return;
            case Ask::GlobalSettings:
                pedal.globals[1] = pedal.globals[1] ? 0 : 1;
                break;
            case Ask::CCPage:
                pedal.ccTable[0] = 31;
                break;
            case Ask::ProgramPage:
                pedal.programMap[0] = 31;
                break;
            }
            rig.pedal.InjectSettings(std::uint8_t(settingsType), againAt);
        };
        switch (c.ask) {
        case Ask::PresetSelect:
            rig.editor->SendPresetSelect(9);
            break;
        case Ask::GlobalSettings:
            rig.editor->OnHostRequestingMessage(2);
            break;
        case Ask::CCPage:
            rig.editor->OnOpenMidiCCMap();
            break;
        case Ask::ProgramPage:
            rig.editor->OnOpenMidiProgramMap();
            break;
        }
        const std::size_t requested = rig.sent.size();
        bool lost = false;
        bool held = false;
        const auto runWatching = [&](const std::function<bool()>& until, int maxSteps) {
            return rig.RunUntil(
                [&] {
                    lost = lost || !rig.editor->mConnected;
                    held = held || !rig.editor->mHeldReplies.empty();
                    return until();
                },
                maxSteps);
        };
        if (c.turnWhileHeld) {
            const auto whoAnswersAsked = [&] {
                for (const Bytes& m : rig.SentWithCommand(0x0555, sentBeforeAgain))
                    if (m[7] == omnar::kSettingsIdentity)
                        return true;
                return false;
            };
            const bool asked = runWatching([&] { return againAt >= 0 && whoAnswersAsked(); }, 30);
            EXPECT_TRUE(asked);
            EXPECT_FALSE(rig.editor->mHeldReplies.empty()) << "the repeat was not held";
            if (!asked || rig.editor->mHeldReplies.empty())
                continue;
            // LEVEL; MIDI THRU MODE, which the pedal holds in its globals' byte 2.
            const bool global = c.ask == Ask::GlobalSettings;
            const int knob = global ? 90 : 0;
            const double turnedWhileHeld = rig.EditParam(knob);
            EXPECT_TRUE(runWatching([&] { return rig.editor->mHeldReplies.empty(); }, 60))
                << "the held dump was not taken";
            if (c.identityLost) {
                EXPECT_GE(rig.nowMs - againAt, 2900) << "taken before the identity wait ended";
            }
            EXPECT_EQ(rig.editor->GetParam(knob)->CurrentValue(), turnedWhileHeld)
                << "the held dump put its value back over the player's";
            EXPECT_EQ(global ? pedal.globals[2] : pedal.editBuffer[devsim::kPresetValuesOffset],
                      std::uint8_t(turnedWhileHeld))
                << "the knob turned while held did not reach the pedal";
        }
        EXPECT_TRUE(runWatching([&] { return againAt >= 0 && rig.nowMs >= againAt + 500; }, 100));
        EXPECT_EQ(held, c.laterMs <= 100)
            << (held ? "a dump long after the answer was held for who answers"
                     : "a dump right after the answer was taken unasked");
        const auto ccTable = pedal.ccTable;
        const auto programMap = pedal.programMap;
        const auto globals = pedal.globals;
        const double turned = rig.EditParam(0);
        EXPECT_TRUE(runWatching(
            [&] { return pedal.editBuffer[devsim::kPresetValuesOffset] == std::uint8_t(turned); },
            10))
            << "the knob turned did not reach the pedal";
        switch (c.ask) {
        case Ask::PresetSelect:
            EXPECT_EQ(rig.editor->mStoredPresetValues[0], 77) << "the later dump was not taken";
            break;
        case Ask::GlobalSettings:
            EXPECT_EQ(rig.editor->GetParam(89)->CurrentValue(), globals[1])
                << "the later dump was not taken";
            break;
        case Ask::CCPage:
            rig.editor->OnMidiCCBack();
            runWatching([] { return false; }, 5);
            EXPECT_EQ(pedal.ccTable, ccTable) << "BACK wrote another table";
            break;
        case Ask::ProgramPage:
            rig.editor->OnMidiProgramBack();
            runWatching([] { return false; }, 5);
            EXPECT_EQ(pedal.programMap, programMap) << "BACK wrote another map";
            break;
        }
        runWatching([] { return false; }, 10);
        EXPECT_FALSE(lost) << "the connection was dropped";
        for (const Bytes& m : rig.SentWithCommand(0x0555, requested))
            EXPECT_NE(m[7], omnar::kSettingsChecksums) << "connected anew: the checksums asked";
        for (const std::string& box : rig.MessageBoxes())
            EXPECT_EQ(box.find("Two pedals"), std::string::npos) << box;
    }
}

class ConnectedRig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.Connect()); }
    void Edit(int index, int value) {
        rig.editor->SetParamFromNormalised(index, rig.editor->GetParam(index)->ToNormalised(value));
    }
    DeviceRig rig;
};

TEST_F(ConnectedRig, EditsReachTheDeviceAndAStoreComesBackAsTheSlotFile) {
    Edit(0, 100);
    Edit(16, 3);
    rig.Step();
    EXPECT_EQ(rig.pedal.State().editBuffer[34 + 0], 100);
    EXPECT_EQ(rig.pedal.State().editBuffer[34 + 16], 3);

    rig.editor->mStorePending = true;
    rig.editor->mBlinkStopArmed = true;
    rig.editor->SendParamMessage(18, 5); // the store button's request
    rig.Steps(2);
    EXPECT_EQ(rig.pedal.State().presets[5][34], 100);
    EXPECT_EQ(ReadFile(rig.PresetFile(5)), Image(rig.pedal.State().presets[5]));
    EXPECT_EQ(rig.editor->mPresetChecksums[5], devsim::PresetCheck(rig.pedal.State().presets[5]));
    EXPECT_FALSE(rig.editor->mStorePending);
    EXPECT_FALSE(rig.editor->mBlinkStopArmed);
    EXPECT_EQ(rig.editor->mPresetNumber, 5);
}

TEST_F(ConnectedRig, KnobBankGoesToTheDeviceAndComesBackOnItsTags) {
    const std::size_t before = rig.sent.size();
    rig.editor->SendParamMessage(19, 1);
    rig.Step();
    EXPECT_TRUE(rig.pedal.State().knobBankB);
    EXPECT_EQ(rig.sent.size(), before + 1) << "no reply, nothing more sent";
    auto& panel = rig.editor->Panel();
    for (const int value : {0, 1, 0}) {
        rig.pedal.InjectParamValue(0x4D, std::uint8_t(value), rig.nowMs);
        rig.Step();
        EXPECT_EQ(rig.editor->mKnobBankB, value == 1);
        EXPECT_EQ(panel.FindControlByTag(64)->IsHidden(), value == 0);
        EXPECT_EQ(panel.FindControlByTag(103)->IsHidden(), value == 0);
    }
}

TEST_F(ConnectedRig, DeviceValuesAreAppliedWithoutEcho) {
    const std::size_t before = rig.sent.size();
    rig.pedal.InjectParamValue(7, 12, rig.nowMs);
    rig.pedal.InjectParamValue(96, 20, rig.nowMs); // tuner frequency
    rig.Step();
    EXPECT_EQ(rig.editor->GetParam(7)->CurrentValue(), 12);
    EXPECT_EQ(rig.editor->GetParam(96)->CurrentValue(), 20);
    EXPECT_EQ(rig.editor->mDeviceValues[7], 12);
    EXPECT_EQ(rig.sent.size(), before);
}

TEST_F(ConnectedRig, IRNamesChainThroughTheFourBlocksOfAPage) {
    auto image = devsim::BlankIRImage();
    const std::string name = "Fat Cab";
    std::copy(name.begin(), name.end(), image.begin() + 4);
    rig.pedal.MutableState().userIRs[33] = image;
    for (const auto& [first, blocks] :
         {std::pair{0, std::vector<int>{0, 1, 2, 3}}, std::pair{4, std::vector<int>{4, 5, 6, 7}}}) {
        const std::size_t from = rig.sent.size();
        rig.editor->SendIRNamesRequest(first);
        rig.Steps(3);
        std::vector<int> asked;
        for (const Bytes& m : rig.SentWithCommand(0x056A, from))
            asked.push_back(m[7]);
        EXPECT_EQ(asked, blocks);
    }
    // A blank name does not tell an empty IR from an image under no name.
    EXPECT_EQ(std::string(rig.editor->mIRListRows[0]->GetString()), "Slot 1: no name");
    EXPECT_EQ(std::string(rig.editor->mIRListRows[1]->GetString()), "Fat Cab");
    EXPECT_EQ(std::string(rig.editor->mIRListRows[31]->GetString()), "Slot 32: no name");
}

TEST_F(ConnectedRig, APresetPlayingUserIRsFetchesAThenBByteExact) {
    auto& state = rig.pedal.MutableState();
    state.userIRs[3] = devsim::SyntheticFactoryIR(1);
    auto& preset = state.presets[40];
    preset[34 + 40] = 1; // IR A on, number 3
    preset[34 + 54] = 3;
    preset[34 + 41] = 1; // IR B on, number 9: an empty slot
    preset[34 + 56] = 9;
    const std::size_t from = rig.sent.size();
    rig.editor->SendPresetSelect(40);
    ASSERT_TRUE(rig.RunUntil([&] { return FileExists(rig.home.UserIRFolder() + "010.dat"); }, 20));
    std::vector<int> fetched;
    for (const Bytes& m : rig.SentWithCommand(0x0569, from))
        fetched.push_back(m[7] * 128 + m[8]);
    EXPECT_EQ(fetched, (std::vector<int>{3, 9}));
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "004.dat"),
              Bytes(state.userIRs[3]->begin(), state.userIRs[3]->end()));
    const auto blank = devsim::BlankIRImage();
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "010.dat"), Bytes(blank.begin(), blank.end()));
    EXPECT_EQ(omnar::TransferCheck(omnar::Pack8To7(blank)), (omnar::CheckPair{0x05, 0x35}));
}

TEST_F(ConnectedRig, AnIRUploadWaitsForTheDeviceBeforeItsMiddleParts) {
    rig.pedal.AddFault(*devsim::ParseFaultRule("delay=1000:60").rule);
    rig.editor->mIRUploadSlot = 21;
    OmnarControl::Name name{};
    std::copy_n("Upload", 6, name.begin());
    rig.editor->NormalizeAndPackIR(name, 21, true);
    const std::size_t from = rig.sent.size();
    rig.Steps(8);
    EXPECT_EQ(rig.SentWithCommand(0x0560, from).size(), 1u);
    EXPECT_TRUE(rig.SentWithCommand(0x0565, from).empty()) << "no middle part before 'c'";
    ASSERT_TRUE(rig.RunUntil([&] { return rig.pedal.State().userIRs[21].has_value(); }, 30));
    rig.Step();
    std::vector<std::size_t> sizes;
    for (std::size_t i = from; i < rig.sent.size(); ++i)
        sizes.push_back(rig.sent[i].size());
    EXPECT_EQ(sizes,
              (std::vector<std::size_t>{269, 264, 264, 264, 264, 264, 264, 264, 264, 264, 235}));
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "022.dat"),
              Bytes(rig.pedal.State().userIRs[21]->begin(), rig.pedal.State().userIRs[21]->end()));
    EXPECT_TRUE(rig.MessageBoxes().empty());
    EXPECT_EQ(rig.editor->mAwaited, decltype(rig.editor->mAwaited)::None);
}

TEST_F(ConnectedRig, ARefusedIRUploadSaysError) {
    rig.pedal.AddFault(*devsim::ParseFaultRule("nak:60").rule);
    OmnarControl::Name name{};
    rig.editor->mIRUploadSlot = 2;
    rig.editor->NormalizeAndPackIR(name, 2, true);
    const std::size_t from = rig.sent.size();
    rig.Steps(10);
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"ERROR!"});
    // The box says whose it is.
    EXPECT_EQ(rig.editor->Panel().CallsStartingWith("RunMessageBox "),
              std::vector<std::string>{"RunMessageBox ERROR! OmnarControl 0"});
    EXPECT_EQ(rig.sent.size(), from + 1) << "nothing after the refused first part";
    EXPECT_TRUE(rig.editor->mConnected);
}

TEST(DeviceLink, ASlotThatKeepsFailingItsCheckIsSkippedAndLeftFlagged) {
    DeviceRig rig;
    // Slot 2 is the third request; its three re-requests fail as well.
    for (int occurrence = 3; occurrence <= 6; ++occurrence)
        rig.pedal.AddFault(
            *devsim::ParseFaultRule("corrupt:40:" + std::to_string(occurrence)).rule);
    ASSERT_TRUE(rig.Connect());
    EXPECT_FALSE(FileExists(rig.PresetFile(2)));
    EXPECT_TRUE(rig.editor->mSlotChanged[2]);
    EXPECT_EQ(ReadFile(rig.PresetFile(3)), Image(rig.pedal.State().presets[3]));
    EXPECT_EQ(rig.SentWithCommand(0x0540).size(), 128u + 3u + 1u);
}

TEST_F(ConnectedRig, MalformedOrOutOfRangeMessagesChangeNothing) {
    Bytes index200 = devsim::BuildParamValue(7, 12);
    index200[7] = 200;
    Bytes nineBytes = devsim::BuildParamValue(7, 12);
    nineBytes.erase(nineBytes.begin() + 8);
    Bytes highByte = devsim::BuildParamValue(7, 12);
    highByte[8] = 0x8C;
    std::vector<Bytes> hugeIR = devsim::BuildIRDump(6, devsim::SyntheticFactoryIR(1));
    hugeIR[0][9] = hugeIR[0][10] = hugeIR[0][11] = 0x7F;
    std::vector<Bytes> orphans = devsim::BuildIRDump(6, devsim::SyntheticFactoryIR(1));
    orphans.erase(orphans.begin());
    // A legal last IR part of 42 bytes: no preset name.
    const omnar::DeviceMessage lastPart = omnar::BuildIRDumpLast(Bytes(32, 'N'), {1, 2});
    const Bytes last42(lastPart.Bytes().begin(), lastPart.Bytes().end());
    const double level = rig.editor->GetParam(7)->CurrentValue();
    const double list = rig.editor->GetParam(80)->CurrentValue();
    const std::size_t sent = rig.sent.size();
    std::vector<Bytes> inputs = {index200,
                                 nineBytes,
                                 highByte,
                                 devsim::BuildParamValue(80, 3),
                                 devsim::BuildShortReply('q'),
                                 last42,
                                 Bytes{},
                                 Bytes{0xF0}};
    inputs.insert(inputs.end(), hugeIR.begin(), hugeIR.end());
    inputs.insert(inputs.end(), orphans.begin(), orphans.end());
    for (const Bytes& input : inputs) {
        if (input.empty())
            rig.editor->ProcessSysEx({0, 0, nullptr});
        else
            rig.Feed(input);
    }
    rig.Steps(3);
    EXPECT_EQ(rig.editor->GetParam(7)->CurrentValue(), level);
    EXPECT_EQ(rig.editor->GetParam(80)->CurrentValue(), list);
    EXPECT_FALSE(FileExists(rig.home.UserIRFolder() + "007.dat"));
    EXPECT_EQ(rig.editor->TagText(104), "");
    // The stray 'q' asks who answers; nothing else is sent.
    EXPECT_EQ(std::vector<Bytes>(rig.sent.begin() + std::ptrdiff_t(sent), rig.sent.end()),
              std::vector<Bytes>{IdentityRequest()});
    EXPECT_TRUE(rig.MessageBoxes().empty());
    EXPECT_TRUE(rig.editor->mConnected);
}

TEST_F(ConnectedRig, ABurstOfElevenMessagesInOneTickIsTakenWholeInOrder) {
    const auto image = devsim::SyntheticFactoryIR(6);
    const std::vector<Bytes> parts = devsim::BuildIRDump(8, image);
    ASSERT_EQ(parts.size(), 11u);
    // Asked for; only the dump the test hands over arrives.
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69").rule);
    rig.editor->SendIRDumpRequest(8);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        rig.Feed(parts[i]);
    rig.FeedNow(parts.back());
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "009.dat"), Bytes(image.begin(), image.end()));
}

} // namespace
