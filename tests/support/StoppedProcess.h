#pragma once

// A process stopped with SIGSTOP (a stalled server, a hung program) that is
// always let run again, at the latest when the object goes.

#include <csignal>
#include <sys/types.h>
#include <utility>

namespace omnar::test {

class StoppedProcess {
public:
    explicit StoppedProcess(pid_t pid) : mPid(pid) { kill(mPid, SIGSTOP); }
    ~StoppedProcess() { Resume(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;
    void Resume() {
        if (!std::exchange(mResumed, true))
            kill(mPid, SIGCONT);
    }

private:
    pid_t mPid;
    bool mResumed = false;
};

} // namespace omnar::test
