// A name typed in, taken from a WAV's file name or read from a preset file's
// name field is made plain the same way, and the pedal and the library keep
// the same 32 bytes of it.

#include "device/PresetExchangeFile.h"
#include "pages/PresetNameControl.h"
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace omnar::test;

constexpr int kPresetNameTag = 148;
constexpr int kStoreSlot = 5;
constexpr int kIRSlot = 21;

std::string Field(const std::string& plain) {
    return plain + std::string(32 - plain.size(), ' ');
}

std::string NameBytes(const Bytes& image, std::size_t at) {
    return image.size() < at + 32
               ? std::string("(none)")
               : std::string(image.begin() + long(at), image.begin() + long(at) + 32);
}

// The preset as the panel holds it goes to the pedal, is stored in a slot
// and comes back into the library: the name there and on the pedal.
std::pair<std::string, std::string> StoredPresetName(DeviceRig& rig) {
    rig.editor->mStorePending = true;
    rig.editor->mBlinkStopArmed = true;
    rig.editor->SendParamMessage(18, kStoreSlot); // the store button's request
    rig.Steps(2);
    const auto& held = rig.pedal.State().presets[kStoreSlot];
    return {NameBytes(Bytes(held.begin(), held.end()), 2),
            NameBytes(ReadFile(rig.PresetFile(kStoreSlot)), 2)};
}

std::pair<std::string, std::string> Typed(DeviceRig& rig, const std::string& name) {
    dynamic_cast<vx::ui::ITextControl*>(rig.editor->Panel().FindControlByTag(kPresetNameTag))
        ->SetString(omnar::pages::PedalName(name.c_str()).c_str());
    rig.editor->SendCurrentPreset();
    rig.Step();
    return StoredPresetName(rig);
}

std::pair<std::string, std::string> FromPresetFile(DeviceRig& rig, const std::string& name) {
    omnar::ExchangeHeaderFields fields;
    fields.name = name; // its first 32 bytes, as another program may have written them
    const auto header = omnar::BuildExchangeHeader(fields);
    const std::string path = rig.home.Folder() + "/named.z3p";
    WriteFile(path, Bytes(header.begin(), header.end()));
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    const std::size_t from = rig.sent.size();
    rig.editor->OnImportPresetButton();
    rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 20);
    rig.Step();
    return StoredPresetName(rig);
}

std::pair<std::string, std::string> FromWavName(DeviceRig& rig, const std::string& name) {
    const std::string path = rig.home.Folder() + "/" + name + ".wav";
    WriteFile(path, WavBytes({1, 1, 44100, 16, std::vector<double>(400, 0.25)}));
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->mIRUploadSlot = kIRSlot;
    rig.editor->LoadWavIR();
    const std::string file = rig.home.UserIRFolder() + "022.dat";
    // Before the upload the pedal's dump of the IR says what it holds.
    const auto& held = rig.pedal.State().userIRs[kIRSlot];
    if (!rig.RunUntil([&] { return held && rig.editor->mStagedIRImage.empty(); }, 60))
        return {"(not uploaded)", "(not kept)"};
    return {held ? NameBytes(Bytes(held->begin(), held->end()), 4) : "(none)",
            NameBytes(ReadFile(file), 4)};
}

// Exported to a file named after the name: the file's name field must hold
// what the pedal and the library then keep of the panel's name; a field that
// differs is answered in place of the pedal's.
std::pair<std::string, std::string> FromExportName(DeviceRig& rig, const std::string& name) {
    const std::string file = rig.home.Folder() + "/" + name + ".z3p";
    VxString path(file.c_str());
    rig.editor->ExportPreset(path);
    const std::string field = NameBytes(ReadFile(file), omnar::kExchangeNameAt);
    rig.editor->SendCurrentPreset(); // the next edit-buffer dump carries the panel's name
    rig.Step();
    const auto stored = StoredPresetName(rig);
    return field == stored.first ? stored : std::pair{"name field " + field, stored.second};
}

TEST(NamesFromFiles, EveryWayInMakesTheNamePlainAsTyped) {
    struct Case {
        const char* what;
        std::string name;
        std::string plain;
        std::string plainFromField; // what a 32-byte field holds of it, made plain
        bool typable = true;        // typed text is UTF-8
    };
    const std::string a31(31, 'A');
    const std::string forty = "0123456789abcdefghijKLMNOPQRSTUVWXYZ-+=_";
    const Case cases[] = {
        {"accented", "Bäss Grüße", "Bass Grusse", "Bass Grusse"},
        {"Latin-1",
         "B\xE4ss Gr\xFC\xDF"
         "e",
         "Bass Grusse", "Bass Grusse", false},
        {"accented past 32 bytes", "Bäss Señor 低音 long export name",
         "Bass Senor  long export name", "Bass Senor  long export"},
        {"emoji", "Bass \xF0\x9F\x8E\xB8 Tone", "Bass  Tone", "Bass  Tone"},
        {"control characters", "Ba\tss\nLi\x1bne\x7f", "Ba ss Li ne", "Ba ss Li ne"},
        // The field ends inside the "é": its first byte is left out.
        {"31 ASCII and an accented letter", a31 + "é", a31 + "e", a31},
        {"40 characters", forty, forty.substr(0, 32), forty.substr(0, 32)},
    };
    using Way = std::pair<std::string, std::string> (*)(DeviceRig&, const std::string&);
    const std::pair<const char*, Way> ways[] = {{"typed", Typed},
                                                {"WAV file name", FromWavName},
                                                {".z3p name field", FromPresetFile},
                                                {"export file name", FromExportName}};
    for (const Case& c : cases) {
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        for (const auto& [way, run] : ways) {
            if (run == Typed && !c.typable)
                continue;
            SCOPED_TRACE(std::string(c.what) + ", " + way);
            const std::string expected = Field(run == FromPresetFile ? c.plainFromField : c.plain);
            const auto [onPedal, inLibrary] = run(rig, c.name);
            EXPECT_EQ(onPedal, expected);
            EXPECT_EQ(inLibrary, expected);
        }
        EXPECT_TRUE(rig.MessageBoxes().empty());
    }
}

// A name taken from a file whose characters all have no plain form keeps a
// visible name rather than a blank one.
TEST(NamesFromFiles, ANameOfNoPlainLettersKeepsAVisibleName) {
    using Way = std::pair<std::string, std::string> (*)(DeviceRig&, const std::string&);
    const struct {
        const char* what;
        Way run;
        const char* plain;
    } ways[] = {{"WAV file name", FromWavName, "IR"},
                {".z3p name field", FromPresetFile, "Preset"},
                {"export file name", FromExportName, "Preset"}};
    for (const char* name : {"\xF0\x9F\x8E\xB8\xF0\x9F\x94\x8A", "\xE4\xBD\x8E\xE9\x9F\xB3"}) {
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(name) + ", " + way.what);
            const auto [onPedal, inLibrary] = way.run(rig, name);
            EXPECT_EQ(onPedal, Field(way.plain));
            EXPECT_EQ(inLibrary, Field(way.plain));
        }
    }
}

} // namespace
