#include "device/DeviceParamIdTable.h"
#include "device/PresetExchangeFile.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace {

using namespace omnar::test;

constexpr int kIROnA = 40, kIROnB = 41;
const char* const kUnsupported =
    "Unsupported file version. \nPlease update the Omnar Editor \nto the latest version.";

struct ExchangeFileParts {
    std::string name = "Imported";
    std::map<int, int> values; // the rest 0
    std::vector<devsim::IRImage> images;
    // Header names copied from these images (index into images), -1: blank.
    int nameAFrom = -1, nameBFrom = -1;
    // Header names of their own, where no image gives one.
    std::string irNameA = {}, irNameB = {};
};

Bytes ExchangeBytes(const ExchangeFileParts& parts) {
    omnar::ExchangeHeaderFields fields;
    for (const auto& [index, value] : parts.values)
        fields.values[std::size_t(index)] = value;
    fields.name = parts.name;
    fields.irNameA = parts.irNameA;
    fields.irNameB = parts.irNameB;
    const auto header = omnar::BuildExchangeHeader(fields);
    Bytes file(header.begin(), header.end());
    const auto copyName = [&](int from, std::size_t at) {
        if (from >= 0)
            std::copy_n(parts.images[std::size_t(from)].begin() + 4, 32, file.begin() + long(at));
    };
    copyName(parts.nameAFrom, omnar::kExchangeIRNameAAt);
    copyName(parts.nameBFrom, omnar::kExchangeIRNameBAt);
    for (const devsim::IRImage& image : parts.images)
        file.insert(file.end(), image.begin(), image.end());
    return file;
}

std::string Write(DeviceRig& rig, const Bytes& bytes, const char* name = "sound.z3p") {
    const std::string path = rig.home.Folder() + "/" + name;
    WriteFile(path, bytes);
    return path;
}

std::string UserSlotFile(DeviceRig& rig, int n) {
    return rig.home.UserIRFolder() + SlotFileName(n);
}

TEST(PresetExchange, ExportWritesTheHeaderAndCutsTheExtension) {
    DeviceRig rig;
    rig.editor->mPresetEdited = true;
    const std::string path = rig.home.Folder() + "/Deep Growl.z3p";
    VxString target(path.c_str());
    rig.editor->ExportPreset(target);
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 262u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OMNP");
    EXPECT_EQ(file[4], 1);
    EXPECT_EQ(file[5], 0);
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 38),
              "Deep Growl" + std::string(22, ' '));
    EXPECT_EQ(std::string(file.begin() + 198, file.end()), std::string(64, ' '));
    EXPECT_TRUE(std::all_of(file.begin() + 112, file.begin() + 198, [](auto b) { return b == 0; }));
    EXPECT_EQ(std::string(target.Get()), rig.home.Folder() + "/Deep Growl");
    EXPECT_EQ(rig.editor->TagText(148), "Deep Growl");
    EXPECT_FALSE(rig.editor->mPresetEdited);
}

// A file whose header names an IR carries its image: each IR in use has its
// image in the library (also one numbered past 255) and the whole file is
// written, or nothing is and one message says why.
TEST(PresetExchange, AnExportCarriesEveryImageItsHeaderNamesOrIsRefused) {
    enum class Image { Present, Absent, Short, Unreadable };
    struct Uses {
        const char* what;
        bool a, b;
        bool stateOnA; // whose image is in the row's state; the other one is present
    };
    const Uses uses[] = {
        {"IR A", true, false, true},
        {"IR B", false, true, false},
        {"both, A's image", true, true, true},
        {"both, B's image", true, true, false},
    };
    const std::pair<Image, const char*> states[] = {
        {Image::Present, "present"},
        {Image::Absent, "absent"},
        {Image::Short, "short"},
        {Image::Unreadable, "unreadable"},
    };
    constexpr int kSlotA = 5, kSlotB = 266; // A in 0/5, B in 2/10
    const devsim::IRImage a = devsim::SyntheticFactoryIR(1), b = devsim::SyntheticFactoryIR(2);
    for (const Uses& use : uses) {
        for (const auto& [state, stateName] : states) {
            SCOPED_TRACE(std::string(use.what) + " " + stateName);
            [&, state = state] {
                DeviceRig rig;
                RigEditor& editor = *rig.editor;
                // What the panel shows, as the pedal's dump left it.
                for (const auto& [index, value] : std::map<int, int>{
                         {kIROnA, use.a}, {kIROnB, use.b}, {53, 0}, {54, 5}, {55, 2}, {56, 10}}) {
                    editor.mDeviceValues[std::size_t(index)] = value;
                    editor.SetValue(index, value);
                }
                editor.mPresetEdited = true;
                std::filesystem::create_directories(rig.home.UserIRFolder());
                const auto place = [&](int slot, const devsim::IRImage& image, Image how) {
                    const std::string file = UserSlotFile(rig, slot);
                    if (how == Image::Present)
                        WriteFile(file, Bytes(image.begin(), image.end()));
                    else if (how == Image::Short)
                        WriteFile(file, Bytes(image.begin(), image.begin() + 2000));
                    else if (how == Image::Unreadable)
                        std::filesystem::create_directory(file);
                };
                place(kSlotA, a, use.stateOnA ? state : Image::Present);
                place(kSlotB, b, use.stateOnA ? Image::Present : state);
                dynamic_cast<vx::ui::ITextControl*>(editor.Panel().FindControlByTag(74))
                    ->SetString("Cab A");
                dynamic_cast<vx::ui::ITextControl*>(editor.Panel().FindControlByTag(75))
                    ->SetString("Cab B");
                const std::string path = rig.home.Folder() + "/with irs.z3p";
                VxString target(path.c_str());
                editor.ExportPreset(target);

                if (state != Image::Present) {
                    EXPECT_FALSE(std::filesystem::exists(path)) << "a file was written";
                    EXPECT_TRUE(editor.mPresetEdited);
                    const std::string slotFile = UserSlotFile(rig, use.stateOnA ? kSlotA : kSlotB);
                    const std::string expected =
                        state == Image::Unreadable
                            ? "Cannot export with irs.z3p: the library file " + slotFile +
                                  " of its impulse response cannot be read: not a regular file."
                            : "Cannot export with irs.z3p: the impulse response of this preset is "
                              "not in the library yet.";
                    EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{expected});
                    return;
                }
                EXPECT_TRUE(rig.MessageBoxes().empty());
                EXPECT_FALSE(editor.mPresetEdited);
                Bytes expected = ReadFile(path);
                ASSERT_GE(expected.size(), 262u);
                // Named as the images it carries are, whatever the rows show.
                const auto nameOf = [](const devsim::IRImage& image) {
                    return std::string(image.begin() + 4, image.begin() + 36);
                };
                EXPECT_EQ(std::string(expected.begin() + 198, expected.begin() + 230),
                          use.a ? nameOf(a) : std::string(32, ' '));
                EXPECT_EQ(std::string(expected.begin() + 230, expected.begin() + 262),
                          use.b ? nameOf(b) : std::string(32, ' '));
                expected.resize(262);
                if (use.a)
                    expected.insert(expected.end(), a.begin(), a.end());
                if (use.b)
                    expected.insert(expected.end(), b.begin(), b.end());
                EXPECT_EQ(ReadFile(path), expected);
            }();
        }
    }
}

// The pedal plays preset 70, whose IR on slot 7 is user IR 70: an image under
// a blank name field (NULs, a blank then NULs, text hidden past a NUL,
// blanks) or the empty IR. Slot 7's row shows the list's words for it, which
// are no name the pedal holds: EXPORT writes the name field as the pedal
// holds it, blanks, into the file and into the preset it sends the pedal
// under the file's name; the file carries the image as the library keeps it.
TEST(PresetExchange, AnExportWritesBlanksWhereTheSlotRowShowsTheListsWords) {
    const std::string nul(32, '\0');
    const struct {
        const char* what;
        std::string field;
        bool empty;
        const char* row;
    } cases[] = {
        {"32 NULs", nul, false, "Slot 7: unnamed IR"},
        {"a blank, then NULs", " " + nul.substr(1), false, "Slot 7: unnamed IR"},
        {"NULs, then text", nul.substr(0, 4) + "Hidden Cab" + nul.substr(0, 18), false,
         "Slot 7: unnamed IR"},
        {"32 blanks", std::string(32, ' '), false, "Slot 7: unnamed IR"},
        {"the empty IR", std::string(32, ' '), true, "Empty Slot 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            devsim::SimState state = devsim::FactoryState();
            state.currentSlot = 70;
            devsim::IRImage image =
                c.empty ? devsim::BlankIRImage() : devsim::SyntheticFactoryIR(3);
            std::copy(c.field.begin(), c.field.end(), image.begin() + devsim::kIRNameOffset);
            state.userIRs[70] = image;
            PlayIR(state, 70, true, 70, "");
            std::copy(c.field.begin(), c.field.end(), state.presets[70].begin() + 192);
            state.editBuffer = state.presets[70];
            DeviceRig rig(true, state);
            ASSERT_TRUE(rig.Connect());
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    return rig.editor->TagText(74) == c.row && FileExists(UserSlotFile(rig, 70));
                },
                100))
                << "slot 7's row reads " << rig.editor->TagText(74);
            const std::size_t from = rig.sent.size();
            const std::string path = rig.home.Folder() + "/x70.z3p";
            VxString target(path.c_str());
            rig.editor->ExportPreset(target);
            rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 10);
            EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
            const Bytes file = ReadFile(path);
            ASSERT_EQ(file.size(), 262u + image.size());
            EXPECT_EQ(std::string(file.begin() + 198, file.begin() + 230), std::string(32, ' '));
            EXPECT_EQ(Bytes(file.begin() + 262, file.end()), ReadFile(UserSlotFile(rig, 70)));
            const auto written = rig.SentWithCommand(0x0520, from);
            ASSERT_EQ(written.size(), 1u) << "the preset under the file's name";
            EXPECT_EQ(std::string(written[0].begin() + 8 + 2, written[0].begin() + 8 + 5), "x70");
            EXPECT_EQ(std::string(written[0].begin() + 200, written[0].begin() + 232),
                      std::string(32, ' '));
        }();
    }
}

TEST(PresetExchange, AnExportThatCannotBeWrittenKeepsTheOldFile) {
    DeviceRig rig;
    rig.editor->mPresetEdited = true;
    const std::string path = Write(rig, Bytes(400, 0x33), "old.z3p");
    // The disk is full as far as this process can tell.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    VxString target(path.c_str());
    rig.editor->ExportPreset(target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rig.MessageBoxes(),
              std::vector<std::string>{
                  "Cannot write old.z3p: " + std::string(std::strerror(EFBIG)) + "."});
    EXPECT_TRUE(rig.editor->mPresetEdited);
    EXPECT_EQ(ReadFile(path), Bytes(400, 0x33));
}

TEST(PresetExchange, WhatTheImporterAccepts) {
    const Bytes good = ExchangeBytes({});
    const auto variant = [&](std::size_t size, const char* magic, int major, int minor) {
        Bytes file = good;
        file.resize(size, 0);
        std::memcpy(file.data(), magic, 4);
        file[4] = std::uint8_t(major);
        file[5] = std::uint8_t(minor);
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool applied;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"version 1.0", variant(262, "OMNP", 1, 0), true, {}},
        {"the older magic", variant(262, "ZMKP", 1, 0), true, {}},
        {"version 1.1", variant(262, "OMNP", 1, 1), false, {kUnsupported}},
        {"version 2.0", variant(262, "OMNP", 2, 0), false, {kUnsupported}},
        {"bad magic", variant(262, "OMNX", 1, 0), false, {"Unknown file format."}},
        {"261 bytes", variant(261, "OMNP", 1, 0), false, {"Unknown file format."}},
        {"300 bytes", variant(300, "OMNP", 1, 0), false, {"Unknown file format."}},
        {"8191 bytes", variant(8191, "OMNP", 1, 0), false, {"Unknown file format."}},
        {"8192 bytes",
         variant(8192, "OMNP", 1, 0),
         false,
         {"The file is too large: a preset file holds at most 8191 bytes."}},
        {"2698 bytes", variant(2698, "OMNP", 1, 0), true, {}},
        {"5134 bytes", variant(5134, "OMNP", 1, 0), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        rig.editor->ImportPreset(VxString(Write(rig, c.file).c_str()));
        rig.editor->OnIdle();
        EXPECT_EQ(rig.editor->mPresetEdited, c.applied);
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        EXPECT_EQ(rig.editor->TagText(148), c.applied ? "Imported" : "");
    }
}

TEST(PresetExchange, NamesValuesAndSlotsAsImported) {
    struct Case {
        const char* name;
        ExchangeFileParts parts;
        int index;
        int expected; // -1: the file is refused
        std::string shownName;
    };
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const Case cases[] = {
        {"a full name", {full32, {}, {}}, 0, 0, full32},
        {"slot A follows the preset", {"Slot", {{53, 0}, {54, 17}}, {}}, 54, 5, "Slot"},
        {"slot B follows the preset", {"Slot", {{55, 1}, {56, 17}}, {}}, 56, 5, "Slot"},
        {"a slot value past 127", {"Bad", {{55, 100}, {56, 200}}, {}}, 56, -1, ""},
        // A factory IR is on every pedal: it plays by its number, no image needed.
        {"slot A on factory IR 385", {"Fac", {{40, 1}, {53, 3}, {54, 1}}, {}}, 54, 1, "Fac"},
        {"slot B on factory IR 391", {"FacB", {{41, 1}, {55, 3}, {56, 7}}, {}}, 55, 3, "FacB"},
        {"slot B past the factory IRs", {"Bad", {{41, 1}, {55, 3}, {56, 8}}, {}}, 56, -1, ""},
        // Re-pointed before the range check: signed digits that point nowhere yet.
        {"negative slot A digits re-pointed", {"NegA", {{53, 255}, {54, 250}}, {}}, 54, 5, "NegA"},
        {"negative slot B digits re-pointed", {"NegB", {{55, 200}, {56, 200}}, {}}, 56, 5, "NegB"},
        {"a high value clamped", {"High", {{19, 200}}, {}}, 19, -2, "High"},
        {"a low value clamped", {"Low", {{19, 0}}, {}}, 19, -3, "Low"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        rig.editor->mPresetNumber = 5;
        rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(c.parts)).c_str()));
        rig.editor->OnIdle();
        const vx::IParam* param = rig.editor->GetParam(c.index);
        const int value = rig.editor->mDeviceValues[std::size_t(c.index)];
        if (c.expected == -1) {
            EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Unknown file format."});
            EXPECT_FALSE(rig.editor->mPresetEdited);
            continue;
        }
        EXPECT_EQ(rig.editor->TagText(148), c.shownName);
        if (c.expected >= 0)
            EXPECT_EQ(value, c.expected);
        else if (c.expected == -2)
            EXPECT_EQ(value, int(param->Min())) << "200 is -56 as a signed byte";
        else
            EXPECT_EQ(value, std::max(0, int(param->Min())));
        EXPECT_GE(value, int(param->Min()));
        EXPECT_LE(value, int(param->Max()));
        EXPECT_EQ(int(param->CurrentValue()), value);
    }
}

TEST(PresetExchange, ImagesGoUpOnceEachThenThePreset) {
    const devsim::IRImage first = devsim::SyntheticFactoryIR(1);
    const devsim::IRImage second = devsim::SyntheticFactoryIR(2);
    struct Case {
        const char* name;
        ExchangeFileParts parts;
        std::vector<int> slots; // where images arrive, in order
    };
    const std::map<int, int> both{{kIROnA, 1}, {kIROnB, 1}};
    const Case cases[] = {
        {"two images", {"Two", both, {first, second}, 0, 1}, {5, 133}},
        {"one image named as B", {"OneB", both, {second}, 0, 0}, {5}},
        {"one image naming B only", {"OnlyB", both, {second}, -1, 0}, {133}},
        {"one image, B alone", {"B", {{kIROnB, 1}}, {first}, -1, -1}, {133}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            DeviceRig rig;
            ASSERT_TRUE(rig.Connect());
            rig.editor->mPresetNumber = 5;
            const std::size_t from = rig.sent.size();
            rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(c.parts)).c_str()));
            ASSERT_TRUE(
                rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200));
            rig.Steps(3);
            std::vector<int> slots;
            for (const Bytes& m : rig.SentWithCommand(0x0560, from))
                slots.push_back(m[7] * 128 + m[8]);
            EXPECT_EQ(slots, c.slots);
            EXPECT_EQ(rig.SentWithCommand(0x0520, from).size(), 1u);
            for (const int slot : c.slots) {
                ASSERT_TRUE(rig.pedal.State().userIRs[std::size_t(slot)].has_value());
                const auto& kept = *rig.pedal.State().userIRs[std::size_t(slot)];
                EXPECT_EQ(Bytes(kept.begin(), kept.end()), ReadFile(UserSlotFile(rig, slot)));
            }
            EXPECT_EQ(rig.pedal.State().editBuffer[2], c.parts.name[0]);
            EXPECT_FALSE(rig.editor->mImportIRAPending || rig.editor->mImportIRBPending);
            EXPECT_TRUE(rig.MessageBoxes().empty() ||
                        rig.MessageBoxes() == std::vector<std::string>{"Finished successfully!"});
        }();
    }
}

TEST(PresetExchange, AChainThatBreaksOrHasNoDeviceLeavesNoFlag) {
    const std::map<int, int> both{{kIROnA, 1}, {kIROnB, 1}};
    const ExchangeFileParts parts{
        "Two", both, {devsim::SyntheticFactoryIR(1), devsim::SyntheticFactoryIR(2)}, 0, 1};
    {
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.pedal.AddFault(*devsim::ParseFaultRule("drop:66").rule);
        const std::size_t from = rig.sent.size();
        rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 100));
        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{"Communication error!"});
        EXPECT_FALSE(rig.editor->mImportIRAPending || rig.editor->mImportIRBPending);
        rig.FeedNow(devsim::BuildShortReply('a'));
        rig.Steps(5);
        EXPECT_TRUE(rig.SentWithCommand(0x0520, from).empty()) << "a late 'a' goes nowhere";
        // The pedal never took the image: the library does not keep it either.
        EXPECT_FALSE(FileExists(UserSlotFile(rig, 0)));
    }
    {
        DeviceRig rig;
        rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
        EXPECT_FALSE(rig.editor->mImportIRAPending || rig.editor->mImportIRBPending);
        EXPECT_FALSE(FileExists(UserSlotFile(rig, 0))) << "no pedal took it";
    }
}

} // namespace

namespace {

TEST(PresetExchange, TheTwoQuestionsCanStopAnImport) {
    struct Case {
        const char* name;
        bool edited;
        bool currentUsesA;
        std::vector<std::string> boxes;
    };
    const char* const unsaved = "Current Preset not saved. \nContinue without saving?";
    const char* const overwrite =
        "This operation will overwrite the currently selected User IR. \nContinue without saving?";
    const Case cases[] = {
        {"unsaved preset", true, false, {unsaved}},
        {"user IR in use", false, true, {overwrite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        rig.editor->mPresetEdited = c.edited;
        rig.editor->mDeviceValues[kIROnA] = c.currentUsesA ? 1 : 0;
        rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
        // The file's image would replace the IR the current preset plays.
        const ExchangeFileParts parts{
            "Asked", {{kIROnA, 1}, {54, 9}}, {devsim::SyntheticFactoryIR(1)}};
        rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
        EXPECT_EQ(rig.MessageBoxes(), c.boxes);
        EXPECT_EQ(rig.editor->TagText(148), "") << "nothing applied";
        EXPECT_EQ(rig.editor->mPresetEdited, c.edited);
    }
}

} // namespace

namespace {

const char* const kOverwriteQuestion =
    "This operation will overwrite the currently selected User IR. \nContinue without saving?";

devsim::IRImage NamedImage(int index, const std::string& name) {
    devsim::IRImage image = devsim::SyntheticFactoryIR(index);
    const auto field = devsim::TextField(name);
    std::copy(field.begin(), field.end(), image.begin() + devsim::kIRNameOffset);
    return image;
}

// The pedal on preset `current`, holding `image` as user IR n when given.
devsim::SimState PedalOn(int current, int n, const std::optional<devsim::IRImage>& image) {
    devsim::SimState state = devsim::FactoryState();
    state.currentSlot = current;
    state.editBuffer = state.presets[std::size_t(current)];
    state.userIRs[std::size_t(n)] = image;
    return state;
}

// An import uploads into a user IR (one of 256..383 by its number, or below
// 256 the current preset's own slot) only after asking, when that IR holds
// an image: a stored preset plays it, or the library keeps it. Cancel sends
// nothing; an empty IR takes the image without a word.
TEST(PresetExchange, AnImportAsksBeforeReplacingAUserIRThatHoldsAnImage) {
    enum class Held { Empty, PlayedByPreset11, InTheLibrary };
    const std::pair<Held, const char*> helds[] = {{Held::Empty, "empty"},
                                                  {Held::PlayedByPreset11, "played by preset 11"},
                                                  {Held::InTheLibrary, "in the library"}};
    constexpr int kCurrent = 20, kOwnSlot = -1;
    const devsim::IRImage friends = NamedImage(3, "Friend Cab");
    const devsim::IRImage own = NamedImage(4, "Own Cab");
    for (const bool a : {true, false}) {
        for (const int number : {kOwnSlot, 256, 300, 383}) {
            for (const auto& [held, heldName] : helds) {
                [&, held = held, heldName = heldName] {
                    const int target = number != kOwnSlot ? number : a ? kCurrent : 128 + kCurrent;
                    SCOPED_TRACE(std::string(a ? "IR A " : "IR B ") + std::to_string(target) +
                                 ", " + heldName);
                    devsim::SimState state = PedalOn(
                        kCurrent, target, held != Held::Empty ? std::optional(own) : std::nullopt);
                    if (held == Held::PlayedByPreset11)
                        PlayIR(state, 10, a, target, "Own Cab");
                    // The current preset points its other position at the empty
                    // IR, which the pedal names with blanks.
                    if (held == Held::Empty)
                        PlayIR(state, kCurrent, !a, target, "");
                    DeviceRig rig(true, state);
                    if (held == Held::InTheLibrary) {
                        std::filesystem::create_directories(rig.home.UserIRFolder());
                        WriteFile(UserSlotFile(rig, target), Bytes(own.begin(), own.end()));
                    }
                    ASSERT_TRUE(rig.Connect());
                    ASSERT_EQ(rig.editor->mPresetNumber, kCurrent);
                    if (held == Held::Empty) {
                        ASSERT_TRUE(rig.RunUntil(
                            [&] { return FileExists(UserSlotFile(rig, target)); }, 100))
                            << "the IR the current preset plays never reached the library";
                    }
                    rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
                    const int stored = number != kOwnSlot ? number : 128 * (a ? 0 : 1) + 5;
                    const ExchangeFileParts parts{"Friend's",
                                                  {{a ? kIROnA : kIROnB, 1},
                                                   {a ? 53 : 55, stored / 128},
                                                   {a ? 54 : 56, stored % 128}},
                                                  {friends},
                                                  a ? 0 : -1,
                                                  a ? -1 : 0};
                    const std::size_t from = rig.sent.size();
                    const std::string shownName = rig.editor->TagText(148);
                    rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
                    if (held == Held::Empty) {
                        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
                        ASSERT_TRUE(rig.RunUntil(
                            [&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200));
                        const auto& kept = rig.pedal.State().userIRs[std::size_t(target)];
                        ASSERT_TRUE(kept.has_value());
                        // The gain is the editor's own; the name and samples the file's.
                        EXPECT_TRUE(
                            std::equal(kept->begin() + 4, kept->end(), friends.begin() + 4));
                        return;
                    }
                    // The question comes once the pedal said who it is.
                    EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 20));
                    EXPECT_EQ(
                        rig.MessageBoxes(),
                        std::vector<std::string>{"This file's impulse response goes to User IR " +
                                                 std::to_string(target + 1) +
                                                 ", which holds \"Own Cab\". \nReplace it?"});
                    // A knob turned after it goes out after anything the import armed.
                    rig.EditParam(0);
                    EXPECT_TRUE(rig.RunUntil(
                        [&] { return !rig.SentWithCommand(0x0550, from).empty(); }, 20));
                    EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty()) << "an IR part was sent";
                    EXPECT_TRUE(rig.SentWithCommand(0x0520, from).empty()) << "the preset was sent";
                    EXPECT_EQ(rig.pedal.State().userIRs[std::size_t(target)], own);
                    EXPECT_EQ(rig.editor->TagText(148), shownName) << "nothing applied";
                }();
            }
        }
    }
}

// The overwrite question speaks of one IR, the current preset's first in
// use: an import replacing its other one, which holds an image, asks by name.
TEST(PresetExchange, TheOverwriteQuestionLeavesTheOtherIRThePresetPlaysToItsOwn) {
    constexpr int kCurrent = 20, kOther = 300;
    devsim::SimState state = devsim::FactoryState();
    state.currentSlot = kCurrent;
    state.userIRs[kCurrent] = NamedImage(1, "Own Cab A");
    state.userIRs[kOther] = NamedImage(2, "Own Cab B");
    PlayIR(state, kCurrent, true, kCurrent, "Own Cab A");
    PlayIR(state, kCurrent, false, kOther, "Own Cab B");
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.Connect());
    rig.editor->Panel().messageBoxAnswers = {vx::ui::EMsgBoxResult::OK,
                                             vx::ui::EMsgBoxResult::Cancel};
    const ExchangeFileParts parts{
        "Friend's",
        {{kIROnA, 1}, {54, 5}, {kIROnB, 1}, {55, kOther / 128}, {56, kOther % 128}},
        {NamedImage(3, "Friend A"), NamedImage(4, "Friend B")},
        0,
        1};
    const std::size_t from = rig.sent.size();
    rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
    // The questions come once the pedal said who it is.
    EXPECT_TRUE(rig.RunUntil([&] { return rig.MessageBoxes().size() >= 2; }, 20));
    EXPECT_EQ(rig.MessageBoxes(),
              (std::vector<std::string>{kOverwriteQuestion,
                                        "This file's impulse response goes to User IR 301, which "
                                        "holds \"Own Cab B\". \nReplace it?"}));
    rig.EditParam(0);
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x0550, from).empty(); }, 20));
    EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty()) << "an IR part was sent";
    EXPECT_EQ(rig.pedal.State().userIRs[kOther], NamedImage(2, "Own Cab B"));
}

// A file naming a user IR it does not carry plays the pedal's IR of that
// number: the preset keeps that IR's name, never the file's.
TEST(PresetExchange, AFileWithoutTheImageKeepsThePedalsIRName) {
    struct Case {
        const char* name;
        bool a, b;
    };
    constexpr int kCurrent = 3;
    for (const Case& c :
         {Case{"IR A", true, false}, Case{"IR B", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        [&] {
            devsim::SimState state = devsim::FactoryState();
            state.currentSlot = kCurrent;
            state.userIRs[kCurrent] = NamedImage(1, "Own Cab A");
            state.userIRs[128 + kCurrent] = NamedImage(2, "Own Cab B");
            PlayIR(state, kCurrent, true, kCurrent, "Own Cab A");
            PlayIR(state, kCurrent, false, 128 + kCurrent, "Own Cab B");
            const auto pedalIRs = state.userIRs;
            DeviceRig rig(true, state);
            ASSERT_TRUE(rig.Connect());
            // Both IRs the preset plays reached the library.
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    return FileExists(UserSlotFile(rig, kCurrent)) &&
                           FileExists(UserSlotFile(rig, 128 + kCurrent));
                },
                100));
            ExchangeFileParts parts;
            parts.name = "Borrowed";
            parts.values = {{kIROnA, c.a}, {kIROnB, c.b}, {54, 7}, {55, 1}, {56, 7}};
            parts.irNameA = c.a ? "NotCarriedCab" : "";
            parts.irNameB = c.b ? "NotCarriedCab" : "";
            const std::size_t from = rig.sent.size();
            rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
            ASSERT_TRUE(
                rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200));
            rig.Steps(3);
            // No image replaces what the current preset plays: nothing to ask.
            EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
            EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty());
            EXPECT_EQ(rig.pedal.State().userIRs, pedalIRs);
            const auto& played = rig.pedal.State().editBuffer;
            const auto field = [&](std::size_t at) {
                return std::string(played.begin() + long(at), played.begin() + long(at) + 32);
            };
            EXPECT_EQ(field(192), c.a ? "Own Cab A" + std::string(23, ' ') : std::string(32, ' '));
            EXPECT_EQ(field(224), c.b ? "Own Cab B" + std::string(23, ' ') : std::string(32, ' '));
            if (c.a) {
                EXPECT_EQ(rig.editor->TagText(74), "Own Cab A");
            }
            if (c.b) {
                EXPECT_EQ(rig.editor->TagText(75), "Own Cab B");
            }
        }();
    }
}

// The pedal refusing a part of an import's upload keeps its edit buffer as it
// was, and the IRs it did not take: the panel goes back to that buffer (its
// unsaved edit, name, values and IR rows), and SAVE then stores what the
// panel shows. The current preset plays its own IR on A, "Own Cab", and
// carries an unsaved edit; the file's images go to its own IRs A and B. What
// reached the edit buffer while the upload went (a knob the player turned,
// a knob or a preset the pedal changed to on its own, which plays that IR
// too, an IR the player assigned to slot 7 from its list, the preset's name
// edited, which sends the whole panel) stays on the panel, as it stays in the
// pedal, and the IR rows name what the pedal's IRs hold. An IR assigned from
// the list whose '_' comes only once the upload ended (refused, or past its
// deadline) or once the pedal took the images is finished or put back: the
// pedal plays the IR chosen or the one before, never one made of the two.
TEST(PresetExchange, ARefusedImportLeavesThePanelOnThePedalsEditBuffer) {
    enum class Meanwhile {
        Nothing,
        KnobTurned,
        PedalPreset,
        PedalKnob,
        IRAssigned,
        IRAssignedAnsweredLate,
        NameEdited
    };
    struct Case {
        std::string what;
        bool twoImages;
        int refused;    // the IR part's command
        int occurrence; // of that command in the import
        bool aReplaced; // the pedal took image A before it refused
        // Else refused: the pedal's answer to that part is held while the
        // file goes, so B cannot be read again once A was taken.
        bool fileGone = false;
        // The preset's own write (0x20) is refused with the pedal's 'b' and
        // leaves its edit buffer as it was.
        bool writeRefused = false;
        // Else refused: the pedal says nothing to that part, and the
        // upload's deadline ends the import.
        bool silent = false;
        Meanwhile meanwhile = Meanwhile::Nothing;
    };
    std::vector<Case> cases = {
        {"the first part of image A refused", true, 0x60, 1, false},
        {"the last part of the only image refused", false, 0x66, 1, false},
        {"the last part of image B refused, A taken", true, 0x66, 2, true},
        {"the file gone before B, A taken", true, 0x66, 1, true, true},
        {"the preset's own write refused, both taken", true, 0x20, 1, true, false, true},
    };
    for (const auto& [meanwhile, what] :
         {std::pair{Meanwhile::KnobTurned, "a knob turned"},
          std::pair{Meanwhile::PedalPreset, "a preset selected on the pedal"}}) {
        for (Case c : {Case{"the first part of image A refused", true, 0x60, 1, false},
                       Case{"the last part of image B refused, A taken", true, 0x66, 2, true},
                       Case{"the last part of image B unanswered, A taken", true, 0x66, 2, true,
                            false, false, true}}) {
            c.what = std::string(what) + ", then " + c.what;
            c.meanwhile = meanwhile;
            cases.push_back(c);
        }
    }
    cases.push_back({"a knob turned on the pedal, then the last part of image B refused, A taken",
                     true, 0x66, 2, true, false, false, false, Meanwhile::PedalKnob});
    for (const auto& [meanwhile, what] :
         {std::pair{Meanwhile::IRAssigned, "an IR assigned to slot 7"},
          std::pair{Meanwhile::NameEdited, "the name edited"}}) {
        for (Case c : {Case{"the first part of image A refused", true, 0x60, 1, false},
                       Case{"the last part of image B refused, A taken", true, 0x66, 2, true}}) {
            c.what = std::string(what) + ", then " + c.what;
            c.meanwhile = meanwhile;
            cases.push_back(c);
        }
    }
    for (Case c :
         {Case{"the first part of image A refused", true, 0x60, 1, false},
          Case{"the last part of image B refused, A taken", true, 0x66, 2, true},
          Case{"the last part of image B unanswered, A taken", true, 0x66, 2, true, false, false,
               true},
          Case{"the preset's own write refused, both taken", true, 0x20, 1, true, false, true}}) {
        c.what = std::string("an IR of another bank assigned to slot 7, its '_' after the ") +
                 (c.writeRefused ? "'a'" : "upload's end") + ", then " + c.what;
        c.meanwhile = Meanwhile::IRAssignedAnsweredLate;
        cases.push_back(c);
    }
    constexpr int kCurrent = 20;
    constexpr int kEdited = 19;
    constexpr int kTurned = 0;
    constexpr int kPedalsPreset = 33;
    constexpr int kAssigned = 5;      // row 5 of the list's first bank
    constexpr int kAssignedFar = 237; // row 13 of bank 7: its high digit differs
    const devsim::IRImage newA = NamedImage(2, "New Cab A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            devsim::SimState state = devsim::FactoryState();
            state.currentSlot = kCurrent;
            state.userIRs[kCurrent] = NamedImage(1, "Own Cab");
            PlayIR(state, kCurrent, true, kCurrent, "Own Cab");
            if (c.meanwhile == Meanwhile::PedalPreset)
                PlayIR(state, kPedalsPreset, true, kCurrent, "Own Cab");
            const devsim::IRImage other = NamedImage(4, "Other Cab");
            state.userIRs[kAssigned] = state.userIRs[kAssignedFar] = other;
            DeviceRig rig(true, state);
            for (const int n : {kAssigned, kAssignedFar})
                WriteFile(UserSlotFile(rig, n), Bytes(other.begin(), other.end()));
            ASSERT_TRUE(rig.Connect());
            ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->TagText(74) == "Own Cab"; }, 100));
            rig.EditParam(kEdited);
            const std::string rowB = rig.editor->TagText(75);
            const auto& pedal = rig.pedal.State();
            // The IR number the pedal's edit buffer plays in slot 7 (A) or 8 (B).
            const auto played = [&](bool a) {
                const auto* values = pedal.editBuffer.data() + devsim::kPresetValuesOffset;
                return values[a ? 53 : 55] * 128 + values[a ? 54 : 56];
            };
            // What the slot's row is to show: the name of the image the pedal's
            // IR holds; slot 8 off plays its factory IR, as before the import.
            const auto playedRow = [&](bool a) -> std::string {
                if (pedal.editBuffer[devsim::kPresetValuesOffset + (a ? kIROnA : kIROnB)] == 0)
                    return a ? "(factory)" : rowB;
                const int n = played(a);
                const auto& image = pedal.userIRs[std::size_t(n)];
                if (!image)
                    return "Empty Slot " + std::to_string(n % 32 + 1);
                const std::string name(image->begin() + 4, image->begin() + 36);
                return name.substr(0, name.find_last_not_of(std::string(" \0", 2)) + 1);
            };
            // The preset values and the name the panel shows, as a stored preset holds them.
            const auto shown = [&] {
                devsim::PresetImage preset{};
                for (int i = 0; i < 74; ++i)
                    preset[devsim::kPresetValuesOffset + std::size_t(i)] =
                        std::uint8_t(rig.editor->GetParam(i)->CurrentValue());
                const auto name = devsim::TextField(rig.editor->TagText(148));
                std::copy(name.begin(), name.end(), preset.begin() + devsim::kPresetNameOffset);
                return preset;
            };
            // Where a preset differs from what the panel showed: value numbers, "name".
            const auto differences = [&](const devsim::PresetImage& panel,
                                         const devsim::PresetImage& preset) {
                std::vector<std::string> found;
                for (int i = 0; i < 74; ++i) {
                    const std::size_t at = devsim::kPresetValuesOffset + std::size_t(i);
                    if (panel[at] != preset[at])
                        found.push_back(std::to_string(i));
                }
                if (!std::equal(panel.begin() + devsim::kPresetNameOffset,
                                panel.begin() + devsim::kPresetNameOffset + 32,
                                preset.begin() + devsim::kPresetNameOffset))
                    found.push_back("name");
                return found;
            };
            const auto panelDiffers = [&](const devsim::PresetImage& preset) {
                return differences(shown(), preset);
            };
            ASSERT_EQ(panelDiffers(pedal.editBuffer), std::vector<std::string>{});
            ASSERT_NE(pedal.editBuffer, pedal.presets[kCurrent]) << "no unsaved edit";

            ExchangeFileParts parts{"Imported", {{kIROnA, 1}, {kEdited, 5}}, {newA}, 0, -1};
            if (c.twoImages) {
                parts.values[kIROnB] = 1;
                parts.images.push_back(NamedImage(3, "New Cab B"));
                parts.nameBFrom = 1;
            }
            const bool answeredLate = c.meanwhile == Meanwhile::IRAssignedAnsweredLate;
            const auto fault = [&](const char* kind, int command, std::size_t nth) {
                char rule[32];
                std::snprintf(rule, sizeof rule, "%s:%02X:%zu", kind, command,
                              rig.SentWithCommand(0x0500 | command).size() + nth);
                rig.pedal.AddFault(*devsim::ParseFaultRule(rule).rule);
            };
            // A part refused while an assignment's '_' is held is refused here
            // by the test, which feeds the pedal's 'b'.
            fault(c.fileGone                                     ? "hold"
                  : (c.writeRefused || c.silent || answeredLate) ? "drop"
                                                                 : "nak",
                  c.refused, std::size_t(c.occurrence));
            // The last image's 'a' is held until the assignment's high digit went.
            const std::size_t lastParts = c.twoImages ? 2 : 1;
            if (answeredLate && c.writeRefused)
                fault("hold", 0x66, lastParts);
            const std::size_t from = rig.sent.size();
            const std::string file = Write(rig, ExchangeBytes(parts));
            rig.editor->ImportPreset(VxString(file.c_str()));
            if (c.meanwhile != Meanwhile::Nothing) {
                ASSERT_TRUE(rig.RunUntil(
                    [&] { return rig.editor->mImportIRAPending || rig.editor->mImportIRBPending; },
                    200))
                    << "the upload never started";
                if (c.meanwhile == Meanwhile::KnobTurned) {
                    const double turned = rig.EditParam(kTurned);
                    ASSERT_EQ(pedal.editBuffer[devsim::kPresetValuesOffset + kTurned], turned)
                        << "the knob never reached the pedal";
                } else if (c.meanwhile == Meanwhile::PedalKnob) {
                    rig.pedal.InjectParamValue(kTurned, 100, rig.nowMs);
                } else if (answeredLate) {
                    rig.editor->OnIRListButton(7);
                    rig.editor->SetParamFromNormalised(86, double(kAssignedFar / 32) / 8);
                    // Its '_' is held from once the refused message (for the
                    // write: the last image's last part) went unanswered.
                    const int waited = c.writeRefused ? 0x0566 : 0x0500 | c.refused;
                    const std::size_t count =
                        c.writeRefused ? lastParts : std::size_t(c.occurrence);
                    ASSERT_TRUE(rig.RunUntil(
                        [&] { return rig.SentWithCommand(waited, from).size() == count; }, 200))
                        << "the refused message never went";
                    fault("hold", 0x50, 1);
                    ListGesture(rig, kAssignedFar % 32, false);
                    ASSERT_TRUE(rig.RunUntil(
                        [&] {
                            return pedal.editBuffer[devsim::kPresetValuesOffset + 53] ==
                                   kAssignedFar / 128;
                        },
                        20))
                        << "the high digit never reached the pedal";
                    if (c.writeRefused)
                        rig.pedal.Release(); // the 'a', then the '_'
                    else if (!c.silent)
                        rig.FeedNow(devsim::BuildShortReply('b'));
                } else if (c.meanwhile == Meanwhile::IRAssigned) {
                    rig.editor->OnIRListButton(7);
                    ListGesture(rig, kAssigned, false);
                    ASSERT_TRUE(rig.RunUntil([&] { return played(true) == kAssigned; }, 50))
                        << "the IR never reached the pedal";
                } else if (c.meanwhile == Meanwhile::NameEdited) {
                    dynamic_cast<vx::ui::ITextControl*>(rig.editor->Panel().FindControlByTag(148))
                        ->SetString("Renamed");
                    rig.editor->OnPresetNameEdited();
                    ASSERT_TRUE(rig.RunUntil(
                        [&] {
                            return std::equal(pedal.editBuffer.begin() + devsim::kPresetNameOffset,
                                              pedal.editBuffer.begin() + devsim::kPresetNameOffset +
                                                  32,
                                              devsim::TextField("Renamed").begin());
                        },
                        50))
                        << "the name never reached the pedal";
                } else {
                    rig.pedal.InjectPresetChange(kPedalsPreset, rig.nowMs);
                }
            }
            if (c.fileGone) {
                ASSERT_TRUE(rig.RunUntil(
                    [&] {
                        return rig.SentWithCommand(0x0566, from).size() ==
                               std::size_t(c.occurrence);
                    },
                    200))
                    << "image A was not sent";
                std::filesystem::remove(file);
                rig.pedal.Release();
            }
            if (c.writeRefused) {
                ASSERT_TRUE(
                    rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200))
                    << "the preset was not sent";
                rig.FeedNow(devsim::BuildShortReply('b'));
            }
            const std::string box =
                c.fileGone ? "The preset file " + file +
                                 " could not be read again for its second impulse response: " +
                                 std::strerror(ENOENT) + "."
                : c.writeRefused ? "ERROR! The pedal refused its last message."
                : c.silent       ? "Communication error!"
                                 : "ERROR!";
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    const auto boxes = rig.MessageBoxes();
                    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
                },
                200))
                << "the failure was never said: " << box
                << "\nshown: " << testing::PrintToString(rig.MessageBoxes());
            if (answeredLate)
                rig.pedal.Release(); // the assignment's '_'
            rig.Steps(5);

            if (!c.writeRefused) {
                EXPECT_EQ(rig.SentWithCommand(0x0520, from).size(),
                          c.meanwhile == Meanwhile::NameEdited ? 1u : 0u)
                    << "the preset was sent";
            }
            // The gain is the editor's own; the name and samples tell the image.
            const devsim::IRImage heldA = c.aReplaced ? newA : NamedImage(1, "Own Cab");
            EXPECT_TRUE(
                std::equal(heldA.begin() + 4, heldA.end(), pedal.userIRs[kCurrent]->begin() + 4))
                << "IR " << kCurrent << " holds another image";
            EXPECT_EQ(panelDiffers(pedal.editBuffer), std::vector<std::string>{})
                << "the panel shows what the pedal's edit buffer does not hold";
            if (c.meanwhile == Meanwhile::IRAssigned || answeredLate) {
                const int assigned = answeredLate ? kAssignedFar : kAssigned;
                EXPECT_TRUE(played(true) == assigned || played(true) == kCurrent)
                    << "slot 7 plays IR " << played(true)
                    << ", neither the one chosen nor the one before";
            } else if (c.meanwhile != Meanwhile::NameEdited) {
                EXPECT_EQ(rig.editor->TagText(74), c.aReplaced ? "New Cab A" : "Own Cab")
                    << "the row names another IR than the pedal's";
                EXPECT_EQ(rig.editor->TagText(75), rowB);
            }
            EXPECT_EQ(rig.editor->mUserIRNumberA, played(true));
            EXPECT_EQ(rig.editor->TagText(74), playedRow(true)) << "row A names another IR";
            EXPECT_EQ(rig.editor->mUserIRNameA.data(), playedRow(true));
            if (pedal.editBuffer[devsim::kPresetValuesOffset + kIROnB] != 0) {
                EXPECT_EQ(rig.editor->mUserIRNumberB, played(false));
                EXPECT_EQ(rig.editor->mUserIRNameB.data(), playedRow(false));
            }
            EXPECT_EQ(rig.editor->TagText(75), playedRow(false)) << "row B names another IR";

            // A pedal lost in the chain takes no store: what the panel shows is
            // compared with its edit buffer above.
            if (!rig.editor->mConnected)
                return;
            const devsim::PresetImage beforeSave = shown();
            rig.editor->mStorePending = true;
            rig.editor->mBlinkStopArmed = true;
            const int slot = rig.editor->mPresetNumber;
            rig.editor->SendParamMessage(18, slot); // the second SAVE's request
            ASSERT_TRUE(rig.RunUntil([&] { return pedal.presets[slot] == pedal.editBuffer; }, 50))
                << "SAVE stored nothing";
            EXPECT_EQ(differences(beforeSave, pedal.presets[slot]), std::vector<std::string>{})
                << "SAVE stored another preset than the panel showed";
        }();
    }
}

// An IR chosen from the list while an import's image goes up. The pedal is
// on preset 60, which plays user IR 60 in slot 7 and 188 in slot 8; IRs 60,
// 188, 229 and 300 hold images of their own names, on the pedal and in the
// library. The file plays IR 300 in slot 7 (high digit 2, low digit 44) and
// carries its image, which replaces IR 300 after the question's OK.
class ChoiceDuringAnUpload {
public:
    static constexpr int kPreset = 60, kPlayedA = 60, kPlayedB = 188, kChosen = 229;
    static constexpr int kFilesIR = 300;

    ChoiceDuringAnUpload() : rig(true, PedalState()) {
        std::filesystem::create_directories(rig.home.UserIRFolder());
        for (const int n : {kPlayedA, kPlayedB, kChosen, kFilesIR}) {
            const devsim::IRImage& image = *rig.pedal.State().userIRs[std::size_t(n)];
            WriteFile(UserSlotFile(rig, n), Bytes(image.begin(), image.end()));
        }
    }

    // Connects, imports the file and opens slot 7's IR list on the bank of
    // IR 229; `faults` are added just before the import.
    bool StartImport(const std::vector<std::string>& faults) {
        if (!rig.Connect() || !rig.RunUntil([&] { return Plays(true) == kPlayedA; }, 50))
            return false;
        rig.editor->OnIRListButton(7);
        rig.editor->SetParamFromNormalised(86, double(kChosen / 32) / 8);
        rig.Steps(5);
        for (const std::string& rule : faults)
            AddFault(rule);
        from = rig.sent.size();
        const ExchangeFileParts parts{"Imported",
                                      {{kIROnA, 1}, {53, kFilesIR / 128}, {54, kFilesIR % 128}},
                                      {NamedImage(5, "File Cab")},
                                      0,
                                      -1};
        rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::OK);
        rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
        return rig.RunUntil([&] { return rig.editor->mImportIRAPending; }, 100);
    }

    // "KIND:CMD" hits the command's next occurrence.
    void AddFault(const std::string& rule) {
        const int command = std::stoi(rule.substr(rule.find(':') + 1), nullptr, 16);
        const std::size_t nth = rig.SentWithCommand(0x0500 | command).size() + 1;
        rig.pedal.AddFault(*devsim::ParseFaultRule(rule + ":" + std::to_string(nth)).rule);
    }

    // The IR number the pedal's edit buffer plays in slot 7 (A) or 8 (B).
    int Plays(bool a) const {
        const auto* values = rig.pedal.State().editBuffer.data() + devsim::kPresetValuesOffset;
        return values[a ? 53 : 55] * 128 + values[a ? 54 : 56];
    }

    std::size_t LowDigitsSentA() const {
        std::size_t count = 0;
        for (const Bytes& m : rig.SentWithCommand(0x0550, from))
            count += m[7] == omnar::DeviceParamIdTable[54];
        return count;
    }

    bool BoxStands(const std::string& text) const {
        const auto boxes = rig.MessageBoxes();
        return !rig.editor->Panel().pendingMessageBoxAnswers.empty() &&
               std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    }

    DeviceRig rig;
    std::size_t from = 0;

private:
    static devsim::SimState PedalState() {
        devsim::SimState state = devsim::FactoryState();
        state.currentSlot = kPreset;
        int index = 1;
        for (const int n : {kPlayedA, kPlayedB, kChosen, kFilesIR})
            state.userIRs[std::size_t(n)] = NamedImage(index++, "Peer IR " + std::to_string(n));
        PlayIR(state, kPreset, true, kPlayedA, "Peer IR 60");
        PlayIR(state, kPreset, false, kPlayedB, "Peer IR 188");
        return state;
    }
};

// The upload's 'a' is lost and the '_' to the chosen IR's high digit comes
// 4 s late or never: at the deadline the pedal goes back to the high digit
// it had, not to the file's that the panel showed meanwhile, so it plays
// the IR it played before, both digits, while "Communication error!" stands.
TEST(PresetExchange, AnIRChoiceUnansweredDuringAnUploadPutsBackThePedalsOwnDigits) {
    const std::pair<const char*, const char*> answers[] = {{"the '_' 4 s late", "delay=4000:50"},
                                                           {"no '_'", "unanswered:50"}};
    for (const auto& [what, fault] : answers) {
        SCOPED_TRACE(what);
        [&, fault = fault] {
            ChoiceDuringAnUpload t;
            ASSERT_TRUE(t.StartImport({"unanswered:66"})) << "the upload never started";
            DeviceRig& rig = t.rig;
            rig.ModalBoxes();
            ASSERT_TRUE(
                rig.RunUntil([&] { return !rig.SentWithCommand(0x0565, t.from).empty(); }, 50))
                << "no middle part went";
            t.AddFault(fault);
            ListGesture(rig, ChoiceDuringAnUpload::kChosen % 32, false);
            ASSERT_TRUE(rig.RunUntil([&] { return t.BoxStands("Communication error!"); }, 60))
                << "no box; shown: " << testing::PrintToString(rig.MessageBoxes());
            EXPECT_EQ(t.Plays(true), ChoiceDuringAnUpload::kPlayedA)
                << "slot 7 plays neither the IR chosen nor the one before";
            // Past the late '_', the box still standing.
            rig.Steps(20);
            EXPECT_TRUE(t.BoxStands("Communication error!"));
            EXPECT_EQ(t.Plays(true), ChoiceDuringAnUpload::kPlayedA) << "after the late '_'";
            EXPECT_EQ(t.Plays(false), ChoiceDuringAnUpload::kPlayedB);
            EXPECT_EQ(t.LowDigitsSentA(), 0u);
        }();
    }
}

// The pedal refuses the first or the last part of the upload, and its '_'
// to the chosen IR's high digit comes just after the 'b': the low digit goes
// then, while "ERROR!" stands, and the pedal plays the IR chosen.
TEST(PresetExchange, AnIRChoiceAnsweredAfterARefusedUploadFinishesWhileTheBoxStands) {
    const std::pair<const char*, int> refusals[] = {{"the first part refused", 0x60},
                                                    {"the last part refused", 0x66}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.first);
        [&] {
            const int refused = refusal.second;
            ChoiceDuringAnUpload t;
            char drop[16];
            std::snprintf(drop, sizeof drop, "drop:%02X", refused);
            ASSERT_TRUE(t.StartImport({drop})) << "the upload never started";
            DeviceRig& rig = t.rig;
            // The first part goes before the choice: the choice waits for none.
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    return refused == 0x60 ? !rig.SentWithCommand(0x0560, t.from).empty()
                                           : !rig.SentWithCommand(0x0565, t.from).empty();
                },
                50))
                << "the upload's parts never went";
            t.AddFault("hold:50");
            ListGesture(rig, ChoiceDuringAnUpload::kChosen % 32, false);
            ASSERT_TRUE(rig.RunUntil(
                [&] { return t.Plays(true) / 128 == ChoiceDuringAnUpload::kChosen / 128; }, 20))
                << "the high digit never reached the pedal";
            ASSERT_TRUE(rig.RunUntil(
                [&] { return rig.SentWithCommand(0x0500 | refused, t.from).size() == 1; }, 50))
                << "the refused part never went";
            rig.ModalBoxes();
            rig.FeedNow(devsim::BuildShortReply('b'));
            ASSERT_TRUE(t.BoxStands("ERROR!"))
                << "shown: " << testing::PrintToString(rig.MessageBoxes());
            rig.pedal.Release(); // the '_'
            EXPECT_TRUE(
                rig.RunUntil([&] { return t.Plays(true) == ChoiceDuringAnUpload::kChosen; }, 10))
                << "slot 7 plays IR " << t.Plays(true) << " while the box stands";
            EXPECT_TRUE(t.BoxStands("ERROR!"));
            EXPECT_EQ(t.Plays(false), ChoiceDuringAnUpload::kPlayedB);
            EXPECT_TRUE(rig.AnswerBox());
            rig.Steps(5);
            EXPECT_EQ(t.Plays(true), ChoiceDuringAnUpload::kChosen);
            EXPECT_EQ(t.LowDigitsSentA(), 1u);
        }();
    }
}

// Before any upload into a user IR the editor learns whether it holds an
// image: from the names the pedal reported, from a stored preset that plays
// it (its name field blank, as the pedal's own often are), or by asking the
// pedal. Every import path asks by name then, and Cancel sends nothing; an
// empty IR takes the image without a word. An image under a blank name is
// no empty IR: a blank name in the names block has the pedal asked for the
// dump, and only the empty image counts as empty. The current preset 40
// plays no user IR; its own IR 40 is in a names block the connection does
// not ask for.
TEST(PresetExchange, EveryImportAsksBeforeReplacingAnIROnlyThePedalKnows) {
    enum class Held { Reported, PlayedUnnamed, Unreported, Unnamed, Empty };
    enum class Path { PresetFile, SlotImport, ListImport };
    constexpr int kCurrent = 40;
    const std::pair<Held, const char*> helds[] = {{Held::Reported, "reported in a names block"},
                                                  {Held::PlayedUnnamed, "played unnamed"},
                                                  {Held::Unreported, "never reported"},
                                                  {Held::Unnamed, "an image under a blank name"},
                                                  {Held::Empty, "the empty image"}};
    const std::pair<Path, const char*> paths[] = {{Path::PresetFile, "preset file"},
                                                  {Path::SlotImport, "slot 7 IMPORT"},
                                                  {Path::ListImport, "list import"}};
    const devsim::IRImage own = NamedImage(4, "Own Cab");
    const devsim::IRImage unnamed = NamedImage(4, "");
    for (const auto& [path, pathName] : paths) {
        for (const int n : {kCurrent, 300, 301}) {
            for (const auto& [held, heldName] : helds) {
                [&, path = path, pathName = pathName, held = held, heldName = heldName] {
                    // The list and the slots reach user IRs below 256 only, and
                    // the pedal's names blocks too.
                    if (n >= 256 && (path != Path::PresetFile || held == Held::Reported))
                        return;
                    SCOPED_TRACE(std::string(pathName) + ", IR " + std::to_string(n) + ", " +
                                 heldName);
                    const devsim::IRImage image = held == Held::Empty     ? devsim::BlankIRImage()
                                                  : held == Held::Unnamed ? unnamed
                                                                          : own;
                    devsim::SimState state = PedalOn(kCurrent, n, image);
                    if (held == Held::PlayedUnnamed)
                        PlayIR(state, 10, true, n, "");
                    DeviceRig rig(true, state);
                    ASSERT_TRUE(rig.Connect());
                    // The list shows the bank of IR 40, whose names the pedal reports.
                    if (held == Held::Reported || path == Path::ListImport) {
                        rig.editor->SetParamFromNormalised(86, 1.0 / 8);
                        rig.Steps(5);
                    }
                    rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
                    const std::size_t from = rig.sent.size();
                    switch (path) {
                    case Path::PresetFile: {
                        const int stored = n == kCurrent ? 5 : n;
                        const ExchangeFileParts parts{
                            "Friend's",
                            {{kIROnA, 1}, {53, stored / 128}, {54, stored % 128}},
                            {NamedImage(3, "Friend Cab")},
                            0};
                        rig.editor->ImportPreset(
                            VxString(Write(rig, ExchangeBytes(parts)).c_str()));
                        break;
                    }
                    case Path::SlotImport:
                        rig.OfferWav("Friend Cab");
                        rig.editor->OnIRImportButton(7);
                        break;
                    case Path::ListImport: {
                        rig.OfferWav("Friend Cab");
                        // Row 8 of the left column of bank 1: IR 40.
                        vx::ui::IInvisibleSelectControl3& area = *rig.editor->mCustomIRSelectLeft;
                        const vx::ui::IRECT& r = area.GetRECT();
                        area.OnMouseDoubleClick(r.MW(), r.T + 8.5f * r.H() / 16.f, {});
                        break;
                    }
                    }
                    const auto pedalTook = [&] {
                        const auto& kept = rig.pedal.State().userIRs[std::size_t(n)];
                        return kept && kept != image;
                    };
                    if (held == Held::Empty) {
                        EXPECT_TRUE(rig.RunUntil(pedalTook, 200)) << "the pedal never took the IR";
                        EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
                        return;
                    }
                    EXPECT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60))
                        << "no question within 6 s";
                    rig.Steps(50); // past the reply deadline
                    const std::string what = held == Held::Unnamed ? "an unnamed impulse response"
                                                                   : std::string("\"Own Cab\"");
                    EXPECT_EQ(
                        rig.MessageBoxes(),
                        std::vector<std::string>{"This file's impulse response goes to User IR " +
                                                 std::to_string(n + 1) + ", which holds " + what +
                                                 ". \nReplace it?"});
                    EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty()) << "an IR part was sent";
                    EXPECT_TRUE(rig.SentWithCommand(0x0520, from).empty()) << "the preset was sent";
                    EXPECT_EQ(rig.pedal.State().userIRs[std::size_t(n)], image);
                    // The list names the row by what the pedal said it holds.
                    if (held == Held::Unnamed && path == Path::ListImport) {
                        EXPECT_EQ(std::string(rig.editor->mIRListRows[8]->GetString()),
                                  "Slot 9: unnamed IR");
                    }
                }();
            }
        }
    }
}

// The overwrite question is about the IR the current preset plays: an image
// going to another one, empty, replaces nothing the player hears and is sent
// without a word. A pedal that does not say what an IR holds gets nothing.
TEST(PresetExchange, AnImportAsksOnlyAboutWhatItReplaces) {
    struct Case {
        const char* what;
        int fileIR;        // where the file's image goes; below 2 the own IR 0
        const char* fault; // the pedal's, or null
        std::string box;   // empty: none, and the image is sent
    };
    const Case cases[] = {
        {"the own IR, the preset playing IR 266", 0, nullptr, ""},
        {"IR 300, its dump lost", 300, "drop:69:always",
         "The preset was not imported: the pedal did not say what User IR 301 holds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            devsim::SimState state = devsim::FactoryState();
            state.currentSlot = 0;
            state.userIRs[266] = NamedImage(2, "Played Cab");
            PlayIR(state, 0, true, 266, "Played Cab");
            DeviceRig rig(true, state);
            ASSERT_TRUE(rig.Connect());
            if (c.fault)
                rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
            rig.editor->Panel().messageBoxAnswers.push_back(vx::ui::EMsgBoxResult::Cancel);
            const std::size_t from = rig.sent.size();
            const ExchangeFileParts parts{"Friend's",
                                          {{kIROnA, 1}, {53, c.fileIR / 128}, {54, c.fileIR % 128}},
                                          {NamedImage(3, "Friend Cab")},
                                          0};
            rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
            const int target = c.fileIR < 2 ? 0 : c.fileIR;
            if (c.box.empty()) {
                ASSERT_TRUE(
                    rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200))
                    << "the preset was never sent";
                EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{});
                ASSERT_TRUE(rig.pedal.State().userIRs[std::size_t(target)].has_value());
                EXPECT_EQ(rig.pedal.State().userIRs[266], NamedImage(2, "Played Cab"));
                return;
            }
            // Lost once, the dump is asked for again and waited for again.
            ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 200));
            rig.Steps(50);
            EXPECT_EQ(rig.MessageBoxes(), std::vector<std::string>{c.box});
            EXPECT_TRUE(rig.SentWithCommand(0x0560, from).empty()) << "an IR part was sent";
            EXPECT_TRUE(rig.SentWithCommand(0x0520, from).empty()) << "the preset was sent";
        }();
    }
}

// An IR the editor replaced is named by its new image from then on: on the
// slot of a stored preset whose field names the old one, and in the next
// question, after a rebuild fetched the library again too.
TEST(PresetExchange, AnIRTheEditorReplacedIsNamedByItsNewImage) {
    constexpr int kIR = 383, kPlaying = 15;
    devsim::SimState state = devsim::FactoryState();
    state.currentSlot = 5;
    state.userIRs[kIR] = NamedImage(2, "Peer IR 383");
    PlayIR(state, kPlaying, false, kIR, "Peer IR 383");
    DeviceRig rig(true, state);
    ASSERT_TRUE(rig.Connect());
    const auto importInto = [&](const std::string& name) {
        const std::size_t from = rig.sent.size();
        const ExchangeFileParts parts{
            name, {{kIROnB, 1}, {55, kIR / 128}, {56, kIR % 128}}, {NamedImage(3, name)}, -1, 0};
        rig.editor->ImportPreset(VxString(Write(rig, ExchangeBytes(parts)).c_str()));
        return rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200);
    };
    const auto question = [](const std::string& held) {
        return "This file's impulse response goes to User IR 384, which holds \"" + held +
               "\". \nReplace it?";
    };
    ASSERT_TRUE(importInto("HO Import Cab B"));
    ASSERT_EQ(rig.MessageBoxes(), std::vector<std::string>{question("Peer IR 383")});

    rig.editor->SendPresetSelect(kPlaying);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mPresetNumber == kPlaying; }, 50));
    rig.Steps(5);
    EXPECT_EQ(rig.editor->TagText(75), "HO Import Cab B");

    rig.editor->SendPresetSelect(5);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.editor->mPresetNumber == 5; }, 50));
    ASSERT_TRUE(FileExists(UserSlotFile(rig, kIR)));
    const std::size_t rebuilt = rig.sent.size();
    rig.editor->OnHostRequestingMessage(3); // Rebuild Local Library
    // Every preset fetched again once the pedal answered alone; each file
    // stays until a dump replaces it whole.
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            return rig.SentWithCommand(0x0540, rebuilt).size() >= 128 &&
                   !rig.editor->mSlotSyncActive;
        },
        400));
    rig.Steps(5);
    EXPECT_TRUE(FileExists(UserSlotFile(rig, kIR))) << "the IR's file deleted";
    rig.editor->Panel().ClearCalls();
    ASSERT_TRUE(importInto("Another Cab"));
    EXPECT_EQ(rig.MessageBoxes().front(), question("HO Import Cab B"));
}

// The pedal keeps a preset's IR name field as it was written whole: an IR
// number changed since (a row clicked in the list, the pedal's own knob)
// leaves the field naming the IR played before. A dump or a report that
// changes slot 7's number has its row name what the new IR holds, fetched
// where the library lacks it, and EXPORT then writes that name over that
// IR's image. Preset 60 plays IR 60, "Own Cab", and comes to play IR 237.
TEST(PresetExchange, ADumpOrReportThatChangesASlotsIRHasItsRowNameThatIR) {
    enum class Change { StoredDump, SelectedDump, Report };
    const std::pair<Change, const char*> changes[] = {
        {Change::StoredDump, "the dump answering a store"},
        {Change::SelectedDump, "the dump of a preset selected on the pedal"},
        {Change::Report, "the pedal's report of both digits"}};
    constexpr int kCurrent = 60, kNew = 237;
    for (const auto& [change, changeName] : changes) {
        for (const bool inLibrary : {true, false}) {
            SCOPED_TRACE(std::string(changeName) +
                         (inLibrary ? ", IR 237 in the library" : ", IR 237 fetched"));
            [&, change = change] {
                devsim::SimState state = devsim::FactoryState();
                state.currentSlot = kCurrent;
                state.userIRs[kCurrent] = NamedImage(1, "Own Cab");
                const devsim::IRImage peer = NamedImage(2, "Peer IR 237");
                state.userIRs[kNew] = peer;
                PlayIR(state, kCurrent, true, kCurrent, "Own Cab");
                DeviceRig rig(true, state);
                ASSERT_TRUE(rig.Connect());
                ASSERT_TRUE(
                    rig.RunUntil([&] { return rig.editor->TagText(74) == "Own Cab"; }, 100));
                if (inLibrary)
                    WriteFile(UserSlotFile(rig, kNew), Bytes(peer.begin(), peer.end()));

                // The edit buffer plays IR 237; its field still names "Own Cab".
                auto& pedal = rig.pedal.MutableState();
                auto* values = pedal.editBuffer.data() + devsim::kPresetValuesOffset;
                values[53] = kNew / 128;
                values[54] = kNew % 128;
                switch (change) {
                case Change::StoredDump:
                    // A store waits for the pedal to send what the connection fetches.
                    EXPECT_TRUE(rig.RunUntil(
                        [&] {
                            return rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None &&
                                   !rig.editor->mSlotSyncActive;
                        },
                        100));
                    rig.editor->SendParamMessage(18, kCurrent);
                    break;
                case Change::SelectedDump:
                    pedal.presets[kCurrent] = pedal.editBuffer;
                    rig.pedal.InjectPresetChange(kCurrent, rig.nowMs);
                    break;
                case Change::Report:
                    rig.pedal.InjectParamValue(53, kNew / 128, rig.nowMs);
                    rig.pedal.InjectParamValue(54, kNew % 128, rig.nowMs);
                    break;
                }
                ASSERT_TRUE(rig.RunUntil(
                    [&] {
                        return rig.editor->mUserIRNumberA == kNew &&
                               FileExists(UserSlotFile(rig, kNew)) &&
                               rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None;
                    },
                    100))
                    << "the panel never came to IR 237";
                rig.Steps(3);
                EXPECT_EQ(rig.editor->TagText(74), "Peer IR 237");
                EXPECT_EQ(rig.editor->mUserIRNameA.data(), std::string("Peer IR 237"));

                const std::string path = rig.home.Folder() + "/export.z3p";
                VxString exported(path.c_str());
                rig.editor->ExportPreset(exported);
                const Bytes file = ReadFile(path);
                ASSERT_EQ(file.size(), 262u + 2436u) << testing::PrintToString(rig.MessageBoxes());
                EXPECT_TRUE(std::equal(file.begin() + 262, file.end(), peer.begin(), peer.end()))
                    << "the export carries another image";
                EXPECT_EQ(std::string(file.begin() + 198, file.begin() + 230),
                          std::string(file.begin() + 262 + 4, file.begin() + 262 + 36))
                    << "the export's A name is not its image's";
            }();
        }
    }
}

} // namespace
