// The real program as a user starts it and leaves it alone, on a virtual
// display larger than the panel, so that its window shows the panel at scale
// 1 under the menu bar (tools/run-benchmarks starts one; CTest runs it on a
// private one):
//   StartUp  spawn to the first drawn panel in the window, ten starts: median, max;
//   Idle     CPU per thread over a minute while nothing happens, connected to
//            devsim and synced, with and without audio (IdleAway: the pedal
//            absent, or no JACK server), from the scheduler's
//            count in /proc/<pid>/task/*/schedstat; the program's own threads
//            and JACK's client threads summed apart, the main thread's share
//            and its wake-ups a second, and the machine's load beside them;
//   Sync     an empty library filled from devsim: from the identity reply to
//            the last slot written, against the pacing bound ("--once": two
//            slots missing from a library that holds the rest);
//   Drag     Drive dragged up and down at panel scale 1, one pointer motion
//            every 4 ms through XTest for 3 s: the distinct pictures of the
//            knob painted per second, and for every tenth motion the time to
//            the knob's next change on the screen (median, p90), its pixels
//            read through shared memory every millisecond.
// Goals: start-up under 250 ms, idle under 0.5 % of a core, 60 painted frames
// per second (the frame timer's rate) and a drag's median latency under 16 ms.
// No figure decides the exit status; a benchmark that could not measure ends
// it with 1. "--once": one short run each, as CTest runs it, each at the
// smallest size that shows it runs: the sanitised program on a loaded
// two-core machine takes half a minute a start, and a sync of all 128 slots
// as long again.

#include "benchmarks/BenchRun.h"
#include "framework/host/AudioSystem.h"
#include "tests/devsim/ChildProcess.h"
#include "tests/devsim/JackServerStart.h"
#include "tests/devsim/SimSlotFiles.h"
#include "tests/e2e/PanelInput.h"
#include "tests/e2e/PanelMap.h"
#include "tests/e2e/ProgramSession.h"
#include "tests/e2e/ShotPixels.h"
#include "tests/e2e/TempHome.h"
#include "tests/e2e/XWindows.h"
#include "tests/support/SlotFileName.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool g_once = false;

// A temporary user for the program, with its audio on a private JACK dummy
// server (without one it answers with an error box), removed afterwards.
class Scratch {
public:
    explicit Scratch(unsigned jackPeriod = devsim::test::kDefaultJackPeriod) {
        std::string pattern = (fs::temp_directory_path() / "omnar-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        home = std::make_unique<e2e::TempHome>(folder);
        const std::string server = folder.filename().string();
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        std::string error;
        jackd = devsim::test::StartJackServer(server, folder, 15s, error, jackPeriod);
        ready = jackd != nullptr;
        if (!ready)
            std::fprintf(stderr, "%s\n", error.c_str());
        WriteSettings("");
    }
    // settings.ini: the audio driver (JACK unless named), then the text's sections.
    void WriteSettings(const std::string& text, int driver = JackDriverIndex()) const {
        fs::create_directories(home->SettingsPath().parent_path());
        std::ofstream(home->SettingsPath()) << "[audio]\ndriver=" << driver << "\n" << text;
    }
    // A driver value past the list: no audio library, so no audio stream.
    static constexpr int kNoDriver = 99;
    // Where "Jack" stands in the host's driver list (2 on Debian 12); the list's
    // end when the audio library was built without it.
    static int JackDriverIndex() {
        const auto names = host::MakeRtAudioSystem(nullptr)->DriverNames();
        return int(std::find(names.begin(), names.end(), "Jack") - names.begin());
    }
    ~Scratch() {
        if (jackd)
            jackd->Stop(devsim::test::kJackServerStopGrace);
        home.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::unique_ptr<e2e::TempHome> home;
    std::unique_ptr<devsim::test::ChildProcess> jackd;
    bool ready = false;
};

struct Running {
    std::unique_ptr<devsim::test::ChildProcess> program;
    unsigned long window = 0;
};

// Return on the box, as a user answers it: a close request leaves an alert open.
bool AnswerBox(unsigned long box) {
    std::string error;
    const auto tool = devsim::test::ChildProcess::Start(
        {"xdotool", "windowfocus", "--sync", std::to_string(box), "key", "Return"}, "/dev/null",
        error);
    return tool && tool->WaitForExit(10s) == 0;
}

// How long a start may take before it is given up: an outer bound, far above
// what a start takes even when sanitised on a loaded machine.
constexpr auto kShowWait = 120s;

// Starts the program and waits until its window shows the panel; the time that took.
// Without audio the program first shows the soundcard box, which is closed.
std::optional<double> Start(e2e::XDisplay& x, const Scratch& scratch, Running& run,
                            bool soundcardBox = false) {
    std::string error;
    const auto started = Clock::now();
    // OMNAR_BENCH_PROGRAM names another build of the program, to set two
    // side by side on the same machine.
    const char* other = std::getenv("OMNAR_BENCH_PROGRAM");
    run.program =
        devsim::test::ChildProcess::Start({other && *other ? other : OMNARCONTROL_PATH},
                                          (scratch.folder / "omnarcontrol.err").string(), error);
    if (!run.program) {
        std::fprintf(stderr, "cannot start the program: %s\n", error.c_str());
        return std::nullopt;
    }
    if (soundcardBox) {
        const auto box = x.WaitForWindow("Error", run.program->Pid(), kShowWait);
        if (!box || !AnswerBox(*box))
            return std::nullopt;
    }
    const auto window = x.WaitForWindow("OmnarControl", run.program->Pid(), kShowWait);
    if (!window)
        return std::nullopt;
    run.window = *window;
    // Each look reads the whole window from the display server: every
    // millisecond for the figure, less often in the smoke run, where on a
    // loaded machine the reads took the processor from the sanitised program
    // they wait for.
    const auto period = g_once ? 25ms : 1ms;
    while (!x.ShowsArt(run.window)) {
        if (Clock::now() - started > kShowWait)
            return std::nullopt;
        std::this_thread::sleep_for(period);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

void Stop(e2e::XDisplay& x, Running& run) {
    if (!run.program)
        return;
    x.RequestClose(run.window);
    if (!run.program->WaitForExit(10s))
        run.program->Stop(2s);
    run.program.reset();
}

// The display and the private JACK server the program runs on; without
// either the benchmark is skipped.
bool Ready(benchmark::State& state, e2e::XDisplay& x, const Scratch& scratch) {
    // The virtual display resets when the previous benchmark's last client
    // leaves, and refuses connections for that moment.
    if (!x.Open() && !x.Open(10s)) {
        state.SkipWithError("no X display within 10 s");
        return false;
    }
    if (!scratch.ready) {
        state.SkipWithError("no JACK server within 15 s");
        return false;
    }
    return true;
}

// The ten starts run inside one benchmark run, not as repetitions: a start
// that fails part way then ends one run with its error, where a failed
// repetition among good ones stopped the statistics (and the program) on
// their differing iteration counts.
void BM_StartUp(benchmark::State& state) {
    e2e::XDisplay x;
    Scratch scratch;
    if (!Ready(state, x, scratch))
        return;
    const int starts = g_once ? 1 : 10;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < starts; ++i) {
            Running run;
            const auto ms = Start(x, scratch, run);
            Stop(x, run);
            if (!ms) {
                state.SkipWithError("the program showed no panel within 120 s");
                return;
            }
            times.push_back(*ms);
        }
        std::sort(times.begin(), times.end());
        const double median = times.size() % 2
                                  ? times[times.size() / 2]
                                  : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
        state.SetIterationTime(median / 1000.0);
        state.counters["median_ms"] = median;
        state.counters["max_ms"] = times.back();
        state.counters["starts"] = double(times.size());
    }
}

// The times the thread went to sleep and was woken again, from its status
// file: an idle loop's wake-ups, whatever each costs.
double Wakeups(pid_t pid, pid_t tid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) +
                         "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

// Every thread's context switches, voluntary or not: what waking once a
// server period per client costs beside the CPU time.
double ContextSwitches(pid_t pid) {
    double switches = 0;
    std::error_code ignored;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                switches += std::stod(line.substr(line.find(':') + 1));
    }
    return switches;
}

// The machine's load over the last minute, as uptime shows it.
double LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    return load;
}

// CPU time of each thread of the process in nanoseconds, by "<name>#<tid>",
// from the scheduler's own count (exact, where the tick counts of stat
// charge a whole 10 ms tick to whichever thread it lands on).
std::map<std::string, double> ThreadTimes(pid_t pid) {
    std::map<std::string, double> times;
    std::error_code ignored;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::ifstream comm(task.path() / "comm"), schedstat(task.path() / "schedstat");
        std::string name;
        double ns = 0;
        if (!std::getline(comm, name) || !(schedstat >> ns))
            continue;
        times[name + "#" + task.path().filename().string()] = ns;
    }
    return times;
}

// One line of devsim's trace: "<seconds> <out|in > <size> <first bytes> ..".
struct TraceLine {
    double ms = 0;
    bool out = false;
    int size = 0;
    std::vector<int> bytes; // the first twelve at most
    int Byte(size_t i) const { return i < bytes.size() ? bytes[i] : -1; }
};

std::vector<TraceLine> ReadTrace(const fs::path& log) {
    std::vector<TraceLine> lines;
    std::ifstream in(log);
    for (std::string text; std::getline(in, text);) {
        std::istringstream fields(text);
        TraceLine line;
        double seconds = 0;
        std::string direction;
        if (!(fields >> seconds >> direction >> line.size))
            continue;
        line.ms = seconds * 1000.0;
        line.out = direction == "out";
        for (std::string hex; line.bytes.size() < 12 && fields >> hex && hex.size() == 2;)
            line.bytes.push_back(std::stoi(hex, nullptr, 16));
        lines.push_back(std::move(line));
    }
    return lines;
}

// The slots a sync fetches: every one from an empty library, the last two
// ("--once") from a library that holds the others.
constexpr int kSlots = 128;
int SyncedSlots() {
    return g_once ? 2 : kSlots;
}

// The sync in the trace: from the identity reply to the editor's first message
// after the last of the slot dumps (sent once that slot is written).
struct SyncFigures {
    double measuredMs = 0;
    int requests = 0; // the editor's messages in that span
};

std::optional<SyncFigures> FindSync(const std::vector<TraceLine>& trace, int slots) {
    const auto identity = std::find_if(trace.begin(), trace.end(), [](const TraceLine& l) {
        return l.out && l.size == 267 && l.Byte(5) == 0x52 && l.Byte(7) == 0x0F;
    });
    int dumps = 0, requests = 0;
    for (auto it = identity; it != trace.end(); ++it) {
        if (it->out) {
            dumps += it->size == 267 && it->Byte(5) == 0x41;
            continue;
        }
        ++requests;
        if (dumps == slots)
            return SyncFigures{it->ms - identity->ms, requests};
    }
    return std::nullopt;
}

// The program's library filled with devsim's presets but the last missing
// ones, so that the sync fetches only those; false (the benchmark skipped)
// when it cannot be written.
bool SeedLibrary(benchmark::State& state, const Scratch& scratch, int missing = 0) {
    const fs::path presets = scratch.home->PresetsFolder();
    std::string failure = devsim::SaveSlotFiles(presets.parent_path(), devsim::FactoryState());
    for (int slot = kSlots - missing; failure.empty() && slot < kSlots; ++slot) {
        const fs::path file = presets / omnar::test::SlotFileName(slot);
        std::error_code error;
        if (!fs::remove(file, error))
            failure = "cannot remove " + file.string() + ": " + error.message();
    }
    if (!failure.empty())
        state.SkipWithError(("cannot seed the library: " + failure).c_str());
    return failure.empty();
}

// devsim on the scratch server with a fresh log, and settings.ini naming its
// ports with the given audio driver, then the text's sections; null (the
// benchmark skipped) when it does not start.
std::unique_ptr<devsim::test::ChildProcess> StartDevsim(benchmark::State& state,
                                                        const Scratch& scratch, int driver,
                                                        const std::string& more = "") {
    const std::string sim = scratch.folder.filename().string() + "-sim";
    std::string error;
    auto devsim = devsim::test::ChildProcess::Start(
        {DEVSIM_PATH, "--name", sim, "--log", (scratch.folder / "devsim.log").string(),
         "--exit-after", "300"},
        (scratch.folder / "devsim.err").string(), error);
    if (!devsim || !devsim->ReadLine(devsim::test::kDevsimReadyWait)) {
        state.SkipWithError("devsim sent no ready line within a minute");
        return nullptr;
    }
    scratch.WriteSettings("[midi]\nindev=" + sim + ":midi_out\noutdev=" + sim + ":midi_in\n" + more,
                          driver);
    return devsim;
}

// Waits up to 60 s for the program's sync of that many slots from devsim to end.
std::optional<SyncFigures> WaitForSync(const Scratch& scratch, int slots = kSlots) {
    const auto deadline = Clock::now() + 60s;
    for (;;) {
        if (auto sync = FindSync(ReadTrace(scratch.folder / "devsim.log"), slots))
            return sync;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
}

void MeasureIdle(benchmark::State& state, const Running& run);

// Connected to devsim and synced, then left alone: with its audio stream on
// the dummy server, or with a driver that names no audio library (no stream;
// MIDI still on the server).
void BM_Idle(benchmark::State& state) {
    const bool audio = state.range(0) != 0;
    e2e::XDisplay x;
    Scratch scratch;
    if (!Ready(state, x, scratch))
        return;
    // The CTest smoke run ("--once") leaves the sync to BM_Sync: its library
    // already holds devsim's presets, as a synced one does, so no sync of 128
    // slots takes the sanitised program's time beside the measure.
    if (g_once && !SeedLibrary(state, scratch))
        return;
    const auto devsim =
        StartDevsim(state, scratch, audio ? Scratch::JackDriverIndex() : Scratch::kNoDriver);
    if (!devsim)
        return;
    Running run;
    if (!Start(x, scratch, run, !audio) || (!g_once && !WaitForSync(scratch))) {
        Stop(x, run);
        state.SkipWithError("the program showed no panel, or no sync, within 120 s and 60 s");
        return;
    }
    std::this_thread::sleep_for(1s); // the last replies and redraws settle
    MeasureIdle(state, run);
    state.SetLabel(audio ? "with audio" : "without audio");
    Stop(x, run);
}

// Left alone without the pedal: its stored ports absent from a running JACK
// server, or no JACK server at all (said on the status row, no box). The
// whole process is counted, as a user's system monitor shows it.
void BM_IdleAway(benchmark::State& state) {
    const bool server = state.range(0) != 0;
    e2e::XDisplay x;
    Scratch scratch;
    if (!Ready(state, x, scratch))
        return;
    const std::string sim = scratch.folder.filename().string() + "-sim";
    scratch.WriteSettings("[midi]\nindev=" + sim + ":midi_out\noutdev=" + sim + ":midi_in\n");
    if (!server) {
        scratch.jackd->Stop(devsim::test::kJackServerStopGrace);
        scratch.jackd.reset();
    }
    Running run;
    if (!Start(x, scratch, run)) {
        Stop(x, run);
        state.SkipWithError("the program showed no panel within 30 s");
        return;
    }
    std::this_thread::sleep_for(1s); // the start's redraws settle
    MeasureIdle(state, run);
    state.SetLabel(server ? "pedal absent" : "no JACK server");
    Stop(x, run);
}

// CPU of every thread of the program over a minute (two seconds "--once"),
// the main thread's share and wake-ups a second apart, and the machine's
// load at the end (a loaded machine makes every wake-up dearer).
void MeasureIdle(benchmark::State& state, const Running& run) {
    const auto seconds = g_once ? 2s : 60s;
    const pid_t pid = run.program->Pid();
    const std::string mainThread = "#" + std::to_string(pid);
    // JACK's client threads (named by the program's host) wake every period
    // whatever the program does; they are counted apart from its own.
    double own = 0, jack = 0, main = 0, wakeups = 0, switches = 0;
    for (auto _ : state) {
        const auto before = ThreadTimes(pid);
        const double wokenBefore = Wakeups(pid, pid);
        const double switchesBefore = ContextSwitches(pid);
        const auto started = Clock::now();
        std::this_thread::sleep_for(seconds);
        const auto after = ThreadTimes(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        wakeups = (Wakeups(pid, pid) - wokenBefore) / wall;
        switches = (ContextSwitches(pid) - switchesBefore) / wall;
        state.SetIterationTime(wall);
        for (const auto& [thread, ns] : after) {
            const auto it = before.find(thread);
            const double percent =
                100.0 * (ns - (it == before.end() ? 0 : it->second)) / 1e9 / wall;
            (thread.rfind("jack-client#", 0) == 0 ? jack : own) += percent;
            if (thread.size() > mainThread.size() &&
                thread.compare(thread.size() - mainThread.size(), mainThread.size(), mainThread) ==
                    0)
                main = percent;
            if (percent > 0)
                state.counters["cpu% " + thread] = percent;
        }
    }
    state.counters["cpu% own"] = own;
    state.counters["cpu% jack"] = jack;
    state.counters["cpu% all"] = own + jack;
    state.counters["cpu% main"] = main;
    state.counters["main wakeups/s"] = wakeups;
    state.counters["switches/s all"] = switches;
    state.counters["load"] = LoadAverage();
}

// Every request and reply of the sync waits for a cycle of the server; at the
// dummy driver's own 23 ms period those waits, not the program, would make
// most of the figure, so the sync runs on a server with a short period.
constexpr unsigned kSyncJackPeriod = 128;

// An empty library synced from devsim on the private server ("--once": the
// last two slots, missing from a library that holds the others). The pacing bound:
// the two 100 ms transfer ticks the sync waits for (its BulkBegin, its first
// slot request), and one 20 ms UI tick for every request a reply drives (the
// checksum request after the identity reply, each next slot, the global
// settings after the last).
void BM_Sync(benchmark::State& state) {
    e2e::XDisplay x;
    Scratch scratch(kSyncJackPeriod);
    if (!Ready(state, x, scratch))
        return;
    const int slots = SyncedSlots();
    if (slots < kSlots && !SeedLibrary(state, scratch, slots))
        return;
    const auto devsim = StartDevsim(state, scratch, Scratch::JackDriverIndex());
    if (!devsim)
        return;
    constexpr double kTransferTickMs = 100, kUiTickMs = 20;
    constexpr int kTransferTicks = 2;
    for (auto _ : state) {
        Running run;
        std::optional<SyncFigures> sync;
        if (Start(x, scratch, run))
            sync = WaitForSync(scratch, slots);
        Stop(x, run);
        if (!sync) {
            state.SkipWithError(
                ("no sync of " + std::to_string(slots) + " slots within 60 s").c_str());
            return;
        }
        const int replyDriven = sync->requests - kTransferTicks;
        const double bound = kTransferTicks * kTransferTickMs + replyDriven * kUiTickMs;
        state.SetIterationTime(sync->measuredMs / 1000.0);
        state.counters["bound_ms"] = bound;
        state.counters["requests"] = sync->requests;
        state.counters["slots"] = slots;
        std::printf("sync of %d slots: measured %.0f ms, bound %.0f ms (%d x 100 ms ticks + "
                    "%d x 20 ms UI ticks)\n",
                    slots, sync->measuredMs, bound, kTransferTicks, replyDriven);
    }
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1) + 0.5)];
}

// Drive dragged at panel scale 1, connected to devsim (a disconnected
// panel's knobs are disabled) with a library that already holds devsim's
// presets, so no sync runs beside the drag. While the button is held the
// knob hides the pointer and warps it back to where the drag began after
// every motion, reading each motion's distance from there; so the motions go
// to points 8 or 9 pixels above (or below) it, alternately so that each is a
// move whether or not the last warp has landed yet. The toolkit folds the
// motions that queue up between two frames into the last one, so a frame
// sees one motion's distance: 8 pixels are two or three of the knob's 128
// steps, so every frame has a new value to show.
void BM_Drag(benchmark::State& state) {
    constexpr int kDrive = 5;
    constexpr auto kMotionPeriod = 4ms;
    constexpr int kMotionsEachWay = 50; // 200 ms up, 200 ms down: never against a stop for long
    constexpr int kSampleEvery = 10;
    const e2e::PanelRect knob = e2e::PanelMap::Get().Knob(kDrive).rect;
    e2e::XDisplay x;
    Scratch scratch;
    if (!Ready(state, x, scratch))
        return;
    if (!SeedLibrary(state, scratch))
        return;
    const auto devsim = StartDevsim(state, scratch, Scratch::JackDriverIndex(), "[GUI]\nscale=1\n");
    if (!devsim)
        return;
    Running run;
    const auto fail = [&](const char* why) {
        x.Button(1, false);
        Stop(x, run);
        state.SkipWithError(why);
    };
    if (!Start(x, scratch, run))
        return fail("the program showed no panel within 120 s");
    const auto origin = x.Origin(run.window);
    const auto size = x.Size(run.window);
    if (!origin || !size || size->width != 1920)
        return fail("the window is not the panel at scale 1: its screen is too small");
    // The knob in window pixels (the panel fills the window's bottom), on the screen.
    const e2e::PanelPlace inWindow = e2e::PlaceOf({0, 0, size->width, size->height}, 1.0);
    // Plain names, not bindings: the pixel reader below captures them.
    const e2e::ScreenPoint topLeft = inWindow.At(knob.left, knob.top);
    const int left = topLeft.first, top = topLeft.second;
    const auto [right, bottom] = inWindow.At(knob.right, knob.bottom);
    const int width = right - left, height = bottom - top;
    const e2e::ScreenPoint centre{origin->first + (left + right) / 2,
                                  origin->second + (top + bottom) / 2};
    // Enabled once the current preset arrived: its pointer lit.
    const auto lit = [&] {
        const auto pixels = x.Pixels(run.window, left, top, width, height);
        return pixels && e2e::FindPointer(e2e::ShotPixels::FromPixels(width, height, *pixels),
                                          {0, 0, width, height})
                                 .brightness > e2e::kLitPointer;
    };
    e2e::AreaReader area(x, run.window, left, top, width, height);
    std::vector<char> last;
    // Still: two reads 100 ms apart agree, so no redraw of the connect
    // counts as a frame of the drag.
    const auto still = [&] {
        if (!area.Read())
            return false;
        const bool same = area.Bytes() == last;
        last = area.Bytes();
        std::this_thread::sleep_for(100ms);
        return same;
    };
    if (!e2e::WaitUntil(lit, 30s) || !e2e::WaitUntil(still, 10s))
        return fail("the knob was not enabled and still within 30 s and 10 s");

    // The press, then a first motion; the warp back shows where the drag
    // began, which is where the pointer stood when the program took the press.
    if (!x.MovePointer(centre.first, centre.second) || !x.Button(1, true))
        return fail("no XTest input");
    std::optional<std::pair<int, int>> anchor;
    for (int attempt = 0; attempt < 10 && !anchor; ++attempt) {
        const auto from = x.Pointer();
        if (!from)
            break;
        const std::pair<int, int> moved{from->first, from->second - 2};
        x.MovePointer(moved.first, moved.second);
        if (e2e::WaitUntil([&] { return x.Pointer() != moved; }, 1s))
            anchor = x.Pointer();
    }
    if (!anchor)
        return fail("the knob did not take the drag within 10 s");

    const auto duration = g_once ? 1s : 3s;
    for (auto _ : state) {
        std::vector<Clock::time_point> pending; // sampled motions not yet painted
        std::vector<double> latencies;
        int frames = 0, motions = 0;
        area.Read();
        last = area.Bytes();
        const auto cpuBefore = ThreadTimes(run.program->Pid());
        const auto started = Clock::now();
        auto nextMotion = started;
        // A loaded machine may paint less than twice in the run's time: the
        // run goes on until it has, within a minute, so only a knob that does
        // not move fails it.
        const auto running = [&] {
            const auto elapsed = Clock::now() - started;
            return elapsed < duration || (frames < 2 && elapsed < 60s);
        };
        while (running()) {
            if (Clock::now() >= nextMotion) {
                const bool up = (motions / kMotionsEachWay) % 2 == 0;
                const int step = (motions % 2 ? 9 : 8) * (up ? -1 : 1);
                const auto sent = Clock::now();
                x.MovePointer(anchor->first, anchor->second + step);
                if (motions++ % kSampleEvery == 0)
                    pending.push_back(sent);
                nextMotion += kMotionPeriod;
            }
            // A change seen in this read happened after every motion sent
            // before it was asked for.
            const auto asked = Clock::now();
            if (!area.Read())
                return fail("the knob's pixels could not be read");
            if (area.Bytes() != last) {
                const auto seen = Clock::now();
                ++frames;
                last = area.Bytes();
                const auto painted = std::partition(pending.begin(), pending.end(),
                                                    [&](Clock::time_point t) { return t > asked; });
                for (auto it = painted; it != pending.end(); ++it)
                    latencies.push_back(
                        std::chrono::duration<double, std::milli>(seen - *it).count());
                pending.erase(painted, pending.end());
            }
            // The poll's period; the program, the server and this share a core.
            std::this_thread::sleep_until(std::min(nextMotion, Clock::now() + 1ms));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        // The program's share of the one core it shares with the server and this.
        double busy = 0;
        for (const auto& [thread, ns] : ThreadTimes(run.program->Pid())) {
            const auto it = cpuBefore.find(thread);
            busy += ns - (it == cpuBefore.end() ? 0 : it->second);
        }
        state.SetIterationTime(seconds);
        state.counters["cpu% program"] = 100.0 * busy / 1e9 / seconds;
        state.counters["fps"] = frames / seconds;
        state.counters["latency_median_ms"] = Percentile(latencies, 0.5);
        state.counters["latency_p90_ms"] = Percentile(latencies, 0.9);
        state.counters["motions"] = motions;
        state.counters["samples"] = double(latencies.size());
        if (frames < 2) {
            fail("the knob did not move under the drag");
            return;
        }
    }
    x.Button(1, false);
    Stop(x, run);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0)
            g_once = true;
        else
            args.push_back(argv[i]);
    }
    // Audio runs on the dummy server; no device is connected at start-up.
    benchmark::RegisterBenchmark("StartUp", BM_StartUp)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("Idle", BM_Idle)
        ->ArgName("audio")
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("IdleAway", BM_IdleAway)
        ->ArgName("server")
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("Sync", BM_Sync)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("Drag", BM_Drag)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const int status = bench::RunBenchmarks("program_bench");
    benchmark::Shutdown();
    return status;
}
