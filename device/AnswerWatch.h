#pragma once

#include <algorithm>
#include <array>

// One pedal answers a request once. Two pedals joined to the same pair of
// ports both answer it, within ticks of each other: a second answer of the
// same kind and key (a slot, a settings type, a names block, an IR) that no
// request asked for, right after the first, is the second pedal's.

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
    // One transfer tick in which replies were read.
    void Tick() {
        for (Last& last : mLast)
            last.ticks = std::min(last.ticks + 1, kTicks + 1);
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
