#pragma once

#include "pages/PageNames.h"
#include "toolkit/ISharedTypes.h"

#include <optional>

// The panel controls and parameters the device core reads and fills, named
// once for all the core's files.
namespace omnar::panel_reach {

inline constexpr int kPresetNumberTag = pages::tag::kPresetDisplay;
inline constexpr int kProgressKnob = pages::tag::kProgressKnob;
inline constexpr int kProgressText = pages::tag::kProgressText;
inline constexpr int kPresetNameTag = pages::tag::kPresetName;
// The text controls that hold the names of a preset's two IRs.
inline constexpr int kIRNameATag = 74;
inline constexpr int kIRNameBTag = 75;

// Parameters: the preset numbering's offset, the IR selector and the two
// user IRs' switches.
inline constexpr int kPatchOffsetParam = 91;
inline constexpr int kIRSelectorParam = 14;
inline constexpr int kIROnA = 40;
inline constexpr int kIROnB = 41;

// Whether a preset value switches or numbers slot 7's IR (A, true) or slot
// 8's; nothing for the others.
inline std::optional<bool> IRSlotOfValue(int index) {
    if (index == kIROnA || index == 53 || index == 54)
        return true;
    if (index == kIROnB || index == 55 || index == 56)
        return false;
    return std::nullopt;
}

// The preset display's text: the preset as the pedal stores it, and edited.
inline constexpr vx::ui::IColor kPresetUnchangedColour(255, 255, 255, 255);
inline constexpr vx::ui::IColor kPresetEditedColour(100, 255, 255, 255);

inline constexpr int kSlotCount = 128;
// How often a request goes unanswered before the pedal counts as lost.
inline constexpr int kMaxRetries = 3;

} // namespace omnar::panel_reach
