#include "tests/support/StoppedProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A child named as given, waiting for a signal; the name is set before the
// answer comes back, so /proc shows it from the start.
pid_t ChildNamed(const char* name) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_NAME, name);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool named = pid > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return named ? pid : -1;
}

// /proc/PID/stat puts the name in parentheses, whatever it holds: the state
// follows the last ')'.
TEST(StoppedProcess, SeesTheStopWhateverTheProcessIsCalled) {
    for (const char* name : {"sleeper", "a b", "x) R (y"}) {
        SCOPED_TRACE(std::string("named \"") + name + "\"");
        const pid_t pid = ChildNamed(name);
        ASSERT_GT(pid, 0) << "no child";
        {
            omnar::test::StoppedProcess stopped(pid);
            EXPECT_TRUE(stopped.Stopped(10s));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace
