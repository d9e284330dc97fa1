#include "platform/sys/InstanceCall.h"
#include "platform/ak/RunLoop.h"
#include "tests/support/StoppedProcess.h"
#include "tests/support/Watchdog.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sys::CallAnswer;

class InstanceCall : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("omnar-instance-call-" + std::to_string(getpid()));
        fs::create_directories(folder);
        line = (folder / "editor.sock").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // A call from another thread while this one serves the main loop, as the
    // listening program does.
    CallAnswer ServedCall(std::chrono::milliseconds patience = 10s) {
        auto call = std::async(std::launch::async,
                               [&] { return sys::CallRunningInstance(line, patience); });
        omnar::test::Within(patience + 10s, [&] {
            while (ak::RunLoop::Iterate(false)) {
            }
            return call.wait_for(0s) == std::future_status::ready;
        });
        return call.get();
    }

    // The main loop served until the program has come forward so many times
    // in all; the answer comes first, the coming forward on the loop after.
    static bool CameForward(const int& calls, int times) {
        return omnar::test::Within(10s, [&] {
            while (ak::RunLoop::Iterate(false)) {
            }
            return calls >= times;
        });
    }

    fs::path folder;
    std::string line;
};

constexpr uid_t kNobody = 65534;

// The body run in a child process of its own, its result the child's exit
// status; the child's pid, or -1.
pid_t InProcess(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    return child;
}

// A child that serves until it is ended.
int Serve() {
    for (;;)
        pause();
}

// The body run in a child process that says when it listens by calling
// `listening`; the child's pid once it has, else -1 (it ended first, or
// said nothing within the bound).
pid_t ListeningProcess(const std::function<int(const std::function<void()>& listening)>& body) {
    int said[2];
    if (pipe(said) != 0)
        return -1;
    const pid_t child = InProcess([&] {
        close(said[0]);
        return body([&] {
            if (write(said[1], "l", 1) != 1) {
            }
        });
    });
    close(said[1]);
    pollfd wait{said[0], POLLIN, 0};
    char byte = 0;
    const bool listens = child > 0 && poll(&wait, 1, 10000) == 1 && read(said[0], &byte, 1) == 1;
    close(said[0]);
    if (!listens && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return listens ? child : -1;
}

// A child process ended when the test is done with it, however it leaves.
class ChildEnd {
public:
    explicit ChildEnd(pid_t pid) : mPid(pid) {}
    ~ChildEnd() {
        if (waitpid(mPid, nullptr, WNOHANG) == 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    ChildEnd(const ChildEnd&) = delete;
    ChildEnd& operator=(const ChildEnd&) = delete;

private:
    pid_t mPid;
};

// A socket file as a crashed run leaves it: bound, never removed.
void LeaveDeadSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// A later start's call reaches the running program on its main loop and is
// answered, also where a crashed run left its socket; once the program stops
// listening its socket is gone and a call finds nobody.
TEST_F(InstanceCall, ACallReachesTheListenerAndIsAnsweredUntilItStops) {
    EXPECT_EQ(sys::CallRunningInstance(line, 5s), CallAnswer::NobodyListens);
    ASSERT_NO_FATAL_FAILURE(LeaveDeadSocket(line));
    EXPECT_EQ(sys::CallRunningInstance(line, 5s), CallAnswer::NobodyListens)
        << "a dead socket answered";

    int calls = 0;
    auto listener = sys::ListenForCalls(line, [&] { ++calls; });
    ASSERT_TRUE(listener) << "a dead socket was not taken over: " << std::strerror(errno);
    EXPECT_EQ(ServedCall(), CallAnswer::Answered);
    EXPECT_TRUE(CameForward(calls, 1));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ServedCall(), CallAnswer::Answered);
    EXPECT_TRUE(CameForward(calls, 2));
    EXPECT_EQ(calls, 2);

    listener.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(line))) << "its socket file stayed";
    EXPECT_EQ(ServedCall(), CallAnswer::NobodyListens);

    const std::string deep = (folder / std::string(120, 'd') / "editor.sock").string();
    EXPECT_FALSE(sys::ListenForCalls(deep, [] {}));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(sys::CallRunningInstance(deep, 5s), CallAnswer::NobodyListens);
}

// A program that listens but serves nothing (stopped) takes no call: each
// caller hears no answer and gives up at its patience, however many came
// before and fill the queue. Resumed, it answers the ones waiting, given up
// or not, and the next is taken.
TEST_F(InstanceCall, AStoppedProgramAnswersNoCallAndNoCallerWaitsForGood) {
    const pid_t program = ListeningProcess([&](const auto& listening) {
        // Nothing to bring forward: the child touches no main loop.
        const auto listener = sys::ListenForCalls(line, nullptr);
        if (!listener)
            return 1;
        listening();
        return Serve();
    });
    ASSERT_GT(program, 0) << "the program did not listen";
    const ChildEnd end(program);
    omnar::test::StoppedProcess stopped(program);
    ASSERT_TRUE(stopped.Stopped(10s));
    for (int call = 1; call <= 8; ++call)
        omnar::test::EndsWithin(60s, "call " + std::to_string(call), [&] {
            EXPECT_EQ(sys::CallRunningInstance(line, 200ms), CallAnswer::NoAnswer)
                << "call " << call;
        });
    stopped.Resume();
    EXPECT_EQ(sys::CallRunningInstance(line, 10s), CallAnswer::Answered);
}

// A program whose main loop is held, in its start say, answers each call at
// once; it comes forward once its loop runs, once for all the calls of then.
TEST_F(InstanceCall, AProgramWhoseLoopIsHeldAnswersAtOnceAndComesForwardLater) {
    int calls = 0;
    const auto listener = sys::ListenForCalls(line, [&] { ++calls; });
    ASSERT_TRUE(listener);
    for (int call = 1; call <= 3; ++call)
        EXPECT_EQ(sys::CallRunningInstance(line, 5s), CallAnswer::Answered) << "call " << call;
    EXPECT_EQ(calls, 0) << "it came forward without its loop";
    EXPECT_TRUE(CameForward(calls, 1)) << "it never came forward";
    EXPECT_EQ(calls, 1);
}

// Once started, a program answers a call only when its loop brought it
// forward: one whose loop hangs answers nothing, so the caller can say so
// rather than end as if it had come forward, however many call and give up.
// Several callers waiting are answered by one coming forward.
TEST_F(InstanceCall, AStartedProgramAnswersOnlyOnceItCameForward) {
    int calls = 0;
    const auto listener = sys::ListenForCalls(line, [&] { ++calls; });
    ASSERT_TRUE(listener);
    listener->AnswerOnceForward();
    // More callers than it keeps waiting, each giving up: none is answered.
    for (int call = 1; call <= 20; ++call)
        EXPECT_EQ(sys::CallRunningInstance(line, 100ms), CallAnswer::NoAnswer)
            << "call " << call << " answered with the loop held";
    EXPECT_EQ(calls, 0);

    auto first =
        std::async(std::launch::async, [&] { return sys::CallRunningInstance(line, 30s); });
    auto second =
        std::async(std::launch::async, [&] { return sys::CallRunningInstance(line, 30s); });
    omnar::test::Within(40s, [&] {
        while (ak::RunLoop::Iterate(false)) {
        }
        return first.wait_for(0s) == std::future_status::ready &&
               second.wait_for(0s) == std::future_status::ready;
    });
    EXPECT_EQ(first.get(), CallAnswer::Answered);
    EXPECT_EQ(second.get(), CallAnswer::Answered);
    EXPECT_GE(calls, 1);
}

// A call counts only from a socket of this user's standing at the path
// itself, and a listener takes calls only from this user: a link to
// another program's socket, or another user at either end, is nobody.
TEST_F(InstanceCall, OnlyThisUsersSocketAtThePathItselfIsCalledOrAnswered) {
    // A link to a socket that would answer.
    int called = 0;
    const std::string elsewhere = (folder / "elsewhere.sock").string();
    const auto other = sys::ListenForCalls(elsewhere, [&] { ++called; });
    ASSERT_TRUE(other);
    fs::create_symlink(elsewhere, line);
    EXPECT_EQ(ServedCall(), CallAnswer::NobodyListens) << "the call went through the link";
    fs::remove(line);
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's rows need root";

    // Another user's socket, answering as this program does.
    {
        const pid_t stranger = ListeningProcess([&](const auto& listening) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            line.copy(address.sun_path, sizeof address.sun_path - 1);
            // The peer's identity is the one it listens with.
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0 || listen(fd, 4) != 0)
                return 1;
            listening();
            for (int caller; (caller = accept(fd, nullptr, nullptr)) >= 0; close(caller))
                if (write(caller, "forward\n", 8) != 8) {
                }
            return 1;
        });
        ASSERT_GT(stranger, 0) << "the stranger did not listen";
        const ChildEnd end(stranger);
        EXPECT_EQ(sys::CallRunningInstance(line, 10s), CallAnswer::NobodyListens)
            << "another user's socket was taken for the editor's";
    }
    fs::remove(line);

    // Another user calling: not answered, nothing brought forward.
    int calls = 0;
    const auto listener = sys::ListenForCalls(line, [&] { ++calls; });
    ASSERT_TRUE(listener);
    ASSERT_EQ(chmod(line.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const pid_t caller = InProcess([&] {
        if (setresuid(kNobody, kNobody, kNobody) != 0)
            return 1;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        line.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 2;
        // Closed unanswered; an answer is read in full.
        char said[16];
        return read(fd, said, sizeof said) == 0 ? 0 : 3;
    });
    ASSERT_GT(caller, 0);
    int status = -1;
    EXPECT_TRUE(omnar::test::Within(20s, [&] {
        while (ak::RunLoop::Iterate(false)) {
        }
        return waitpid(caller, &status, WNOHANG) == caller;
    })) << "the other user's call was held";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the other user's call: " << status << " (3: answered)";
    while (ak::RunLoop::Iterate(false)) {
    }
    EXPECT_EQ(calls, 0) << "another user's call brought the program forward";
    EXPECT_EQ(ServedCall(), CallAnswer::Answered);
    EXPECT_TRUE(CameForward(calls, 1));
    EXPECT_EQ(calls, 1) << "another user's call brought the program forward";
}

// A socket file another user owns is theirs, served or left dead: the owner
// alone tells it, so a start neither calls it nor looks whether it is served,
// and a listener keeps it.
TEST_F(InstanceCall, AnotherUsersSocketFileIsNeitherConnectedToNorTakenOver) {
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's socket file needs root";
    for (const bool served : {true, false}) {
        SCOPED_TRACE(served ? "served" : "dead");
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        line.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(served ? listen(fd, 4) : close(fd), 0);
        ASSERT_EQ(chown(line.c_str(), kNobody, kNobody), 0);
        // A connect waits in the served socket's queue, taken or not.
        const auto connected = [&] {
            const int caller = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (caller >= 0)
                close(caller);
            return caller >= 0;
        };

        EXPECT_EQ(sys::CallRunningInstance(line, 2s), CallAnswer::NobodyListens);
        if (served) {
            EXPECT_FALSE(connected()) << "the call connected to it";
        }
        errno = 0;
        EXPECT_FALSE(sys::ListenForCalls(line, [] {})) << "it was taken over";
        EXPECT_EQ(errno, EEXIST) << std::strerror(errno);
        if (served) {
            EXPECT_FALSE(connected()) << "the listener connected to it";
        }
        struct stat kept {};
        EXPECT_TRUE(lstat(line.c_str(), &kept) == 0 && S_ISSOCK(kept.st_mode) &&
                    kept.st_uid == kNobody)
            << "it was replaced";
        if (served)
            close(fd);
        fs::remove(line);
    }
}

// Whatever else stands at the socket's path is the user's or another
// program's: it is left as it is and the listener refuses.
TEST_F(InstanceCall, OnlyADeadSocketIsReplaced) {
    struct Case {
        const char* name;
        std::function<void()> make;
        int error;
    };
    std::unique_ptr<sys::CallListener> other;
    const std::string elsewhere = (folder / "elsewhere").string();
    const Case cases[] = {
        {"a regular file", [&] { std::ofstream(line) << "the user's"; }, EEXIST},
        {"a folder", [&] { fs::create_directory(line); }, EEXIST},
        {"a symbolic link", [&] { fs::create_symlink(elsewhere, line); }, EEXIST},
        {"a socket another listener serves", [&] { other = sys::ListenForCalls(line, [] {}); },
         EADDRINUSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const auto before = fs::symlink_status(line).type();
        errno = 0;
        EXPECT_FALSE(sys::ListenForCalls(line, [] {}));
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        EXPECT_EQ(fs::symlink_status(line).type(), before) << "it was replaced";
        if (before == fs::file_type::regular) {
            std::ifstream in(line);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "the user's");
        }
        if (other) {
            EXPECT_EQ(ServedCall(), CallAnswer::Answered) << "the other listener lost its socket";
            other.reset();
        }
        fs::remove_all(line);
    }
}

} // namespace
