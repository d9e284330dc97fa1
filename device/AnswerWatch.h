#pragma once

#include <algorithm>
#include <array>

// Two pedals joined to the same pair of ports both answer a request, within
// ticks of each other: a second answer of the same kind and key (a slot, a
// settings type, a names block, an IR) that no request asked for, right
// after the first, may be the second pedal's. One pedal sends it too, when
// its player presses that preset's switch or changes a setting: only who
// answers an identity request tells them apart.

namespace omnar {

class AnswerWatch {
public:
    // The loader's replies: key 0 its ready, 1 its verdict.
    enum Kind { PresetDump, Settings, IRNames, IRDump, Loader, kKinds };

    // A request of the kind was answered for `key`.
    void Answered(Kind kind, int key) { mLast[kind] = {key, 0}; }
    // An unasked reply repeats the last answer of its kind in time.
    bool Repeats(Kind kind, int key) const {
        return mLast[kind].key == key && mLast[kind].ticks <= kTicks;
    }
    // The transfer timer's intervals since its last tick: the window is kept
    // in time, a server said to stand still or not.
    void Tick(int intervals) {
        for (Last& last : mLast)
            last.ticks = std::min(last.ticks + std::max(intervals, 1), kTicks + 1);
    }
    void Forget() { mLast = {}; }

private:
    // The tick of the first answer or the next: a pedal the player drives
    // sends its own dumps later than that.
    static constexpr int kTicks = 1;
    struct Last {
        int key = -1;
        int ticks = kTicks + 1;
    };
    std::array<Last, kKinds> mLast{};
};

} // namespace omnar
