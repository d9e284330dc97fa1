/*
 * Checks the console from parsing to effect. A table of lines is checked against the command or
 * error each must give. Turn and verdict lines are checked against the exact bytes a DeviceSim
 * then sends, and release and reconnect against ending a hold or disconnect fault. Save must write
 * a temporary state folder that loads back, and ConsoleInput must split bytes written into a pipe.
 * Each test builds its own DeviceSim, so no state passes between them.
 */
#include "tests/devsim/SimConsole.h"

#include "tests/devsim/GoldenVectors.h"
#include "tests/devsim/SimSlotFiles.h"
#include "tests/devsim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace devsim;
using devsim::test::Of;

namespace {

// ok says only whether error is empty. A blank line is ok and still NoCommand, while every refused
// line must also leave the command as NoCommand.
TEST(SimConsole, LinesParseIntoCommandsOrErrors) {
    const struct {
        const char* line;
        ConsoleCommand command;
        bool ok;
    } cases[] = {
        {"turn 5 64", TurnCommand{5, 64}, true},
        {"  turn\t0   127 \r", TurnCommand{0, 127}, true},
        {"turn 77 1", TurnCommand{77, 1}, true},
        {"save", SaveCommand{}, true},
        {"verdict W", VerdictCommand{false, 'W'}, true},
        {"verdict ~", VerdictCommand{false, '~'}, true},
        {"verdict L15", VerdictCommand{true, 0x15}, true},
        {"verdict", NoCommand{}, false},
        {"verdict x", NoCommand{}, false},
        {"verdict L13", NoCommand{}, false},
        {"verdict W b", NoCommand{}, false},
        {"", NoCommand{}, true},
        {"   ", NoCommand{}, true},
        {"turn 5", NoCommand{}, false},
        {"turn 5 64 1", NoCommand{}, false},
        {"turn 128 0", NoCommand{}, false},
        {"turn 5 -1", NoCommand{}, false},
        {"turn 5 0x10", NoCommand{}, false},
        {"turn five 10", NoCommand{}, false},
        {"save now", NoCommand{}, false},
        {"Turn 5 64", NoCommand{}, false},
        {"reboot", NoCommand{}, false},
        {"release", ReleaseCommand{}, true},
        {"release 55", NoCommand{}, false},
        {"reconnect", ReconnectCommand{}, true},
        {"reconnect now", NoCommand{}, false},
        {"unplug", UnplugCommand{}, true},
        {"plug", PlugCommand{}, true},
        {"plug in", NoCommand{}, false},
    };
    for (const auto& c : cases) {
        const ConsoleParse parsed = ParseConsoleLine(c.line);
        EXPECT_EQ(parsed.error.empty(), c.ok) << '"' << c.line << "\": " << parsed.error;
        EXPECT_EQ(parsed.command, c.command) << '"' << c.line << '"';
    }
}

TEST(SimConsole, TurnSendsTheKnobsParamValueAndKeepsIt) {
    DeviceSim sim;
    EXPECT_EQ(RunConsoleLine("turn 5 99", sim, {}, 100).error, "");
    const std::vector<Bytes> sent = sim.Poll(100);
    // Exactly one message goes out for the turn, with parameter ID 5 at byte 7 and value 99 at
    // byte 8, and the edit buffer keeps the value at kPresetValuesOffset + 5.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0xF0, 0x00, 0x51, 0x21, 0x05, 0x51, 0x0C, 5, 99, 0xF7}));
    EXPECT_EQ(sim.State().editBuffer[kPresetValuesOffset + 5], 99);

    // 300 fails the 0..127 check and save fails for the empty state folder; neither may leave
    // anything for Poll to return.
    EXPECT_NE(RunConsoleLine("turn 5 300", sim, {}, 200).error, "");
    EXPECT_NE(RunConsoleLine("save", sim, {}, 200).error, "") << "no state folder to save into";
    EXPECT_TRUE(sim.Poll(200).empty()) << "a refused line sends nothing";
}

TEST(SimConsole, AVerdictGoesOutUnasked) {
    const struct {
        const char* line;
        Bytes sent;
    } cases[] = {
        {"verdict b", {0xF0, 0x00, 0x51, 0x21, 0x05, 'b', 0xF7}},
        {"verdict L14", {0xF0, 0x00, 0x51, 0x21, 0x04, 0x14, 0xF7}},
    };
    // A fresh sim per case, so each Poll holds only the one unasked verdict: a short reply for b
    // and a loader reply for L14.
    for (const auto& c : cases) {
        DeviceSim sim;
        EXPECT_EQ(RunConsoleLine(c.line, sim, {}, 50).error, "");
        EXPECT_EQ(sim.Poll(50), std::vector<Bytes>{c.sent}) << c.line;
    }
}

// What a hold or a disconnect fault kept back: the console's line ends it,
// and the pedal answers again.
TEST(SimConsole, ReleaseAndReconnectEndTheirFaults) {
    const struct {
        const char* fault;
        const char* line;
    } cases[] = {
        {"hold:55", "release"},
        {"disconnect:55", "reconnect"},
    };
    const Bytes identity = Of(golden::kIdentityRequest);
    const Bytes reply = Of(golden::kIdentityReply);
    for (const auto& c : cases) {
        DeviceSim sim;
        // value() throws if the fault text does not parse, which fails the test at once.
        sim.AddFault(ParseFaultRule(c.fault).rule.value());
        sim.Receive(identity, 0);
        // After the first request at 0, a second at 10 gets nothing back while the fault lasts.
        EXPECT_TRUE(sim.Receive(identity, 10).empty()) << c.fault;
        EXPECT_EQ(RunConsoleLine(c.line, sim, {}, 20).error, "");
        // Whatever the console line lets out is polled and dropped here, so the request at 30 is
        // checked against the identity reply alone.
        sim.Poll(20);
        EXPECT_EQ(sim.Receive(identity, 30), std::vector<Bytes>{reply}) << c.fault;
    }
}

TEST(SimConsole, SaveWritesTheStateFolderAndTheLastFirmware) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "devsim-console-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string in place and creates the folder, so pattern then
    // names it.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;

    DeviceSim sim;
    // A change to preset 4 that must survive both the save and the load back into a factory state.
    sim.MutableState().presets[4][kPresetNameOffset] = 'Q';
    EXPECT_EQ(RunConsoleLine("save", sim, dir, 0).error, "");
    EXPECT_EQ(std::filesystem::file_size(dir / "Presets" / "128.dat"), 256u);
    EXPECT_FALSE(std::filesystem::exists(dir / "firmware.bin")) << "no firmware received yet";
    SimState loaded = FactoryState();
    EXPECT_TRUE(LoadSlotFiles(dir, loaded).empty());
    EXPECT_EQ(loaded.presets[4], sim.State().presets[4]);

    // The image holds 0xFF, 0x80 and 0xF7, values a 7-bit SysEx data byte cannot carry, and it
    // must come back from firmware.bin unchanged.
    const Bytes image = {0x00, 0xFF, 0x80, 0x7F, 0xF7};
    sim.MutableState().firmware = image;
    const ConsoleOutcome saved = RunConsoleLine("save", sim, dir, 0);
    EXPECT_EQ(saved.error, "");
    EXPECT_EQ(saved.reply, "devsim saved");
    std::ifstream in(dir / "firmware.bin", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), image);

    // remove_all with an error_code reports failure instead of throwing, so cleanup cannot fail
    // the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(SimConsole, InputSplitsLinesAsTheyArriveAndKeepsAnUnendedLastOne) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ConsoleInput input(fds[0]);
    EXPECT_TRUE(input.TakeLines().empty()) << "nothing written: no wait, no line";

    // 11 bytes: one whole line and the start of "save". The tail is held until its newline comes.
    ASSERT_EQ(write(fds[1], "turn 5 1\nsa", 11), 11);
    EXPECT_EQ(input.TakeLines(), (std::vector<std::string>{"turn 5 1"}));
    // The next write ends "save", adds an empty line and starts "turn" with no newline.
    ASSERT_EQ(write(fds[1], "ve\n\nturn", 8), 8);
    EXPECT_EQ(input.TakeLines(), (std::vector<std::string>{"save", ""}));
    EXPECT_FALSE(input.Closed());

    // Closing the write end makes the unended "turn" a line, and it is returned only once.
    close(fds[1]);
    EXPECT_EQ(input.TakeLines(), (std::vector<std::string>{"turn"}));
    EXPECT_TRUE(input.Closed());
    EXPECT_TRUE(input.TakeLines().empty());
    close(fds[0]);
}

} // namespace
