#include "tests/devsim/ClientArrivals.h"
#include "tests/e2e/UserActions.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/StoppedProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One editor per settings folder, at the edges: a start during the first
// editor's quit, a first editor that does not answer, a folder where the lock
// cannot be taken, and a user's file or another program's socket where the
// editor's socket would go.
namespace e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

constexpr const char* kReady = "ready: main window shown";
constexpr const char* kCalled = "its window is brought to the front";
constexpr const char* kSilentBox =
    "alert: OmnarControl: Another OmnarControl is running with these settings but does not answer.";
constexpr const char* kLockKept =
    "so it makes sure it is the only editor with these settings through";
constexpr const char* kNoLock = "so it cannot make sure it is the only editor with these settings.";
constexpr const char* kEndingBox =
    "alert: OmnarControl: Another OmnarControl with these settings is ending and has not let go "
    "of them yet";

class OnlyEditor : public UserTest {
protected:
    fs::path Config() const { return fs::path(SettingsPath()).parent_path(); }

    // A later start has said it runs, ended, or said the text on stderr.
    static void AwaitVerdict(devsim::test::ChildProcess& start, const std::string& text = kCalled) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::string said = start.StderrText();
                return Contains(said, kReady) || Contains(said, text) ||
                       start.WaitForExit(0ms).has_value();
            },
            kReadyWait))
            << "the start neither ran nor ended:\n"
            << start.StderrText();
    }

    // The start called the running editor forward and ended with 0; the
    // editor came forward.
    void ExpectCalledForward(devsim::test::ChildProcess& start) {
        AwaitVerdict(start);
        if (!Contains(start.StderrText(), kCalled)) {
            ADD_FAILURE() << "the start did not call the running editor:\n" << start.StderrText();
            start.Stop(5s);
            return;
        }
        EXPECT_EQ(start.WaitForExit(kExitWait), 0) << start.StderrText();
        EXPECT_TRUE(
            WaitUntil([&] { return Contains(ProgramStderr(), "raised: main window"); }, kStepWait))
            << "the running editor did not come forward";
    }

    // The first editor, connected to the pedal, quits and is held in its
    // quit, stopped there (as a loaded machine or a stalled server holds it).
    void HoldTheFirstInItsQuit(std::optional<omnar::test::StoppedProcess>& first) {
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        // The checksums are asked for once the editor took the pedal's answer:
        // only from then on does its quit tell the pedal. Its answer alone may
        // wait unread while a loaded machine holds the editor.
        ASSERT_TRUE(
            WaitUntil([&] { return Contains(Trace(), "SettingsRequest type 03"); }, kStepWait))
            << "the editor did not reach the pedal:\n"
            << Trace();
        const std::size_t mark = Trace().size();
        Keys("ctrl+q");
        // The quit under way: the pedal told the editor closes.
        ASSERT_TRUE(WaitForTrace(mark, "EditorClosed", kExitWait)) << "the quit did not begin";
        first.emplace(mProgram->Pid());
        ASSERT_TRUE(first->Stopped(kStepWait)) << "the first editor did not stop";
    }

    // The start's box, shown, answered with Return, or met with the end
    // signal (a logout, a service manager's stop) as it stands; the start's
    // exit status.
    std::optional<int> AnswerTheStartsBox(devsim::test::ChildProcess& start,
                                          const std::string& shot = "", int endSignal = 0) {
        const auto box = mX.WaitForWindow("OmnarControl", start.Pid(), kReadyWait);
        EXPECT_TRUE(box) << "no box from the start:\n" << start.StderrText();
        if (!box)
            return start.Stop(5s);
        EXPECT_TRUE(WaitUntil([&] { return mX.ShowsContent(*box); }, kStepWait));
        if (!shot.empty())
            Shot(*box, shot);
        const auto sent = std::chrono::steady_clock::now();
        if (endSignal) {
            EXPECT_EQ(kill(start.Pid(), endSignal), 0);
        } else {
            Keys(*box, "Return");
        }
        // Within a second where the machine is free; the bound is the
        // sanitised end's on a loaded one.
        const auto ended = start.WaitForExit(kExitWait);
        if (!ended)
            start.Stop(5s);
        else if (endSignal)
            std::printf(
                "the start ended %lld ms after the signal\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - sent)
                                           .count()));
        return ended;
    }

    // The later start, now the one editor: its window shown, then quit.
    void QuitTheNewEditor(std::unique_ptr<devsim::test::ChildProcess> start) {
        mProgram = std::move(start);
        const auto window = mX.WaitForWindow("OmnarControl", mProgram->Pid(), kReadyWait);
        ASSERT_TRUE(window) << "its window is not on the screen";
        mWindow = *window;
        Keys("ctrl+q");
        EXPECT_EQ(WaitForExit(kExitWait), 0);
    }
};

// ---- A start during the first editor's quit ----

struct QuitCase {
    const char* name;
    bool serverStopped;
};

class StartDuringQuit : public OnlyEditor, public ::testing::WithParamInterface<QuitCase> {};

// The first editor stops listening as its quit begins: a start met in the
// quit (held there, as a loaded machine or a stalled server holds it) waits
// for its end and then runs, so one editor runs once both settle.
TEST_P(StartDuringQuit, TheLaterStartRunsOnceTheFirstHasEnded) {
    std::optional<omnar::test::StoppedProcess> first;
    ASSERT_NO_FATAL_FAILURE(HoldTheFirstInItsQuit(first));
    std::optional<omnar::test::StoppedProcess> server;
    if (GetParam().serverStopped)
        server.emplace(mServer->Pid());
    auto second = LaunchAnother("second-omnarcontrol");
    ASSERT_TRUE(second);
    AwaitVerdict(*second, "this start waits for its end");
    first.reset();
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "the first editor did not end with 0";
    AwaitVerdict(*second, kReady);
    EXPECT_TRUE(Contains(second->StderrText(), kReady)) << "the later start did not run:\n"
                                                        << second->StderrText();
    ASSERT_FALSE(second->WaitForExit(0ms)) << "no editor runs:\n" << second->StderrText();
    server.reset();
    ASSERT_NO_FATAL_FAILURE(QuitTheNewEditor(std::move(second)));
}

INSTANTIATE_TEST_SUITE_P(, StartDuringQuit,
                         ::testing::Values(QuitCase{"ServerRunning", false},
                                           QuitCase{"ServerStopped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A first editor held in its quit past the later start's bound: the start
// says the other is ending and has not let go, and ends with 1 at its OK.
// Settings of its own make a second editor, on the same JACK server: the
// server names its client apart, and that editor says once what it is called
// there; the first, under the program's name, says nothing of it.
TEST_F(OnlyEditor, ASecondEditorWithSettingsOfItsOwnSaysItsNameOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const fs::path other = mDir / "other-user";
    fs::create_directories(other / "config");
    fs::create_directories(other / "data");
    const auto second = LaunchAnother("second", {"XDG_CONFIG_HOME=" + (other / "config").string(),
                                                 "XDG_DATA_HOME=" + (other / "data").string()});
    ASSERT_TRUE(second);
    const std::string said = "this editor is \"OmnarControl-01\" on the server, its MIDI ports "
                             "\"OmnarControl-01:To OmnarControl\" and \"OmnarControl-01:From "
                             "OmnarControl\"";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Contains(second->StderrText(), kReady) && Contains(second->StderrText(), said);
        },
        kReadyWait))
        << second->StderrText();
    EXPECT_EQ(Count(second->StderrText(), said), 1) << second->StderrText();
    EXPECT_FALSE(Contains(ProgramStderr(), "another JACK client is named")) << ProgramStderr();
    EXPECT_EQ(second->Stop(kExitWait), 0) << second->StderrText();
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

TEST_F(OnlyEditor, AStartMetInAQuitPastItsBoundSaysTheOtherIsEnding) {
    std::optional<omnar::test::StoppedProcess> first;
    ASSERT_NO_FATAL_FAILURE(HoldTheFirstInItsQuit(first));
    auto second = LaunchAnother("second-omnarcontrol");
    ASSERT_TRUE(second);
    AwaitVerdict(*second, "alert: ");
    EXPECT_TRUE(Contains(second->StderrText(), kEndingBox)) << second->StderrText();
    EXPECT_EQ(AnswerTheStartsBox(*second), 1) << second->StderrText();
    first.reset();
    EXPECT_EQ(WaitForExit(kExitWait), 0) << "the first editor did not end with 0";
}

// ---- A first editor that does not answer ----

// The calls of earlier starts, each connected and left waiting, until the
// first editor's queue takes no more.
std::vector<int> FillTheQueue(const std::string& line) {
    std::vector<int> calls;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    line.copy(address.sun_path, sizeof address.sun_path - 1);
    for (int call = 0; call < 64; ++call) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            break;
        }
        calls.push_back(fd);
    }
    return calls;
}

struct SilentCase {
    const char* start;
    bool queueFull;
    // The box met with SIGTERM rather than answered.
    bool signalled;
    const char* shot;
};

// Stopped, the first editor answers no call: a later start says so in a box
// and ends at its OK with 1, whether its call is the first or meets a full
// queue: a launcher tells it from a start that brought the editor forward.
// SIGTERM while the box stands closes it and ends the start at once, with
// the same 1. Resumed, the first editor runs on and quits with 0.
TEST_F(OnlyEditor, AStartMeetingAStoppedEditorSaysSoInABoxAndEnds) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    omnar::test::StoppedProcess first(mProgram->Pid());
    ASSERT_TRUE(first.Stopped(kStepWait)) << "the first editor did not stop";
    std::vector<int> waiting;
    for (const SilentCase& row :
         {SilentCase{"second-omnarcontrol", false, false, "does-not-answer"},
          SilentCase{"third-omnarcontrol", true, false, ""},
          SilentCase{"signalled-omnarcontrol", true, true, ""}}) {
        SCOPED_TRACE(row.start);
        if (row.queueFull && waiting.empty())
            waiting = FillTheQueue((Config() / "editor.sock").string());
        // Else this row would only repeat the first.
        if (row.queueFull) {
            ASSERT_LT(waiting.size(), 64u) << "the stopped editor's queue did not fill";
        }
        auto start = LaunchAnother(row.start);
        ASSERT_TRUE(start);
        AwaitVerdict(*start, kSilentBox);
        if (!Contains(start->StderrText(), kSilentBox)) {
            ADD_FAILURE() << "no box said the editor does not answer:\n" << start->StderrText();
            start->Stop(5s);
            continue;
        }
        EXPECT_EQ(AnswerTheStartsBox(*start, row.shot, row.signalled ? SIGTERM : 0), 1)
            << (row.signalled ? "SIGTERM did not end the start with the box's status:\n"
                              : "a start that ran no editor ended as if it had called one:\n")
            << start->StderrText();
    }
    first.Resume();
    for (const int fd : waiting)
        close(fd);
    EXPECT_FALSE(WaitForExit(0ms)) << "the first editor ended";
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

// ---- editor.lock that cannot be taken ----

enum class Blocked { LockIsAFolder, FolderImmutable };

struct BlockedCase {
    const char* name;
    Blocked blocked;
    // The runtime folder open to others: no spare lock either.
    bool runtimeRefused = false;
};

class LockNotTaken : public OnlyEditor, public ::testing::WithParamInterface<BlockedCase> {};

// The first editor runs and says once, in one box with the settings' own
// trouble, where it makes sure it is the only one instead, or that it cannot;
// a later start still calls it forward, once, and opens no JACK client of
// its own.
TEST_P(LockNotTaken, ALaterStartStillCallsTheFirstForward) {
    const bool spare = !GetParam().runtimeRefused;
    if (!spare) {
        const fs::path runtime = mDir / "run" / "OmnarControl";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    }
    const char* place = spare ? kLockKept : kNoLock;
    std::optional<omnar::test::ImmutableFile> frozen;
    if (GetParam().blocked == Blocked::LockIsAFolder) {
        fs::create_directories(Config() / "editor.lock");
    } else {
        frozen.emplace(Config().string());
        if (!frozen->Held())
            GTEST_SKIP() << "no immutable folders here (root on a file system that keeps the flag)";
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // One box says where the place is made sure instead and, in a folder
    // that takes no file, that settings.ini cannot be written.
    ASSERT_TRUE(WaitUntil([&] { return Contains(ProgramStderr(), "alert: "); }, kReadyWait))
        << "no box:\n"
        << ProgramStderr();
    const std::string said = ProgramStderr();
    const std::string box = said.substr(said.find("alert: "));
    EXPECT_TRUE(Contains(box, place) && Contains(box, "/run/OmnarControl/editor-") == spare)
        << said;
    if (frozen) {
        EXPECT_TRUE(Contains(box, "settings.ini cannot be written")) << said;
    }
    ASSERT_TRUE(AnswerBox());
    devsim::test::ClientArrivals arrivals(mServerName + "-arrivals", mDir);
    ASSERT_TRUE(arrivals.Listening());

    auto second = LaunchAnother("second-omnarcontrol");
    ASSERT_TRUE(second);
    ASSERT_NO_FATAL_FAILURE(ExpectCalledForward(*second));
    EXPECT_EQ(arrivals.Arrived(), std::vector<std::string>{})
        << "JACK clients came while the later start ran";
    // Called forward, it had run on past its box: any other would have come.
    EXPECT_EQ(Count(ProgramStderr(), "alert: "), 1) << ProgramStderr();
    EXPECT_EQ(Count(ProgramStderr() + second->StderrText(), place), 1);
    EXPECT_EQ(Count(ProgramStderr(), "raised: main window"), 1) << ProgramStderr();
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
}

INSTANTIATE_TEST_SUITE_P(, LockNotTaken,
                         ::testing::Values(BlockedCase{"LockIsAFolder", Blocked::LockIsAFolder},
                                           BlockedCase{"FolderImmutable", Blocked::FolderImmutable},
                                           BlockedCase{"LockIsAFolderRuntimeRefused",
                                                       Blocked::LockIsAFolder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A user's file named editor.sock ----

// The file is the user's: it stays as it is and is said once; later starts
// still call the editor forward.
TEST_F(OnlyEditor, AUsersFileNamedLikeTheSocketIsKept) {
    const fs::path file = Config() / "editor.sock";
    std::ofstream(file) << "the user's own\n";
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(ReadFile(file), "the user's own\n") << "the user's file was replaced";
    EXPECT_EQ(Count(ProgramStderr(), file.string() + " is no socket"), 1) << ProgramStderr();
    auto second = LaunchAnother("second-omnarcontrol");
    ASSERT_TRUE(second);
    ASSERT_NO_FATAL_FAILURE(ExpectCalledForward(*second));
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_EQ(ReadFile(file), "the user's own\n") << "the quit took the user's file";
}

// A socket of another program's answering as the editor does, where the
// editor's socket would go, itself or through a link: the first start holds
// the lock and calls nobody, so it runs; it keeps what stands there, and a
// later start, which never follows a link, still calls it forward.
class StrangerSocket {
public:
    explicit StrangerSocket(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        mFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        mListening = bind(mFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     listen(mFd, 8) == 0;
        if (mListening)
            mServe = std::thread([this] {
                for (int caller; (caller = accept(mFd, nullptr, nullptr)) >= 0; close(caller)) {
                    ++mCalls;
                    if (write(caller, "forward\n", 8) != 8) {
                    }
                }
            });
    }
    ~StrangerSocket() {
        shutdown(mFd, SHUT_RDWR);
        if (mServe.joinable())
            mServe.join();
        close(mFd);
    }
    StrangerSocket(const StrangerSocket&) = delete;
    StrangerSocket& operator=(const StrangerSocket&) = delete;
    bool Listening() const { return mListening; }
    int Calls() const { return mCalls; }

private:
    int mFd = -1;
    bool mListening = false;
    std::atomic<int> mCalls{0};
    std::thread mServe;
};

struct StrangerCase {
    const char* name;
    bool throughALink;
};

class StrangerAtTheSocket : public OnlyEditor,
                            public ::testing::WithParamInterface<StrangerCase> {};

TEST_P(StrangerAtTheSocket, TheFirstStartRunsAndKeepsIt) {
    const fs::path line = Config() / "editor.sock";
    const fs::path served = GetParam().throughALink ? mDir / "stranger.sock" : line;
    StrangerSocket stranger(served);
    ASSERT_TRUE(stranger.Listening());
    if (GetParam().throughALink)
        fs::create_symlink(served, line);
    const auto before = fs::symlink_status(line).type();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(fs::symlink_status(line).type(), before) << "what stood there was replaced";
    if (GetParam().throughALink) {
        // Another program's own socket at the path answers as the editor
        // does to the same user: only the link is told apart.
        auto second = LaunchAnother("second-omnarcontrol");
        ASSERT_TRUE(second);
        ASSERT_NO_FATAL_FAILURE(ExpectCalledForward(*second));
    }
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_EQ(fs::symlink_status(line).type(), before) << "the quit took it";
    // The listener's look at a socket standing at its own path is no call.
    if (GetParam().throughALink) {
        EXPECT_EQ(stranger.Calls(), 0) << "a start called through the link";
    }
}

INSTANTIATE_TEST_SUITE_P(, StrangerAtTheSocket,
                         ::testing::Values(StrangerCase{"ItsOwnSocket", false},
                                           StrangerCase{"ALinkToIt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no runtime folder to listen in instead, no later start can call the
// editor: it says so once, in a box, and runs on.
TEST_F(OnlyEditor, AUsersFileWhereNoOtherLineCanListenIsSaidInABox) {
    const fs::path file = Config() / "editor.sock";
    std::ofstream(file) << "the user's own\n";
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const char* said = "cannot take later starts' calls at";
    ASSERT_TRUE(WaitUntil(
        [&] { return Contains(ProgramStderr(), "alert: ") && Contains(ProgramStderr(), said); },
        kReadyWait))
        << "no box said a later start cannot call this editor:\n"
        << ProgramStderr();
    ASSERT_TRUE(AnswerBox());
    EXPECT_EQ(ReadFile(file), "the user's own\n") << "the user's file was replaced";
    Keys("ctrl+q");
    EXPECT_EQ(WaitForExit(kExitWait), 0);
    EXPECT_EQ(Count(ProgramStderr(), said), 1) << ProgramStderr();
}

} // namespace
} // namespace e2e
