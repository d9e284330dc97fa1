#pragma once

#include "framework/host/JackMidiClient.h"

#include <optional>
#include <string>

namespace devsim {

// Where a port of the other side stands in a client's listing, by its full
// JACK name: a client JACK renamed because the name was taken is not found.
inline std::optional<unsigned> ListedPort(host::JackMidiClient& client,
                                          const std::string& fullName) {
    const unsigned count = client.PortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (client.PortName(i) == fullName) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace devsim
