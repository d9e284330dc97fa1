// settings.ini: first start, missing and bad values, long names, a file or
// folder the host cannot use.
#include "tests/framework/host/HostFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace host;
using namespace host::test;

namespace {

// "key=value" lines under their "[section]" headers, in file order.
std::vector<std::string> KeyLines(const std::string& text) {
    // Each non-empty line other than a header is stored with the last header seen in front of it,
    // so "[midi]\nindev=off" gives "[midi]indev=off". A line before any header gets an empty
    // prefix. Comment lines are kept like any other.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        // Only one trailing '\r' is dropped, so a file with CRLF endings still yields entries that
        // match the expected strings.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A header only changes the prefix for the lines after it and is never stored itself.
        if (!line.empty() && line.front() == '[')
            section = line;
        else if (!line.empty())
            lines.push_back(section + line);
    }
    return lines;
}

} // namespace

using HostSettingsTest = HostTest;

TEST_F(HostSettingsTest, FirstStartMakesTheFolderAndWritesTheThirteenDefaults) {
    ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
    // No settings file exists yet, so this start must create the folder and write every default
    // key.
    ASSERT_TRUE(MakeHost().StartUp());
    // The profile writer keeps keys sorted; what counts is that all thirteen are there.
    auto lines = KeyLines(SettingsText());
    // Sorting makes the check independent of the writer's key order. The expected list below is
    // written in sorted order to match.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[audio]buffer=512", "[audio]driver=0", "[audio]in1=1", "[audio]in2=2",
                         "[audio]indev=Built-in Input", "[audio]out1=1", "[audio]out2=2",
                         "[audio]outdev=Built-in Output", "[audio]sr=44100", "[midi]inchan=0",
                         "[midi]indev=off", "[midi]outchan=0", "[midi]outdev=off"}));
    // Masking with perms::all keeps only permission bits, so the folder must be exactly owner
    // read, write and execute, with nothing for group or others.
    EXPECT_EQ(
        std::filesystem::status(std::filesystem::path(SettingsPath()).parent_path()).permissions() &
            std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    // The default output device replaces the built-in one, and is kept.
    ASSERT_TRUE(mHost->ApplyAudioSettings());
    // The check reads the saved text, not Settings(), so the replacement of "Built-in Output" must
    // have reached the file.
    EXPECT_NE(SettingsText().find("outdev=Speakers"), std::string::npos) << SettingsText();
}

TEST_F(HostSettingsTest, NoMidiSectionSwitchesBothPortsOffAndRewrites) {
    // The file has an audio section but no midi section.
    WriteSettings("[audio]\ndriver=0\nbuffer=256\n");
    // The fake system offers input "A", yet both ports must still end up off: a missing section
    // does not mean that an available port is picked.
    mMidi->inputPorts = {"A"};
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_EQ(mHost->Settings().midiInput, "off");
    EXPECT_EQ(mHost->Settings().midiOutput, "off");
    EXPECT_EQ(mHost->Settings().bufferFrames, 256);
    // The start writes the missing midi keys back into the file.
    const auto lines = KeyLines(SettingsText());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[midi]indev=off"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[midi]outdev=off"), lines.end());
}

TEST_F(HostSettingsTest, AStartKeepsTheUsersNotesAndOrder) {
    WriteSettings("; my note: pedal on USB hub port 2\n"
                  "[midi]\n"
                  "outdev=off\n"
                  "# ports\n"
                  "indev=off\n"
                  "\n"
                  "[audio]\n"
                  "driver=0\n"
                  "buffer=256\n");
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_EQ(mHost->Settings().bufferFrames, 256);
    const std::string text = SettingsText();
    // Lines the reader does not know (";" and "#") and the user's key order (outdev before indev)
    // must come back unchanged at the head of the file.
    EXPECT_TRUE(text.starts_with("; my note: pedal on USB hub port 2\n"
                                 "[midi]\n"
                                 "outdev=off\n"
                                 "# ports\n"
                                 "indev=off\n"))
        << text;
    // The blank line before [audio] must survive as well.
    EXPECT_NE(text.find("\n\n[audio]\ndriver=0\nbuffer=256\n"), std::string::npos) << text;
}

TEST_F(HostSettingsTest, BadValuesTakeTheReaderDefaults) {
    struct Case {
        const char* line;
        // A pointer to member lets one loop check a different field for each case.
        int32_t HostSettings::*field;
        int32_t expected;
    };
    // For example, "12x" is refused as a whole rather than read as 12, and 99999999999 does not
    // fit in int32_t, so it takes 44100. inchan=17 falls back to 0, while outchan=16 is kept.
    const Case cases[] = {
        {"[audio]\nbuffer=abc", &HostSettings::bufferFrames, 512},
        {"[audio]\nbuffer=12x", &HostSettings::bufferFrames, 512},
        {"[audio]\nbuffer=0", &HostSettings::bufferFrames, 512},
        {"[audio]\nbuffer=96", &HostSettings::bufferFrames, 96},
        {"[audio]\nsr=-44100", &HostSettings::sampleRate, 44100},
        {"[audio]\nsr=99999999999", &HostSettings::sampleRate, 44100},
        {"[audio]\nin1=0", &HostSettings::input1, 1},
        {"[audio]\nout2=-3", &HostSettings::output2, 2},
        {"[audio]\ndriver=2", &HostSettings::driver, 2},
        {"[midi]\ninchan=17", &HostSettings::midiInputChannel, 0},
        {"[midi]\ninchan=-1", &HostSettings::midiInputChannel, 0},
        {"[midi]\noutchan=16", &HostSettings::midiOutputChannel, 16},
    };
    for (const Case& c : cases) {
        WriteSettings(c.line);
        // ReadHostSettings is called directly with no host, so only the reader's own defaults are
        // under test.
        EXPECT_EQ(ReadHostSettings(SettingsPath()).*c.field, c.expected) << c.line;
    }
}

TEST_F(HostSettingsTest, LongPortNamesSurviveAStart) {
    const std::string name(300, 'p');
    WriteSettings("[midi]\nindev=" + name + "\noutdev=" + name + "\n");
    mMidi->inputPorts = {name};
    mMidi->outputPorts = {name};
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_EQ(mHost->Settings().midiInput, name);
    // An open of index 0 shows that the 300-character stored name matched the listed port.
    EXPECT_TRUE(mMidi->Called("in open 0 To OmnarControl"));
    EXPECT_TRUE(mMidi->Called("out open 0 From OmnarControl"));
    EXPECT_NE(SettingsText().find("indev=" + name), std::string::npos);
}

// A carriage return inside a line reads as part of the value, but the writer
// refuses such a value: taken, it would fail every save from then on.
TEST_F(HostSettingsTest, AValueWithACarriageReturnInsideTakesTheDefaultAndTheSaveIsClean) {
    WriteSettings("[audio]\noutdev=Spea\rkers\n[midi]\nindev=A\rB\noutdev=C\n");
    mMidi->outputPorts = {"C"};
    const HostSettings read = ReadHostSettings(SettingsPath());
    // "Spea\rkers" is refused, so outdev takes its default. The refused indev reads as "no input".
    EXPECT_EQ(read.audioOutput, "Built-in Output");
    EXPECT_EQ(read.midiInput, "no input");
    // A clean value in the same file is still taken.
    EXPECT_EQ(read.midiOutput, "C");
    // Stderr is captured because a failed write would print "cannot write" there.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(MakeHost().StartUp());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("cannot write"), std::string::npos) << printed;
    const std::string text = SettingsText();
    EXPECT_EQ(text.find("Spea"), std::string::npos) << text;
    EXPECT_EQ(text.find("A\rB"), std::string::npos) << text;
    EXPECT_NE(text.find("outdev=C"), std::string::npos) << text;
    // Writing the host's settings after the start succeeds, which shows that no value containing
    // '\r' was kept.
    EXPECT_TRUE(WriteHostSettings(SettingsPath(), mHost->Settings()));
}

TEST_F(HostSettingsTest, ASettingsFileThatIsNoFileIsLeftAloneAndDefaultsStand) {
    // The settings path itself is a directory.
    std::filesystem::create_directories(SettingsPath());
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_EQ(mHost->Settings(), HostSettings{});
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
}

// Over 1 MiB it is no settings file of ours: defaults, and never written over.
TEST_F(HostSettingsTest, AFileOverOneMegabyteIsReadAsNoSettingsAndLeftAlone) {
    std::string text = "[audio]\nsr=48000\nbuffer=128\n[midi]\nindev=A\n[notes]\n";
    // Text is appended until the size is past 1 << 20 bytes (1048576). The sr and buffer values at
    // the top must then be ignored.
    while (text.size() <= (1u << 20))
        text += "line=some text that makes the file large\n";
    WriteSettings(text);
    ASSERT_TRUE(MakeHost().StartUp());
    EXPECT_EQ(mHost->Settings(), HostSettings{});
    // The file must be byte for byte the same: the start wrote nothing.
    EXPECT_EQ(SettingsText(), text);
}

// A settings folder that cannot be made is one verdict, said once: the
// devices open on the defaults, and nothing is saved, nor tried again.
TEST_F(HostSettingsTest, AFolderThatCannotBeMadeRunsOnTheDefaultsWithOneBox) {
    const std::string blocker = mConfigHome + "/file";
    std::ofstream(blocker) << "x";
    // With XDG_CONFIG_HOME set to a regular file, creating the settings folder below it fails with
    // "Not a directory".
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    MakeHost().HoldMessagesUntilShown();
    {
        // The start and the apply both run while this StartBatch exists, and it ends at the
        // closing brace.
        const StandaloneHost::StartBatch once(*mHost);
        EXPECT_TRUE(mHost->StartUp());
        EXPECT_TRUE(mHost->ApplyAudioSettings());
    }
    EXPECT_EQ(mHost->Settings().bufferFrames, 512);
    // The fake audio recorded calls, so the devices were opened on the defaults despite the
    // failure.
    EXPECT_NE(mAudio->Calls(), std::vector<std::string>{}) << "the devices stayed closed";
    EXPECT_FALSE(mHost->SettingsFileVerdict().read);
    EXPECT_FALSE(mHost->SettingsFileVerdict().writable);
    mHost->Settings().bufferFrames = 128;
    // A save after the failure must add no second message.
    mHost->SaveSettings();
    EXPECT_EQ(Messages(), std::vector<std::string>{}) << "said before the main window";
    mHost->MainWindowShown();
    // This is the one box, shown only after MainWindowShown. The "/" after the blocker path is
    // part of the folder path in the message.
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Error: The settings folder " + blocker +
                              "/ could not be made: Not a directory. The settings start from "
                              "their defaults, and changes cannot be saved."});
    // The blocking file is read back to show that it still holds only "x".
    std::ifstream in(blocker);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
}

TEST(HostSettingsCompare, AudioAndMidiEqualityEachLookAtTheirOwnFields) {
    HostSettings a, b;
    b.midiInput = "port";
    // midiInput differs, and only MidiEqual notices. Changing output2 below is the reverse case.
    EXPECT_TRUE(AudioEqual(a, b));
    EXPECT_FALSE(MidiEqual(a, b));
    b = a;
    b.output2 = 3;
    EXPECT_FALSE(AudioEqual(a, b));
    EXPECT_TRUE(MidiEqual(a, b));
}
