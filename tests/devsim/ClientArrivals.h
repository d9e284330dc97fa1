#pragma once

#include "tests/devsim/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace devsim::test {

// The clients that come to the JACK server while it lives, as a listener in
// a process of its own is told of them (jack-client-arrivals).
class ClientArrivals {
public:
    // The listener's stderr goes into the test's own folder.
    ClientArrivals(const std::string& name, const std::filesystem::path& folder) {
        std::string error;
        mListener = ChildProcess::Start({JACK_CLIENT_ARRIVALS_PATH, name},
                                        (folder / (name + ".err")).string(), error);
        if (mListener && mListener->ReadLine(std::chrono::seconds(30)) != "listening")
            mListener.reset();
    }
    ClientArrivals(const ClientArrivals&) = delete;
    ClientArrivals& operator=(const ClientArrivals&) = delete;
    bool Listening() const { return mListener != nullptr; }
    // Every client told of so far, in the order told.
    std::vector<std::string> Arrived() {
        const std::string word = "arrived ";
        while (mListener)
            if (const auto line = mListener->ReadLine(std::chrono::milliseconds(1));
                line && line->starts_with(word))
                mArrived.push_back(line->substr(word.size()));
            else
                break;
        return mArrived;
    }
    // How often a client of that name registered.
    int Count(const std::string& client) {
        const auto arrived = Arrived();
        return int(std::count(arrived.begin(), arrived.end(), client));
    }

private:
    std::unique_ptr<ChildProcess> mListener;
    std::vector<std::string> mArrived;
};

} // namespace devsim::test
