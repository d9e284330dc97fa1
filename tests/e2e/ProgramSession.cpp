/*
 * Harness for end-to-end tests: it starts the editor program on a JACK server and an X display,
 * drives it with xdotool, and reads back its stderr, its windows' pixels and the log of devsim,
 * which serves as the pedal's trace. SetUp must run before anything else: it opens the display,
 * writes the leak suppressions and the trace variable, starts the server and writes settings that
 * select JACK. TearDown undoes the environment and, on failure, prints the program's stderr, the
 * trace and the port graph. The other processes announce nothing, so every wait polls through
 * WaitUntil. Tests keep marks, which are sizes of stderr or trace text, and search only past them.
 */
#include "tests/e2e/ProgramSession.h"

#include "framework/host/AudioSystem.h"
#include "platform/sys/Log.h"
#include "tests/support/Within.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// From the program's word to its window on the screen, drawn.
constexpr auto kSettleWait = 60s;

namespace {

// Reads the whole file as bytes. A missing file reads as an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Joins the suite and test names with '-' and turns each '/' of a parameterized name into '_' so
// the result fits in a file name, e.g. "Suite" and "Test/Idle" give "Suite-Test_Idle".
std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

} // namespace

// Reading the output and waiting for the exit share one deadline, so the whole call stays within
// the timeout. The child's second output goes to a temporary file named after this process, which
// is removed at the end. If the start fails, out holds the start error.
ToolRun RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ToolRun run;
    std::string error;
    const fs::path err = fs::temp_directory_path() / ("omnar-e2e-tool-" + std::to_string(getpid()));
    auto child = devsim::test::ChildProcess::Start(argv, err.string(), error);
    if (!child) {
        run.out = error;
        return run;
    }
    const auto deadline = Clock::now() + timeout;
    // Clamped at zero, so after the deadline each call asks for a zero wait rather than a negative
    // one.
    const auto left = [&] {
        return std::max(
            std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    // ReadLine gives nothing at the end of output or at the deadline, and either ends the loop.
    while (const auto line = child->ReadLine(left()))
        run.out += *line + "\n";
    run.status = child->WaitForExit(left());
    // A child still running is stopped so it does not outlive the call. Its status stays unset,
    // and callers that expect 0 fail.
    if (!run.status)
        child->Stop(1s);
    std::error_code ignored;
    fs::remove(err, ignored);
    return run;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // What a test waits for lies in another process (its files, its stderr,
    // its pixels), which announces none of it.
    return omnar::test::Within(timeout, condition, 50ms);
}

// Keeps waiting for the condition as long as progress keeps changing, and each change restarts the
// stillFor window. With stillFor 2 s and progress ticking once a second, the wait runs on; it
// returns false only after 2 s with no change and the condition unmet.
bool WaitWhileMoving(const std::function<bool()>& condition, const std::function<int()>& progress,
                     std::chrono::milliseconds stillFor) {
    for (int last = progress();;) {
        bool done = false;
        const bool moved = WaitUntil(
            [&] {
                // The condition's result is kept so that a condition met in the same poll as a
                // move returns true, not another round.
                done = condition();
                return done || progress() != last;
            },
            stillFor);
        if (done)
            return true;
        if (!moved)
            return false;
        // The new value becomes the baseline for the next still window.
        last = progress();
    }
}

// The order matters: the server must be up before the settings point the program at it.
void ProgramTest::SetUp() {
    // A display or a tool gone under the harness must fail the step that
    // wrote to it, in words (Xlib's I/O error), not end the program at once
    // with its output cut short.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_NO_FATAL_FAILURE(JackServerTest::SetUp());
    ASSERT_TRUE(mX.Open(5s)) << "no X display within 5 s (run under xvfb-run)";
    // A key whose release a loaded machine delays would be typed again.
    ASSERT_FALSE(mX.RepeatsHeldKeys()) << "the test display repeats keys held down";
    // The private home gives SettingsPath and PresetsFolder under mDir.
    mHome.emplace(mDir);
    // The program's leak report knows the GUI libraries' own caches.
    const fs::path suppressions = mDir / "lsan.supp";
    std::ofstream(suppressions) << ReadText(GTK_LEAKS_SUPP) << "\n";
    // Kept so TearDown can put the caller's leak options back.
    mLeakOptions = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
    // The program tells the harness what it cannot see: chosen paths, readiness.
    setenv(sys::kHarnessTraceVariable, "1", 1);
    setenv("LSAN_OPTIONS",
           ("suppressions=" + suppressions.string() + ":print_suppressions=0").c_str(), 1);
    // The program's audio needs a server to open; without one it answers
    // with an error box before its window.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // Settings holding only the audio section, so a fresh program opens JACK and nothing else.
    WriteSettings("");
}

void ProgramTest::TearDown() {
    if (mProgram) {
        // A program still running is stopped before its stderr is printed.
        if (!mProgram->WaitForExit(0ms))
            mProgram->Stop(5s);
        if (HasFailure())
            std::fprintf(stderr, "--- omnarcontrol stderr ---\n%s\n",
                         mProgram->StderrText().c_str());
    }
    // Both the trace and the port listing are printed only while a server is there.
    if (HasFailure() && mServer) {
        std::fprintf(stderr, "--- devsim trace ---\n%s\n--- jack_lsp -c ---\n%s\n", Trace().c_str(),
                     RunTool({"jack_lsp", "-c"}, kToolWait).out.c_str());
        std::fprintf(stderr, "screenshots: %s\n", E2E_OUTPUT_DIR);
    }
    // Undone in the reverse order of SetUp, with the base class last.
    mHome.reset();
    setenv("LSAN_OPTIONS", mLeakOptions.c_str(), 1);
    unsetenv(sys::kHarnessTraceVariable);
    JackServerTest::TearDown();
}

// Each launch writes its stderr to a numbered file (omnarcontrol-1.err, then -2.err), so a restart
// keeps the earlier output on disk. Extra environment entries run the program through env.
void ProgramTest::Launch() {
    std::string error;
    const std::string err = (mDir / ("omnarcontrol-" + std::to_string(++mRuns) + ".err")).string();
    std::vector<std::string> argv = {OMNARCONTROL_PATH};
    if (!mProgramEnvironment.empty()) {
        argv = {"env"};
        argv.insert(argv.end(), mProgramEnvironment.begin(), mProgramEnvironment.end());
        argv.push_back(OMNARCONTROL_PATH);
    }
    mProgram = devsim::test::ChildProcess::Start(argv, err, error);
    ASSERT_TRUE(mProgram) << error;
}

// A second instance, owned by the caller and not by mProgram, so ProgramStderr and WaitForExit do
// not see it. A failed start is a non-fatal expectation and returns null.
std::unique_ptr<devsim::test::ChildProcess>
ProgramTest::LaunchAnother(const std::string& name, const std::vector<std::string>& environment) {
    std::string error;
    std::vector<std::string> argv = {OMNARCONTROL_PATH};
    if (!environment.empty()) {
        argv = {"env"};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.push_back(OMNARCONTROL_PATH);
    }
    auto child = devsim::test::ChildProcess::Start(argv, (mDir / (name + ".err")).string(), error);
    EXPECT_TRUE(child) << error;
    return child;
}

std::string ProgramTest::ProgramStderr() const {
    return mProgram ? mProgram->StderrText() : "";
}

// Only text after mark counts, so a preset line written before the caller's mark is ignored.
bool ProgramTest::WaitForPresetShown(std::size_t mark, std::chrono::milliseconds timeout) const {
    return WaitUntil(
        [&] {
            const std::string text = ProgramStderr();
            return mark < text.size() && text.find("preset shown: ", mark) != std::string::npos;
        },
        timeout);
}

// Launch, then the ready line and the window on screen, then the panel's first frame.
void ProgramTest::StartProgram() {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_TRUE(ShowsPanel()) << "the window showed no panel";
}

// Each poll looks for the ready line first, then checks whether the process ended. A program that
// crashed fails at once with its exit code instead of after kReadyWait.
void ProgramTest::WaitForMainWindow() {
    std::optional<int> ended;
    const bool ready = WaitUntil(
        [&] {
            if (Count(ProgramStderr(), "ready: main window shown") > 0)
                return true;
            ended = mProgram->WaitForExit(0ms);
            return ended.has_value();
        },
        kReadyWait);
    ASSERT_FALSE(ended) << "the program ended with " << *ended << " before its window was ready";
    ASSERT_TRUE(ready) << "the program did not say its window was ready within "
                       << std::chrono::duration_cast<std::chrono::seconds>(kReadyWait).count()
                       << " s";
    // Shown by the program, the window reaches the screen on a loaded X
    // server's time.
    const auto window = mX.WaitForWindow("OmnarControl", mProgram->Pid(), kSettleWait);
    ASSERT_TRUE(window) << "the window said ready is not on the screen";
    // Kept for the later key presses, shots and closing.
    mWindow = *window;
}

// The first frame comes with the next tick of the panel's frame timer.
bool ProgramTest::ShowsPanel() {
    return WaitUntil([&] { return mX.ShowsArt(mWindow); }, kSettleWait);
}

// With no program this gives nothing, the same as a program not yet ended.
std::optional<int> ProgramTest::WaitForExit(std::chrono::milliseconds timeout) {
    return mProgram ? mProgram->WaitForExit(timeout) : std::nullopt;
}

// Asks for the close through X and gives the exit code, or nothing after kExitWait.
std::optional<int> ProgramTest::CloseWindow() {
    EXPECT_TRUE(mX.RequestClose(mWindow));
    return WaitForExit(kExitWait);
}

// --clearmodifiers keeps modifiers held at the time from changing the keys sent.
void ProgramTest::Keys(unsigned long window, const std::string& keys) {
    // No window manager: the harness gives the focus itself.
    const auto run = RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window), "key",
                              "--clearmodifiers", keys},
                             kToolWait);
    EXPECT_EQ(run.status, 0) << "xdotool key " << keys << ": " << run.out;
}

// Sends one character each 50 ms, and "--" keeps text that starts with '-' from being read as an
// option.
void ProgramTest::Type(unsigned long window, const std::string& text) {
    const auto run = RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window), "type",
                              "--clearmodifiers", "--delay", "50", "--", text},
                             kToolWait);
    EXPECT_EQ(run.status, 0) << "xdotool type " << text << ": " << run.out;
}

void ProgramTest::Click(unsigned long window, int x, int y) {
    const auto run = RunTool({"xdotool", "mousemove", "--window", std::to_string(window),
                              std::to_string(x), std::to_string(y), "click", "1"},
                             kToolWait);
    EXPECT_EQ(run.status, 0) << "xdotool click: " << run.out;
}

void ProgramTest::ClickOnScreen(int x, int y) {
    const auto run = RunTool(
        {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, kToolWait);
    EXPECT_EQ(run.status, 0) << "xdotool click: " << run.out;
}

std::optional<unsigned long> ProgramTest::WaitForWindow(const std::string& title,
                                                        std::chrono::milliseconds timeout) {
    return mProgram ? mX.WaitForWindow(title, mProgram->Pid(), timeout) : std::nullopt;
}

// The class-name pattern "." matches any visible window whose class name is not empty. xdotool
// prints one id per line.
std::vector<unsigned long> ProgramTest::ShownWindows() {
    std::vector<unsigned long> windows;
    std::istringstream lines(
        RunTool({"xdotool", "search", "--onlyvisible", "--classname", "."}, kToolWait).out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            windows.push_back(std::stoul(line));
    return windows;
}

// Steady means two captures in a row are equal. A failed capture never counts as steady.
bool ProgramTest::WaitUntilSteady(unsigned long window, std::chrono::milliseconds timeout) {
    const auto size = mX.Size(window);
    if (!size)
        return false;
    const auto look = [&] { return mX.Pixels(window, 0, 0, size->width, size->height); };
    auto last = look();
    return WaitUntil(
        [&] {
            auto now = look();
            const bool same = now && last && *now == *last;
            last = std::move(now);
            return same;
        },
        timeout);
}

// Returns true only when the pixel strip under the pointer changes, which means the entry lit up.
// The pointer is first parked off the pop-up and the pop-up is allowed to settle, so any old
// highlight is gone before the strip is taken.
bool ProgramTest::HoverPopupEntry(unsigned long popup, int screenX, int screenY) {
    const auto frame = FrameOf(popup);
    if (!frame || screenY < frame->y || screenY >= frame->y + frame->height)
        return false;
    const auto pointerTo = [](int x, int y) {
        return RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)},
                       kToolWait)
                   .status == 0;
    };
    // Off the pop-up, beside its bottom-right corner: no entry highlighted.
    if (!pointerTo(frame->x + frame->width + 4, frame->y + frame->height + 4) ||
        !WaitUntilSteady(popup, kStepWait))
        return false;
    // A 6-pixel strip centred on screenY, kept inside the pop-up. With frame y=100 and height 200,
    // screenY 150 gives top 47; screenY 101 gives -2, clamped to 0. The max keeps the upper bound
    // from going negative when the pop-up is under 6 pixels tall.
    const int top = std::clamp(screenY - frame->y - 3, 0, std::max(0, frame->height - 6));
    const auto row = [&] { return mX.Pixels(popup, 0, top, frame->width, 6); };
    const auto before = row();
    if (!before || !pointerTo(screenX, screenY))
        return false;
    return WaitUntil(
        [&] {
            const auto now = row();
            return now && *now != *before;
        },
        kStepWait);
}

// Screen position and size together, or nothing if either cannot be read.
std::optional<Frame> ProgramTest::FrameOf(unsigned long window) {
    const auto origin = mX.Origin(window);
    const auto size = mX.Size(window);
    if (!origin || !size)
        return std::nullopt;
    return Frame{origin->first, origin->second, size->width, size->height};
}

// Points are in window coordinates, shifted by the window's origin. A single xdotool run presses,
// passes through the midpoint and releases; (10,20) to (30,60) goes by (20,40).
void ProgramTest::Drag(std::pair<int, int> from, std::pair<int, int> to) {
    const auto origin = mX.Origin(mWindow);
    ASSERT_TRUE(origin);
    const auto at = [&](std::pair<int, int> p) {
        return std::vector<std::string>{"mousemove", "--sync",
                                        std::to_string(origin->first + p.first),
                                        std::to_string(origin->second + p.second)};
    };
    std::vector<std::string> argv = {"xdotool"};
    for (const auto& part : {at(from), std::vector<std::string>{"mousedown", "1"},
                             at({(from.first + to.first) / 2, (from.second + to.second) / 2}),
                             at(to), std::vector<std::string>{"mouseup", "1"}})
        argv.insert(argv.end(), part.begin(), part.end());
    const auto run = RunTool(argv, kToolWait);
    EXPECT_EQ(run.status, 0) << "xdotool drag: " << run.out;
}

std::optional<ShotPixels> ProgramTest::Shot(unsigned long window, const std::string& name) {
    // The screen under the window, so the panel's own window and open pop-ups
    // show too; read here rather than by a screenshot tool, whose PNG encoding
    // and decoding cost the picture-polling tests a quarter of their time.
    const std::optional<Frame> frame = FrameOf(window);
    const auto screen = mX.Size(mX.Root());
    EXPECT_TRUE(frame && screen) << "no frame for the shot " << name;
    if (!frame || !screen)
        return std::nullopt;
    // Only the part on the screen can be read.
    const int left = std::max(frame->x, 0), top = std::max(frame->y, 0);
    const int width = std::min(frame->x + frame->width, screen->width) - left;
    const int height = std::min(frame->y + frame->height, screen->height) - top;
    const auto pixels = mX.Pixels(mX.Root(), left, top, width, height);
    EXPECT_TRUE(pixels) << "the screen under the window could not be read for the shot " << name;
    if (!pixels)
        return std::nullopt;
    ShotPixels shot = ShotPixels::FromPixels(width, height, *pixels);
    // Created on each shot, so the first shot of a run needs no setup.
    fs::create_directories(E2E_OUTPUT_DIR);
    EXPECT_TRUE(shot.WritePng(ShotPath(name))) << "could not write " << ShotPath(name);
    return shot;
}

std::string ProgramTest::ShotPath(const std::string& name) {
    return std::string(E2E_OUTPUT_DIR) + "/" + TestName() + "-" + name + ".png";
}

std::string ProgramTest::SettingsPath() const {
    return mHome->SettingsPath().string();
}

std::string ProgramTest::SettingsText() const {
    return ReadText(SettingsPath());
}

// The settings file is rewritten whole, always starting with the JACK driver section, so callers
// pass only their other sections.
void ProgramTest::WriteSettings(const std::string& text) const {
    fs::create_directories(fs::path(SettingsPath()).parent_path());
    std::ofstream(SettingsPath(), std::ios::binary)
        << "[audio]\ndriver=" << JackDriverIndex() << "\n"
        << text;
}

// The position of "Jack" among the audio library's driver names, which the settings' driver entry
// takes.
int ProgramTest::JackDriverIndex() {
    const auto names = host::MakeRtAudioSystem(nullptr)->DriverNames();
    const auto jack = std::find(names.begin(), names.end(), "Jack");
    EXPECT_NE(jack, names.end()) << "the audio library was built without JACK";
    return int(jack - names.begin());
}

fs::path ProgramTest::PresetsFolder() const {
    return mHome->PresetsFolder();
}

// devsim's output port becomes the program's input and its input port the program's output.
void ProgramTest::StartDevice(const std::vector<std::string>& faults) {
    ASSERT_NO_FATAL_FAILURE(LaunchDevice(faults));
    WriteSettings("[midi]\nindev=" + SimOutPort() + "\noutdev=" + SimInPort() + "\n");
}

// Each fault goes in as its own --fault option. The call returns only after devsim's ready line,
// so the ports exist by then.
void ProgramTest::LaunchDevice(const std::vector<std::string>& faults) {
    std::vector<std::string> options = {"--name",       SimName(),
                                        "--state",      (mDir / "state").string(),
                                        "--log",        (mDir / "devsim.log").string(),
                                        "--exit-after", "600",
                                        "--commands"};
    for (const auto& fault : faults) {
        options.push_back("--fault");
        options.push_back(fault);
    }
    ASSERT_NO_FATAL_FAILURE(StartDevsim(options));
    const auto ready = mSim->ReadLine(devsim::test::kDevsimReadyWait);
    ASSERT_TRUE(ready) << "devsim sent no ready line within a minute";
}

// The whole log on each call, so its size serves as a mark.
std::string ProgramTest::Trace() const {
    return ReadText(mDir / "devsim.log");
}

// devsim, started with --commands, reads "plug" or "unplug" one line at a time.
void ProgramTest::Cables(bool plugged) {
    ASSERT_TRUE(mSim && mSim->WriteLine(plugged ? "plug" : "unplug")) << "devsim does not listen";
}

// In jack_lsp -c output, a line without indentation names a port and the indented lines under it
// are its connections. Pairs are kept in connect order (from, to). Cutting saves the pairs, and
// joining replays the saved ones, so Patch(true) needs an earlier Patch(false).
void ProgramTest::Patch(bool joined) {
    const auto ports = RunTool({"jack_lsp", "-c"}, kToolWait).out;
    // The program's own ports are the other ends of devsim's.
    std::istringstream lines(ports);
    std::string line, port;
    std::vector<std::pair<std::string, std::string>> pairs;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ')
            port = line;
        else if (port == SimOutPort())
            pairs.emplace_back(SimOutPort(), line.substr(line.find_first_not_of(' ')));
        else if (port == SimInPort())
            pairs.emplace_back(line.substr(line.find_first_not_of(' ')), SimInPort());
    }
    if (joined)
        pairs = mUnjoined;
    else
        mUnjoined = pairs;
    // No pair means the program was never joined to devsim, so there is nothing to cut.
    ASSERT_FALSE(pairs.empty()) << "no cable between the program and devsim:\n" << ports;
    for (const auto& [from, to] : pairs) {
        const auto run =
            RunTool({joined ? "jack_connect" : "jack_disconnect", from, to}, kToolWait);
        EXPECT_EQ(run.status, 0) << from << " -> " << to << ": " << run.out;
    }
}

// Matches may overlap because the search moves on by one character: Count("aaa", "aa") is 2. An
// empty part counts size+1.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A missing file gives an empty string, so comparing two missing files reads as equal.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace e2e
