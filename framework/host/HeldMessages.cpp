/*
 * Queues messages while held, skipping any text already queued; Release says them in order and
 * empties the queue, after which Tell says each one at once.
 */
#include "framework/host/HeldMessages.h"

#include <algorithm>
#include <utility>

namespace host {

void HeldMessages::Tell(const std::string& text, const Say& say) {
    if (mReleased)
        say(text);
    else if (std::find(mHeld.begin(), mHeld.end(), text) == mHeld.end())
        mHeld.push_back(text);
}

void HeldMessages::TellBeside(const std::string& text, const Say& say) {
    // When nothing waits or messages are already released, the text goes through Tell on its own.
    if (mReleased || mHeld.empty())
        Tell(text, say);
    else
        mHeld.back() += "\n\n" + text;
}

void HeldMessages::Release(const Say& say) {
    mReleased = true;
    // Taken first: a box's own loop may tell again.
    for (const std::string& text : std::exchange(mHeld, {}))
        say(text);
}

} // namespace host
