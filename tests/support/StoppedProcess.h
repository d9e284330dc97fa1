#pragma once

// A process stopped with SIGSTOP (a stalled server, a hung program) that is
// always let run again, at the latest when the object goes.

#include "tests/support/Within.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <utility>

namespace omnar::test {

class StoppedProcess {
public:
    explicit StoppedProcess(pid_t pid) : mPid(pid) { kill(mPid, SIGSTOP); }
    ~StoppedProcess() { Resume(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;
    // SIGSTOP lands at the process's next scheduling, not at the kill's return.
    bool Stopped(std::chrono::milliseconds bound) const {
        const std::string stat = "/proc/" + std::to_string(mPid) + "/stat";
        return Within(bound, [&] {
            std::ifstream in(stat);
            std::string line;
            std::getline(in, line);
            // The state follows the name in parentheses, which may hold
            // spaces and parentheses of its own.
            const std::size_t close = line.rfind(')');
            return close != std::string::npos && line.compare(close, 4, ") T ") == 0;
        });
    }
    void Resume() {
        if (!std::exchange(mResumed, true))
            kill(mPid, SIGCONT);
    }

private:
    pid_t mPid;
    bool mResumed = false;
};

} // namespace omnar::test
