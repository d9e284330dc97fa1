#include "platform/sys/InstanceCall.h"
#include "platform/ak/RunLoop.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A later start's call reaches the running program on its main loop, also
// where a crashed run left its socket file; with nobody listening, or a
// folder too deep for a socket's name, the call is not taken.
TEST(InstanceCall, ALaterStartsCallReachesTheListenerAndOnlyIt) {
    const fs::path folder =
        fs::temp_directory_path() / ("omnar-instance-call-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string line = (folder / "editor.sock").string();

    EXPECT_FALSE(sys::CallRunningInstance(line)) << "taken with nobody there";
    std::ofstream(line) << "left by a crash";
    EXPECT_FALSE(sys::CallRunningInstance(line)) << "taken by a stale file";

    int calls = 0;
    ASSERT_TRUE(sys::ListenForCalls(line, [&] { ++calls; }));
    const auto served = [&](int expected) {
        return omnar::test::Within(10s, [&] {
            while (ak::RunLoop::Iterate(false)) {
            }
            return calls >= expected;
        });
    };
    EXPECT_TRUE(sys::CallRunningInstance(line));
    EXPECT_TRUE(served(1)) << "the call did not reach the listener";
    EXPECT_TRUE(sys::CallRunningInstance(line));
    EXPECT_TRUE(served(2)) << "a second call did not reach it";

    const std::string deep = (folder / std::string(120, 'd') / "editor.sock").string();
    EXPECT_FALSE(sys::ListenForCalls(deep, [] {}));
    EXPECT_FALSE(sys::CallRunningInstance(deep));
    fs::remove_all(folder);
}

} // namespace
