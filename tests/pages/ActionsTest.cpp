// The panel's buttons: footswitches, radios, the file buttons, the device
// and overlay buttons and the global settings with its MIDI map pages.

#include "controls/ITextControl.h"
#include "pages/PageNames.h"
#include "pages/PageStyles.h"
#include "tests/pages/EditFixture.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

namespace omnar::test {
namespace {

using namespace omnar::pages;
using Sent = std::vector<std::string>;

// Adds to EditFixture the player's gestures on the panel: footswitch clicks, typed text, the name
// a file dialog last proposed and a count of files in a folder.
class ActionsTest : public EditFixture {
protected:
    // A footswitch click: the press, then the release.
    void Click(int tag) {
        // The same handler takes both halves of the click, so two calls leave the switch released.
        // PresetUpWrapsAndSelectsOnRelease shows that the first call only changes the display and
        // the second one sends.
        editor->OnFootswitch(tag);
        editor->OnFootswitch(tag);
    }
    void SetText(int tag, const std::string& text) {
        // The tag must name a control that really is an ITextControl, since the cast is not
        // checked.
        static_cast<vx::ui::ITextControl*>(Tag(tag))->SetString(text.c_str());
    }
    std::string Proposal() {
        return Panel().fileDialogStartNames.empty() ? "<none>"
                                                    : Panel().fileDialogStartNames.back();
    }
    int FilesIn(const std::string& folder) {
        // Every entry counts, files and folders alike, without recursing. directory_iterator
        // throws if the folder does not exist, which fails the test.
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }
};

TEST_F(ActionsTest, PresetUpWrapsAndSelectsOnRelease) {
    Connect();
    // Parameter 91 is the patch offset. The display adds it to the preset number, while the
    // message sent keeps the bare number, the same in both rounds.
    for (const auto& [offset, shown] : {std::pair{0, "00"}, {1, "01"}}) {
        Set(91, offset);
        // Drains what setting the offset sent, so the checks below see only the footswitch's
        // messages.
        TakeSent();
        // At the top preset one step up wraps: 127 + 1 gives 0, shown as 00 with offset 0 and as
        // 01 with offset 1.
        editor->mPresetNumber = 127;
        editor->OnFootswitch(tag::kFootswitchUp);
        EXPECT_EQ(TagText(tag::kPresetDisplay), shown);
        EXPECT_EQ(Tag(tag::kFootswitchUp)->GetValue(), 1.0);
        // The press alone only changes the display and lights the switch; nothing goes until the
        // release.
        EXPECT_TRUE(TakeSent().empty());
        editor->OnFootswitch(tag::kFootswitchUp);
        EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 23 0C 00 F7"});
    }
    // The loop left the preset at 0, so one step down wraps to the top.
    Click(tag::kFootswitchDown);
    EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 23 0C 7F F7"});
}

TEST_F(ActionsTest, SaveChoosesATargetSilentlyThenStoresIt) {
    Connect();
    editor->mPresetNumber = 10;
    // The first Save enters target mode, in which the footswitches move the store's target and
    // recall nothing.
    Click(tag::kSaveButton);
    EXPECT_TRUE(editor->mStorePending);
    // Up once and down twice only move the target; nothing is sent while choosing.
    Click(tag::kFootswitchUp);
    Click(tag::kFootswitchDown);
    Click(tag::kFootswitchDown);
    EXPECT_TRUE(TakeSent().empty());
    // The second Save confirms the target, but only the who-answers question goes now.
    Click(tag::kSaveButton);
    // Every pedal on the ports would take the store: who answers is asked
    // first, and the store follows one pedal's answer (GatedWritesTest).
    EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 55 0C 0F F7"});
    EXPECT_TRUE(editor->mBlinkStopArmed);
}

TEST_F(ActionsTest, SaveWithoutADeviceEndsTheTargetMode) {
    // With no device the second Save has nothing to store to and only clears mStorePending.
    Click(tag::kSaveButton);
    Click(tag::kSaveButton);
    EXPECT_FALSE(editor->mStorePending);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ActionsTest, SelectBrowsesThenRecallsTheShownPreset) {
    Connect();
    editor->mPresetNumber = 3;
    // Select enters browse mode. Up moves the shown preset on from 3 and sends nothing, and the
    // second Select recalls what is shown, not preset 3.
    Click(tag::kFootswitchSelect);
    EXPECT_TRUE(editor->mRecallPending);
    Click(tag::kFootswitchUp);
    EXPECT_TRUE(TakeSent().empty());
    Click(tag::kFootswitchSelect);
    EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 23 0C 04 F7"});
    EXPECT_FALSE(editor->mRecallPending);
}

// Without a device the switch goes to no pedal, as no write does.
TEST_F(ActionsTest, TheKnobBankSwitchesEvenWithoutADevice) {
    // Bank B is taken and shown at once even without a device; nothing is sent since no pedal is
    // linked.
    Click(tag::kFootswitchBank);
    EXPECT_EQ(TakeSent(), Sent{});
    EXPECT_TRUE(editor->mKnobBankB);
    EXPECT_FALSE(Tag(tag::kFilterLed)->IsHidden());
    EXPECT_FALSE(Tag(tag::kRedBackground)->IsHidden());
    // The click's release leaves the switch drawn up, though the bank stays B.
    EXPECT_EQ(Tag(tag::kFootswitchBank)->GetValue(), 0.0);
    Connect();
    // Once linked, the second click goes back to bank A, hiding the filter LED and the red
    // background again, and this time the switch is sent.
    Click(tag::kFootswitchBank);
    EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 50 0C 13 00 F7"});
    EXPECT_TRUE(Tag(tag::kFilterLed)->IsHidden());
    EXPECT_TRUE(Tag(tag::kRedBackground)->IsHidden());
}

TEST_F(ActionsTest, AnAmpModelMarksItselfAndBringsItsValues) {
    const int mid = Value(12);
    Set(12, 20);
    // Radio 1 is cleared first, so the check below shows that OnAmpRadio itself marks its radio.
    Tag(tag::kAmpRadio0 + 1)->SetValue(0.0);
    editor->OnAmpRadio(1);
    EXPECT_EQ(Tag(tag::kAmpRadio0 + 1)->GetValue(), 1.0);
    // Model 1 brings its own values: parameter 12 goes from 20 to 64, parameter 1 to 26, and
    // mPreMidMode becomes 1.
    EXPECT_EQ(Value(12), 64);
    EXPECT_EQ(Value(1), 26);
    EXPECT_EQ(editor->mPreMidMode, 1);
    Set(12, 20);
    editor->OnAmpRadio(3);
    // Choosing model 3 moves the mark off radio 1, leaves parameter 12 at the 20 set just before
    // and sets mPreMidMode back to 0.
    EXPECT_EQ(Tag(tag::kAmpRadio0 + 1)->GetValue(), 0.0);
    EXPECT_EQ(Tag(tag::kAmpRadio0 + 3)->GetValue(), 1.0);
    EXPECT_EQ(Value(12), 20);
    EXPECT_EQ(editor->mPreMidMode, 0);
    (void)mid;
}

TEST_F(ActionsTest, ConnectedAModelSendsOneDumpAndAMarkedPressNothing) {
    Connect();
    editor->OnAmpRadio(4);
    const Sent sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Each byte is two hex digits plus a separating blank, with none after the last. So a dump of
    // 267 bytes is 267 × 3 − 1 = 800 characters.
    EXPECT_EQ(sent[0].size(), 267u * 3 - 1);
    editor->OnAmpRadio(4); // now marked
    editor->OnReverbRadio(2);
    editor->OnReverbRadio(2);
    // The three presses send one message in all; a press on a model already marked is meant to
    // send none.
    EXPECT_EQ(TakeSent().size(), 1u);
}

TEST_F(ActionsTest, ReverbTypesFiveAndSixShowTheirDecayOnlyOnTheAmbiencePage) {
    // The decay controls count as shown only when no control of the ambience time group is hidden.
    const auto decayShown = [this] { return HiddenIn(group::kAmbienceTime) == 0; };
    editor->ShowAmbience();
    // The radio's index is not the stored value: types 5 and 6 both store 5 in parameter 19, and
    // type 0 stores 3.
    editor->OnReverbRadio(5);
    EXPECT_TRUE(decayShown());
    EXPECT_EQ(Value(19), 5);
    editor->OnReverbRadio(0);
    EXPECT_FALSE(decayShown());
    EXPECT_EQ(Value(19), 3);
    // On the gate page the decay stays hidden even for type 6, which shows it on the ambience
    // page.
    editor->ShowGate();
    editor->OnReverbRadio(6);
    EXPECT_EQ(Value(19), 5);
    EXPECT_EQ(HiddenIn(group::kAmbienceTime), int(Group(group::kAmbienceTime).size()));
}

TEST_F(ActionsTest, ReconnectUnlinksAndWaitsTheSameTwice) {
    Connect();
    // A second reconnect must leave exactly the state of the first: unlinked, polling, bank A
    // disabled and every progress control hidden, with nothing sent.
    for (int round = 0; round < 2; ++round) {
        editor->OnReconnectButton();
        EXPECT_FALSE(editor->mConnected);
        EXPECT_TRUE(editor->mPollEnabled);
        EXPECT_EQ(TagText(tag::kStatusVersion), "Connecting to the device...");
        EXPECT_EQ(DisabledIn(group::kBankA), int(Group(group::kBankA).size()));
        EXPECT_EQ(HiddenIn(group::kProgress), int(Group(group::kProgress).size()));
    }
    EXPECT_TRUE(TakeSent().empty());
}

// The dump's 32-byte name field: cut, blank-padded, bytes above 7F as '?'.
TEST_F(ActionsTest, AnEditedNameGoesInTheDumpCutAndPadded) {
    Connect();
    // Builds the hex that a name field would have: size blank bytes, the text's first bytes copied
    // over them and any byte from 0x80 up written as '?'.
    const auto field = [](std::string text, std::size_t size) {
        std::vector<uint8_t> bytes(size, ' ');
        for (std::size_t i = 0; i < std::min(size, text.size()); ++i)
            bytes[i] = uint8_t(text[i]) >= 0x80 ? '?' : uint8_t(text[i]);
        return HexBytes(bytes);
    };
    const std::string longName(40, 'x');
    const struct {
        std::string typed;
        std::string expected;
        // The 33-byte form must be absent: for "abc" it is one blank more, for the 40 x's one x
        // more, so its absence shows the field ends at 32 bytes. The two-byte é becomes two '?',
        // and its raw first byte must appear nowhere.
        std::string absent;
    } cases[] = {{"abc", field("abc", 32), field("abc", 33)},
                 {longName, field(longName, 32), field(longName, 33)},
                 {"\xC3\xA9", field("\xC3\xA9", 32), "C3"}};
    for (const auto& c : cases) {
        SetText(tag::kPresetName, c.typed);
        editor->OnPresetNameEdited();
        const Sent sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u) << c.typed;
        // The control keeps the text as typed; only the dump cuts and replaces it.
        EXPECT_EQ(TagText(tag::kPresetName), c.typed);
        EXPECT_NE(sent[0].find(c.expected), std::string::npos) << c.typed;
        EXPECT_EQ(sent[0].find(c.absent), std::string::npos) << c.typed;
    }
}

TEST_F(ActionsTest, FirmwareIsChosenOnceAndNotDisturbedWhileItGoes) {
    Connect();
    editor->OnUpdateFirmwareButton(); // cancelled
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_FALSE(editor->mFirmwarePrepared);
    const std::string path = dataHome.Folder() + "/fw.bin";
    WriteFile(path, Bytes(1000, 0x11));
    Panel().fileDialogAnswers.push_back(path);
    // With a path queued the dialog picks fw.bin, and the update goes only after one pedal has
    // answered alone.
    editor->OnUpdateFirmwareButton();
    AnswerAlone(*editor);
    EXPECT_TRUE(editor->mFirmwarePrepared);
    // Asked who answers first, then the loader's enter.
    EXPECT_EQ(TakeSent().size(), 2u);
    // A second path is queued but must stay unused: while the update goes, neither the button nor
    // closing the page acts, so the link stays and nothing is sent.
    Panel().fileDialogAnswers.push_back(path);
    editor->OnUpdateFirmwareButton();
    editor->OnCloseFirmwarePage();
    EXPECT_EQ(Panel().fileDialogAnswers.size(), 1u);
    EXPECT_TRUE(editor->mConnected);
    EXPECT_TRUE(TakeSent().empty());
}

// FIRMWARE HELP opens the manual; with nothing to show it, a box says where it is.
TEST_F(ActionsTest, FirmwareHelpWithoutAViewerNamesTheManualsPath) {
    vx::ui::IURLControl* help = nullptr;
    // The help link is the firmware group's URL control; if there are several, the last one is
    // used.
    for (vx::ui::IControl* c : Group(group::kFirmwareUpdate))
        if (auto* link = dynamic_cast<vx::ui::IURLControl*>(c))
            help = link;
    ASSERT_NE(help, nullptr);
    for (const bool opens : {true, false}) {
        Panel().browserOpens = opens;
        const std::size_t before = Panel().CallsStartingWith("RunMessageBox ").size();
        // Clicks the middle of the link. When the browser opens, no box appears; when it cannot,
        // exactly one new box does.
        help->OnMouseDown(help->GetRECT().MW(), help->GetRECT().MH(), {});
        const std::vector<std::string> boxes = Panel().CallsStartingWith("RunMessageBox ");
        ASSERT_EQ(boxes.size(), before + (opens ? 0 : 1)) << "opens " << opens;
    }
    const std::string box = Panel().CallsStartingWith("RunMessageBox ").back();
    EXPECT_NE(box.find("No program to show PDF files"), std::string::npos) << box;
    // The path must not be empty, or finding it in the box would prove nothing.
    EXPECT_FALSE(OmnarControl::ManualPath().empty());
    EXPECT_NE(box.find(OmnarControl::ManualPath()), std::string::npos) << box;
}

TEST_F(ActionsTest, ClosingTheFirmwarePageUnlinksAndRestoresTheMainControls) {
    Connect();
    // Every main control is disabled first, so the close must re-enable each one.
    Panel().ForEachControlInGroup(group::kMain, [](vx::ui::IControl* c) { c->SetDisabled(true); });
    // With no update under way, closing the page unlinks and turns polling on, unlike in
    // FirmwareIsChosenOnceAndNotDisturbedWhileItGoes.
    editor->OnCloseFirmwarePage();
    EXPECT_FALSE(editor->mConnected);
    EXPECT_TRUE(editor->mPollEnabled);
    EXPECT_EQ(DisabledIn(group::kMain), 0);
    EXPECT_EQ(HiddenIn(group::kFirmwareUpdate), int(Group(group::kFirmwareUpdate).size()));
}

TEST_F(ActionsTest, OverlaysCloseAndTheCustomListForgetsItsHighlight) {
    Panel().ForEachControlInGroup(group::kCustomIR, [](vx::ui::IControl* c) { c->Hide(false); });
    Panel().ForEachControlInGroup(group::kAbout, [](vx::ui::IControl* c) { c->Hide(false); });
    // Row 3 is given another colour so that restoring the laid-out colour on close can be seen.
    editor->mIRListRows[3]->SetTextColor(vx::ui::IColor(255, 200, 200, 200));
    editor->mUserIRFocusA = editor->mUserIRFocusB = true;
    editor->OnCloseCustomIRList();
    editor->OnCloseAbout();
    EXPECT_EQ(HiddenIn(group::kCustomIR), int(Group(group::kCustomIR).size()));
    EXPECT_EQ(HiddenIn(group::kAbout), int(Group(group::kAbout).size()));
    for (const vx::ui::ITextControl* row : editor->mIRListRows)
        EXPECT_EQ(row->GetText().FGColor, kIRListRowColor); // as laid out
    EXPECT_FALSE(editor->mUserIRFocusA || editor->mUserIRFocusB);
}

TEST_F(ActionsTest, GlobalSettingsCloseAndOpenTheMapChosenByPatchOffset) {
    editor->mPollEnabled = false;
    editor->OnCloseGlobalSettings();
    EXPECT_TRUE(editor->mPollEnabled);
    for (const auto& [offset, shown, hidden] :
         {std::tuple{0, group::kMidiProgramOffset0, group::kMidiProgramOffset1},
          {1, group::kMidiProgramOffset1, group::kMidiProgramOffset0}}) {
        // The patch offset decides which of the two program map pages opens; the other stays fully
        // hidden, while the request sent is the same.
        Set(91, offset);
        TakeSent();
        editor->OnOpenMidiProgramMap();
        EXPECT_EQ(HiddenIn(shown), 0) << offset;
        EXPECT_EQ(HiddenIn(hidden), int(Group(hidden).size())) << offset;
        EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 55 0C 02 F7"});
        editor->OnMidiProgramBack();
        TakeSent();
    }
    editor->OnOpenMidiCCMap();
    EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 55 0C 01 F7"});
}

// The pedal's map reaches the boxes, not only the parameters: a box left at
// its old number would write that number back over the pedal's entry.
TEST_F(ActionsTest, ThePedalsProgramMapShowsInTheBoxes) {
    Connect();
    editor->OnOpenMidiProgramMap(); // asks for the pedal's map
    std::array<int, 128> map{};
    for (int i = 0; i < 128; ++i)
        map[std::size_t(i)] = i == 0 ? 5 : i;
    TakePedalsProgramMap(map);
    EXPECT_EQ(editor->mProgramMap[0], 5);
    const vx::ui::ICanvas& canvas = *editor->GetGraphics();
    // Entry 0 counts as 5 from 0 and as 6 from 1.
    EXPECT_EQ(canvas.FindControlByParam(110)->GetValue(), 5 / 127.0);
    EXPECT_EQ(canvas.FindControlByParam(112)->GetValue(), 5 / 127.0);
    EXPECT_EQ(Value(112), 6);
}

// With no pedal connected a reset agreed to goes nowhere and the library
// stays: it is said (a pedal's reset and the library's clearing are in
// GatedWritesTest).
TEST_F(ActionsTest, ResetsAskFirstAndWithoutAPedalSendAndClearNothing) {
    const std::string slot = dataHome.PresetsFolder() + "/001.dat";
    const std::string said = "RunMessageBox The factory reset was not sent: the pedal is not "
                             "connected.";
    const struct {
        int type;
        bool cancel;
    } cases[] = {{0, true}, {2, false}, {0, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.cancel ? ", cancelled" : ""));
        // The slot is rewritten each round, so a library cleared in any round would show.
        WriteFile(slot, Bytes(10, 1));
        Panel().ClearCalls();
        if (c.cancel)
            Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
        editor->OnFactoryResetButton(c.type);
        EXPECT_TRUE(FileExists(slot));
        EXPECT_EQ(TakeSent(), Sent{});
        const auto boxes = Panel().CallsStartingWith("RunMessageBox ");
        EXPECT_EQ(boxes.size(), c.cancel ? 1u : 2u);
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [&](const std::string& box) { return box.starts_with(said); }),
                  c.cancel ? 0 : 1);
    }
}

// BACK with nothing touched writes the map the pedal sent.
TEST_F(ActionsTest, BackFromTheProgramMapSendsItWithItsChecksum) {
    const struct {
        int fill; // -1: entry i = i
        const char* tail;
    } cases[] = {{-1, "3F 40 F7"}, {0, "00 00 F7"}, {127, "7F 00 F7"}};
    Connect();
    for (const auto& c : cases) {
        editor->OnOpenMidiProgramMap();
        std::array<int, 128> map{};
        for (int i = 0; i < 128; ++i)
            map[std::size_t(i)] = c.fill < 0 ? i : c.fill;
        TakePedalsProgramMap(map);
        // Drains the map request so the next check sees only what BACK sends.
        TakeSent();
        editor->OnMidiProgramBack();
        // Asked who answers first: the map goes once one pedal answered alone.
        EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 55 0C 0F F7"});
        AnswerAlone(*editor);
        const Sent sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].starts_with("F0 00 51 21 05 52 0C 02"));
        EXPECT_TRUE(sent[0].ends_with(c.tail)) << c.fill;
    }
    EXPECT_EQ(HiddenIn(group::kGlobalSettings), 0);
}

TEST_F(ActionsTest, SettingsSendTheGlobalDumpUnlessApplied) {
    Connect();
    // Each of these settings first asks who answers, then sends the global dump once one pedal has
    // answered alone; 91, the patch offset, and 94 are left out.
    for (int index : {89, 90, 92, 93, 95, 96, 97, 98, 99, 100}) {
        Set(index, 1);
        EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 55 0C 0F F7"}) << index;
        AnswerAlone(*editor);
        const Sent sent = TakeSent();
        EXPECT_EQ(sent.size(), 1u) << index;
        // Skips indexing sent[0] when the count was wrong, so one bad setting is reported without
        // a crash.
        if (sent.size() != 1u)
            continue;
        EXPECT_TRUE(sent[0].starts_with("F0 00 51 21 05 52 0C 00")) << index;
    }
    // Nothing is drained after 94, so the empty check below also shows that setting 94 sends
    // nothing.
    Set(94, 1);
    // While values are being applied, a change such as 89 sends nothing, even when connected.
    editor->mApplyingValues = true;
    Set(89, 0);
    EXPECT_TRUE(TakeSent().empty());
}

// The player's number in a preset box is the map's entry; the program's
// own setting of a box, turned to another entry, leaves the map as it is.
TEST_F(ActionsTest, TheProgramMapPagesEditTheMap) {
    editor->mProgramMap[4] = 9;
    // Box 109 picks preset 4 on the page counting from 0, and box 110 shows that entry, 9.
    Type(109, 4);
    EXPECT_EQ(Value(110), 9);
    // Typing 20 in the entry box writes map[4] directly.
    Type(110, 20);
    EXPECT_EQ(editor->mProgramMap[4], 20);
    // Box 111 counts from 1, so preset 5 is entry 4 again, and 112 shows it one higher: 20 + 1 =
    // 21.
    Type(111, 5);
    EXPECT_EQ(Value(112), 21);
    // Typing 30 on the page counting from 1 stores 30 − 1 = 29.
    Type(112, 30);
    EXPECT_EQ(editor->mProgramMap[4], 29);
    const auto map = editor->mProgramMap;
    // A value set by the program, not typed, leaves the map alone.
    Set(110, 40);
    EXPECT_EQ(editor->mProgramMap, map);
}

TEST_F(ActionsTest, ExportProposesTheLastFolderAndTheName) {
    Connect(); // an import asks for no file without a pedal
    SetText(tag::kPresetName, "my a/b");
    // A folder of 5000 characters must come back whole in the proposal.
    const std::string longFolder = "/" + std::string(5000, 'd');
    const struct {
        std::string last;
        std::string proposal;
    } cases[] = {{"", "my a-b"},
                 {"/a/b/x.z3p", "/a/b/my a-b"},
                 {longFolder + "/x.z3p", longFolder + "/my a-b"}};
    // The export proposes the last path's folder joined to the preset name with '/' turned to '-',
    // or the name alone when there is no last path; the import proposes the last path itself.
    for (const auto& c : cases) {
        editor->mLastPresetPath = c.last;
        editor->OnExportPresetButton();
        EXPECT_EQ(Proposal(), c.proposal);
        editor->OnImportPresetButton();
        EXPECT_EQ(Proposal(), c.last);
        EXPECT_EQ(editor->mLastPresetPath, c.last); // both cancelled
    }
}

// What an import brings only a pedal keeps: without one no file is asked for.
TEST_F(ActionsTest, ImportsWithNoPedalSayWhyAndAskForNoFile) {
    const struct {
        const char* what;
        std::function<void(OmnarControl&)> import;
        const char* box;
    } cases[] = {
        {"preset", [](OmnarControl& e) { e.OnImportPresetButton(); },
         "The preset was not imported: the pedal is not connected."},
        {"IR", [](OmnarControl& e) { e.OnIRImportButton(7); },
         "The impulse response was not imported: the pedal is not connected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Panel().ClearCalls();
        c.import(*editor);
        EXPECT_TRUE(Panel().fileDialogStartNames.empty()) << "a file was asked for";
        const auto boxes = Panel().CallsStartingWith("RunMessageBox ");
        ASSERT_EQ(boxes.size(), 1u);
        // rfind from position 0 returning 0 means the box's text starts with the expected
        // sentence.
        EXPECT_EQ(boxes[0].rfind(std::string("RunMessageBox ") + c.box, 0), 0u) << boxes[0];
        EXPECT_TRUE(TakeSent().empty());
    }
}

TEST_F(ActionsTest, IRImportChangesNothingUntilAGoodFileIsRead) {
    Connect();
    const int msb = Value(53);
    editor->OnIRImportButton(8); // cancelled
    const std::string bad = dataHome.Folder() + "/bad.wav";
    // Twenty bytes of 7 are no WAV file: the import is refused, nothing is sent and focus B stays
    // unset.
    WriteFile(bad, Bytes(20, 7));
    Panel().fileDialogAnswers.push_back(bad);
    editor->OnIRImportButton(8);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(Value(55), msb);
    EXPECT_FALSE(editor->mUserIRFocusB);

    const std::string good = dataHome.Folder() + "/good.wav";
    // A short valid WAV. IR 133, which the pedal reported empty, is the number the import then
    // assigns.
    WriteFile(good, WavBytes({1, 1, 44100, 16, std::vector<double>(100, 0.25)}));
    Panel().fileDialogAnswers.push_back(good);
    editor->mPresetNumber = 5;
    editor->mPedalIRs[133] = OmnarControl::HeldIR{"", true}; // the pedal said IR 133 is empty
    editor->OnIRImportButton(8);
    AnswerAlone(*editor);
    // Asked who answers first.
    EXPECT_EQ(TakeSent(), (Sent{"F0 00 51 21 05 55 0C 0F F7", "F0 00 51 21 05 50 0C 3B 01 F7"}));
    EXPECT_EQ(editor->mUserIRNumberB, 133);
    EXPECT_TRUE(editor->mUserIRFocusB);
    EXPECT_FALSE(editor->mIRImportBusy);
    // Staged, not yet in the library: the pedal has not taken it.
    EXPECT_EQ(FilesIn(dataHome.UserIRFolder()), 0);
    // The upload waits for the pedal's '_' to the high digit and the low digit.
    Tick();
    EXPECT_TRUE(TakeSent().empty()) << "an IR part went before the assignment was answered";
    const std::vector<uint8_t> answer{0xF0, 0x00, 0x51, 0x21, 0x05, '_', 0xF7};
    // The pedal's '_' answer lets the next message go, and only after it does a tick send more.
    editor->ProcessSysEx({0, int(answer.size()), answer.data()});
    EXPECT_EQ(TakeSent(), Sent{"F0 00 51 21 05 50 0C 3C 05 F7"});
    Tick();
    EXPECT_FALSE(TakeSent().empty());
}

} // namespace
} // namespace omnar::test
