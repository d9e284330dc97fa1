/*
 * A mutex-guarded queue of MIDI messages, oldest first: Deliver is a callback that gets the inbox
 * as its void pointer, copies each message in and wakes one waiter. Take removes the oldest
 * message, waiting up to its timeout for one to arrive.
 */
#include "tests/devsim/MidiInbox.h"

namespace devsim {

void MidiInbox::Deliver(std::span<const uint8_t> message, void* self) {
    auto* inbox = static_cast<MidiInbox*>(self);
    {
        const std::lock_guard<std::mutex> hold(inbox->mLock);
        inbox->mMessages.emplace_back(message.begin(), message.end());
    }
    inbox->mArrived.notify_one();
}

std::optional<Bytes> MidiInbox::Take(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(mLock);
    // With a zero timeout this only checks the queue, which lets callers drain it. The predicate
    // also keeps a spurious wake-up from popping an empty queue.
    if (!mArrived.wait_for(hold, timeout, [this] { return !mMessages.empty(); })) {
        return std::nullopt;
    }
    Bytes message = std::move(mMessages.front());
    mMessages.pop_front();
    return message;
}

} // namespace devsim
