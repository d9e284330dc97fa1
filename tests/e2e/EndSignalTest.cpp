#include "platform/sys/ProcessLock.h"
#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

// The signals that ask a program to end (a logout, a service manager, a
// closed terminal) mid-sync: the program ends as Quit ends it, with 0, the
// pedal told, its settings and library whole and its socket for later starts
// gone. One that comes in the start's first moments ends it with 0 too.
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

} // namespace
} // namespace e2e
