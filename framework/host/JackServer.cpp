// The program's own client of the JACK server, and libjack's messages.
#include "framework/host/JackServer.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host {

namespace {

thread_local int tQuietDepth = 0;

void PrintUnlessQuiet(const char* message) {
    if (tQuietDepth == 0)
        std::fprintf(stderr, "%s\n", message);
}

class JackWatch : public IJackWatch {
public:
    ~JackWatch() override {
        // A client of a server that went away is never closed (see AbandonUntilExit).
        if (mClient && !mGone.load() && !mKept)
            jack_client_close(mClient);
    }

    bool Answers() override {
        if (mDepartures.load() != mActed)
            return false;
        if (mClient && !mGone.load())
            return true;
        if (mClient) {
            AbandonUntilExit(std::shared_ptr<void>(mClient, [](void*) {}));
            mClient = nullptr;
        }
        RouteJackMessages();
        const JackQuiet quiet;
        mClient = jack_client_open("OmnarControl Watch", JackNoStartServer, nullptr);
        if (!mClient)
            return false;
        mGone = false;
        jack_on_shutdown(mClient, &JackWatch::OnShutdown, this);
        jack_set_port_registration_callback(mClient, &JackWatch::OnPortRegistration, this);
        // Only an active client is told; one without a process callback
        // takes no part in the server's cycles. A stopping server still takes
        // clients for a moment, and may end before the callback above was
        // set: then nothing would tell of it, but the activation fails.
        if (jack_activate(mClient) != 0) {
            AbandonUntilExit(std::shared_ptr<void>(std::exchange(mClient, nullptr), [](void*) {}));
            return false;
        }
        ++mNews;
        return true;
    }

    uint64_t News() const override { return mNews.load(); }
    uint64_t Departures() const override { return mDepartures.load(); }
    void ActedOn(uint64_t departures) override { mActed = departures; }
    void KeepUntilExit() override { mKept = true; }

private:
    static void OnShutdown(void* self) {
        auto* watch = static_cast<JackWatch*>(self);
        // Counted first: whoever sees the client gone sees the departure too.
        ++watch->mDepartures;
        ++watch->mNews;
        watch->mGone = true;
    }
    static void OnPortRegistration(jack_port_id_t, int, void* self) {
        ++static_cast<JackWatch*>(self)->mNews;
    }

    jack_client_t* mClient = nullptr;
    std::atomic<bool> mGone{false};
    std::atomic<uint64_t> mNews{0};
    std::atomic<uint64_t> mDepartures{0};
    uint64_t mActed = 0; // main thread only
    bool mKept = false;
};

} // namespace

std::unique_ptr<IJackWatch> MakeJackWatch() {
    return std::make_unique<JackWatch>();
}

void RouteJackMessages() {
    jack_set_error_function(&PrintUnlessQuiet);
    jack_set_info_function(&PrintUnlessQuiet);
}

std::string JackOpenFailure(unsigned status) {
    // Most telling first: a version or shared-memory fault also fails the server's answer.
    static constexpr std::pair<unsigned, const char*> kReasons[] = {
        {JackVersionError, "the JACK server's version differs from the program's libjack"},
        {JackShmFailure, "JACK's shared memory cannot be reached"},
        {JackNameNotUnique, "the JACK client name is taken"},
        {JackInvalidOption, "the JACK server refused the client's options"},
        {JackInitFailure, "the JACK client could not be set up"},
        {JackServerError, "the JACK server answered with an error"},
        {JackServerFailed, "no JACK server is running"},
    };
    for (const auto& [bit, reason] : kReasons)
        if (status & bit)
            return reason;
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", status);
    return std::string("the JACK server refused the client (status ") + code + ")";
}

JackQuiet::JackQuiet() {
    ++tQuietDepth;
}

JackQuiet::~JackQuiet() {
    --tQuietDepth;
}

void AbandonUntilExit(std::shared_ptr<void> object) {
    // Reachable from here until the end, so a leak check counts none of it.
    static auto* kept = new std::vector<std::shared_ptr<void>>;
    static std::mutex guard;
    std::lock_guard lock(guard);
    kept->push_back(std::move(object));
}

} // namespace host
