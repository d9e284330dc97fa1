#include "platform/sys/InstanceCall.h"
#include "platform/ak/RunLoop.h"
#include "tests/support/Watchdog.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

    fs::path folder;
    std::string line;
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
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ServedCall(), CallAnswer::Answered);
    EXPECT_EQ(calls, 2);

    listener.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(line))) << "its socket file stayed";
    EXPECT_EQ(ServedCall(), CallAnswer::NobodyListens);

    const std::string deep = (folder / std::string(120, 'd') / "editor.sock").string();
    EXPECT_FALSE(sys::ListenForCalls(deep, [] {}));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(sys::CallRunningInstance(deep, 5s), CallAnswer::NobodyListens);
}

// A program that listens but serves nothing (stopped, or its loop held)
// takes no call: each caller hears no answer and gives up at its patience,
// however many came before and fill the queue. Served again, it answers the
// ones waiting, given up or not, and the next is taken.
TEST_F(InstanceCall, AProgramThatDoesNotServeAnswersNoCallAndNoCallerWaitsForGood) {
    int calls = 0;
    const auto listener = sys::ListenForCalls(line, [&] { ++calls; });
    ASSERT_TRUE(listener);
    for (int call = 1; call <= 8; ++call)
        omnar::test::EndsWithin(60s, "call " + std::to_string(call), [&] {
            EXPECT_EQ(sys::CallRunningInstance(line, 200ms), CallAnswer::NoAnswer)
                << "call " << call;
        });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ServedCall(), CallAnswer::Answered);
    EXPECT_GE(calls, 1);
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
