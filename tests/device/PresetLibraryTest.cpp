/*
 * Tests the editor's local preset library against files written into a temporary data home. It
 * covers refreshing the list into numbered rows with names and two checksum bytes, listing only
 * zero-padded slot file names, creating a missing presets folder, and ending a slot sync once all
 * 128 slots exist. It also covers clearing only .dat files from three folders and ordering names
 * by the value of their digit runs. Each test gets a fresh fixture that creates the folders, opens
 * the panel and connects the editor to a fake host.
 */
#include "platform/sys/Log.h"
#include "tests/device/LibraryFixtures.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace omnar::test;

// Index of the parameter that sets where the shown numbers start: with 0 the first row reads "
// 00", with 1 it reads " 01", and row 127 reads " 128", as the cases below trace.
constexpr int kPatchOffset = 91;

// A slot file as the device sends it: bytes 0 and 1, the name, then values.
Bytes SlotFile(const std::string& name, std::uint8_t fill = 0, std::size_t size = 256) {
    Bytes bytes(size, fill);
    // Bytes 2 to 33 hold the name padded with blanks, clipped to the file's size: a 20-byte file
    // keeps 18 of them, "Short" and 13 blanks.
    for (std::size_t i = 0; i < 32 && i + 2 < size; ++i)
        bytes[i + 2] = std::uint8_t(i < name.size() ? name[i] : ' ');
    return bytes;
}

std::string SlotPath(const TempDataHome& home, int number) {
    // SlotFileName takes a zero-based index, so slot 1 is file index 0.
    return home.PresetsFolder() + SlotFileName(number - 1);
}

class PresetLibraryTest : public ::testing::Test {
protected:
    PresetLibraryTest() {
        // The parent folder is made first, since mkdir does not create intermediate folders.
        mkdir((home.Folder() + "/OmnarControl").c_str(), 0700);
        mkdir(home.PresetsFolder().c_str(), 0700);
        editor.OpenPanel();
    }
    std::string Row(int i) { return editor.mPresetRows[std::size_t(i)]->GetString(); }

    TempDataHome home;
    TempDataHome configHome{"XDG_CONFIG_HOME"};
    vx::test::FakeHost host;
    LibraryEditor editor{vx::InstanceInfo{&host}};
};

TEST_F(PresetLibraryTest, RefreshShowsNumbersNamesAndChecksums) {
    const std::string fullName(32, 'N');
    WriteFile(SlotPath(home, 1), SlotFile("Slap Bass"));
    WriteFile(SlotPath(home, 2), SlotFile(fullName));
    WriteFile(SlotPath(home, 3), Bytes(256, 127));
    // A short file reads as zero-filled, a long one as its first 256 bytes.
    WriteFile(SlotPath(home, 4), SlotFile("Short", 0, 20));
    WriteFile(SlotPath(home, 5), SlotFile("Long", 1, 400));
    // Set to a nonzero value so the test can show that a refresh resets it to 0.
    editor.mStreamCount = 9;

    struct Case {
        int offset;
        int row;
        std::string text;
        std::array<std::uint8_t, 2> pair;
    };
    const auto sumPair = [](const Bytes& b) {
        int sum = 0;
        for (std::size_t i = 0; i < 256 && i < b.size(); ++i)
            sum += b[i];
        // The sum of the first 256 bytes, split into a high and a low 7-bit byte. For 256 bytes of
        // 127 the sum is 32512, which is 254 times 128, so the pair is {126, 0}.
        return std::array<std::uint8_t, 2>{std::uint8_t(sum >> 7 & 0x7F), std::uint8_t(sum & 0x7F)};
    };
    // A slot with no file shows only its number, with the checksum pair {0, 0}.
    const Case cases[] = {
        {0, 0, " 00 Slap Bass" + std::string(23, ' '), sumPair(SlotFile("Slap Bass"))},
        {1, 0, " 01 Slap Bass" + std::string(23, ' '), sumPair(SlotFile("Slap Bass"))},
        {0, 1, " 01 " + fullName, sumPair(SlotFile(fullName))},
        // 0x7F, no printable character, shows as every such byte does.
        {0, 2, " 02 " + std::string(32, '?'), {126, 0}},
        {0, 3, " 03 " + std::string("Short") + std::string(13, ' '),
         sumPair(SlotFile("Short", 0, 20))},
        {0, 4, " 04 Long" + std::string(28, ' '), sumPair(SlotFile("Long", 1, 400))},
        {0, 5, " 05 ", {0, 0}},
        {1, 127, " 128 ", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        editor.SetValue(kPatchOffset, c.offset);
        editor.RefreshPresetList();
        EXPECT_EQ(Row(c.row), c.text);
        EXPECT_EQ(editor.mPresetChecksums[std::size_t(c.row)], c.pair);
    }
    EXPECT_EQ(editor.mStreamCount, 0);
}

TEST_F(PresetLibraryTest, ListingPutsEachFileInItsOwnSlotsRow) {
    for (const int number : {1, 2, 6, 10, 128})
        WriteFile(SlotPath(home, number), SlotFile("Preset " + std::to_string(number)));
    // Not slot files: left out of the rows.
    WriteFile(home.PresetsFolder() + "notes.dat.bak", SlotFile("Notes"));
    // "129.dat" is past the 128 slots and "7.dat" lacks the zero padding, so neither counts as a
    // slot file.
    WriteFile(home.PresetsFolder() + "129.dat", SlotFile("Too far"));
    WriteFile(home.PresetsFolder() + "7.dat", SlotFile("Unpadded"));
    std::vector<std::string> log;
    sys::SetLogSink([&](const std::string& line) { log.push_back(line); });
    editor.ListPresetFolder();
    sys::SetLogSink(nullptr);

    EXPECT_EQ(Row(0), " 00 Preset 1" + std::string(24, ' '));
    EXPECT_EQ(Row(1), " 01 Preset 2" + std::string(24, ' '));
    EXPECT_EQ(Row(5), " 05 Preset 6" + std::string(24, ' '));
    EXPECT_EQ(Row(9), " 09 Preset 10" + std::string(23, ' '));
    EXPECT_EQ(Row(127), " 127 Preset 128" + std::string(22, ' '));
    // A listing leaves the rows of slots that have no file empty, unlike a refresh, which writes
    // the number.
    for (const int untouched : {2, 4, 6, 128 - 2})
        EXPECT_EQ(Row(untouched), "") << untouched;
    // A listing runs at every refresh: it says nothing of what it found.
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(PresetLibraryTest, ListingMakesAMissingFolderAndEndsTheSyncWhenAllSlotsAreThere) {
    rmdir(home.PresetsFolder().c_str());
    editor.ListPresetFolder();
    struct stat status {};
    EXPECT_EQ(stat(home.PresetsFolder().c_str(), &status), 0);

    editor.mSlotSyncActive = true;
    for (int number = 1; number <= 127; ++number)
        WriteFile(SlotPath(home, number), SlotFile("P"));
    editor.ListPresetFolder();
    // With 127 of the 128 slot files present the sync stays on; only the last one ends it.
    EXPECT_TRUE(editor.mSlotSyncActive);
    WriteFile(SlotPath(home, 128), SlotFile("P"));
    editor.ListPresetFolder();
    EXPECT_FALSE(editor.mSlotSyncActive);
}

TEST_F(PresetLibraryTest, ClearingRemovesOnlyDatFilesOfTheThreeFolders) {
    mkdir(home.UserIRFolder().c_str(), 0700);
    mkdir(home.FactoryIRFolder().c_str(), 0700);
    // A folder named like a slot file must survive the clear: only files are removed.
    mkdir((home.PresetsFolder() + "sub.dat").c_str(), 0700);
    const std::vector<std::string> removed = {SlotPath(home, 1), home.UserIRFolder() + "001.dat",
                                              home.FactoryIRFolder() + "008.dat"};
    // Files kept: an uppercase extension, a .dat.bak, a name that is not .dat, and a .dat file
    // outside the three folders.
    const std::vector<std::string> kept = {
        home.PresetsFolder() + "notes.dat.bak", home.PresetsFolder() + "README",
        home.PresetsFolder() + "upper.DAT", home.FactoryIRFolder() + "01-Quorbel.wav",
        home.Folder() + "/OmnarControl/stray.dat"};
    for (const auto& path : removed)
        WriteFile(path, {1});
    for (const auto& path : kept)
        WriteFile(path, {1});
    editor.ClearLocalLibrary();
    for (const auto& path : removed)
        EXPECT_FALSE(FileExists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(FileExists(path)) << path;
    EXPECT_TRUE(FileExists(home.PresetsFolder() + "sub.dat"));

    editor.RefreshPresetList();
    // Once the files are gone, the refresh shows only the number and a zero checksum.
    EXPECT_EQ(Row(0), " 00 ");
    EXPECT_EQ(editor.mPresetChecksums[0], (std::array<std::uint8_t, 2>{0, 0}));
}

TEST(CompareNumeric, DigitRunsCompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Leading zeros do not change a run's value ("001" equals "1"). A run too long for any integer
    // still orders above "1", and a letter orders above a digit.
    const Case cases[] = {
        {"2.dat", "10.dat", -1},
        {"010.dat", "9.dat", 1},
        {"001.dat", "1.dat", 0},
        {"a10b2", "a10b10", -1},
        {"abc", "abd", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {"x", "10", 1},
        {"99999999999999999999", "1", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNumeric(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Each pair is also checked reversed, so the order must flip sign.
        EXPECT_EQ(CompareNumeric(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

} // namespace
