#include "device/DeviceMessage.h"
#include "device/FileReader.h"
#include "device/IRSlotImage.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/ParamValues.h"
#include "device/SlotFileName.h"
#include "platform/sys/Folders.h"

#include <cstdio>
#include <span>
#include <string>

using namespace omnar::panel_reach;

namespace {

// Where a stored preset keeps its values and the names of the IRs it plays.
constexpr std::size_t kStoredValuesAt = 34;

struct IRPosition {
    int on, high, low;
    std::size_t nameAt;
};
constexpr IRPosition kIRPositions[] = {{kIROnA, 53, 54, 192}, {kIROnB, 55, 56, 224}};

// Whether preset values (the panel's or a stored preset's) play user IR n on the position.
bool PlaysOn(const auto& values, const IRPosition& p, int n) {
    return values[std::size_t(p.on)] >= 1 &&
           values[std::size_t(p.high)] * 128 + values[std::size_t(p.low)] == n;
}

// The name under which the library's copy of a stored preset plays user IR
// n; nothing when it plays it on neither position, or under a blank name.
std::optional<std::string> NameStoredPresetPlays(int slot, int n) {
    const auto bytes = ReadWholeFile((sys::PresetsFolder() + omnar::SlotFileName(slot)).c_str(),
                                     omnar::kDumpDataSize);
    if (!bytes || bytes->size() != std::size_t(omnar::kDumpDataSize))
        return std::nullopt;
    const std::span<const uint8_t> values(bytes->data() + kStoredValuesAt,
                                          std::size_t(omnar::kPresetValueCount));
    for (const IRPosition& p : kIRPositions) {
        if (!PlaysOn(values, p, n))
            continue;
        const std::string played = omnar::TrimmedName(std::span(
            reinterpret_cast<const char*>(bytes->data()) + p.nameAt, omnar::kIRNameBytes));
        if (!played.empty())
            return played;
    }
    return std::nullopt;
}

} // namespace

bool OmnarControl::CurrentPresetPlays(int n) const {
    return PlaysOn(mDeviceValues, kIRPositions[0], n) || PlaysOn(mDeviceValues, kIRPositions[1], n);
}

// The pedal's words for what user IR n holds, as far as the editor has them:
// the image the library keeps, the name the pedal gave the current preset's
// IR, or the one a stored preset plays it under. Nothing: none says it holds
// an image.
std::optional<std::string> OmnarControl::HeldIRName(int n) {
    if (n < 0 || n >= kUserIRCount)
        return std::nullopt;
    if (auto kept = LibraryIRName(n))
        return kept;
    // The pedal names an empty IR with blanks.
    for (const auto& [p, reported] :
         {std::pair{kIRPositions[0], &mUserIRNameA}, std::pair{kIRPositions[1], &mUserIRNameB}}) {
        std::string name = omnar::TrimmedName(std::span<const char>(*reported));
        if (PlaysOn(mDeviceValues, p, n) && !name.empty())
            return name;
    }
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (auto played = NameStoredPresetPlays(slot, n))
            return played;
    return std::nullopt;
}

// An image an import uploads replaces what the user IR holds: asked about
// unless the overwrite question already was, for the IR it meant, which the
// current preset plays. False on Cancel.
bool OmnarControl::ConfirmReplacedIRs(int a, int b, int askedFor) {
    for (const int n : {a, b == a ? -1 : b}) {
        if (n < 0 || (n == askedFor && CurrentPresetPlays(n)))
            continue;
        const auto held = HeldIRName(n);
        if (!held)
            continue;
        // Numbered from 1, as the library's files are.
        const std::string text = "This file's impulse response goes to User IR " +
                                 std::to_string(n + 1) + ", which holds \"" + *held +
                                 "\". \nReplace it?";
        if (!AskOkCancel(text.c_str()))
            return false;
    }
    return true;
}
