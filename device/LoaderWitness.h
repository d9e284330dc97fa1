#pragma once

#include <string>
#include <vector>

namespace omnar {

// What the loader's replies, and the pedals' answers around them, show of
// who takes a firmware image. A loader answers the enter with one ready, so
// a second ready is a second loader's, unless a verdict that answered
// nothing came with it: a loader that restarts says done, then ready again.
// A part refused while the image goes is the loader's refusal or that of a
// pedal outside its loader joined to the ports; only who answers an
// identity request tells them apart, as a pedal in its loader answers none.
class LoaderWitness {
public:
    enum class Finding { Waiting, SecondPedal, LoaderRefused };

    // The enter went to the pedal that answered as `serial` (empty: none did).
    void Enter(std::string serial);
    // A done or an error before the last part went, which answers nothing.
    void StrayVerdict() { ++mStrayVerdicts; }
    // A ready that repeated the enter's: whether no stray verdict explains it.
    bool SecondLoader();

    // A part was refused after `partsSent` of the image's `parts`: the
    // pedals were asked who answers.
    void Ask(int partsSent, int parts);
    bool Asking() const { return mAsking; }
    void Answered(const std::string& serial) { mAnswers.push_back(serial); }
    // The transfer timer's intervals since its last tick; a second serial
    // is found at once, no answer other than the pedal's own only when the
    // pedals had time to say it.
    Finding Tick(int intervals);
    // Where the update stopped and who answered there.
    std::string SecondPedalText() const;
    void EndQuestion() { mAsking = false; }

private:
    // The serial of the answer that shows another pedal, or empty.
    std::string OtherSerial() const;

    std::string mSerial;
    int mStrayVerdicts = 0;
    bool mAsking = false;
    int mTicks = 0;
    int mPartsSent = 0;
    int mParts = 0;
    std::vector<std::string> mAnswers;
};

} // namespace omnar
