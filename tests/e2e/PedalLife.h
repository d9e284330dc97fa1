#pragma once

#include "framework/host/HostSettings.h"
#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The pedal's and the JACK server's life: the pedal switched off (its ports
// gone, what it stored kept) and on again under the same name and memory,
// the server ended and started again, or absent at the start. Each time the
// program finds the pedal again by itself, fetches only what its library
// lacks and keeps the MIDI port names the user chose.
namespace e2e {

// From the pedal's ready line to its identity reply: a step of the program.
constexpr auto kFoundAgain = kStepWait;
// From the pedal's end or the server's to the program's noticing it on a
// loaded machine.
constexpr auto kNoticed = kStepWait;

// The server stays synchronous: an asynchronous one loses the MIDI of any
// cycle a loaded client misses (a BulkEnd, a click's ParamChange). So the
// pedal is never killed alone, which would stall a synchronous server for
// ten client timeouts; it is switched off as a USB pedal's bridge removes
// its ports, by closing them, or killed together with the server.
class PedalLife : public FaultTest {
protected:
    // The server first: killed alone, the pedal would stall it.
    void KillServerAndPedal() {
        mServer->Kill();
        mSim->Kill();
    }

    void SwitchPedalOff() {
        ASSERT_TRUE(mSim->Stop(kNoticed).has_value())
            << "devsim did not close its ports at SIGTERM";
    }

    std::pair<std::string, std::string> MidiNames() const {
        const host::HostSettings settings = host::ReadHostSettings(SettingsPath());
        return {settings.midiInput, settings.midiOutput};
    }

    // The pedal back, or on for the first time: found with no user action,
    // only the stale slots and the current preset fetched, and the status row
    // showing it.
    void ExpectFoundWithOnly(const std::vector<int>& stale, const PanelPixels& searching) {
        ASSERT_NO_FATAL_FAILURE(LaunchDevice());
        ASSERT_TRUE(WaitForTrace(0, "SettingsDump type 0F", kFoundAgain))
            << "the pedal was not found after its start";
        ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(0));
        // A request the watchdog repeats counts once.
        std::set<int> asked;
        const std::string trace = Trace();
        const std::string request = "PresetDumpRequest ";
        for (auto at = trace.find(request); at != std::string::npos;
             at = trace.find(request, at + 1))
            asked.insert(std::atoi(trace.c_str() + at + request.size()));
        std::set<int> others = asked;
        for (const int slot : stale) {
            EXPECT_EQ(others.erase(slot), 1u) << "stale slot " << slot << " was not fetched";
        }
        EXPECT_LE(others.size(), 1u) << "more fetched than the stale slots and the current preset";
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto row = Grab(kStatusRow);
                return row && row->DifferenceFrom(searching) > 0.0;
            },
            kStepWait))
            << "the status row did not show the device";
    }
};

} // namespace e2e
