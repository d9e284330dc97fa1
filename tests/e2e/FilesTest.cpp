// The user's files through the program's own dialogs, against devsim: preset
// export and import, a WAV into user slot 7, a bank backed up and restored, a
// firmware update, and files the program must refuse.
#include "tests/devsim/SimSlotFiles.h"
#include "tests/devsim/SimState.h"
#include "tests/devsim/SimWire.h"
#include "tests/e2e/DeviceData.h"
#include "tests/e2e/UserActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using devsim::Bytes;

constexpr auto kTransferWait = 120s;

// Panel points (units of the 1920 x 1200 panel) of the buttons used here.
constexpr std::pair<int, int> kPresetImport{72, 192};
constexpr std::pair<int, int> kPresetExport{192, 192};

// Preset exchange file: header size, offsets of the version, name and values.
constexpr std::size_t kExchangeHeader = 262;
constexpr std::size_t kExchangeName = 6;
constexpr std::size_t kExchangeValues = 38;
constexpr std::size_t kDumpSize = devsim::kDumpSize;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A preset exchange file without impulse responses.
Bytes ExchangeFile(const std::string& name, const devsim::PresetImage& preset, int major,
                   int minor) {
    Bytes file(kExchangeHeader, 0);
    std::copy_n("OMNP", 4, file.begin());
    file[4] = std::uint8_t(major);
    file[5] = std::uint8_t(minor);
    const auto field = devsim::TextField(name);
    std::copy(field.begin(), field.end(), file.begin() + kExchangeName);
    std::copy_n(preset.begin() + devsim::kPresetValuesOffset, devsim::kPresetValueCount,
                file.begin() + kExchangeValues);
    std::fill_n(file.begin() + 198, 64, ' ');
    return file;
}

Bytes PresetDump(int slot, const devsim::PresetImage& image) {
    return devsim::BuildDump(0x41, devsim::kProtocolVersion, std::uint8_t(slot),
                             devsim::ByteView(image.data(), image.size()));
}

devsim::PresetImage Renamed(devsim::PresetImage image, const std::string& name, int value0) {
    const auto field = devsim::TextField(name);
    std::copy(field.begin(), field.end(), image.begin() + devsim::kPresetNameOffset);
    image[devsim::kPresetValuesOffset] = std::uint8_t(value0);
    return image;
}

class FilesTest : public UserTest {
protected:
    fs::path LibraryRoot() const { return PresetsFolder().parent_path(); }
    fs::path StateDir() const { return mDir / "state"; }
    // Where the user keeps the files: the home folder the choosers start in.
    fs::path Files() const { return mHome->Home(); }

    // devsim's memory and the editor's library hold the same presets, so the
    // program starts without a slot sync.
    void SeedLibrary(const devsim::SimState& state) {
        ASSERT_EQ(devsim::SaveSlotFiles(StateDir(), state), "");
        ASSERT_EQ(devsim::SaveSlotFiles(LibraryRoot(), state), "");
    }

    // devsim and the program, seeded alike, until the editor has the current preset.
    void StartConnected(const devsim::SimState& state = devsim::FactoryState()) {
        ASSERT_NO_FATAL_FAILURE(SeedLibrary(state));
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitForPresetShown(0, kStepWait))
            << "the editor did not show the current preset";
        EXPECT_FALSE(Contains(Trace(), "BulkBegin")) << "a seeded library still synced";
    }

    // The path the first file chooser after the mark returned ("cancelled" for none).
    std::string ChooserAnswer(std::size_t mark) const {
        const std::string text = ProgramStderr().substr(mark);
        const std::size_t at = text.find("chooser: ");
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + 9;
        return text.substr(from, text.find('\n', from) - from);
    }

    // Ctrl+Q, then devsim ended so that it writes its memory; what it wrote.
    devsim::SimState QuitAndReadDevice() {
        Keys("ctrl+q");
        EXPECT_EQ(WaitForExit(kExitWait), 0);
        EXPECT_TRUE(mSim->Stop(kExitWait).has_value()) << "devsim did not end on SIGTERM";
        devsim::SimState state = devsim::FactoryState();
        EXPECT_TRUE(devsim::LoadSlotFiles(StateDir(), state).empty());
        return state;
    }
};

// Scenario: the preset goes out to a file and a changed one comes back; a WAV
// becomes user IR 0 in slot 7 on both sides; a backup is changed in slot 5 and
// restored, and the editor syncs what the restore wrote.
TEST_F(FilesTest, PresetsImpulseResponsesAndBanksThroughTheFileDialogs) {
    const devsim::SimState factory = devsim::FactoryState();
    ASSERT_NO_FATAL_FAILURE(StartConnected(factory));

    // Export: the current preset's values under the file's name.
    const fs::path exported = Files() / "My Sound.z3p";
    fs::create_directories(Files());
    ClickPanel(kPresetExport);
    ASSERT_TRUE(ChooseFile(exported.string()));
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(exported).size() == kExchangeHeader; }, kStepWait))
        << "no 262-byte preset file";
    const Bytes file = ReadBytes(exported);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{'O', 'M', 'N', 'P', 1, 0}));
    EXPECT_EQ(devsim::TrimmedField({file.data() + kExchangeName, 32}), "My Sound");
    const devsim::PresetImage& current = factory.presets[0];
    EXPECT_TRUE(std::equal(current.begin() + devsim::kPresetValuesOffset,
                           current.begin() + devsim::kPresetValuesOffset + 74,
                           file.begin() + kExchangeValues));

    // Import: the file's preset goes to the device's edit buffer under its name.
    const fs::path imported = Files() / "Imported.z3p";
    WriteBytes(imported, ExchangeFile("Warm Fuzz", Renamed(current, "", 99), 1, 0));
    std::size_t mark = Trace().size();
    ClickPanel(kPresetImport);
    ASSERT_TRUE(ChooseFile(imported.string()));
    EXPECT_TRUE(WaitForTrace(mark, "PresetDump (edit buffer) \"Warm Fuzz ", kStepWait))
        << TraceSince(mark);
    Shot("imported");

    // A WAV into slot 7: MODE to the user response enables its IMPORT; the
    // response becomes user IR 0 (the current preset's) in the library and
    // on the device.
    const fs::path wav = Files() / "Test Cab.wav";
    WriteCabinetWav(wav, 3000);
    ASSERT_TRUE(ChooseSlot7UserResponse());
    mark = Trace().size();
    ClickPanel(kSlot7Import);
    ASSERT_TRUE(ChooseFile(wav.string()));
    ASSERT_TRUE(WaitForTrace(mark, "IR stored", kTransferWait)) << TraceSince(mark);
    EXPECT_TRUE(Contains(TraceSince(mark), "IRDump first IR 0, 2785 packed bytes"))
        << TraceSince(mark);
    // The library takes the image when the pedal's acceptance reaches the editor.
    Bytes slotFile;
    ASSERT_TRUE(WaitUntil(
        [&] {
            slotFile = ReadBytes(LibraryRoot() / "User IRs" / "001.dat");
            return slotFile.size() == devsim::kIRImageSize &&
                   devsim::TrimmedField({slotFile.data() + devsim::kIRNameOffset, 32}) ==
                       "Test Cab";
        },
        kTransferWait))
        << "the imported IR did not reach the library";
    Shot("ir-imported");

    // Backup: every preset, in slot order, as the device sent it.
    const fs::path backup = Files() / "Backup.z3b";
    mark = StderrMark();
    MenuCommand("d", "b");
    ASSERT_TRUE(ChooseFile(backup.string()));
    ASSERT_NO_FATAL_FAILURE(ExpectBox(mark, "Finished successfully!", kTransferWait));
    Bytes bank = ReadBytes(backup);
    ASSERT_GE(bank.size(), 128 * kDumpSize);
    for (int slot = 1; slot < devsim::kPresetCount; ++slot)
        EXPECT_EQ(Bytes(bank.begin() + slot * kDumpSize, bank.begin() + (slot + 1) * kDumpSize),
                  PresetDump(slot, factory.presets[std::size_t(slot)]))
            << "slot " << slot;

    // Slot 5 changed in the bank, then restored: the device takes it and the
    // editor, having lost its library to the restore, syncs it back.
    const devsim::PresetImage five = Renamed(factory.presets[5], "Restored Five", 17);
    const Bytes fiveDump = PresetDump(5, five);
    std::copy(fiveDump.begin(), fiveDump.end(), bank.begin() + 5 * kDumpSize);
    const fs::path changed = Files() / "Changed.z3b";
    WriteBytes(changed, bank);
    mark = StderrMark();
    const std::size_t traceMark = Trace().size();
    MenuCommand("d", "s");
    ASSERT_NO_FATAL_FAILURE(ExpectBox(mark, "This operation will overwrite", kStepWait));
    ASSERT_TRUE(ChooseFile(changed.string()));
    mark = StderrMark();
    Shot("restoring");
    ASSERT_NO_FATAL_FAILURE(ExpectBox(mark, "Finished successfully!", kTransferWait));
    EXPECT_TRUE(Contains(TraceSince(traceMark), "BulkBegin"));
    const fs::path fiveFile = PresetsFolder() / "006.dat";
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Bytes got = ReadBytes(fiveFile);
            return std::equal(got.begin(), got.end(), five.begin(), five.end());
        },
        kTransferWait))
        << "the editor did not sync the restored slot 5";
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(PresetsFolder() / "128.dat").size() == 256; },
                          kTransferWait))
        << "the editor did not sync the whole library again";
    Shot("restored");

    const devsim::SimState device = QuitAndReadDevice();
    for (int slot = 0; slot < devsim::kPresetCount; ++slot)
        EXPECT_EQ(PresetDump(slot, device.presets[std::size_t(slot)]),
                  Bytes(bank.begin() + slot * kDumpSize, bank.begin() + (slot + 1) * kDumpSize))
            << "slot " << slot;
    ASSERT_TRUE(device.userIRs.size() > 0 && device.userIRs[0].has_value())
        << "devsim has no user IR 0";
    EXPECT_TRUE(std::equal(slotFile.begin(), slotFile.end(), device.userIRs[0]->begin(),
                           device.userIRs[0]->end()))
        << "devsim's IR 0 differs from the editor's slot file";
}

// Scenario: a 20,000-byte image through the firmware page reaches the loader
// whole; the editor reports the end only after the loader's answer and then
// finds the restarted device again.
TEST_F(FilesTest, FirmwareReachesTheLoaderAndTheDeviceIsFoundAgain) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    Bytes image(20000);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t((i * 131 + i / 256) & 0xFF);
    const fs::path path = Files() / "omnar-1.3.bin";
    WriteBytes(path, image);

    const std::size_t mark = Trace().size();
    const std::size_t pressed = StderrMark();
    // One press, once the page takes it; the chooser it opens is awaited.
    ASSERT_NO_FATAL_FAILURE(PressUpdateFirmware());
    ASSERT_TRUE(ChooseFile(path.string()));
    ASSERT_TRUE(WaitUntil([&] { return Contains(ProgramStderr().substr(pressed), "chooser: "); },
                          kStepWait))
        << "the chooser went without saying what was chosen";
    const std::string answer = ChooserAnswer(pressed);
    ASSERT_TRUE(WaitForTrace(mark, "FirmwareStart packed size 22858", kStepWait))
        << "the chooser returned " << answer << " and nothing started:\n"
        << TraceSince(mark);
    // Some 95 chunks leave one per 100 ms tick; a third of the way is a fair picture.
    ASSERT_TRUE(WaitForTrace(mark, "FirmwareChunk", kTransferWait, 30));
    Shot("firmware-progress");

    const std::size_t alerts = StderrMark();
    const auto box = WaitForAlert(alerts, kTransferWait);
    ASSERT_TRUE(box) << "no box at the end of the update";
    EXPECT_TRUE(Contains(*box, "Firmware update finished.")) << *box;
    EXPECT_TRUE(Contains(TraceSince(mark), "LoaderReply done"))
        << "the box came before the loader's answer:\n"
        << TraceSince(mark);
    Shot("firmware-finished");
    ASSERT_TRUE(AnswerBox());
    // The box holds the replies until it is answered; the restarted device's
    // answers count from the loader's on.
    const std::size_t done = Trace().find("LoaderReply done", mark);
    ASSERT_NE(done, std::string::npos) << TraceSince(mark);
    EXPECT_TRUE(WaitForTrace(done, "SettingsDump type 0F", kStepWait))
        << "the restarted device was not found again:\n"
        << TraceSince(done);

    QuitAndReadDevice();
    EXPECT_EQ(ReadBytes(StateDir() / "firmware.bin"), image);
}

// Files the program must refuse, each through the dialog a user would open it
// with: a box where the program has something to say, nothing sent to the
// device and nothing written to the library.
TEST_F(FilesTest, BadFilesAreRefusedThroughTheDialogs) {
    enum class Opening { IRSlot7, ImportPreset, RestoreBank, UpdateFirmware };
    struct BadFile {
        std::string name;
        Bytes content;
        Opening opening;
        std::string box; // empty: no box at all
        std::string neverSent;
    };
    const std::string text = "This is a text file, not a sound.\n";
    const Bytes bank = PresetDump(0, devsim::FactoryState().presets[0]);
    const std::vector<BadFile> cases = {
        {"notes.wav", Bytes(text.begin(), text.end()), Opening::IRSlot7, "Unknown file format.",
         "IRDump first"},
        {"cut.z3b", Bytes(bank.begin(), bank.begin() + 200), Opening::RestoreBank,
         "Unknown file format.", "BulkBegin"},
        {"newer.z3p", ExchangeFile("Newer", devsim::FactoryState().presets[3], 1, 1),
         Opening::ImportPreset, "Unsupported file version. ", "PresetDump (edit buffer)"},
        {"huge.bin", Bytes(70 * 1024, 0x5A), Opening::UpdateFirmware,
         "The file is too large: a firmware file holds at most 65535 bytes.", "FirmwareEnter"},
    };

    ASSERT_NO_FATAL_FAILURE(StartConnected());
    // Slot 7's IMPORT waits for MODE to choose the user response.
    ASSERT_TRUE(ChooseSlot7UserResponse());
    const auto library = [&] {
        std::vector<std::pair<fs::path, Bytes>> files;
        for (const auto& entry : fs::recursive_directory_iterator(LibraryRoot()))
            if (entry.is_regular_file())
                files.emplace_back(entry.path(), ReadBytes(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = library();

    // Per case: the trace before it was opened, stderr before and after its dialog.
    std::vector<std::size_t> sentMarks, openMarks, chosenMarks;
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const fs::path path = Files() / bad.name;
        WriteBytes(path, bad.content);
        sentMarks.push_back(Trace().size());
        const std::size_t alerts = StderrMark();
        openMarks.push_back(alerts);
        switch (bad.opening) {
        case Opening::IRSlot7:
            ClickPanel(kSlot7Import);
            break;
        case Opening::ImportPreset:
            ClickPanel(kPresetImport);
            break;
        case Opening::RestoreBank:
            MenuCommand("d", "s");
            ASSERT_NO_FATAL_FAILURE(ExpectBox(alerts, "This operation will overwrite", kStepWait));
            break;
        case Opening::UpdateFirmware:
            ASSERT_NO_FATAL_FAILURE(PressUpdateFirmware());
            break;
        }
        chosenMarks.push_back(StderrMark());
        ASSERT_TRUE(ChooseFile(path.string()));
        if (bad.box.empty()) {
            Shot(bad.name);
        } else {
            ASSERT_NO_FATAL_FAILURE(ExpectBox(chosenMarks.back(), bad.box, kStepWait, bad.name));
        }
    }
    // The editor's goodbye comes after anything the cases could have sent.
    const std::size_t end = Trace().size();
    QuitAndReadDevice();
    ASSERT_TRUE(Contains(TraceSince(end), "EditorClosed"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const bool last = i + 1 == cases.size();
        const std::size_t to = last ? std::string::npos : sentMarks[i + 1];
        const std::string sent = Trace().substr(sentMarks[i], to - sentMarks[i]);
        EXPECT_FALSE(Contains(sent, cases[i].neverSent)) << cases[i].name << ":\n" << sent;
        // One box with the case's text, or none at all.
        const std::string boxes =
            AlertsSince(chosenMarks[i], last ? std::string::npos : openMarks[i + 1]);
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), cases[i].box.empty() ? 0 : 1)
            << cases[i].name << ":\n"
            << boxes;
    }
    EXPECT_EQ(library(), before) << "a refused file changed the library";
}

// A WAV into slot 7's user response, which plays IR 0, empty on the pedal:
// the slot's row shows the WAV's name once the pedal took it, and again after
// the IR is chosen from the custom IR list; a refused upload leaves the row
// as it was; with no pedal connected IMPORT says so and changes nothing.
struct ImportCase {
    const char* name;
    std::vector<std::string> faults;
    const char* box; // the box that ends the import, or nothing
    bool stored;
};

class SlotImport : public FilesTest, public ::testing::WithParamInterface<ImportCase> {
protected:
    // Slot 7's row of the IR slot list, where the name of its IR stands.
    static constexpr PanelArea kSlot7Row{495, 1063, 725, 1106};
    static constexpr std::pair<int, int> kSlot7List{1090, 1087};

    // MODE to the user response; without a pedal nothing reaches devsim, so
    // IMPORT is watched until it is drawn enabled.
    ::testing::AssertionResult ChooseUserResponseUnconnected() {
        const auto disabled = Grab(kSlot7ImportButton);
        if (!disabled)
            return ::testing::AssertionFailure() << "no picture of slot 7's IMPORT";
        ClickPanel(kSlot7Mode);
        if (!WaitUntil(
                [&] {
                    const auto now = Grab(kSlot7ImportButton);
                    return now && now->DifferenceFrom(*disabled) > 0.05;
                },
                kStepWait))
            return ::testing::AssertionFailure() << "slot 7's IMPORT stayed disabled";
        return ::testing::AssertionSuccess();
    }

    // The row, once two grabs agree, differs from the picture.
    bool RowDiffers(const PanelPixels& from) {
        return WaitUntil(
            [&] {
                const auto a = Grab(kSlot7Row);
                const auto b = Grab(kSlot7Row);
                return a && b && a->DifferenceFrom(*b) == 0.0 && a->DifferenceFrom(from) > 0.01;
            },
            kStepWait);
    }
    bool RowEquals(const PanelPixels& to) {
        return WaitUntil(
            [&] {
                const auto now = Grab(kSlot7Row);
                return now && now->DifferenceFrom(to) < 0.001;
            },
            kStepWait);
    }
};

TEST_P(SlotImport, TheSlotShowsTheNameOnlyOfAnIRThePedalTook) {
    const ImportCase& c = GetParam();
    const bool connected = c.faults.empty() || c.faults[0] != "drop:55:always";
    ASSERT_NO_FATAL_FAILURE(SeedLibrary(devsim::FactoryState()));
    ASSERT_NO_FATAL_FAILURE(StartDevice(c.faults));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (connected) {
        ASSERT_TRUE(ChooseSlot7UserResponse());
    } else {
        ASSERT_TRUE(WaitForTrace(0, "SettingsRequest type 0F", kStepWait));
        ASSERT_TRUE(ChooseUserResponseUnconnected());
    }
    // Switched on, slot 7 fetches the IR the library lacks: the pedal's empty slot.
    const fs::path slotFile = LibraryRoot() / "User IRs" / "001.dat";
    const Bytes empty = [] {
        const devsim::IRImage blank = devsim::BlankIRImage();
        return Bytes(blank.begin(), blank.end());
    }();
    if (connected) {
        ASSERT_TRUE(WaitUntil([&] { return ReadBytes(slotFile) == empty; }, kTransferWait))
            << "slot 7's IR was not fetched";
    }
    ASSERT_TRUE(SettledPanel());
    const auto before = Grab(kSlot7Row);
    ASSERT_TRUE(before);

    const fs::path wav = Files() / "Test Cab.wav";
    WriteCabinetWav(wav, 3000);
    const std::size_t mark = Trace().size();
    const std::size_t alerts = StderrMark();
    ClickPanel(kSlot7Import);
    if (!connected) {
        const auto box = WaitForAlert(alerts, kStepWait);
        if (!box) {
            ASSERT_TRUE(ChooseFile(wav));
            ADD_FAILURE() << "IMPORT with no pedal chose a file and said nothing";
        } else {
            EXPECT_TRUE(Contains(*box, "the pedal is not connected")) << *box;
            ASSERT_TRUE(AnswerBox());
        }
    } else {
        ASSERT_TRUE(ChooseFile(wav));
        ASSERT_TRUE(WaitForTrace(mark, "IRDump last", kTransferWait)) << TraceSince(mark);
    }
    if (c.box) {
        ASSERT_NO_FATAL_FAILURE(ExpectBox(alerts, c.box, kTransferWait, "refused"));
    }
    if (c.stored) {
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(slotFile) && ReadBytes(slotFile) != empty; },
                              kTransferWait))
            << "the imported IR did not reach the library";
        EXPECT_TRUE(RowDiffers(*before)) << "slot 7's row shows no name";
        Shot("slot-7-named");
        // The IR chosen again from the pedal's list: row 1, IR 0.
        ClickPanel(kSlot7List);
        ASSERT_TRUE(WaitForTrace(mark, "IRNamesRequest block 3", kStepWait));
        ASSERT_TRUE(SettledPanel());
        ClickPanel(610, 564);
        // The import sent IR 0's low digit once already.
        ASSERT_TRUE(WaitForTrace(mark, "ParamChange id 3A value 0", kStepWait, 2))
            << TraceSince(mark);
        ClickPanel(765, 700);
        ASSERT_TRUE(SettledPanel());
        EXPECT_TRUE(RowDiffers(*before)) << "slot 7's row lost the name when chosen from the list";
        Shot("slot-7-listed");
    } else {
        EXPECT_TRUE(RowEquals(*before)) << "slot 7's row does not show what it showed before";
        Shot("slot-7-unchanged");
    }
    // The library holds what the pedal holds: the new IR, or its empty slot as fetched.
    EXPECT_EQ(fs::exists(slotFile), c.stored || connected);
    if (!c.stored && connected) {
        EXPECT_EQ(ReadBytes(slotFile), empty) << "the library lost the pedal's empty slot";
    }
    EXPECT_FALSE(Contains(TraceSince(mark), "IRDumpRequest 0"))
        << "the pedal was asked for the IR it took the upload into:\n"
        << TraceSince(mark);
    const devsim::SimState device = QuitAndReadDevice();
    EXPECT_EQ(device.userIRs[0].has_value(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(, SlotImport,
                         ::testing::Values(ImportCase{"Taken", {}, nullptr, true},
                                           ImportCase{"Refused", {"nak:66"}, "ERROR!", false},
                                           ImportCase{
                                               "NoPedal", {"drop:55:always"}, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// settings.ini of garbage values: the program starts on the defaults and
// writes them back.
TEST_F(FilesTest, AGarbageSettingsFileGivesTheDefaults) {
    const std::string garbage = "[audio]\ndriver=banana\nbuffer=-3\nsr=\xff\xfe\n"
                                "[[[midi\n=\n[midi]\ninchan=99\nindev\n"
                                "[GUI]\nscale=abc\n trailing";
    WriteBytes(SettingsPath(), Bytes(garbage.begin(), garbage.end()));
    // The default audio driver finds no device here; the test's JACK server
    // answers, so the start takes it at its rate and period without a word.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Shot("garbage-settings");
    const auto frame = FrameOf(mWindow);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 960) << "not the default scale of 0.5";
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    const std::string settings = SettingsText();
    const std::string jack = "driver=" + std::to_string(JackDriverIndex());
    const std::string period = "buffer=" + std::to_string(mServerPeriod);
    for (const std::string& entry :
         {jack, period, std::string("sr=44100"), std::string("inchan=0"), std::string("scale=0.5")})
        EXPECT_TRUE(Contains(settings, entry)) << entry << " missing:\n" << settings;
    EXPECT_EQ(AlertsSince(0), "") << "a box at the start";
}

// Binary bytes behind a section header make no settings file: one box says
// so, the program runs on the defaults, and quitting leaves the file as it
// was.
TEST_F(FilesTest, ABinarySettingsFileIsSaidAndLeftAlone) {
    const std::string binary = "[audio]\ndriver=1\n\x01\x02\x7f\x00 trailing\n[GUI]\nscale=1\n";
    WriteBytes(SettingsPath(), Bytes(binary.begin(), binary.end()));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    EXPECT_TRUE(WaitForAlert(0, kStepWait, "is not a settings file and was not read"))
        << ProgramStderr();
    EXPECT_TRUE(AnswerBox());
    ASSERT_TRUE(ShowsPanel()) << "the window showed no panel";
    const auto frame = FrameOf(mWindow);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 960) << "not the default scale of 0.5";
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_EQ(SettingsText(), binary) << "written over";
    EXPECT_EQ(Count(AlertsSince(0), "\n"), 1) << AlertsSince(0);
}

// The current preset's slot 7 plays an IR numbered past 255: factory IR 385,
// or user IR 300, which the pedal holds named. The editor fetches it into the
// library where its number says and the pedal stays connected: asked who it
// is only by the connection and the IMPORT in 45 s, it takes SAVE and IMPORT
// meanwhile.
struct PlayedIR {
    const char* name;
    int number;
    const char* file; // the library's file of the IR, under the data folder
};

class PlayedIRPast255 : public FilesTest, public ::testing::WithParamInterface<PlayedIR> {};

TEST_P(PlayedIRPast255, ThePedalStaysAndTakesSaveAndImport) {
    constexpr auto kWatched = 45s;
    constexpr std::pair<int, int> kSave{897, 342};
    const PlayedIR& c = GetParam();
    devsim::SimState pedal = devsim::FactoryState();
    if (c.number < devsim::kFactoryIRFirst) {
        devsim::IRImage ir = devsim::SyntheticFactoryIR(5);
        const auto field = devsim::TextField("PeerThreeHundred");
        std::copy(field.begin(), field.end(), ir.begin() + devsim::kIRNameOffset);
        pedal.userIRs[std::size_t(c.number)] = ir;
    }
    for (auto* image : {&pedal.editBuffer, &pedal.presets[std::size_t(pedal.currentSlot)]}) {
        auto* values = image->data() + devsim::kPresetValuesOffset;
        values[40] = 1; // slot 7 on its user IR
        values[53] = std::uint8_t(c.number / 128);
        values[54] = std::uint8_t(c.number % 128);
    }
    // The library holds the pedal's presets but not the IR.
    devsim::SimState library = pedal;
    library.userIRs.assign(library.userIRs.size(), std::nullopt);
    ASSERT_EQ(devsim::SaveSlotFiles(StateDir(), pedal), "");
    ASSERT_EQ(devsim::SaveSlotFiles(LibraryRoot(), library), "");
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitUntil([&] { return Contains(Trace(), "SettingsDump type 0F"); }, kStepWait))
        << "the pedal was not found";
    const auto found = std::chrono::steady_clock::now();
    const std::size_t answered = Trace().find("SettingsDump type 0F");
    const auto identityRequests = [&] {
        return Count(Trace().substr(answered), "SettingsRequest type 0F");
    };
    const fs::path irFile = LibraryRoot() / c.file;
    ASSERT_TRUE(
        WaitUntil([&] { return ReadBytes(irFile).size() == devsim::kIRImageSize; }, kStepWait))
        << "IR " << c.number << " did not reach the library as " << c.file << ":\n"
        << Trace();
    SettledPanel();
    Shot("playing");

    // SAVE twice stores the current preset into its own slot.
    std::size_t mark = Trace().size();
    ClickPanel(kSave);
    ClickPanel(kSave);
    EXPECT_TRUE(WaitForTrace(mark, "ParamChange id 12 value 0 -- stored", kStepWait))
        << "SAVE stored nothing:\n"
        << TraceSince(mark);

    // IMPORT sends the file's preset to the pedal's edit buffer.
    const fs::path imported = Files() / "Imported.z3p";
    WriteBytes(imported, ExchangeFile("Warm Fuzz", pedal.presets[3], 1, 0));
    mark = Trace().size();
    const std::size_t alerts = StderrMark();
    ClickPanel(kPresetImport);
    ASSERT_TRUE(ChooseFile(imported.string()));
    EXPECT_TRUE(WaitForTrace(mark, "PresetDump (edit buffer) \"Warm Fuzz ", kStepWait))
        << "IMPORT sent nothing: " << AlertsSince(alerts) << "\n"
        << TraceSince(mark);
    EXPECT_EQ(AlertsSince(alerts), "");

    // Besides the questions the store and the import start with, whether one
    // pedal answers alone.
    const auto left = kWatched - (std::chrono::steady_clock::now() - found);
    EXPECT_FALSE(WaitUntil([&] { return identityRequests() > 2; },
                           std::chrono::duration_cast<std::chrono::milliseconds>(left)))
        << "the pedal was asked who it is again within 45 s:\n"
        << Trace();
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

INSTANTIATE_TEST_SUITE_P(, PlayedIRPast255,
                         ::testing::Values(PlayedIR{"Factory385", 385, "Factory IRs/002.dat"},
                                           PlayedIR{"User300", 300, "User IRs/301.dat"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
