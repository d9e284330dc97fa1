#pragma once

#include <bitset>
#include <string>

namespace omnar {

// The presets a sync asked the pedal for whose dumps never came back whole,
// each with whether the library kept the file it had of it; said in one box
// once the sync is over.
class UnreadPresets {
public:
    static constexpr int kSlotCount = 128;

    void Add(int slot, bool fileKept);
    bool Empty() const { return mUnread.none(); }
    // The box's words, the presets numbered as the pedal shows them (from
    // `firstNumber`, 0 or 1); the list is then empty again.
    std::string Take(int firstNumber);

private:
    std::bitset<kSlotCount> mUnread;
    std::bitset<kSlotCount> mKept;
};

} // namespace omnar
