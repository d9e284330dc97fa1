#include "tests/e2e/CablePulled.h"

namespace e2e {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Mid, CablePulled,
    ::testing::Values(PulledCase{"Sync", Transfer::Sync, 8, nullptr, 10s},
                      PulledCase{"Backup", Transfer::Backup, 10, "Communication error!", 10s},
                      PulledCase{"Restore", Transfer::Restore, 10, "Communication error!", 10s}),
    PulledCaseName);

} // namespace
} // namespace e2e
