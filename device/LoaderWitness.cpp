#include "device/LoaderWitness.h"

#include <algorithm>
#include <utility>

namespace omnar {
namespace loader_witness {

// A pedal outside its loader answers within a tick; a server that stands
// still a moment is waited for before the refusal is taken as the loader's.
constexpr int kAskTicks = 10;

} // namespace loader_witness

void LoaderWitness::Enter(std::string serial) {
    mSerial = std::move(serial);
    mStrayVerdicts = 0;
    mAsking = false;
}

bool LoaderWitness::SecondLoader() {
    if (mStrayVerdicts == 0)
        return true;
    --mStrayVerdicts;
    return false;
}

void LoaderWitness::Ask(int partsSent, int parts) {
    mAsking = true;
    mTicks = 0;
    mPartsSent = partsSent;
    mParts = parts;
    mAnswers.clear();
}

// The pedal that answered before the enter, answering again, left its
// loader: the refusal was its own. With no serial known, one answer alone
// may be that pedal's too; two serials are two pedals either way.
std::string LoaderWitness::OtherSerial() const {
    for (const std::string& serial : mAnswers) {
        if (!mSerial.empty() && serial != mSerial)
            return serial;
        if (mSerial.empty() && serial != mAnswers.front())
            return serial;
    }
    return {};
}

LoaderWitness::Finding LoaderWitness::Tick(int intervals) {
    if (!mAsking)
        return Finding::Waiting;
    mTicks += std::max(intervals, 1);
    if (!OtherSerial().empty())
        return Finding::SecondPedal;
    return mTicks >= loader_witness::kAskTicks ? Finding::LoaderRefused : Finding::Waiting;
}

std::string LoaderWitness::SecondPedalText() const {
    return "The firmware update stopped after part " + std::to_string(mPartsSent) + " of " +
           std::to_string(mParts) + ": a second pedal, " + OtherSerial() +
           ", answered on these MIDI ports.\nNothing more was sent, and the pedal waits in its "
           "loader: run the update again with one pedal connected.";
}

} // namespace omnar
