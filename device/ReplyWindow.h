#pragma once

// The while, in transfer ticks, in which a reply counts as the answer to a
// message sent without a deadline of its own: a refusal or a confirmation
// that comes when nothing was sent lately answers nothing.

namespace omnar {

// The editor's reply deadline: 3 s of transfer ticks.
inline constexpr int kReplyWindowTicks = 30;
// A write the pedal confirms, and a factory reset, which rewrites every
// preset, get longer: 10 s and 30 s.
inline constexpr int kWriteConfirmTicks = 100;
inline constexpr int kResetConfirmTicks = 300;

class ReplyWindow {
public:
    void Open(int ticks) { mTicksLeft = ticks; }
    void Close() { mTicksLeft = 0; }
    bool IsOpen() const { return mTicksLeft > 0; }
    // True on the tick the window runs out with no answer taken.
    bool Tick() { return mTicksLeft > 0 && --mTicksLeft == 0; }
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
