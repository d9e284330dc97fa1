// What the host learns of the JACK server, through the program's one client.
#include "framework/host/JackServer.h"

#include "framework/host/JackSession.h"
#include "framework/host/JackWorker.h"

#include <utility>

namespace host {

namespace {

class JackWatch : public IJackWatch {
public:
    explicit JackWatch(std::shared_ptr<JackSession> session) : mSession(std::move(session)) {}

    // While a departure is not acted on, the host still holds what was made
    // on the gone client: nothing is made anew before it lets go.
    bool Answers() override {
        if (mSession->Departures() != mActed)
            return false;
        return mSession->Reach();
    }
    uint64_t News() const override { return mSession->News(); }
    uint64_t Departures() const override { return mSession->Departures(); }
    void ActedOn(uint64_t departures) override { mActed = departures; }
    // One client: the stream's end is the watch's own, counted once.
    void Departed() override {}
    bool ServerRanOn() override { return mSession->ReachedRunningOn(); }
    // The cycle count stands for the frames: a mark is passed two cycles on.
    std::optional<Frames> ServerFrames() const override {
        if (!Live() || mSession->Period() == 0)
            return std::nullopt;
        const auto cycles = static_cast<uint32_t>(mSession->CyclesRun());
        return Frames{cycles, cycles, 1, mActed};
    }
    std::chrono::milliseconds CyclesStillFor() override {
        return Live() ? mSession->StillFor() : std::chrono::milliseconds{};
    }
    bool CycledSince(std::chrono::steady_clock::time_point time) const override {
        return Live() && mSession->CycledSince(time);
    }
    std::optional<std::chrono::milliseconds> CyclesRegularFor() const override {
        if (mSession->OpenUnderWay())
            return std::nullopt;
        if (!Live())
            return std::chrono::milliseconds::max();
        return mSession->RegularFor();
    }
    std::string ClientName() const override { return mSession->Name(); }
    std::chrono::milliseconds OpenHeldFor() const override { return mSession->OpenHeldFor(); }
    bool ServerListsItsOwnPorts() override { return Live() && mSession->ServerListsItsOwnPorts(); }
    bool ServerSlow() const override {
        return mSession->OpenUnderWay() || (Live() && mSession->Refused());
    }

private:
    bool Live() const { return mSession->Departures() == mActed; }

    std::shared_ptr<JackSession> mSession;
    uint64_t mActed = 0; // main thread only
};

} // namespace

std::unique_ptr<IJackWatch> MakeJackWatch(std::shared_ptr<JackSession> session) {
    return std::make_unique<JackWatch>(std::move(session));
}

} // namespace host
