#include "device/OmnarControl.h"

#include <memory>
#include <utility>

// A row of the IR list clicked twice: the first click asks who answers,
// assigns the row's IR and, where the library lacks it, fetches it; the
// second's import meets that question or that fetch. It waits for them, and
// for the question whether the pedal is still there that a dump never sent
// asks before the IR is asked for again. One import waits at a time: a
// second meets today's refusal.
bool OmnarControl::ImportMayWaitForOwnFetch() const {
    return mConnected && (OwnIRFetchUnderWay() || ListAssignmentAsked()) && !mImportAfterFetch.then;
}

bool OmnarControl::PedalTakesImportAfterOwnFetch(const char* what) {
    return ImportMayWaitForOwnFetch() || PedalTakesImport(what);
}

void OmnarControl::ImportAfterOwnFetch(const char* what, std::function<void()> then) {
    if (ImportMayWaitForOwnFetch()) {
        mImportAfterFetch = {what, std::move(then)};
        return;
    }
    if (PedalTakesImport(what))
        then();
}

// Whatever ended the fetch, the import asks again whether the pedal takes
// it, and a pedal lost meanwhile is said in words. Its chooser and
// questions come from the main loop once the tick has ended.
void OmnarControl::RunImportAfterFetch() {
    if (!mImportAfterFetch.then || (mConnected && (OwnIRFetchUnderWay() || ListAssignmentAsked() ||
                                                   mAwaited == Awaited::Identity)))
        return;
    mRunOnMainLater([this, alive = std::weak_ptr<int>(mLifeToken),
                     held = std::exchange(mImportAfterFetch, {})]() mutable {
        if (!alive.expired())
            ImportAfterOwnFetch(held.what.c_str(), std::move(held.then));
    });
}
