#include "platform/sys/ProcessLock.h"
#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

// The signals that ask a program to end (a logout, a service manager, a
// closed terminal) mid-sync: the program ends as Quit ends it, with 0, the
// pedal told, its settings and library whole and its socket for later starts
// gone. One that comes in the start's first moments ends it with 0 too, from
// the program's own first code on: before that the system is still loading it.
namespace e2e {
namespace {

struct SignalCase {
    const char* name;
    int signal;
};

// The signal's own action while the object lives: the harness's shell starts
// this test as a background job, SIGINT ignored, and a program started
// ignoring a signal keeps ignoring it, as nohup asks of SIGHUP.
class DefaultAction {
public:
    explicit DefaultAction(int signal) : mSignal(signal) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigaction(mSignal, &plain, &mSaved);
    }
    ~DefaultAction() { sigaction(mSignal, &mSaved, nullptr); }
    DefaultAction(const DefaultAction&) = delete;
    DefaultAction& operator=(const DefaultAction&) = delete;

private:
    int mSignal;
    struct sigaction mSaved {};
};

class EndSignal : public FaultTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndSignal, MidSyncEndsAsQuitDoes) {
    const DefaultAction inherited(GetParam().signal);
    ASSERT_NO_FATAL_FAILURE(Start(MostSlots()));
    const std::size_t begun = Trace().size();
    ASSERT_TRUE(WaitForTrace(begun, Step(Transfer::Sync), kTransferWait, 8))
        << "the sync did not get going";
    const fs::path line = fs::path(SettingsPath()).parent_path() / "editor.sock";
    ASSERT_TRUE(fs::is_socket(fs::symlink_status(line)))
        << "the editor takes no later start's call";
    ASSERT_EQ(kill(mProgram->Pid(), GetParam().signal), 0);
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "the signal did not end the program as Quit does";
    EXPECT_TRUE(Contains(SettingsText(), "scale=")) << SettingsText();
    ExpectLibraryWhole();
    EXPECT_TRUE(Contains(Trace(), "EditorClosed")) << "the device was not told";
    EXPECT_FALSE(fs::exists(fs::symlink_status(line))) << "editor.sock stayed";
}

const auto kSignals = ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                        SignalCase{"Hup", SIGHUP});
const auto kSignalName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(, EndSignal, kSignals, kSignalName);

class EarlyEndSignal : public FaultTest, public ::testing::WithParamInterface<SignalCase> {};

// The start is held before its window and before its ports: it waits for the
// place of an editor in its quit (the lock held here, no line to call). The
// signal that comes then is kept: the start runs once the place is free and
// ends as Quit ends it, rather than dying of the signal.
TEST_P(EarlyEndSignal, InTheStartEndsAsQuitDoes) {
    const DefaultAction inherited(GetParam().signal);
    const fs::path lock = fs::path(SettingsPath()).parent_path() / "editor.lock";
    sys::ProcessLock held = sys::LockForProcessLife(lock.string());
    ASSERT_EQ(held.result, sys::ProcessLockResult::Taken) << std::strerror(held.error);
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Contains(ProgramStderr(), "this start waits for its end") ||
                   WaitForExit(0ms).has_value();
        },
        kReadyWait))
        << ProgramStderr();
    ASSERT_FALSE(WaitForExit(0ms)) << "the start ended before the signal:\n" << ProgramStderr();
    ASSERT_EQ(kill(mProgram->Pid(), GetParam().signal), 0);
    sys::LetGo(held);
    EXPECT_EQ(WaitForExit(kReadyWait + kExitWait), 0)
        << "the signal did not end the start as Quit does:\n"
        << ProgramStderr();
}

INSTANTIATE_TEST_SUITE_P(, EarlyEndSignal, kSignals, kSignalName);

// The program's settings written whole by its end, and no staged file left
// beside them.
void ExpectSettingsWhole(const std::string& settingsPath, const std::string& text) {
    EXPECT_TRUE(Contains(text, "scale=")) << text;
    for (const auto& entry : fs::directory_iterator(fs::path(settingsPath).parent_path()))
        EXPECT_FALSE(Contains(entry.path().filename().string(), "omnar-tmp"))
            << entry.path() << " was left half-written";
}

// The start held before main, in its libraries' own starts (a preloaded
// library's, run after the program's earliest code): the signal that comes
// there waits, and once the start goes on the program ends as Quit does.
TEST_P(EarlyEndSignal, BeforeMainEndsAsQuitDoes) {
    const DefaultAction inherited(GetParam().signal);
    const fs::path release = mDir / "release-the-start";
    setenv("LD_PRELOAD", START_HOLD_PATH, 1);
    setenv("OMNAR_START_HOLD", release.c_str(), 1);
    Launch();
    unsetenv("OMNAR_START_HOLD");
    unsetenv("LD_PRELOAD");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Contains(ProgramStderr(), "start-hold: held") || WaitForExit(0ms).has_value();
        },
        kReadyWait))
        << ProgramStderr();
    ASSERT_FALSE(WaitForExit(0ms)) << "the start ended before the signal:\n" << ProgramStderr();
    ASSERT_EQ(kill(mProgram->Pid(), GetParam().signal), 0);
    std::ofstream{release};
    ASSERT_EQ(WaitForExit(kReadyWait + kExitWait), 0)
        << "the signal did not end the start as Quit does:\n"
        << ProgramStderr();
    ExpectSettingsWhole(SettingsPath(), SettingsText());
}

// Whether the process holds the signal back or catches it: from the
// program's earliest code on it does one or the other.
bool TakesSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::uint64_t taken = 0;
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigBlk:") || line.starts_with("SigCgt:"))
            taken |= std::stoull(line.substr(7), nullptr, 16);
    return (taken >> (signal - 1)) & 1;
}

class SignalAfterSpawn
    : public FaultTest,
      public ::testing::WithParamInterface<std::tuple<SignalCase, std::chrono::milliseconds>> {};

// The signal sent at a spread of moments from the spawn, with fresh settings
// and no pedal: once the program's own code runs (the signal held back or
// caught) it ends as Quit does, with 0 and its settings whole. Only one sent
// while the system still loads the program may end it as it ends any program.
TEST_P(SignalAfterSpawn, EndsAsQuitDoesOnceTheProgramsCodeRuns) {
    const auto& [signal, delay] = GetParam();
    const DefaultAction inherited(signal.signal);
    ASSERT_NO_FATAL_FAILURE(Launch());
    // The row's moment itself, not a wait for anything.
    std::this_thread::sleep_for(delay);
    const bool taken = TakesSignal(mProgram->Pid(), signal.signal);
    ASSERT_EQ(kill(mProgram->Pid(), signal.signal), 0);
    const auto status = WaitForExit(kReadyWait + kExitWait);
    ASSERT_TRUE(status) << "the program did not end:\n" << ProgramStderr();
    std::printf("%s sent %lld ms after the spawn, %s: status %d\n", signal.name,
                static_cast<long long>(delay.count()),
                taken ? "taken by the program" : "before the program took it", *status);
    if (!taken) {
        EXPECT_TRUE(*status == 0 || *status == 128 + signal.signal) << *status;
        return;
    }
    EXPECT_EQ(*status, 0) << "the signal did not end the program as Quit does:\n"
                          << ProgramStderr();
    ExpectSettingsWhole(SettingsPath(), SettingsText());
}

INSTANTIATE_TEST_SUITE_P(, SignalAfterSpawn,
                         ::testing::Combine(kSignals, ::testing::Values(0ms, 50ms, 100ms, 200ms,
                                                                        500ms, 1000ms, 3000ms)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::to_string(std::get<1>(info.param).count()) + "ms";
                         });

} // namespace
} // namespace e2e
