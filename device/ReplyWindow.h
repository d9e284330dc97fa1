#pragma once

// The while, in transfer ticks, in which a reply counts as the answer to a
// message sent without a deadline of its own: a refusal or a confirmation
// that comes when nothing was sent lately answers nothing.

namespace omnar {

// The editor's reply deadline: 3 s of transfer ticks.
inline constexpr int kReplyWindowTicks = 30;

class ReplyWindow {
public:
    void Open(int ticks) { mTicksLeft = ticks; }
    void Close() { mTicksLeft = 0; }
    bool IsOpen() const { return mTicksLeft > 0; }
    void Tick() {
        if (mTicksLeft > 0)
            --mTicksLeft;
    }
    // Whether it was open; closed either way, so one message gets one answer.
    bool Take() {
        const bool open = IsOpen();
        Close();
        return open;
    }

private:
    int mTicksLeft = 0;
};

} // namespace omnar
