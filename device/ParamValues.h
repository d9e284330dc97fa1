#pragma once

#include <array>

namespace omnar {

inline constexpr int kParamCount = 151;
// Parameters 0..73 are the values of a preset, in the order every preset record keeps them.
inline constexpr int kPresetValueCount = 74;

// Soft clipping, AnalogSim gain and anti-aliasing sit among a preset's values
// but are the pedal's global settings, read and written with them: no
// preset's own values, so they never make a preset edited.
inline constexpr bool IsGlobalAmongPresetValues(int index) {
    return index >= 33 && index <= 35;
}

// The integer part of every parameter's current value, by index: what the messages carry.
using ParamInts = std::array<int, kParamCount>;

} // namespace omnar
