/*
 * Runs the pulled-cable test for the preset transfers: a sync told only on the status row, and a
 * backup and a restore each told in a box.
 */
#include "tests/e2e/CablePulled.h"

namespace e2e {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Mid, CablePulled,
    ::testing::Values(
        PulledCase{"Sync", Transfer::Sync, 8, nullptr, kStepWait},
        PulledCase{"Backup", Transfer::Backup, 10,
                   "The bank was not backed up: the pedal was disconnected. No file was written.",
                   kStepWait},
        PulledCase{"Restore", Transfer::Restore, 10, "Communication error!", kStepWait}),
    PulledCaseName);

} // namespace
} // namespace e2e
