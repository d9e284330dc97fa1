#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

// Lines of text that any number of threads write and one reads, in a fixed
// buffer, without a lock or an allocation: a real-time thread may write one.
// Each slot carries a turn number (a bounded queue of many writers): a
// writer claims the slot whose turn has come, copies, then hands the turn to
// the reader; the reader gives it back one lap on. A full ring drops the
// line and counts it; a longer line is cut to the slot's width.
template <size_t Lines, size_t Width>
class LineRing {
    static_assert(Lines >= 2 && (Lines & (Lines - 1)) == 0, "a power of two slots");

public:
    LineRing() {
        for (size_t i = 0; i < Lines; ++i)
            mSlots[i].turn.store(i, std::memory_order_relaxed);
    }
    LineRing(const LineRing&) = delete;
    LineRing& operator=(const LineRing&) = delete;

    // Any thread. False when the ring is full and the line was dropped.
    bool Push(const char* text) noexcept {
        uint64_t at = mWrite.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = mSlots[at & (Lines - 1)];
            const uint64_t turn = slot.turn.load(std::memory_order_acquire);
            const auto ahead = static_cast<int64_t>(turn - at);
            if (ahead == 0) {
                if (mWrite.compare_exchange_weak(at, at + 1, std::memory_order_relaxed))
                    return Fill(slot, at, text);
            } else if (ahead < 0) {
                mDropped.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else {
                at = mWrite.load(std::memory_order_relaxed);
            }
        }
    }

    // The reading thread only. Copies the oldest line, NUL-ended, into `line`.
    bool Pop(std::array<char, Width>& line) noexcept {
        Slot& slot = mSlots[mRead & (Lines - 1)];
        if (slot.turn.load(std::memory_order_acquire) != mRead + 1)
            return false;
        line = slot.text;
        slot.turn.store(mRead + Lines, std::memory_order_release);
        ++mRead;
        return true;
    }

    // Lines dropped since the last call; the reading thread.
    uint64_t TakeDropped() noexcept { return mDropped.exchange(0, std::memory_order_relaxed); }

private:
    struct Slot {
        std::atomic<uint64_t> turn{0};
        std::array<char, Width> text{};
    };

    static bool Fill(Slot& slot, uint64_t at, const char* text) noexcept {
        const size_t length = text ? strnlen(text, Width - 1) : 0;
        std::memcpy(slot.text.data(), text ? text : "", length);
        slot.text[length] = '\0';
        slot.turn.store(at + 1, std::memory_order_release);
        return true;
    }

    std::array<Slot, Lines> mSlots;
    std::atomic<uint64_t> mWrite{0};
    uint64_t mRead = 0;
    std::atomic<uint64_t> mDropped{0};
};

} // namespace host
