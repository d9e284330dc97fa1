// The MIDI CC and program pages against the simulated pedal, in the window
// opened as the program opens it: what each shows of the pedal's table, what
// stays the player's, and what BACK writes.

#include "controls/IVNumberBoxControl.h"
#include "pages/PageNames.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimWire.h"
#include "toolkit/ICanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace omnar::test {
namespace {

using namespace omnar::pages;
using State = devsim::SimState;

constexpr int kSettingsDump = 0x0552;
constexpr int kEntryFrom0 = 109;
constexpr int kEntryFrom1 = 111;

// A MIDI page as the player reaches it from Device > Global Settings...
struct MidiPage {
    const char* name;
    std::uint8_t type;   // the settings dump that carries its table
    std::uint8_t offset; // the patch offset the program page counts from
    void (RigEditor::*open)();
    void (RigEditor::*back)();
};
const MidiPage kCCPage{"MIDI CC page", 1, 0, &RigEditor::OnOpenMidiCCMap, &RigEditor::OnMidiCCBack};
const MidiPage kProgramPageFrom0{"program page from 0", 2, 0, &RigEditor::OnOpenMidiProgramMap,
                                 &RigEditor::OnMidiProgramBack};
const MidiPage kProgramPageFrom1{"program page from 1", 2, 1, &RigEditor::OnOpenMidiProgramMap,
                                 &RigEditor::OnMidiProgramBack};

// A pedal whose tables are none of the editor's defaults: CC 11, 21 ... 81,
// and program n playing preset 127 - n.
State PedalWithTables(std::uint8_t offset) {
    State state = devsim::FactoryState();
    state.globals[3] = offset;
    for (std::size_t i = 0; i < state.ccTable.size(); ++i)
        state.ccTable[i] = std::uint8_t(11 + 10 * i);
    for (std::size_t i = 0; i < state.programMap.size(); ++i)
        state.programMap[i] = std::uint8_t(127 - i);
    return state;
}

constexpr const char* kOtherSerialRow = "SERIAL: OMN-SIM-000002";

// Another pedal, with tables of its own, takes the first one's place on the ports.
void ExchangePedal(DeviceRig& rig) {
    State other = PedalWithTables(rig.pedal.State().globals[3]);
    other.serial = "OMN-SIM-000002";
    for (std::size_t i = 0; i < other.ccTable.size(); ++i)
        other.ccTable[i] = std::uint8_t(70 - 3 * i);
    for (std::size_t i = 0; i < other.programMap.size(); ++i)
        other.programMap[i] = std::uint8_t((5 * i) % 128);
    rig.pedal = devsim::DeviceSim(other);
}

// Device > Global Settings..., then the page's SETUP, and the pedal's answer taken.
void OpenMidiPage(DeviceRig& rig, const MidiPage& page) {
    rig.editor->OnHostRequestingMessage(2);
    (*rig.editor.*page.open)();
    rig.Steps(5);
}

// The number the shown box of the parameter displays.
int BoxText(DeviceRig& rig, int index) {
    std::string text = "none";
    rig.editor->Panel().ForEachControlOfParam(index, [&](vx::ui::IControl* control) {
        if (auto* box = dynamic_cast<vx::ui::IVNumberBoxControl*>(control); box && !box->IsHidden())
            text = box->GetTextControl()->GetString();
    });
    return std::stoi(text);
}

// The entries the page shows: the CC page's eight, or the presets the
// program page shows for programs 0 and 100, the player turning its entry box
// to each.
std::vector<int> Shown(DeviceRig& rig, const MidiPage& page) {
    std::vector<int> shown;
    if (page.type == 1) {
        for (int index = 101; index <= 108; ++index)
            shown.push_back(BoxText(rig, index));
        return shown;
    }
    const int entryBox = page.offset ? kEntryFrom1 : kEntryFrom0;
    for (const int program : {0, 100}) {
        rig.TypeIntoBox(entryBox, program + page.offset);
        rig.Steps(1);
        shown.push_back(BoxText(rig, entryBox + 1) - page.offset);
    }
    return shown;
}

// The same entries as the pedal holds them.
std::vector<int> PedalShows(const State& state, const MidiPage& page) {
    if (page.type == 1)
        return {state.ccTable.begin(), state.ccTable.end()};
    return {state.programMap[0], state.programMap[100]};
}

// The pedal's whole table of the page.
std::vector<int> Table(const State& state, const MidiPage& page) {
    if (page.type == 1)
        return {state.ccTable.begin(), state.ccTable.end()};
    return {state.programMap.begin(), state.programMap.end()};
}

// The tables the editor wrote for the page from message `from` on.
std::vector<std::vector<int>> Writes(const DeviceRig& rig, const MidiPage& page, std::size_t from) {
    const std::size_t size = page.type == 1 ? 8 : 128;
    std::vector<std::vector<int>> tables;
    for (const Bytes& m : rig.SentWithCommand(kSettingsDump, from))
        if (m.size() > 8 + size && m[7] == page.type)
            tables.emplace_back(m.begin() + 8, m.begin() + 8 + std::ptrdiff_t(size));
    return tables;
}

// How many boxes said the text.
std::ptrdiff_t Said(const DeviceRig& rig, const std::string& text) {
    const std::vector<std::string> boxes = rig.MessageBoxes();
    return std::count(boxes.begin(), boxes.end(), text);
}

// The box that says the player's entries of the page went unsent, and why.
std::string NotSent(const MidiPage& page, const std::string& why) {
    return std::string("The MIDI ") + (page.type == 1 ? "CC" : "program") +
           " map was not sent: " + why + ".";
}

// BACK, and the pedal's confirmation of its write said.
void Back(DeviceRig& rig, const MidiPage& page) {
    const std::ptrdiff_t before = Said(rig, "Finished successfully!");
    (*rig.editor.*page.back)();
    EXPECT_TRUE(rig.RunUntil([&] { return Said(rig, "Finished successfully!") > before; }, 30))
        << "the write was not confirmed";
}

// Opened first after the start, a MIDI page shows the table the pedal sent,
// and again after the pedal's own change, which it sends unasked; BACK with
// nothing touched writes back the table the pedal sent last.
TEST(MidiPages, APageOpenedFirstShowsAndWritesThePedalsTable) {
    for (const MidiPage& page : {kCCPage, kProgramPageFrom0, kProgramPageFrom1})
        for (const bool unasked : {false, true}) {
            SCOPED_TRACE(std::string(page.name) + (unasked ? ", an unasked dump before BACK" : ""));
            DeviceRig rig(false, PedalWithTables(page.offset));
            rig.StartAsTheProgram();
            const bool connected = rig.Connect();
            EXPECT_TRUE(connected);
            if (!connected)
                continue;
            OpenMidiPage(rig, page);
            if (unasked) {
                State& pedal = rig.pedal.MutableState();
                pedal.ccTable[2] = 33;
                pedal.programMap[0] = 77;
                pedal.programMap[100] = 3;
                rig.pedal.InjectSettings(page.type, rig.nowMs);
                rig.Steps(5);
            }
            const State sent = rig.pedal.State();
            EXPECT_EQ(Shown(rig, page), PedalShows(sent, page));

            const std::size_t from = rig.sent.size();
            Back(rig, page);
            EXPECT_EQ(Writes(rig, page, from), std::vector<std::vector<int>>{Table(sent, page)});
            EXPECT_EQ(rig.pedal.State().ccTable, sent.ccTable);
            EXPECT_EQ(rig.pedal.State().programMap, sent.programMap);
        }
}

// An entry the player changed on a MIDI page was meant for the pedal
// connected then: when that pedal is lost, or another answers in its place,
// the entry is said not sent and goes. Whichever pedal answers next has its
// table read again, by the page left open or by the page opened again after a
// BACK while none was there, which writes nothing; BACK then writes that
// pedal's latest table as it is.
TEST(MidiPages, UnsentEntriesGoWithThePedalTheyWereMeantFor) {
    struct Away {
        const char* what;
        bool lost; // the connection ends, and a new one begins
        std::function<void(DeviceRig&)> meanwhile;
    };
    const Away aways[] = {
        {"the pedal's own change while away", true,
         [](DeviceRig& rig) {
             State& pedal = rig.pedal.MutableState();
             pedal.ccTable[5] = 99;
             pedal.programMap[100] = 55;
         }},
        {"another pedal in its place", true, ExchangePedal},
        // Asked who it is once a stalled server answers, it names another serial.
        {"another pedal in its place, found after a server stall", false,
         [](DeviceRig& rig) {
             ExchangePedal(rig);
             rig.host.midiResumed = true;
         }},
    };
    for (const MidiPage& page : {kCCPage, kProgramPageFrom0})
        for (const Away& away : aways)
            for (const bool backWhileAway : {false, true}) {
                // Connected, the editor cannot know whose ports BACK writes to.
                if (backWhileAway && !away.lost)
                    continue;
                SCOPED_TRACE(std::string(page.name) + ", " + away.what +
                             (backWhileAway ? ", BACK while away" : ", the page left open"));
                DeviceRig rig(false, PedalWithTables(page.offset));
                rig.StartAsTheProgram();
                const bool connected = rig.Connect();
                EXPECT_TRUE(connected);
                if (!connected)
                    continue;
                OpenMidiPage(rig, page);
                // CC entry 3 (HIGH) to 50, or program 100 to preset 4.
                if (page.type == 1) {
                    rig.TypeIntoBox(104, 50);
                } else {
                    rig.TypeIntoBox(kEntryFrom0, 100);
                    rig.TypeIntoBox(kEntryFrom0 + 1, 4);
                }
                rig.Steps(2);

                if (away.lost) {
                    rig.host.portLost = true;
                    const bool gone = rig.RunUntil([&] { return !rig.editor->mConnected; }, 12);
                    EXPECT_TRUE(gone);
                    if (!gone)
                        continue;
                    EXPECT_EQ(Said(rig, NotSent(page, "the pedal was disconnected")), 1);
                }
                const std::size_t lost = rig.sent.size();
                if (backWhileAway) {
                    (*rig.editor.*page.back)();
                    rig.Steps(2);
                }
                away.meanwhile(rig);
                if (away.lost) {
                    const bool connected = rig.Connect();
                    EXPECT_TRUE(connected);
                    if (!connected)
                        continue;
                } else {
                    const bool otherShown = rig.RunUntil(
                        [&] { return rig.editor->TagText(153).starts_with(kOtherSerialRow); }, 30);
                    EXPECT_TRUE(otherShown);
                    if (!otherShown)
                        continue;
                    EXPECT_EQ(Said(rig, NotSent(page, "another pedal answered")), 1);
                }
                EXPECT_TRUE(Writes(rig, page, lost).empty()) << "written with no pedal there";
                if (backWhileAway)
                    OpenMidiPage(rig, page);
                else
                    rig.Steps(5);
                const State latest = rig.pedal.State();
                EXPECT_EQ(Shown(rig, page), PedalShows(latest, page));

                const std::size_t from = rig.sent.size();
                Back(rig, page);
                EXPECT_EQ(Writes(rig, page, from),
                          std::vector<std::vector<int>>{Table(latest, page)});
                EXPECT_EQ(rig.pedal.State().ccTable, latest.ccTable);
                EXPECT_EQ(rig.pedal.State().programMap, latest.programMap);
            }
}

// The program page as the player sees it: its boxes' values and what shows.
std::vector<double> ProgramPageShown(DeviceRig& rig) {
    std::vector<double> shown;
    for (int index = 109; index <= 112; ++index)
        shown.push_back(rig.editor->GetParam(index)->CurrentValue());
    for (const char* group :
         {group::kMidiProgram, group::kMidiProgramOffset0, group::kMidiProgramOffset1})
        rig.editor->Panel().ForEachControlInGroup(group, [&](vx::ui::IControl* control) {
            shown.push_back(control->GetValue());
            shown.push_back(control->IsHidden());
        });
    return shown;
}

// The pedal's MIDI CC settings say nothing of its program map: whatever their
// data bytes 8..11 hold, the open program page keeps the entry it shows and
// the map, and BACK writes the map the pedal sent.
TEST(MidiPages, ThePedalsCCSettingsLeaveTheProgramPageAlone) {
    for (const MidiPage& page : {kProgramPageFrom0, kProgramPageFrom1})
        for (const std::uint8_t filler : {0, 3, 9}) {
            SCOPED_TRACE(std::string(page.name) + ", bytes 8..11 " + std::to_string(filler));
            State state = devsim::FactoryState();
            state.programMap[0] = 5;
            state.globals[3] = page.offset;
            DeviceRig rig(false, state);
            rig.StartAsTheProgram();
            const bool connected = rig.Connect();
            EXPECT_TRUE(connected);
            if (!connected)
                continue;
            OpenMidiPage(rig, page);
            EXPECT_EQ(rig.editor->mProgramMap[0], 5);
            EXPECT_EQ(int(rig.editor->GetParam(page.offset ? 112 : 110)->CurrentValue()),
                      5 + page.offset);
            const std::vector<double> shown = ProgramPageShown(rig);
            const auto map = rig.editor->mProgramMap;

            const Bytes asked = *rig.pedal.SettingsReply(1);
            devsim::PresetImage data{};
            std::copy_n(asked.begin() + devsim::kDumpDataOffset, data.size(), data.begin());
            std::fill_n(data.begin() + 8, 4, filler);
            const std::size_t from = rig.sent.size();
            rig.pedal.InjectRaw(devsim::BuildDump(0x52, asked[6], 1, data), rig.nowMs);
            rig.Steps(5);
            EXPECT_EQ(rig.sent.size(), from) << "an unasked dump was answered";
            EXPECT_EQ(ProgramPageShown(rig), shown) << "the program page turned";
            EXPECT_EQ(rig.editor->mProgramMap, map);

            rig.editor->OnMidiProgramBack();
            rig.Steps(5);
            const std::vector<Bytes> written = rig.SentWithCommand(kSettingsDump, from);
            EXPECT_EQ(written.size(), 1u);
            if (written.size() != 1u)
                continue;
            EXPECT_EQ(written[0][7], 2);
            EXPECT_EQ(rig.pedal.State().programMap, state.programMap);
        }
}

// An entry the player changed on the MIDI CC or the program page reaches the
// pedal only on BACK. A dump the pedal sends before that leaves the player's
// entry as set and brings the others, and BACK writes both.
TEST(MidiPages, UnsentEntriesOfAMidiPageStayOverThePedalsDump) {
    struct Case {
        const MidiPage& page;
        // The boxes the player types into, in order; the last one holds the change.
        std::vector<std::pair<int, int>> playerSets;
        std::function<void(State&)> pedalChange; // reaches the same entry too
        int pedalParam, pedalValue;              // a box showing one of the pedal's changes
        std::function<void(State&)> written;     // the player's entry as the pedal keeps it
    };
    // The program rows: entry 100 set to preset 4, from 0 or from 1, while the
    // pedal sends entry 0 as 77 and entry 100 as 3.
    const auto pedalMap = [](State& s) {
        s.programMap[0] = 77;
        s.programMap[100] = 3;
    };
    const auto playerMap = [](State& s) { s.programMap[100] = 4; };
    const Case cases[] = {
        {kCCPage,
         {{103, 50}},
         [](State& s) {
             s.ccTable[0] = 20;
             s.ccTable[2] = 33;
             s.ccTable[4] = 91;
         },
         101,
         20,
         [](State& s) { s.ccTable[2] = 50; }},
        {kProgramPageFrom0, {{109, 100}, {110, 4}}, pedalMap, -1, 0, playerMap},
        {kProgramPageFrom1, {{111, 101}, {112, 5}}, pedalMap, -1, 0, playerMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.name);
        State state = devsim::FactoryState();
        state.globals[3] = c.page.offset;
        DeviceRig rig(false, state);
        rig.StartAsTheProgram();
        const bool connected = rig.Connect();
        EXPECT_TRUE(connected);
        if (!connected)
            continue;
        OpenMidiPage(rig, c.page);
        for (const auto& [index, value] : c.playerSets)
            rig.TypeIntoBox(index, value);
        rig.Steps(2);

        c.pedalChange(rig.pedal.MutableState());
        State expected = rig.pedal.State();
        c.written(expected);
        const std::size_t from = rig.sent.size();
        rig.pedal.InjectSettings(c.page.type, rig.nowMs);
        rig.Steps(5);
        EXPECT_EQ(rig.sent.size(), from) << "an unasked dump was answered";
        const auto [playerParam, playerValue] = c.playerSets.back();
        EXPECT_EQ(int(rig.editor->GetParam(playerParam)->CurrentValue()), playerValue)
            << "the player's entry was replaced";
        if (c.pedalParam >= 0) {
            EXPECT_EQ(int(rig.editor->GetParam(c.pedalParam)->CurrentValue()), c.pedalValue);
        }

        (*rig.editor.*c.page.back)();
        rig.Steps(5);
        EXPECT_EQ(rig.pedal.State().ccTable, expected.ccTable);
        EXPECT_EQ(rig.pedal.State().programMap, expected.programMap);
    }
}

// The shown number box of the parameter, or null.
const vx::ui::IVNumberBoxControl* ShownBox(DeviceRig& rig, int index) {
    const vx::ui::IVNumberBoxControl* shown = nullptr;
    rig.editor->Panel().ForEachControlOfParam(index, [&](vx::ui::IControl* control) {
        if (auto* box = dynamic_cast<vx::ui::IVNumberBoxControl*>(control); box && !box->IsHidden())
            shown = shown ? shown : box;
    });
    return shown;
}

std::string ShownText(DeviceRig& rig, int index) {
    const vx::ui::IVNumberBoxControl* box = ShownBox(rig, index);
    return box ? box->GetTextControl()->GetString() : "no box";
}

// A press and release on the box's number that moves nothing.
void PlainClick(DeviceRig& rig, int index) {
    const vx::ui::IVNumberBoxControl* box = ShownBox(rig, index);
    ASSERT_NE(box, nullptr);
    vx::ui::IMouseInfo at;
    at.x = box->GetTextRECT().MW();
    at.y = box->GetTextRECT().MH();
    rig.editor->Panel().OnMouseDown({at});
    rig.editor->Panel().OnMouseUp({at});
}

// A plain click on a MIDI page's box 0.1 s after SETUP, its table coming
// 0.4 s late, at the page's first opening or a later one after the pedal
// changed its table on its own: until the table comes the box shows no number
// and takes no click, then it shows the pedal's, and BACK writes nothing but
// the pedal's table; BACK before the table came writes nothing. A value the
// player types once the table came is written.
TEST(MidiPages, AClickBeforeThePedalsTableCameIsNoEntry) {
    enum class Then { Back, TypeThenBack, BackBeforeTheTable };
    struct Case {
        const MidiPage& page;
        bool later; // opened, read and left with BACK once before
        Then then;
    };
    const Case cases[] = {
        {kCCPage, false, Then::Back},
        {kCCPage, true, Then::Back},
        {kProgramPageFrom0, false, Then::Back},
        {kProgramPageFrom0, true, Then::Back},
        {kCCPage, true, Then::BackBeforeTheTable},
        {kProgramPageFrom0, true, Then::BackBeforeTheTable},
        {kCCPage, true, Then::TypeThenBack},
        {kProgramPageFrom0, true, Then::TypeThenBack},
    };
    const char* thens[] = {", BACK", ", a value typed, BACK", ", BACK before the table came"};
    constexpr const char* kDone = "Finished successfully!";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page.name) +
                     (c.later ? ", a later opening" : ", first opening") + thens[int(c.then)]);
        [&] {
            State state = PedalWithTables(c.page.offset);
            state.programMap[0] = 5;
            DeviceRig rig(false, state);
            rig.StartAsTheProgram();
            ASSERT_TRUE(rig.Connect());
            if (c.later) {
                OpenMidiPage(rig, c.page);
                Back(rig, c.page);
                rig.Steps(5);
                State& pedal = rig.pedal.MutableState();
                pedal.ccTable[2] = 41;
                pedal.programMap[0] = 6;
            }
            rig.editor->OnHostRequestingMessage(2); // Device > Global Settings...
            rig.Steps(5);
            rig.pedal.AddFault(
                {devsim::FaultKind::Delay, {devsim::kEditorGroup, 0x55}, 0, false, 400});
            (*rig.editor.*c.page.open)();
            rig.Step();
            // The MID box, or the preset box of program 0.
            const int index = c.page.type == 1 ? 103 : 110;
            EXPECT_EQ(ShownText(rig, index), "") << "the box shows a number before the table came";
            PlainClick(rig, index);
            State expected = rig.pedal.State();
            const std::size_t from = rig.sent.size();
            const std::ptrdiff_t done = Said(rig, kDone);
            if (c.then == Then::BackBeforeTheTable) {
                (*rig.editor.*c.page.back)();
                rig.Steps(10);
                EXPECT_TRUE(Writes(rig, c.page, from).empty())
                    << "BACK wrote a table it did not read";
                EXPECT_EQ(Said(rig, kDone), done);
            } else {
                const int entry = c.page.type == 1 ? expected.ccTable[2] : expected.programMap[0];
                const std::string pedalText = std::to_string(entry);
                EXPECT_TRUE(rig.RunUntil([&] { return ShownText(rig, index) == pedalText; }, 20))
                    << "the box shows " << ShownText(rig, index) << ", the pedal holds "
                    << pedalText;
                if (c.then == Then::TypeThenBack) {
                    rig.TypeIntoBox(index, 50);
                    (c.page.type == 1 ? expected.ccTable[2] : expected.programMap[0]) = 50;
                }
                (*rig.editor.*c.page.back)();
                EXPECT_TRUE(rig.RunUntil([&] { return Said(rig, kDone) > done; }, 30))
                    << "the write was not confirmed";
                for (const std::vector<int>& written : Writes(rig, c.page, from))
                    EXPECT_EQ(written, Table(expected, c.page)) << "BACK wrote another table";
            }
            EXPECT_EQ(rig.pedal.State().ccTable, expected.ccTable);
            EXPECT_EQ(rig.pedal.State().programMap, expected.programMap);
        }();
    }
}

} // namespace
} // namespace omnar::test
