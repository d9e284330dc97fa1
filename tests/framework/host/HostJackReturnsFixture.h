#pragma once

// The editor on its own timers, as in the program (its poll, its port watch,
// its replies), beside the device simulator on a private JACK server.
#include "tests/framework/host/HostJackFixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace host::test {

inline bool IsIdentityAnswer(const std::vector<uint8_t>& m) {
    return m.size() > 7 && m[5] == 0x52 && m[7] == 0x0F;
}

class HostJackReturns : public HostJackTest {
protected:
    // The main loop runs (the editor's timers) until the condition holds.
    static bool RunUntil(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
        return omnar::test::Within(limit, [&] {
            while (ak::RunLoop::Iterate(false)) {
            }
            return condition();
        });
    }

    // devsim as StartNamedDevsim starts it, its ready line awaited while the
    // main loop runs.
    void StartPedal() {
        ASSERT_NO_FATAL_FAILURE(
            StartDevsim({"--name", SimName(), "--state", (mDir / "state").string(), "--log",
                         TracePath(), "--commands"}));
        std::optional<std::string> ready;
        ASSERT_TRUE(RunUntil(devsim::test::kDevsimReadyWait, [&] {
            return (ready = mSim->ReadLine(20ms)).has_value();
        })) << "no ready line";
        ASSERT_EQ(*ready, "devsim ready: in " + SimInPort() + " out " + SimOutPort());
    }

    std::string TracePath() const { return (mDir / "devsim.log").string(); }
    // The pedal's trace lines that hold the text.
    int TraceCount(const std::string& text) const {
        std::ifstream in(TracePath());
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }
    int IdentityAnswersTaken() {
        const auto& replies = Editor().replies;
        return int(std::count_if(replies.begin(), replies.end(), IsIdentityAnswer));
    }

    // A main loop held this long a turn, as a loaded machine holds it: each
    // turn then runs each of the editor's timers once.
    static constexpr auto kHeldTurn = 150ms;
    static bool RunSlowlyUntil(std::chrono::milliseconds limit,
                               const std::function<bool()>& condition) {
        for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
            while (ak::RunLoop::Iterate(false)) {
            }
            if (condition())
                return true;
            std::this_thread::sleep_for(kHeldTurn);
        }
        return condition();
    }

    // The editor connected to the pedal, its sync begun (the pedal was asked
    // for its checksums).
    bool Synced() { return Editor().mConnected && TraceCount("SettingsRequest type 03") > 0; }
};

// Lines of `said` that are exactly `line`.
inline int LinesSaid(const std::string& said, const std::string& line) {
    std::istringstream in(said);
    int count = 0;
    for (std::string each; std::getline(in, each);)
        count += each == line;
    return count;
}

} // namespace host::test
