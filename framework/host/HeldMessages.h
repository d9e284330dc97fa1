#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// Messages for the user that come before the main window: a box then would
// stand alone on the screen, so once held they wait until the window shows
// and are then said in order, each once; from then on each is said at once.
class HeldMessages {
public:
    using Say = std::function<void(const std::string& text)>;

    void Hold() { mReleased = false; }
    void Tell(const std::string& text, const Say& say);
    // As Tell, but said in the same box as the last message held, when one
    // waits: one box, not a row of them, for what a start found wrong.
    void TellBeside(const std::string& text, const Say& say);
    void Release(const Say& say);

private:
    bool mReleased = true;
    std::vector<std::string> mHeld;
};

} // namespace host
