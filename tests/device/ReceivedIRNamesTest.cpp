// A user IR's 32-byte name field as the pedal sends it, in a names block, in
// an IR dump or as a preset's IR name: the name ends at the field's first
// NUL, and one that is blank up to there is a blank name, as 32 blanks are.
#include "device/IRSlotImage.h"
#include "device/PresetExchangeFile.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "tests/devsim/SimWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace omnar::test;

constexpr int kCurrent = 40; // the pedal's preset, whose own IR on slot 7 is IR 40
constexpr int kFarIR = 300;  // past the names blocks: only a dump tells what it holds
constexpr int kSlotALabel = 74;
constexpr int kIRDumpRequest = 0x0569;

struct NameField {
    const char* what;
    std::string bytes; // 32 of them
    std::string name;  // empty: a blank name
};

std::vector<NameField> NameFields() {
    const std::string nul(32, '\0');
    return {{"32 NULs", nul, ""},
            {"a blank, then NULs", " " + nul.substr(1), ""},
            {"NULs, then text", nul.substr(0, 4) + "Hidden Cab" + nul.substr(0, 18), ""},
            {"text, then NULs", "Hidden Cab" + nul.substr(0, 22), "Hidden Cab"}};
}

std::string Field(const std::string& text) {
    const auto field = devsim::TextField(text);
    return std::string(field.begin(), field.end());
}

// A synthetic impulse response under the name field; silent: the pedal's
// empty image but for the name.
devsim::IRImage ImageNamed(const std::string& field, bool silent = false) {
    devsim::IRImage image = silent ? devsim::BlankIRImage() : devsim::SyntheticFactoryIR(4);
    std::copy(field.begin(), field.end(), image.begin() + devsim::kIRNameOffset);
    return image;
}

std::string Question(int n, const std::string& name) {
    const std::string holds = name.empty() ? "an unnamed impulse response" : '"' + name + '"';
    return "This file's impulse response goes to User IR " + std::to_string(n + 1) +
           ", which holds " + holds + ". \nReplace it?";
}

// The IR dumps asked for IR n since `from`.
std::size_t DumpsAsked(const DeviceRig& rig, int n, std::size_t from) {
    std::size_t count = 0;
    for (const Bytes& m : rig.SentWithCommand(kIRDumpRequest, from))
        count += m.size() > 8 && m[7] * 128 + m[8] == n ? 1 : 0;
    return count;
}

// A preset file whose one image, "Friend Cab", goes to user IR n on slot 7.
std::string PresetFileFor(DeviceRig& rig, int n) {
    omnar::ExchangeHeaderFields fields;
    fields.values[40] = 1;
    fields.values[53] = n / 128;
    fields.values[54] = n % 128;
    fields.name = "Friend's";
    fields.irNameA = "Friend Cab";
    const auto header = omnar::BuildExchangeHeader(fields);
    const devsim::IRImage image = ImageNamed(Field("Friend Cab"));
    Bytes file(header.size() + image.size());
    std::copy(image.begin(), image.end(), std::copy(header.begin(), header.end(), file.begin()));
    const std::string path = rig.home.Folder() + "/friend.z3p";
    WriteFile(path, file);
    return path;
}

std::string ListRow(const DeviceRig& rig) {
    return rig.editor->mIRListRows[kCurrent % 32]->GetString();
}

devsim::SimState PedalOn(int n, const devsim::IRImage& image) {
    devsim::SimState state = devsim::FactoryState();
    state.currentSlot = kCurrent;
    state.editBuffer = state.presets[kCurrent];
    state.userIRs[std::size_t(n)] = image;
    return state;
}

// What an import into user IR n meets: the empty IR is filled without a
// word; any other image is asked about, by its name. True when it was asked.
bool ExpectTheImportsOutcome(DeviceRig& rig, int n, const devsim::IRImage& image,
                             const NameField& f, bool silent) {
    if (f.name.empty() && silent) {
        const auto& held = rig.pedal.State().userIRs[std::size_t(n)];
        EXPECT_TRUE(rig.RunUntil([&] { return held && held != image; }, 200))
            << "the pedal never took the IR";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
        return false;
    }
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60))
        << "no question within 6 s";
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{Question(n, f.name)});
    return true;
}

TEST(ReceivedIRNames, ANameFieldEndsAtItsFirstNul) {
    const std::string nul(32, '\0');
    const struct {
        std::string field;
        std::string text;
    } rows[] = {
        {Field("Big Cab"), "Big Cab"},
        {Field(""), ""},
        {Field("A"), "A"},
        {Field(" Two  Words"), " Two  Words"},
        {std::string(32, 'x'), std::string(32, 'x')},
        {nul, ""},
        {" " + nul.substr(1), ""},
        {"   " + nul.substr(3), ""},
        {nul.substr(0, 4) + "Hidden Cab" + nul.substr(0, 18), ""},
        {"Hidden Cab" + nul.substr(0, 22), "Hidden Cab"},
        {"Cab  " + nul.substr(0, 1) + "2" + std::string(26, ' '), "Cab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Hex(Bytes(row.field.begin(), row.field.end()), 32));
        const std::vector<std::uint8_t> field(row.field.begin(), row.field.end());
        EXPECT_EQ(omnar::NameFieldText(field), row.text);
    }
}

// The names block says what IR 40 holds, as the list shows it and as an
// IMPORT on slot 7 asks about it. A blank name says nothing: the pedal is
// asked for the dump, which tells an image under a blank name from the
// empty IR, which an import fills without a word.
TEST(ReceivedIRNames, ANamesBlockNameEndsAtItsFirstNul) {
    for (const NameField& f : NameFields()) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(f.what) + (silent ? ", silent samples" : ", an image"));
            const devsim::IRImage image = ImageNamed(f.bytes, silent);
            DeviceRig rig(true, PedalOn(kCurrent, image));
            if (!rig.Connect()) {
                ADD_FAILURE() << "the pedal was not connected";
                continue;
            }
            rig.editor->SetParamFromNormalised(86, 1.0 / 8); // the list's page of IR 40
            const std::string listed = f.name.empty() ? "Slot 9: no name" : f.name;
            rig.RunUntil([&] { return ListRow(rig) == listed; }, 20);
            EXPECT_EQ(ListRow(rig), listed);

            rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
            const std::size_t from = rig.sent.size();
            rig.OfferWav("Friend Cab");
            rig.editor->OnIRImportButton(7);
            if (ExpectTheImportsOutcome(rig, kCurrent, image, f, silent)) {
                EXPECT_EQ(ListRow(rig), f.name.empty() ? "Slot 9: unnamed IR" : f.name);
                EXPECT_EQ(rig.pedal.State().userIRs[kCurrent], image);
            }
            EXPECT_EQ(DumpsAsked(rig, kCurrent, from), f.name.empty() ? 1u : 0u);
        }
    }
}

// IR 300, which no preset plays, is past the names blocks: a preset file's
// import asks the pedal for its dump, and the question names what the dump
// said; a blank name over silent samples is the empty IR, which the import
// fills without a word. The library keeps the image as the pedal sent it.
TEST(ReceivedIRNames, AnIRDumpsNameEndsAtItsFirstNul) {
    for (const NameField& f : NameFields()) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(f.what) + (silent ? ", silent samples" : ", an image"));
            const devsim::IRImage image = ImageNamed(f.bytes, silent);
            DeviceRig rig(true, PedalOn(kFarIR, image));
            if (!rig.Connect()) {
                ADD_FAILURE() << "the pedal was not connected";
                continue;
            }
            rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
            const std::size_t from = rig.sent.size();
            rig.editor->ImportPreset(VxString(PresetFileFor(rig, kFarIR).c_str()));
            if (ExpectTheImportsOutcome(rig, kFarIR, image, f, silent)) {
                EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "301.dat"),
                          Bytes(image.begin(), image.end()));
            }
            EXPECT_EQ(DumpsAsked(rig, kFarIR, from), 1u);
        }
    }
}

// The current preset plays IR 300 on slot 7 under the field, and the pedal
// sends no dump of IR 300: the field alone names the slot's row, and only a
// name in it spares the import asking for the dump, which never comes. With
// the name, the import asks before overwriting the IR the preset plays.
TEST(ReceivedIRNames, APresetsIRNameEndsAtItsFirstNul) {
    for (const NameField& f : NameFields()) {
        SCOPED_TRACE(f.what);
        devsim::SimState state = PedalOn(kFarIR, ImageNamed(Field("Own Cab")));
        PlayIR(state, kCurrent, true, kFarIR, f.bytes);
        DeviceRig rig(true, state);
        rig.pedal.AddFault(*devsim::ParseFaultRule("drop:69:always").rule);
        if (!rig.Connect()) {
            ADD_FAILURE() << "the pedal was not connected";
            continue;
        }
        // The connection asks for the dump once more, then leaves IR 300 missing.
        EXPECT_TRUE(rig.RunUntil([&] { return DumpsAsked(rig, kFarIR, 0) == 2; }, 200));
        rig.RunUntil([&] { return rig.editor->TagText(kSlotALabel) == f.name; }, 20);
        EXPECT_EQ(rig.editor->TagText(kSlotALabel), f.name);

        rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
        const std::size_t from = rig.sent.size();
        rig.editor->ImportPreset(VxString(PresetFileFor(rig, kFarIR).c_str()));
        EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 100))
            << "no box within 10 s";
        const std::string box =
            f.name.empty() ? "The preset was not imported: the pedal did not say what User IR 301 "
                             "holds."
                           : "This operation will overwrite the currently selected User IR. "
                             "\nContinue without saving?";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{box});
        EXPECT_EQ(DumpsAsked(rig, kFarIR, from) > 0, f.name.empty());
    }
}

// User IRs 70 to 76 hold images under names with NULs, blanks, 0x7F and
// bytes past 0x7F (the names block carries their low seven bits); the pedal
// plays preset 74, "Del" 0x7F "Pre", with IR 74 on slot 7, and IR 300
// holds "Caf" 0xE9 " Cab " 0xFF 0x80. The list opened on their bank
// decodes each row as every name field is: up to the first NUL, a blank one
// as the list's "no name" row. Every name shown, in the rows, the slot's
// row, the preset list and a question, shows a byte outside 0x20-0x7E as
// '?'; the whole preset written back carries the names byte for byte.
TEST(ReceivedIRNames, EveryNameShownDecodesItsBytesOneWay) {
    const std::string nul(32, '\0');
    const std::string cafe = "Caf\xE9 Cab \xFF\x80";
    const struct {
        std::string field;
        std::string row;
    } irs[] = {
        {nul, "Slot 7: no name"},
        {" " + nul.substr(1), "Slot 8: no name"},
        {nul.substr(0, 4) + "Hidden Cab" + nul.substr(0, 18), "Slot 9: no name"},
        {"Tail Cab" + nul.substr(0, 24), "Tail Cab"},
        {Field("Del\x7F"
               "Cab"),
         "Del?Cab"},
        {cafe + std::string(32 - cafe.size(), ' '), "Cafi Cab ?"},
        {std::string(32, ' '), "Slot 13: no name"},
    };
    devsim::SimState state = devsim::FactoryState();
    for (int k = 0; k < 7; ++k)
        state.userIRs[std::size_t(70 + k)] = ImageNamed(irs[k].field);
    state.userIRs[kFarIR] = ImageNamed(cafe + std::string(32 - cafe.size(), ' '));
    state.currentSlot = 74;
    PlayIR(state, 74, true, 74, "");
    std::copy(irs[4].field.begin(), irs[4].field.end(), state.presets[74].begin() + 192);
    const std::string presetName = Field("Del\x7F"
                                         "Pre");
    std::copy(presetName.begin(), presetName.end(),
              state.presets[74].begin() + devsim::kPresetNameOffset);
    state.editBuffer = state.presets[74];
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.Connect());
    const auto text = [&](int tag) {
        return std::string(
            static_cast<vx::ui::ITextControl*>(rig.editor->Panel().FindControlByTag(tag))
                ->GetString());
    };
    const auto row = [&](int k) {
        return std::string(rig.editor->mIRListRows[std::size_t(6 + k)]->GetString());
    };
    rig.editor->OnIRListButton(7);
    EXPECT_TRUE(rig.RunUntil([&] { return row(6) == irs[6].row && row(3) == irs[3].row; }, 30))
        << "the names block did not come";
    // As drawn: the text the row hands the canvas.
    const auto drawn = [&](int k) {
        vx::test::RecordingCanvas& panel = rig.editor->Panel();
        panel.ClearCalls();
        rig.editor->mIRListRows[std::size_t(6 + k)]->Draw(panel);
        const auto calls = panel.CallsStartingWith("DrawTextString ");
        return calls.empty() ? std::string() : calls.front().substr(15, irs[k].row.size() + 1);
    };
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(row(k), irs[k].row) << "IR " << 70 + k;
        EXPECT_EQ(drawn(k), irs[k].row + " ") << "IR " << 70 + k;
    }
    EXPECT_EQ(text(74), "Del?Cab") << "slot 7's row";
    EXPECT_EQ(std::string(rig.editor->mPresetRows[74]->GetString()), " 74 Del?Pre");
    EXPECT_EQ(text(148), "Del?Pre");

    // The whole preset written back: the pedal's own bytes.
    const std::size_t from = rig.sent.size();
    rig.editor->OnPresetNameEdited();
    rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 10);
    const auto written = rig.SentWithCommand(0x0520, from);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(std::string(written[0].begin() + 10, written[0].begin() + 42), presetName);
    EXPECT_EQ(std::string(written[0].begin() + 200, written[0].begin() + 232), irs[4].field);

    // A question about IR 300, which only its dump names.
    rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
    rig.editor->ImportPreset(VxString(PresetFileFor(rig, kFarIR).c_str()));
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60));
    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{Question(kFarIR, "Caf? Cab ??")});
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "301.dat"),
              Bytes(state.userIRs[kFarIR]->begin(), state.userIRs[kFarIR]->end()))
        << "the library keeps the pedal's bytes";
}

} // namespace

// IR 300 is past the names blocks: a preset file's import asks the pedal for
// its dump. The first request is refused or lost; the editor asks whether
// the pedal is there and then for the dump again, and the import waits for
// that answer as it waited for the first: the question names what the IR holds.
TEST(ReceivedIRNames, APresetImportWaitsForItsIRDumpAskedAgain) {
    for (const char* fault : {"nak:69", "drop:69"}) {
        SCOPED_TRACE(fault);
        DeviceRig rig(true, PedalOn(kFarIR, ImageNamed(Field("Far Cab"))));
        ASSERT_TRUE(rig.Connect());
        rig.pedal.AddFault(*devsim::ParseFaultRule(fault).rule);
        rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
        const std::size_t from = rig.sent.size();
        rig.editor->ImportPreset(VxString(PresetFileFor(rig, kFarIR).c_str()));
        EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 150))
            << "no box within 15 s";
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{Question(kFarIR, "Far Cab")});
        EXPECT_EQ(DumpsAsked(rig, kFarIR, from), 2u);
    }
}
