// The pedal's MIDI CC settings and program map, as its settings dumps bring
// them to the pages that show and edit them.

#include "device/OmnarControl.h"

#include <cstddef>

namespace {

// Parameters 101..116 follow the type-1 dump's data bytes 0..15; bytes 8..11
// stand where the program page's boxes (109..112) would, and are not theirs.
constexpr int kFirstCCParam = 101;
constexpr int kCCEntries = 8;
constexpr int kFirstJackParam = 113;
constexpr int kJackSettings = 4;
constexpr std::size_t kDataAt = 8;
constexpr std::size_t kJackSettingsAt = kDataAt + 12;

} // namespace

// The CC table and the jacks' settings only: taken into the program page's
// boxes, bytes 8..11 would turn the page to another entry and write their
// numbers into the map, which BACK then sends to the pedal.
void OmnarControl::TakeCCSettings(std::span<const uint8_t> m) {
    for (int i = 0; i < kCCEntries; ++i)
        ApplyByte(kFirstCCParam + i, m[kDataAt + std::size_t(i)], true);
    for (int i = 0; i < kJackSettings; ++i)
        ApplyByte(kFirstJackParam + i, m[kJackSettingsAt + std::size_t(i)], true);
}
