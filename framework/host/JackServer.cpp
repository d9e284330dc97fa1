// The program's own client of the JACK server.
#include "framework/host/JackServer.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "framework/host/JackMessages.h"
#include "framework/host/JackWorker.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <tuple>
#include <utility>

namespace host {

namespace {

// What the watch's client is told on libjack's threads. Shared: a client
// whose open or close outran the main thread's wait tells it still.
struct WatchNews {
    std::atomic<bool> gone{false};
    // The client was freed by libjack, its server running on (see JackClients).
    std::atomic<bool> freed{false};
    std::atomic<uint64_t> news{0};
    std::atomic<uint64_t> departures{0};
    // The frame the last cycle began at, saved by the client's own process
    // callback: libjack answers it only there. `cycled` once one was saved.
    std::atomic<jack_client_t*> client{nullptr};
    std::atomic<uint32_t> cycleFrame{0};
    std::atomic<bool> cycled{false};
    // When the last two cycles began, by the steady clock, and the first of
    // the run of cycles each within the stall bound of the one before.
    std::atomic<std::chrono::steady_clock::rep> cycleAt{0};
    std::atomic<std::chrono::steady_clock::rep> cycleBeforeAt{0};
    std::atomic<std::chrono::steady_clock::rep> regularSince{0};
};

// An open of the watch's client on the JACK worker, taken by a later look
// when it outran the wait; a client whose activation failed is none.
struct WatchOpening {
    std::mutex mutex;
    bool ended = false;
    jack_client_t* client = nullptr;
    uint64_t opened = 0; // the open's number (see JackClients)
    // A server's end was told while it ran: nobody takes its client up.
    bool overtaken = false;
    // A server took the client, though it may have failed to activate it.
    bool reached = false;
};

void OnWatchShutdown(void* told) {
    auto* news = static_cast<WatchNews*>(told);
    JackClients::HeardServerEnd();
    // Its loss is counted already.
    if (news->freed.load())
        return;
    // Counted first: whoever sees the client gone sees the departure too.
    ++news->departures;
    ++news->news;
    news->gone = true;
}

void OnWatchPortRegistration(jack_port_id_t, int, void* told) {
    ++static_cast<WatchNews*>(told)->news;
}

constexpr auto kStallBoundTicks =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(kJackStallBound).count();

int OnWatchCycle(jack_nframes_t, void* told) {
    auto* news = static_cast<WatchNews*>(told);
    if (jack_client_t* client = news->client.load()) {
        news->cycleFrame = jack_last_frame_time(client);
        news->cycled = true;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto before = news->cycleAt.load();
        // Stored before the cycle's time, which a reader takes first.
        if (before == 0 || now - before >= kStallBoundTicks)
            news->regularSince = now;
        news->cycleBeforeAt = before;
        news->cycleAt = now;
    }
    return 0;
}

void OpenWatchClient(WatchOpening& opening, WatchNews* told) {
    const JackQuiet quiet;
    jack_client_t* client = JackClients::Open("OmnarControl Watch", nullptr);
    const uint64_t opened = JackClients::LastOpen();
    const bool reached = client != nullptr;
    if (client) {
        told->gone = false;
        told->freed = false;
        told->cycled = false;
        told->cycleAt = told->cycleBeforeAt = told->regularSince = 0;
        told->client = client;
        jack_on_shutdown(client, &Uncancelled<&OnWatchShutdown>::Call, told);
        jack_set_port_registration_callback(client, &Uncancelled<&OnWatchPortRegistration>::Call,
                                            told);
        // It does nothing but save a frame, so it never holds a cycle.
        jack_set_process_callback(client, &Uncancelled<&OnWatchCycle>::Call, told);
        // Only an active client is told. A stopping server still takes
        // clients for a moment, and may end before the callback above was
        // set: then nothing would tell of it, but the activation fails.
        // Closed at once, before anything else is opened (see JackClients).
        if (jack_activate(client) != 0) {
            jack_client_close(client);
            client = nullptr;
        }
    }
    {
        const std::lock_guard lock(opening.mutex);
        opening.ended = true;
        opening.reached = reached;
        opening.opened = opened;
        if (!opening.overtaken || !client) {
            opening.client = client;
            return;
        }
    }
    // It joined whatever server is up by now: left open, it would stay
    // registered there beside the watch's next client until the program
    // ends, and, its server gone, hear of it late.
    jack_client_close(client);
}

// A client of a server that went away is closed on the worker, in turn
// before anything opened after, unless libjack may have freed it; its news
// may still come then, so what it tells is kept.
void LetGo(jack_client_t* client, uint64_t opened, std::shared_ptr<WatchNews> told) {
    JackWorker::Queue([client, opened, told = std::move(told)]() mutable {
        if (JackClients::StillHeld(opened))
            jack_client_close(client);
        else
            AbandonUntilExit(std::move(told));
    });
}

class JackWatch : public IJackWatch {
public:
    ~JackWatch() override {
        // Unless libjack may have freed it (see JackClients).
        const auto closed = std::make_shared<std::atomic<bool>>(false);
        if (mClient && !mKept)
            JackWorker::Run([client = mClient, opened = mOpened, closed] {
                if (JackClients::StillHeld(opened)) {
                    jack_client_close(client);
                    *closed = true;
                }
            });
        // A client left open, or still opening or closing, tells what it hears here.
        if ((mClient && !closed->load()) || mOpening)
            AbandonUntilExit(mTold);
    }

    // The open runs on the JACK worker: a server that stalls before it
    // answers holds the worker, and the looks go on answering false.
    bool Answers() override {
        NoticeFreed();
        if (mTold->departures.load() != mActed)
            return false;
        if (mClient && !mTold->gone.load())
            return true;
        if (mClient) {
            LetGo(std::exchange(mClient, nullptr), mOpened, mTold);
        }
        if (!mOpening) {
            RouteJackMessages();
            mOpening = std::make_shared<WatchOpening>();
            JackWorker::Run(
                [opening = mOpening, told = mTold] { OpenWatchClient(*opening, told.get()); });
        }
        {
            const std::lock_guard lock(mOpening->mutex);
            if (!mOpening->ended)
                return false;
            mClient = mOpening->client;
            mOpened = mOpening->opened;
            mReachedInactive = mOpening->reached && !mClient;
        }
        mOpening.reset();
        if (!mClient)
            return false;
        // A server that ended since the open: its departure is acted on first.
        if (mTold->gone.load() || mTold->departures.load() != mActed)
            return false;
        ++mTold->news;
        return true;
    }

    uint64_t News() const override { return mTold->news.load(); }
    uint64_t Departures() const override {
        NoticeFreed();
        return mTold->departures.load();
    }
    bool ClientsLost() const override { return mTold->freed.load(); }
    void ActedOn(uint64_t departures) override { mActed = departures; }
    void Departed() override {
        // Heard by the watch already: that end is counted.
        if (mTold->gone.load() || mTold->departures.load() != mActed)
            return;
        auto told = std::make_shared<WatchNews>();
        told->news = mTold->news.load() + 1;
        told->departures = mTold->departures.load() + 1;
        // The old client closes before anything opened after; the news it
        // may still hear stays until the end. An open under way closes its
        // own client when it ends.
        const auto old = std::exchange(mTold, std::move(told));
        AbandonUntilExit(old);
        if (mClient)
            LetGo(std::exchange(mClient, nullptr), mOpened, old);
        if (!mOpening)
            return;
        jack_client_t* opened = nullptr;
        uint64_t number = 0;
        {
            const std::lock_guard lock(mOpening->mutex);
            if (mOpening->ended)
                std::tie(opened, number) = std::pair(mOpening->client, mOpening->opened);
            mOpening->overtaken = true;
        }
        if (opened)
            LetGo(opened, number, old);
        // Let go once unlocked: an ended open's record may be the watch's alone.
        mOpening.reset();
    }
    void KeepUntilExit() override { mKept = true; }
    std::optional<Frames> ServerFrames() const override {
        if (!mClient || mTold->gone.load() || mTold->departures.load() != mActed ||
            !mTold->cycled.load())
            return std::nullopt;
        return Frames{jack_frame_time(mClient), mTold->cycleFrame.load(),
                      jack_get_buffer_size(mClient), mActed};
    }
    std::chrono::milliseconds CyclesStillFor() override {
        if (!mClient || mTold->gone.load() || mTold->departures.load() != mActed ||
            !mTold->cycled.load())
            return {};
        // The last cycle first: one begun since shows no wait.
        const auto last = mTold->cycleAt.load();
        const auto before = mTold->cycleBeforeAt.load();
        if (last == 0)
            return {};
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // A graph whose every cycle is held stands still between them: the
        // wait the last cycle ended tells it at any look, not only at one
        // that falls late enough in the next wait.
        const auto waited = before == 0 ? 0 : last - before;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::duration(std::max({now - last, waited, decltype(now){0}})));
    }

    std::optional<std::chrono::milliseconds> CyclesRegularFor() const override {
        if (mOpening || mReachedInactive)
            return std::nullopt;
        if (!mClient || mTold->gone.load() || mTold->departures.load() != mActed)
            return std::chrono::milliseconds::max();
        // The last cycle first: a run begun by a cycle since is never
        // counted from before its gap.
        const auto last = mTold->cycleAt.load();
        const auto since = mTold->regularSince.load();
        if (last == 0)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::duration(std::max(last - since, decltype(last){0})));
    }
    bool ServerSlow() const override { return mOpening != nullptr || mReachedInactive; }

    bool CycledSince(std::chrono::steady_clock::time_point time) const override {
        return mClient && !mTold->gone.load() && mTold->departures.load() == mActed &&
               mTold->cycleBeforeAt.load() > time.time_since_epoch().count();
    }

private:
    // libjack frees every client of the process at the open after one the
    // server refused, or after any of them heard of an end: the watch's too,
    // though its server runs on. That is counted as a departure, so the host
    // lets go of every client and makes them again, and the freed client is
    // never called.
    void NoticeFreed() const {
        if (!mClient || mTold->gone.load() || JackClients::StillHeld(mOpened))
            return;
        mTold->freed = true;
        ++mTold->departures;
        ++mTold->news;
        mTold->gone = true;
    }

    jack_client_t* mClient = nullptr;
    uint64_t mOpened = 0; // mClient's open (see JackClients)
    std::shared_ptr<WatchNews> mTold = std::make_shared<WatchNews>();
    std::shared_ptr<WatchOpening> mOpening; // an open not yet taken
    bool mReachedInactive = false;          // the last open's server did not activate it
    uint64_t mActed = 0;                    // main thread only
    bool mKept = false;
};

} // namespace

std::unique_ptr<IJackWatch> MakeJackWatch() {
    return std::make_unique<JackWatch>();
}

} // namespace host
