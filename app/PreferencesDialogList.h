#pragma once

#include "winlayer/WindowApi.h"

#include <array>

// The preferences dialog's controls in list order, in dialog units; the
// dialog places them at 1.5 points per unit. Combo boxes have style 3, a
// drop-down list. Labels are a unit or two wider than the texts need with
// the desktop's fonts, and the MIDI port lists hold a port's name with
// " (not found)" behind it, the channels moved right to make room.
namespace shell {

inline constexpr int kPreferencesControlCount = 33;

inline constexpr std::array<DialogControlListEntry, kPreferencesControlCount> kPreferencesControls{{
    {"__WISP_BUTTON", 1, "OK", 1, 110, 285, 50, 14, 0},
    {"__WISP_BUTTON", 0, "Apply", 40024, 54, 285, 50, 14, 0},
    {"__WISP_BUTTON", 0, "Cancel", 2, 166, 285, 50, 14, 0},
    {"__WISP_COMBO", 0, nullptr, 40009, 20, 35, 100, 100, 3},
    {"__WISP_LABEL", -1, "Driver Type", 0, 22, 25, 38, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40010, 20, 65, 100, 200, 3},
    {"__WISP_LABEL", -1, "Input Device", 0, 20, 55, 42, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40011, 20, 95, 100, 200, 3},
    {"__WISP_LABEL", -1, "Output Device", 0, 20, 85, 47, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40012, 135, 35, 65, 100, 3},
    {"__WISP_LABEL", -1, "Buffer Size", 0, 137, 25, 46, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40013, 135, 95, 65, 200, 3},
    {"__WISP_LABEL", -1, "Sampling Rate", 0, 135, 85, 48, 8, 0},
    {"__WISP_GROUP", 0, "Audio Device Settings", 0, 5, 10, 210, 170, 0},
    {"__WISP_BUTTON", 0, "Config...", 40022, 135, 155, 65, 14, 0},
    {"__WISP_COMBO", 0, nullptr, 40014, 20, 125, 40, 200, 3},
    {"__WISP_LABEL", -1, "Input 1 (L)", 0, 20, 115, 35, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40015, 65, 126, 40, 200, 3},
    {"__WISP_LABEL", -1, "Input 2 (R)", 0, 65, 115, 36, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40017, 20, 155, 40, 200, 3},
    {"__WISP_LABEL", -1, "Output 1 (L)", 0, 20, 145, 41, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40016, 65, 155, 40, 200, 3},
    {"__WISP_LABEL", -1, "Output 2 (R)", 0, 65, 145, 42, 8, 0},
    {"__WISP_GROUP", 0, "MIDI Device Settings", 0, 5, 190, 210, 85, 0},
    {"__WISP_COMBO", 0, nullptr, 40019, 15, 250, 125, 200, 3},
    {"__WISP_LABEL", -1, "Output Device", 0, 15, 240, 47, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40018, 15, 220, 125, 200, 3},
    {"__WISP_LABEL", -1, "Input Device", 0, 15, 210, 42, 8, 0},
    {"__WISP_LABEL", -1, "Input Channel", 0, 145, 210, 45, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40020, 145, 220, 50, 200, 3},
    {"__WISP_LABEL", -1, "Output Channel", 0, 145, 240, 53, 8, 0},
    {"__WISP_COMBO", 0, nullptr, 40021, 145, 250, 50, 200, 3},
    {"__WISP_LABEL", -1, "The JACK server does not answer: the lists fill once it does", 40037, 5,
     181, 215, 8, 0},
}};

} // namespace shell
