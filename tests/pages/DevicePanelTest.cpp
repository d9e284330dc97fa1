// The real panel driven by the device core against the simulated pedal:
// status texts, the front groups enabled by the identity reply, and the
// progress display of an IR fetch.

#include "pages/PageNames.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IKeyPress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <regex>

namespace omnar::test {
namespace {

using namespace omnar::pages;

const char* const kFrontGroups[] = {group::kFrontPanel,  group::kBankA,       group::kBankB,
                                    group::kBankAPreMid, group::kBankBPreMid, group::kBankAPostMid,
                                    group::kBankBPostMid};

// The rig with the editor's own layout in place of the device tests' panel,
// started as the program starts.
struct PanelRig {
    explicit PanelRig(devsim::SimState state = devsim::FactoryState())
        : rig(false, std::move(state)) {
        rig.StartAsTheProgram();
    }
    ~PanelRig() { rig.editor->CloseEditor(); }
    vx::ui::ICanvas& Panel() { return *rig.editor->GetGraphics(); }
    int Count(const char* group, bool (vx::ui::IControl::*flag)() const) {
        int n = 0;
        Panel().ForEachControlInGroup(group, [&](vx::ui::IControl* c) { n += (c->*flag)(); });
        return n;
    }
    int Disabled(const char* group) { return Count(group, &vx::ui::IControl::IsDisabled); }
    int Hidden(const char* group) { return Count(group, &vx::ui::IControl::IsHidden); }
    // A left click at the middle of the control with the tag; keys then go there.
    void ClickMiddleOf(int tag) { ClickMiddleOf(*Panel().FindControlByTag(tag)); }
    void ClickMiddleOf(const vx::ui::IControl& control) {
        const vx::ui::IRECT box = control.GetRECT();
        keysAt = {box.MW(), box.MH()};
        vx::ui::IMouseInfo click;
        click.x = keysAt.first;
        click.y = keysAt.second;
        click.ms.L = true;
        Panel().OnMouseDown({click});
        Panel().OnMouseUp({click});
    }
    // One key: its virtual-key code and the character it types (at most four bytes).
    void Press(int vk, const std::string& text = "") {
        vx::IKeyPress key;
        key.VK = vk;
        key.utf8[text.copy(key.utf8, sizeof key.utf8 - 1)] = '\0';
        Panel().OnKeyDown(keysAt.first, keysAt.second, key);
    }
    // The 32 bytes of the pedal's edit buffer that hold the name.
    std::string EditBufferName() const {
        const auto first = rig.pedal.State().editBuffer.begin() + devsim::kPresetNameOffset;
        return std::string(first, first + 32);
    }

    DeviceRig rig;
    std::pair<float, float> keysAt;
};

// Disabled by the layout until a device answers.
const char* const kDisabledAtStart[] = {group::kFrontPanel, group::kBankA, group::kBankAPostMid,
                                        group::kBankB};

TEST(DevicePanel, TheIdentityReplyWritesTheStatusAndEnablesTheFrontPanel) {
    PanelRig p;
    EXPECT_EQ(p.rig.editor->TagText(tag::kStatusVersion), "Connecting to the device...");
    ASSERT_TRUE(p.rig.Connect());
    EXPECT_EQ(p.rig.editor->TagText(tag::kStatusDevice), "DEVICE: Vorlix Quorbel Omnar");
    EXPECT_EQ(p.rig.editor->TagText(tag::kStatusVersion), "VERSION: 1.2");
    EXPECT_TRUE(p.rig.editor->TagText(tag::kStatusSerial).starts_with("SERIAL: OMN-SIM-000001"));
    for (const char* name : kFrontGroups)
        EXPECT_EQ(p.Disabled(name), 0) << name;
}

TEST(DevicePanel, ACorruptedIdentityReplyEnablesNothing) {
    PanelRig p;
    std::vector<int> before;
    for (const char* name : kDisabledAtStart)
        before.push_back(p.Disabled(name));
    p.rig.pedal.AddFault(*devsim::ParseFaultRule("corrupt:55:always").rule);
    // The poll asks again only after the first reply came and was refused.
    ASSERT_TRUE(p.rig.RunUntil(
        [&] {
            const auto asked = p.rig.SentWithCommand(0x0555);
            return std::count_if(asked.begin(), asked.end(),
                                 [](const Bytes& m) { return m[7] == 0x0F; }) >= 2;
        },
        200));
    EXPECT_FALSE(p.rig.editor->mConnected);
    for (std::size_t i = 0; i < std::size(kDisabledAtStart); ++i) {
        EXPECT_GT(before[i], 0) << kDisabledAtStart[i];
        EXPECT_EQ(p.Disabled(kDisabledAtStart[i]), before[i]) << kDisabledAtStart[i];
    }
}

// The parts of an IR dump handed over one by one, as the callback thread would.
TEST(DevicePanel, AnIRFetchShowsItsProgressAndHidesItAtTheEnd) {
    constexpr int kFetched = 3;
    PanelRig p;
    ASSERT_TRUE(p.rig.Connect());
    ASSERT_EQ(p.Hidden(group::kProgress), 4);
    // Asked for; only the dump the test hands over arrives.
    p.rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69").rule);
    p.rig.editor->SendIRDumpRequest(kFetched);
    const std::vector<Bytes> parts =
        devsim::BuildIRDump(kFetched, devsim::SyntheticFactoryIR(kFetched));
    ASSERT_GE(parts.size(), 3u);

    int last = -1;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        p.rig.FeedNow(parts[i]);
        ASSERT_EQ(p.Hidden(group::kProgress), 0) << "part " << i;
        const std::string text = p.rig.editor->TagText(tag::kProgressText);
        ASSERT_TRUE(std::regex_match(text, std::regex("[0-9]{1,2} %"))) << text;
        const int percent = std::stoi(text);
        EXPECT_GE(percent, last);
        last = percent;
        EXPECT_NEAR(p.Panel().FindControlByTag(tag::kProgressKnob)->GetValue(), percent / 100.0,
                    0.01);
    }
    EXPECT_GT(last, 0);
    p.rig.FeedNow(parts.back());
    EXPECT_EQ(p.Hidden(group::kProgress), 4);
    EXPECT_EQ(p.rig.editor->TagText(tag::kProgressText), "100 %");
    EXPECT_TRUE(FileExists(p.rig.home.UserIRFolder() + "004.dat"));
}

// An unsaved edit stays on the panel while an overlay that talks to the
// pedal opens and closes: the panel keeps agreeing with the pedal's edit
// buffer, which still plays the edit, instead of taking the stored slot back.
TEST(DevicePanel, OverlaysKeepThePanelsUnsavedEdits) {
    constexpr int kBulkEnd = 0x055B;
    constexpr int kDumpRequest = 0x0540;
    using Editor = RigEditor;
    const auto set = [](Editor& e, int index, int value) {
        e.SetParamFromNormalised(index, e.GetParam(index)->ToNormalised(value));
    };
    const auto bufferValue = [](const PanelRig& p, int index) {
        return int(
            p.rig.pedal.State().editBuffer[devsim::kPresetValuesOffset + std::size_t(index)]);
    };
    const auto bufferName = [](const PanelRig& p) {
        const auto& buffer = p.rig.pedal.State().editBuffer;
        std::string name(buffer.begin() + devsim::kPresetNameOffset,
                         buffer.begin() + devsim::kPresetNameOffset + 32);
        return name.substr(0, name.find_last_not_of(' ') + 1);
    };
    const auto driveReadout = [](int v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", std::max(1.f, float(v) / 127.f * 100.f));
        return std::string(text);
    };

    struct Edit {
        const char* what;
        std::function<void(PanelRig&)> make;
        std::function<void(PanelRig&)> expectKept;
    };
    const Edit edits[] = {
        {"knob", [&](PanelRig& p) { set(*p.rig.editor, 5, 81); },
         [&](PanelRig& p) {
             EXPECT_EQ(bufferValue(p, 5), 81);
             EXPECT_EQ(int(p.rig.editor->GetParam(5)->CurrentValue()), bufferValue(p, 5));
             EXPECT_EQ(p.rig.editor->TagText(tag::kDrive), driveReadout(bufferValue(p, 5)));
         }},
        {"IR choice", [&](PanelRig& p) { set(*p.rig.editor, 14, 100); },
         [&](PanelRig& p) {
             EXPECT_EQ(bufferValue(p, 14), 100);
             EXPECT_EQ(int(p.rig.editor->GetParam(14)->CurrentValue()), bufferValue(p, 14));
         }},
        {"name",
         [&](PanelRig& p) {
             static_cast<vx::ui::ITextControl*>(p.Panel().FindControlByTag(tag::kPresetName))
                 ->SetString("Slap Tone");
             p.rig.editor->OnPresetNameEdited();
         },
         [&](PanelRig& p) {
             EXPECT_EQ(bufferName(p), "Slap Tone");
             EXPECT_EQ(p.rig.editor->TagText(tag::kPresetName), bufferName(p));
         }},
    };
    struct Overlay {
        const char* what;
        std::function<void(Editor&)> open, close;
        int reports; // global settings reports the pedal sends meanwhile
    };
    const Overlay overlays[] = {
        {"global settings", [](Editor&) {}, [](Editor&) {}, 1},
        {"MIDI program map", [](Editor& e) { e.OnOpenMidiProgramMap(); },
         [](Editor& e) { e.OnMidiProgramBack(); }, 2},
        {"MIDI CC map", [](Editor& e) { e.OnOpenMidiCCMap(); }, [](Editor& e) { e.OnMidiCCBack(); },
         2},
    };
    for (const Overlay& overlay : overlays)
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(overlay.what) + " after an edit of the " + edit.what);
            PanelRig p;
            ASSERT_TRUE(p.rig.Connect());
            edit.make(p); // reaches the pedal ahead of the overlay's requests
            const std::size_t from = p.rig.sent.size();
            p.rig.editor->OnHostRequestingMessage(2); // Device > Global Settings...
            overlay.open(*p.rig.editor);
            ASSERT_TRUE(p.rig.RunUntil(
                [&] { return !p.rig.SentWithCommand(kBulkEnd, from).empty(); }, 100));
            overlay.close(*p.rig.editor);
            p.rig.editor->OnCloseGlobalSettings();
            // Each report ends in BulkEnd; a slot asked for after it has
            // arrived once the dump watchdog is disarmed again.
            ASSERT_TRUE(p.rig.RunUntil(
                [&] {
                    return int(p.rig.SentWithCommand(kBulkEnd, from).size()) >= overlay.reports &&
                           !p.rig.editor->mDumpWaitArmed;
                },
                100));
            EXPECT_TRUE(p.rig.SentWithCommand(kDumpRequest, from).empty())
                << "the stored slot was asked for";
            edit.expectKept(p);
        }
}

// The pedal sends its settings unasked after a change on its own controls:
// the open page shows them and nothing goes back, and the player's next change
// (or BACK) writes the pedal's values with that change, not the ones the page
// held before. A copy with a bad checksum changes nothing.
TEST(DevicePanel, AnOpenSettingsPageTakesThePedalsUnaskedSettings) {
    using Editor = RigEditor;
    using State = devsim::SimState;
    const auto set = [](Editor& e, int index, int value) {
        e.SetParamFromNormalised(index, e.GetParam(index)->ToNormalised(value));
    };
    struct Case {
        const char* what;
        std::uint8_t type;
        const char* page;
        std::function<void(Editor&)> open; // from the global settings page
        std::function<void(State&)> pedalChange;
        int shownParam, shownValue; // a field of the page and its value on the pedal now
        std::function<void(DeviceRig&)> playerChange;
        std::function<void(State&)> written; // the player's change as the pedal keeps it
    };
    const Case cases[] = {
        {"global settings", 0, group::kGlobalSettings, [](Editor&) {},
         [](State& s) {
             s.globals[5] = 16; // MIDI channel 16
             s.globals[8] = 24; // tuner 452 Hz
             s.globals[10] = 2; // detune bb
             s.globals[16] = 1; // cabinet bypass
             s.globals[17] = 1; // safe level
         },
         93, 16, [&](DeviceRig& r) { set(*r.editor, 91, 1); }, // PATCH OFFSET 1-128
         [](State& s) { s.globals[3] = 1; }},
        {"MIDI CC map", 1, group::kMidiCC, [](Editor& e) { e.OnOpenMidiCCMap(); },
         [](State& s) {
             s.ccTable[0] = 20;
             s.ccTable[4] = 91;
         },
         101, 20,
         [](DeviceRig& r) {
             r.TypeIntoBox(103, 50); // MID
             r.editor->OnMidiCCBack();
         },
         [](State& s) { s.ccTable[2] = 50; }},
        {"MIDI program map", 2, group::kMidiProgramOffset0,
         [](Editor& e) { e.OnOpenMidiProgramMap(); },
         [](State& s) {
             s.programMap[0] = 77;
             s.programMap[100] = 3;
         },
         110, 77, // the box shows the entry of program 0
         [](DeviceRig& r) {
             r.TypeIntoBox(109, 100);
             r.TypeIntoBox(110, 4);
             r.editor->OnMidiProgramBack();
         },
         [](State& s) { s.programMap[100] = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State state = devsim::FactoryState();
        // The globals carry the played preset's values 33..35, which a write
        // of the panel's values sends back.
        for (std::size_t i = 0; i < 3; ++i)
            state.globals[11 + i] = state.editBuffer[devsim::kPresetValuesOffset + 33 + i];
        PanelRig p(state);
        DeviceRig& rig = p.rig;
        ASSERT_TRUE(rig.Connect());
        rig.editor->OnHostRequestingMessage(2); // Device > Global Settings...
        c.open(*rig.editor);
        rig.Steps(5);
        const double before = rig.editor->GetParam(c.shownParam)->CurrentValue();

        c.pedalChange(rig.pedal.MutableState());
        State expected = rig.pedal.State();
        c.written(expected);
        const std::size_t from = rig.sent.size();
        Bytes corrupted = *rig.pedal.SettingsReply(c.type);
        corrupted[265] ^= 0x01;
        rig.pedal.InjectRaw(corrupted, rig.nowMs);
        rig.Steps(5);
        EXPECT_EQ(rig.editor->GetParam(c.shownParam)->CurrentValue(), before)
            << "a dump with a bad checksum was taken";
        rig.pedal.InjectSettings(c.type, rig.nowMs);
        rig.Steps(5);
        EXPECT_EQ(rig.sent.size(), from) << "an unasked dump was answered";
        EXPECT_EQ(int(rig.editor->GetParam(c.shownParam)->CurrentValue()), c.shownValue);
        const vx::IParam& param = *rig.editor->GetParam(c.shownParam);
        const double shown = param.ToNormalised(param.CurrentValue());
        int fields = 0;
        p.Panel().ForEachControlInGroup(c.page, [&](vx::ui::IControl* control) {
            if (control->GetParamIdx() != c.shownParam)
                return;
            ++fields;
            EXPECT_FALSE(control->IsHidden());
            EXPECT_EQ(control->GetValue(), shown) << "the page shows an old value";
        });
        EXPECT_EQ(fields, 1);

        c.playerChange(rig);
        rig.RunUntil(
            [&] {
                const State& now = rig.pedal.State();
                return now.globals == expected.globals && now.ccTable == expected.ccTable &&
                       now.programMap == expected.programMap;
            },
            100);
        EXPECT_EQ(rig.pedal.State().globals, expected.globals);
        EXPECT_EQ(rig.pedal.State().ccTable, expected.ccTable);
        EXPECT_EQ(rig.pedal.State().programMap, expected.programMap);
    }
}

// IR 12 lives on the pedal only: chosen for slot 7 from the list the LIST
// button opens, it is fetched, and the slot's row takes its name, also when
// the list was closed before the IR arrived.
TEST(DevicePanel, APedalIRChosenFromTheListNamesTheSlot) {
    const std::string name = "Slap Cab Twelve";
    devsim::SimState state = devsim::FactoryState();
    devsim::IRImage ir = devsim::BlankIRImage();
    std::copy(name.begin(), name.end(), ir.begin() + devsim::kIRNameOffset);
    state.userIRs[12] = ir;
    PanelRig p(state);
    ASSERT_TRUE(p.rig.Connect());
    RigEditor& editor = *p.rig.editor;
    editor.SetParamFromNormalised(40, 1.0); // slot 7 plays a user IR
    const vx::ui::IRECT list = p.Panel().FindControlByTag(tag::kIRListSlot7)->GetRECT();
    // A click through the panel's dispatch; a button's work runs once its
    // splash has ended.
    const auto click = [&](float x, float y) {
        const int hit = p.Panel().HitTestControlList(false, x, y);
        ASSERT_GE(hit, 0);
        vx::ui::IMouseInfo info;
        info.x = x;
        info.y = y;
        info.ms.L = true;
        p.Panel().OnMouseDown({info});
        p.Panel().OnMouseUp({info});
        p.Panel().GetControl(hit)->OnAnimationFinished();
    };
    // The names the list asks for, not those the connection asked: slot 7
    // now plays IR 0, which the library lacks, and its fetch may still go
    // out after the click; it does not hold the choice up.
    const std::size_t opened = p.rig.sent.size();
    click(list.MW(), list.MH());
    ASSERT_TRUE(
        p.rig.RunUntil([&] { return !p.rig.SentWithCommand(0x056A, opened).empty(); }, 100));
    const std::size_t from = p.rig.sent.size();
    click(610, 550 + 30 * 12 + 14); // the left column's row 13: IR 12
    // The pedal acknowledges the MSB, the LSB follows, and the editor asks for
    // the IR it lacks; the list is then closed, while the IR is on its way.
    ASSERT_TRUE(p.rig.RunUntil(
        [&] {
            const auto asked = p.rig.SentWithCommand(0x0569, from);
            return !asked.empty() && asked.back()[7] == 0 && asked.back()[8] == 12;
        },
        100));
    click(765, 700); // the dark panel between the columns
    EXPECT_EQ(p.Hidden(group::kCustomIR), 37) << "the list stayed open";
    EXPECT_TRUE(p.rig.RunUntil([&] { return editor.TagText(74) == name; }, 200))
        << "slot 7 reads \"" << editor.TagText(74) << '"';
    EXPECT_EQ(editor.mUserIRNumberA, 12);
}

// A name typed into the panel's entry keeps to what the pedal stores: the
// accented letters made plain, the rest refused, no more than 32 characters;
// the panel, the bytes the pedal gets and the stored library file agree.
TEST(DevicePanel, ATypedNameIsWhatThePedalAndTheLibraryKeep) {
    const std::string kept = "Cafe Grosse - a very long name i";
    PanelRig p;
    ASSERT_TRUE(p.rig.Connect());
    p.ClickMiddleOf(tag::kPresetName);
    const std::string typed = "Café Größe – a very long name indeed, and more";
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t n = 1;
        while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80)
            ++n;
        const unsigned char lead = static_cast<unsigned char>(typed[i]);
        p.Press(lead < 0x80 ? std::toupper(lead) : 0, typed.substr(i, n));
        i += n;
    }
    p.Press(13, "\r"); // Return

    EXPECT_EQ(p.rig.editor->TagText(tag::kPresetName), kept);
    const auto nameIn = [](auto first) { return std::string(first, first + 32); };
    ASSERT_TRUE(p.rig.RunUntil([&] { return p.EditBufferName() == kept; }, 20))
        << "the pedal's edit buffer reads \"" << p.EditBufferName() << '"';

    // SAVE twice stores the edit buffer into the shown slot; its dump fills the library.
    for (int i = 0; i < 4; ++i)
        p.rig.editor->OnFootswitch(tag::kSaveButton);
    const std::string file = p.rig.PresetFile(p.rig.editor->mPresetNumber);
    EXPECT_TRUE(p.rig.RunUntil(
        [&] {
            const Bytes stored = ReadFile(file);
            return stored.size() == 256 &&
                   nameIn(stored.begin() + devsim::kPresetNameOffset) == kept;
        },
        50))
        << "the library's file does not hold the name";
}

// EXPORT names the preset after its file: SAVE, SAVE then stores the name
// the panel shows, made plain as a typed one is.
TEST(DevicePanel, AnExportedNameIsWhatASaveStores) {
    const struct {
        const char* file;
        std::string shown;
    } cases[] = {{"New Name", "New Name"}, {"Café Größe", "Cafe Grosse"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PanelRig p;
        RigEditor& editor = *p.rig.editor;
        ASSERT_TRUE(p.rig.Connect());
        ASSERT_NE(editor.TagText(tag::kPresetName), c.shown);
        editor.Panel().fileDialogAnswers.push_back(p.rig.home.Folder() + "/" + c.file + ".z3p");
        editor.OnExportPresetButton();
        EXPECT_EQ(editor.TagText(tag::kPresetName), c.shown);

        for (int i = 0; i < 4; ++i)
            editor.OnFootswitch(tag::kSaveButton);
        const int slot = editor.mPresetNumber;
        const std::string kept = c.shown + std::string(32 - c.shown.size(), ' ');
        const auto storedName = [&] {
            const auto first =
                p.rig.pedal.State().presets[std::size_t(slot)].begin() + devsim::kPresetNameOffset;
            return std::string(first, first + 32);
        };
        EXPECT_TRUE(p.rig.RunUntil([&] { return storedName() == kept; }, 50))
            << "the pedal stored \"" << storedName() << '"';
        EXPECT_EQ(editor.TagText(tag::kPresetName), c.shown);
    }
}

// SAVE, then a row of the list: the pedal stores its edit buffer in that
// slot and answers with the slot's dump, which becomes the slot's library
// file and names its row however late it comes: at any point of the blink,
// after the blink ended, or after a second row was stored meanwhile.
TEST(DevicePanel, AStoreFromTheListReachesTheLibraryWhenItsReplyComes) {
    struct Case {
        std::string what;
        int stepsBeforeReply;
        std::vector<int> rows;
    };
    std::vector<Case> cases;
    for (int steps = 0; steps <= 8; ++steps)
        cases.push_back({"during the blink, step " + std::to_string(steps), steps, {9}});
    cases.push_back({"as the blink ends", 16, {9}});
    cases.push_back({"after the blink ended", 17, {9}});
    cases.push_back({"long after the blink", 40, {9}});
    cases.push_back({"a second store before the replies", 1, {9, 12}});
    cases.push_back({"a second store, the replies late", 20, {9, 12}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig p;
        DeviceRig& rig = p.rig;
        ASSERT_TRUE(rig.Connect());
        rig.EditParam(0); // the edit buffer holds what no slot holds
        std::vector<Bytes> before;
        for (const int row : c.rows)
            before.push_back(ReadFile(rig.PresetFile(row)));
        // The pedal's answers wait from the store on.
        rig.pedal.AddFault(*devsim::ParseFaultRule("hold:50").rule);
        const std::size_t from = rig.sent.size();
        for (int i = 0; i < 2; ++i)
            rig.editor->OnFootswitch(tag::kSaveButton);
        for (const int row : c.rows)
            p.ClickMiddleOf(*rig.editor->mPresetRows[std::size_t(row)]);
        std::vector<int> stored;
        // Each store goes once the pedal answered alone who it is.
        rig.RunUntil(
            [&] {
                stored.clear();
                for (const Bytes& m : rig.SentWithCommand(0x0550, from))
                    if (m[7] == 18)
                        stored.push_back(m[8]);
                return stored.size() >= c.rows.size();
            },
            10);
        EXPECT_EQ(stored, c.rows) << "the clicks stored other slots";
        if (stored != c.rows)
            continue;
        rig.Steps(c.stepsBeforeReply);
        rig.pedal.Release();
        const auto written = [&](int row) {
            const auto& held = rig.pedal.State().presets[std::size_t(row)];
            return ReadFile(rig.PresetFile(row)) == Bytes(held.begin(), held.end());
        };
        EXPECT_TRUE(
            rig.RunUntil([&] { return std::all_of(c.rows.begin(), c.rows.end(), written); }, 20));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const int row = c.rows[i];
            EXPECT_TRUE(written(row)) << "slot " << row << "'s file kept what it held";
            EXPECT_TRUE(ReadFile(rig.PresetFile(row)) != before[i])
                << "slot " << row << " unchanged";
            const auto& held = rig.pedal.State().presets[std::size_t(row)];
            std::string name(held.begin() + devsim::kPresetNameOffset,
                             held.begin() + devsim::kPresetNameOffset + 32);
            name.erase(name.find_last_not_of(' ') + 1);
            EXPECT_NE(
                std::string(rig.editor->mPresetRows[std::size_t(row)]->GetString()).find(name),
                std::string::npos)
                << "slot " << row << "'s row";
        }
    }
}

// Tab and Shift+Tab leave the name as typed: no blank reaches the panel or the pedal.
TEST(DevicePanel, TabKeysTypeNothingIntoTheName) {
    PanelRig p;
    ASSERT_TRUE(p.rig.Connect());
    p.ClickMiddleOf(tag::kPresetName);
    p.Press('A', "A");
    p.Press(9, "\t"); // Tab
    p.Press('B', "b");
    // Shift+Tab as the panel's view hands it over: no key code, the back-tab character.
    p.Press(0, "\x19");
    p.Press('C', "c");
    p.Press(13, "\r"); // Return
    EXPECT_EQ(p.rig.editor->TagText(tag::kPresetName), "Abc");
    EXPECT_TRUE(
        p.rig.RunUntil([&] { return p.EditBufferName() == "Abc" + std::string(29, ' '); }, 20))
        << "the pedal's edit buffer reads \"" << p.EditBufferName() << '"';
}

// The pedal pads a name with blanks to 32 bytes; the entry shows the name
// alone, so End then a letter adds it after the name, and the pedal gets
// the name padded again.
TEST(DevicePanel, TheNameEntryHoldsTheNameWithoutThePedalsPadding) {
    const std::string full = "Thirty-Two Letters Fill The Name";
    const struct {
        const char* what;
        std::string received; // the pedal's 32 bytes
        std::string shown;    // the entry's text after End and X
        std::string sent;     // what the pedal's edit buffer then holds
    } rows[] = {
        {"a short name", "Preset 002" + std::string(22, ' '), "Preset 002X",
         "Preset 002X" + std::string(21, ' ')},
        {"a full name", full, full, full},
        {"a blank name", std::string(32, ' '), "X", "X" + std::string(31, ' ')},
    };
    constexpr int kEnd = 35;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        devsim::SimState state = devsim::FactoryState();
        for (auto* image : {&state.editBuffer, &state.presets[std::size_t(state.currentSlot)]})
            std::copy(row.received.begin(), row.received.end(),
                      image->begin() + devsim::kPresetNameOffset);
        PanelRig p(state);
        ASSERT_TRUE(p.rig.Connect());
        p.ClickMiddleOf(tag::kPresetName);
        p.Press(kEnd);
        p.Press('X', "X");
        p.Press(13, "\r"); // Return
        EXPECT_EQ(p.rig.editor->TagText(tag::kPresetName), row.shown);
        EXPECT_TRUE(p.rig.RunUntil([&] { return p.EditBufferName() == row.sent; }, 20))
            << "the pedal's edit buffer reads \"" << p.EditBufferName() << '"';
    }
}

} // namespace
} // namespace omnar::test
