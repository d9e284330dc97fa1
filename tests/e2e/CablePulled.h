#pragma once

// A cable pulled in the middle of each of the device's transfers, and plugged
// back: the user is told, the library stays whole, the connection comes back.
// Where the sync is not the subject, the library starts equal to the pedal,
// so a connection fetches no slot. The rows run as two programs, the presets'
// transfers and the images', each within its time on a loaded machine.

#include "tests/e2e/FaultFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct PulledCase {
    const char* name;
    Transfer transfer;
    int stepsBeforePull;
    // The box that tells the user, or nothing: the status row tells it.
    const char* message;
    // How long the message may take after the pull, a bound of the harness's:
    // a step's for a deadline, a transfer's for firmware (the rest of the
    // image leaves one chunk a tick whatever answers, then the loader's
    // deadline). A loaded machine runs the program's ticks late.
    std::chrono::seconds messageWithin;
    // A pedal fault that keeps the transfer from ending before the pull (its
    // end of the cable going dead), or nothing.
    const char* slowing = nullptr;
};

class CablePulled : public FaultTest, public ::testing::WithParamInterface<PulledCase> {};

TEST_P(CablePulled, TellsTheUserKeepsTheLibraryAndRecovers) {
    const PulledCase& c = GetParam();
    MidTransfer begun;
    ASSERT_NO_FATAL_FAILURE(StartAndBegin(c.transfer, c.slowing, c.stepsBeforePull, begun));
    const std::optional<PanelPixels>& searching = begun.searching;
    // The trace can run ahead of the window: the row is repainted at the
    // program's next frame, which a loaded machine may serve late.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto found = Grab(kStatusRow);
            return found && found->DifferenceFrom(*searching) > 0.0;
        },
        kConnectWait))
        << "the status row did not change when found";

    ASSERT_NO_FATAL_FAILURE(Cables(false));
    if (c.message) {
        // Counted from the transfer's start: where the pedal's end went dead
        // first, the message may come before the pull is done.
        EXPECT_TRUE(WaitForAlert(begun.alertsFrom, c.messageWithin, c.message))
            << "no \"" << c.message << "\" within " << c.messageWithin.count() << " s of the pull";
        ASSERT_NO_FATAL_FAILURE(ShotOfBox("unplugged"));
        ASSERT_TRUE(AnswerBox());
    } else {
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto row = Grab(kStatusRow);
                return row && row->DifferenceFrom(*searching) < 0.01;
            },
            c.messageWithin))
            << "the status row did not go back to searching within " << c.messageWithin.count()
            << " s of the pull";
        Shot("unplugged");
    }
    ASSERT_NO_FATAL_FAILURE(ExpectAboutOpens());
    ExpectLibraryWhole();
    if (c.transfer == Transfer::Backup) {
        EXPECT_FALSE(fs::exists(BankFile())) << "a backup cut short was written";
    }
    if (c.transfer == Transfer::IRUpload) {
        // IR 0, empty in the pedal, was not in the library. Slot 7's user
        // response plays it, so the editor asked for it and keeps the dump as
        // it keeps any: the empty image, listed as an empty slot. Where the
        // pedal said it was ready for the upload's parts and then nothing,
        // it may hold either image: the file goes, and the IR is asked for
        // again. Which comes first depends on the pull; the upload's image
        // never reaches the library.
        const fs::path kept = DataFolder() / "User IRs" / "001.dat";
        EXPECT_TRUE(!fs::exists(kept) || HoldsEmptyIRImage(kept))
            << "an upload cut short reached the library";
    }

    const std::size_t plugged = Trace().size();
    ASSERT_NO_FATAL_FAILURE(Cables(true));
    // Both ends of the cable: where a fault cut it at the pedal, that end too.
    ASSERT_TRUE(mSim->WriteLine("reconnect")) << "devsim took no command";
    if (c.transfer == Transfer::Firmware) {
        // The pedal waits in its loader for the rest; the update, run again, ends it.
        ASSERT_TRUE(WaitForTrace(plugged, "the loader is running", kConnectWait))
            << "the editor did not look for the device";
        const std::size_t again = StderrMark();
        ASSERT_NO_FATAL_FAILURE(BeginTransfer(Transfer::Firmware));
        EXPECT_TRUE(WaitForAlert(again, kTransferWait, "Firmware update finished."));
        ASSERT_TRUE(AnswerBox());
    }
    ASSERT_NO_FATAL_FAILURE(WaitForIdleConnection(plugged));
    Shot("plugged-back");
    ASSERT_NO_FATAL_FAILURE(QuitAndStopPedal());
    // The slots the pedal changed (a restore cut short), or the sync left, fetched.
    EXPECT_EQ(SlotsDiffering(StateDir(), PresetsFolder()), std::vector<int>{});
    ExpectLibraryWhole();
}

inline std::string PulledCaseName(const ::testing::TestParamInfo<PulledCase>& info) {
    return info.param.name;
}

} // namespace e2e
