#pragma once

#include "framework/host/JackCallbacks.h"

#include <jack/jack.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace devsim::test {

// The clients that come to the JACK server while it lives, as a client of
// the test's own is told of them.
class ClientArrivals {
public:
    explicit ClientArrivals(const std::string& name)
        : mClient(jack_client_open(name.c_str(), JackNoStartServer, nullptr)) {
        if (!mClient)
            return;
        jack_set_client_registration_callback(
            mClient, &host::Uncancelled<&ClientArrivals::OnClient>::Call, this);
        if (jack_activate(mClient) != 0) {
            jack_client_close(mClient);
            mClient = nullptr;
        }
    }
    ~ClientArrivals() {
        if (mClient)
            jack_client_close(mClient);
    }
    ClientArrivals(const ClientArrivals&) = delete;
    ClientArrivals& operator=(const ClientArrivals&) = delete;
    bool Listening() const { return mClient != nullptr; }
    std::vector<std::string> Arrived() {
        std::lock_guard lock(mMutex);
        return mArrived;
    }
    // How often a client of that name registered.
    int Count(const std::string& client) {
        std::lock_guard lock(mMutex);
        return int(std::count(mArrived.begin(), mArrived.end(), client));
    }

private:
    static void OnClient(const char* name, int registered, void* self) {
        auto* arrivals = static_cast<ClientArrivals*>(self);
        std::lock_guard lock(arrivals->mMutex);
        if (registered)
            arrivals->mArrived.emplace_back(name);
    }
    jack_client_t* mClient;
    std::mutex mMutex;
    std::vector<std::string> mArrived;
};

} // namespace devsim::test
