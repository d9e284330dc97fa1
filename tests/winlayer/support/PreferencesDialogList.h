#pragma once

#include "app/PreferencesDialogList.h"
#include "winlayer/controls/ControlCalls.h"

#include <array>
#include <cstddef>
#include <vector>

// The application's preferences dialog as the shell's control list, with the
// frame in points each control takes at scale 1.5 on a top-down parent
// (worked by hand: left, top, width, height).
namespace winlayer::test {

struct PlacedEntry {
    DialogControlListEntry entry;
    int frame[4];
};

inline constexpr int kPreferencesFrames[32][4] = {
    {165, 428, 75, 21}, {81, 428, 75, 21},  {249, 428, 75, 21}, {30, 53, 150, 18},
    {33, 38, 57, 12},   {30, 98, 150, 18},  {30, 83, 63, 12},   {30, 143, 150, 18},
    {30, 128, 71, 12},  {203, 53, 98, 18},  {206, 38, 69, 12},  {203, 143, 98, 18},
    {203, 128, 72, 12}, {8, 14, 315, 260},  {203, 233, 98, 21}, {30, 188, 60, 18},
    {30, 173, 53, 12},  {98, 189, 60, 18},  {98, 173, 54, 12},  {30, 233, 60, 18},
    {30, 218, 62, 12},  {98, 233, 60, 18},  {98, 218, 63, 12},  {8, 284, 315, 132},
    {23, 375, 188, 18}, {23, 360, 71, 12},  {23, 330, 188, 18}, {23, 315, 63, 12},
    {218, 315, 68, 12}, {218, 330, 75, 18}, {218, 360, 80, 12}, {218, 375, 75, 18},
};

inline constexpr std::array<PlacedEntry, 32> PlacePreferences() {
    std::array<PlacedEntry, 32> placed{};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i].entry = shell::kPreferencesControls[i];
        for (int k = 0; k < 4; ++k)
            placed[i].frame[k] = kPreferencesFrames[i][k];
    }
    return placed;
}

inline constexpr std::array<PlacedEntry, 32> kPreferencesDialog = PlacePreferences();

// The preferences dialog's creator, as the shell writes it.
inline void BuildPreferences(HWND view, int flags) {
    WISP_MakeSetCurParms(view, 0, !(flags & 8), 1.5f, 1.5f, 0, 0);
    std::vector<DialogControlListEntry> list;
    for (const auto& placed : kPreferencesDialog)
        list.push_back(placed.entry);
    WISP_GenerateDialogFromList(list.data(), int(list.size()));
}

} // namespace winlayer::test
