#include "tests/e2e/CablePulled.h"

namespace e2e {
namespace {

// Where the editor sends on without waiting for the pedal (an IR's middle
// parts, the firmware's chunks), no slowness of the pedal's keeps the
// transfer from ending before a late pull: the pedal's end of the cable goes
// dead after the first part, or at the sixth chunk, so the pull always meets
// the transfer in its middle.
INSTANTIATE_TEST_SUITE_P(
    Mid, CablePulled,
    ::testing::Values(PulledCase{"IRUpload", Transfer::IRUpload, 1, "Communication error!",
                                 kStepWait, "disconnect:60"},
                      PulledCase{"Firmware", Transfer::Firmware, 6, "Error in update!",
                                 kTransferWait, "disconnect:L20:6"}),
    PulledCaseName);

} // namespace
} // namespace e2e
