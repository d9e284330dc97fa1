#pragma once

// The editor on its own timers beside a client that holds each cycle of a
// synchronous server (jack-slow-client): the whole graph then runs one cycle
// per hold. A test target using it defines JACK_SLOW_CLIENT_PATH.
#include "tests/framework/host/HostJackReturnsFixture.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace host::test {

class HostJackSlowGraph : public HostJackReturns {
protected:
    // devsim beside the editor for the whole case, its ready line awaited
    // without a turn of the main loop: the editor looks at the server only
    // once the graph is slow.
    void StartLongPedal() {
        ASSERT_NO_FATAL_FAILURE(
            StartDevsim({"--name", SimName(), "--state", (mDir / "state").string(), "--log",
                         TracePath(), "--commands", "--exit-after", "600"}));
        const auto ready = mSim->ReadLine(devsim::test::kDevsimReadyWait);
        ASSERT_TRUE(ready) << "no ready line";
        ASSERT_EQ(*ready, "devsim ready: in " + SimInPort() + " out " + SimOutPort());
    }

    // The slow client on the server, its ready line awaited: each cycle is
    // held `hold`, and `quick` unheld ones follow each held one.
    void HoldGraph(std::chrono::milliseconds hold, int quick = 0) {
        mHold = hold;
        ASSERT_NO_FATAL_FAILURE(StartSlowClient(hold, quick, mHolder));
    }

    // The slow client's held cycles from now until `count` more have ended,
    // the main loop running meanwhile. Those it told of before now are
    // passed over.
    bool RunHeldCycles(int count) {
        while (mHolder->ReadLine(1ms)) {
        }
        int held = 0;
        return RunUntil(mHold * (count + 2) + 30s, [&] {
            while (const auto line = mHolder->ReadLine(5ms))
                held += *line == "held";
            return held >= count;
        });
    }

    // The slow client leaves: the graph runs normally once its close is done.
    void FreeGraph() {
        mHolder->WriteLine("leave");
        EXPECT_TRUE(mHolder->WaitForExit(60s)) << "the slow client did not leave";
    }

    std::unique_ptr<devsim::test::ChildProcess> mHolder;
    std::chrono::milliseconds mHold{};
};

} // namespace host::test
