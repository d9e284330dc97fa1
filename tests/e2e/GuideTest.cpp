// The README's user guide as a newcomer follows it: the folder its first step
// builds, then its server, simulator and editor commands run as written (the
// server under this test's own name, the programs from this build), with the
// MIDI ports it names chosen in Preferences by the keyboard, until the editor
// has read the pedal's first preset. And devsim's README: its version-byte
// example is one devsim takes and the editor refuses.
#include "device/ReplyRules.h"
#include "tests/devsim/DevsimOptions.h"
#include "tests/e2e/UserActions.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string SourceText(const std::string& relative) {
    return ReadFile(fs::path(SOURCE_DIR) / relative);
}

// The command of each numbered step of "Using the editor": the code span
// after the step's first ": ".
std::map<int, std::string> GuideSteps(const std::string& readme) {
    const std::size_t start = readme.find("## Using the editor");
    const std::size_t end = readme.find("\n## ", start + 1);
    std::map<int, std::string> steps;
    if (start == std::string::npos)
        return steps;
    std::istringstream lines(readme.substr(start, end - start));
    static const std::regex step(R"(^(\d+)\. .*?: `([^`]+)`)");
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, m, step))
            steps[std::stoi(m[1])] = m[2];
    return steps;
}

// "A=1 B=2 program args &": the assignments, then the words; "&" dropped.
struct Command {
    std::vector<std::string> env, words;
};
Command Split(const std::string& text) {
    Command c;
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        if (w == "&")
            continue;
        if (c.words.empty() && w.find('=') != std::string::npos)
            c.env.push_back(w);
        else
            c.words.push_back(w);
    }
    return c;
}

class GuideTest : public UserTest {
protected:
    // The command under `env`, its program taken from this build when the
    // guide names one of build/run; a name it does not build fails the test.
    std::unique_ptr<devsim::test::ChildProcess> Run(const std::string& text,
                                                    const std::string& name) {
        const std::map<std::string, std::string> built = {
            {"build/run/devsim", DEVSIM_PATH}, {"build/run/omnarcontrol", OMNARCONTROL_PATH}};
        Command c = Split(std::regex_replace(text, std::regex(R"(\bomnar\b)"), mGuideServer));
        EXPECT_FALSE(c.words.empty()) << text;
        if (c.words.empty())
            return nullptr;
        if (c.words[0].find('/') != std::string::npos) {
            const auto program = built.find(c.words[0]);
            EXPECT_NE(program, built.end()) << text << ": not a program tools/run-editor builds";
            if (program == built.end())
                return nullptr;
            c.words[0] = program->second;
        }
        std::vector<std::string> argv = {"env"};
        argv.insert(argv.end(), c.env.begin(), c.env.end());
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        std::string error;
        auto child =
            devsim::test::ChildProcess::Start(argv, (mDir / (name + ".err")).string(), error);
        EXPECT_TRUE(child) << error;
        return child;
    }

    // In Preferences: the MIDI list `fromEnd` controls before the end of the
    // reading order (Tab walks it; Shift+Tab from the start reaches the end
    // first), opened, and its entry `index` chosen by the keys.
    void ChooseInMidiList(unsigned long prefs, int fromEnd, int index) {
        for (int tab = 0; tab < fromEnd; ++tab)
            Keys(prefs, "shift+Tab");
        const auto earlier = ShownWindows();
        Keys(prefs, "space");
        ASSERT_TRUE(WaitUntil([&] { return ShownWindows().size() > earlier.size(); }, kStepWait))
            << "space opened no list";
        KeysToHolder("Home");
        for (int down = 0; down < index; ++down)
            KeysToHolder("Down");
        KeysToHolder("Return");
        ASSERT_TRUE(WaitUntil([&] { return ShownWindows().size() == earlier.size(); }, kStepWait))
            << "the list stayed open";
    }

    std::string mGuideServer; // named after the fixture's, so parallel runs never meet
    std::unique_ptr<devsim::test::ChildProcess> mGuideJack;
    std::unique_ptr<devsim::test::ChildProcess> mGuideSim;
};

TEST_F(GuideTest, TheUserGuidesCommandsConnectTheEditorToTheSimulatedPedal) {
    mGuideServer = mServerName + "-guide";
    const std::string readme = SourceText("README.md");
    std::map<int, std::string> steps = GuideSteps(readme);
    ASSERT_EQ(steps.size(), 4u) << "the user guide's numbered steps with a command";

    // Step 1 builds the folder the others run from: the program and devsim.
    EXPECT_EQ(steps[1], "tools/run-editor");
    const std::string runEditor = SourceText("tools/run-editor");
    EXPECT_NE(runEditor.find("-B build/run "), std::string::npos) << runEditor;
    EXPECT_TRUE(std::regex_search(runEditor, std::regex(R"(--target [^\n]*\bomnarcontrol\b)")));
    EXPECT_TRUE(std::regex_search(runEditor, std::regex(R"(--target [^\n]*\bdevsim\b)")));
    EXPECT_NE(runEditor.find("exec build/run/omnarcontrol"), std::string::npos);

    // Step 2: the server, answering once it runs.
    mGuideJack = Run(steps[2], "guide-jackd");
    ASSERT_TRUE(mGuideJack);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return RunTool({"env", "JACK_DEFAULT_SERVER=" + mGuideServer, "JACK_NO_START_SERVER=1",
                            "jack_lsp"},
                           kToolWait)
                       .status == 0;
        },
        kStepWait))
        << "the guide's server did not answer:\n"
        << mGuideJack->StderrText();

    // Step 3: the simulated pedal, under the ports the guide then names.
    const std::regex portsText(
        R"re("Jack" as Driver Type, `([^`]+)`\s+as MIDI Input Device and `([^`]+)` as Output Device)re");
    std::smatch ports;
    ASSERT_TRUE(std::regex_search(readme, ports, portsText))
        << "no Preferences choice in the guide";
    const std::string input = ports[1], output = ports[2];
    mGuideSim = Run(steps[3], "guide-devsim");
    ASSERT_TRUE(mGuideSim);
    const auto ready = mGuideSim->ReadLine(devsim::test::kDevsimReadyWait);
    ASSERT_TRUE(ready) << "devsim sent no ready line:\n" << mGuideSim->StderrText();
    EXPECT_EQ(*ready, "devsim ready: in " + output + " out " + input);

    // Step 4: the editor, its ports chosen in Preferences as the guide says;
    // it connects and reads the pedal's presets into its empty library. The
    // driver is JACK already: a start with no sound card takes the server.
    // On the guide's server the MIDI lists hold "off", the virtual port and
    // devsim's port, third.
    mProgram = Run(steps[4], "guide-omnarcontrol");
    ASSERT_TRUE(mProgram);
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_TRUE(ShowsPanel()) << "the window showed no panel";
    Keys("ctrl+comma");
    const auto prefs = WaitForWindow("Preferences", kStepWait);
    ASSERT_TRUE(prefs) << "Ctrl+, opened no dialog";
    // Reading order ends: MIDI Input Device, Input Channel, MIDI Output
    // Device, Output Channel, Apply, OK, Cancel.
    ASSERT_NO_FATAL_FAILURE(ChooseInMidiList(*prefs, 7, 2));
    Keys(*prefs, "Tab");
    Keys(*prefs, "Tab");
    ASSERT_NO_FATAL_FAILURE(ChooseInMidiList(*prefs, 0, 2));
    Keys(*prefs, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !IsShown("Preferences"); }, kStepWait))
        << "OK did not end it";
    const std::string settings = SettingsText();
    for (const std::string& chosen : {"driver=" + std::to_string(JackDriverIndex()) + "\n",
                                      "indev=" + input + "\n", "outdev=" + output + "\n"})
        EXPECT_NE(settings.find(chosen), std::string::npos) << chosen << "not saved:\n" << settings;
    const fs::path first = PresetsFolder() / "001.dat";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(first).size() == 256; }, kStepWait))
        << "the editor read no preset from the pedal:\n"
        << mGuideSim->StderrText();
    // The client the guide names is the editor's one on the server.
    std::smatch client;
    ASSERT_TRUE(std::regex_search(readme, client,
                                  std::regex(R"re(the editor is one JACK client, `([^`]+)`)re")))
        << "no client name in the guide";
    const std::string graph = RunTool({"env", "JACK_DEFAULT_SERVER=" + mGuideServer,
                                       "JACK_NO_START_SERVER=1", "jack_lsp"},
                                      kToolWait)
                                  .out;
    std::set<std::string> editorClients;
    std::istringstream graphLines(graph);
    for (std::string port; std::getline(graphLines, port);)
        if (port.rfind("OmnarControl", 0) == 0)
            editorClients.insert(port.substr(0, port.find(':')));
    EXPECT_EQ(editorClients, std::set<std::string>{client[1].str()}) << graph;
    // And so are the MIDI ports it names, whole.
    std::smatch midiPorts;
    ASSERT_TRUE(std::regex_search(readme, midiPorts,
                                  std::regex(R"re(MIDI ports\s+`([^`]+)` and\s+`([^`]+)`)re")))
        << "no MIDI port names in the guide";
    for (std::size_t named = 1; named < midiPorts.size(); ++named)
        EXPECT_NE(("\n" + graph).find("\n" + midiPorts[named].str() + "\n"), std::string::npos)
            << midiPorts[named] << " not on the server:\n"
            << graph;
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

TEST(Guide, TheDevsimReadmesVersionByteExampleTripsTheEditorsGate) {
    const std::string readme = SourceText("tests/devsim/README.md");
    const std::regex example(R"(--version-byte (\d+))");
    int examples = 0;
    for (std::sregex_iterator it(readme.begin(), readme.end(), example), end; it != end; ++it) {
        const std::string value = (*it)[1];
        const char* args[] = {"--version-byte", value.c_str()};
        const devsim::OptionsParse parse = devsim::ParseDevsimOptions(args);
        EXPECT_TRUE(parse.ok) << value << ": " << parse.error;
        EXPECT_TRUE(omnar::VersionGateMessage(std::stoi(value))) << value << " passes the gate";
        ++examples;
    }
    EXPECT_GT(examples, 0) << "no --version-byte example in devsim's README";
}

} // namespace
} // namespace e2e
