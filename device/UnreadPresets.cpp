#include "device/UnreadPresets.h"

#include <vector>

namespace omnar {

namespace {

// "39", "39 and 41", "39, 41 and 50"; three or more in a row as "1 to 128".
std::string NumberList(const std::bitset<UnreadPresets::kSlotCount>& slots, int firstNumber) {
    std::vector<std::string> parts;
    for (int slot = 0; slot < UnreadPresets::kSlotCount; ++slot) {
        if (!slots.test(std::size_t(slot)))
            continue;
        int last = slot;
        while (last + 1 < UnreadPresets::kSlotCount && slots.test(std::size_t(last + 1)))
            ++last;
        const int run = last - slot + 1;
        if (run >= 3) {
            parts.push_back(std::to_string(slot + firstNumber) + " to " +
                            std::to_string(last + firstNumber));
            slot = last;
        } else {
            parts.push_back(std::to_string(slot + firstNumber));
        }
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == parts.size() ? " and " : ", ")) + parts[i];
    return text;
}

} // namespace

void UnreadPresets::Add(int slot, bool fileKept) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    mUnread.set(std::size_t(slot));
    mKept.set(std::size_t(slot), fileKept);
}

std::string UnreadPresets::Take(int firstNumber) {
    if (Empty())
        return {};
    const bool one = mUnread.count() == 1;
    std::string text = (one ? "Preset " : "Presets ") + NumberList(mUnread, firstNumber) +
                       " could not be read from the pedal: " +
                       (one ? "its dump came back damaged each time it was asked for."
                            : "their dumps came back damaged each time they were asked for.");
    if (mKept.any())
        text += std::string(" The library keeps its earlier ") +
                (mKept.count() == 1 ? "file of preset " : "files of presets ") +
                NumberList(mKept, firstNumber) + ".";
    text += one ? " The next connection asks for it again."
                : " The next connection asks for them again.";
    mUnread.reset();
    mKept.reset();
    return text;
}

} // namespace omnar
