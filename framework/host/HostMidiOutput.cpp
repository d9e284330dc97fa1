/*
 * Sends bytes through the wrapped output only while IsPortOpen holds; a thrown error is logged and
 * returned as false.
 */
#include "framework/host/HostMidiOutput.h"

#include "platform/sys/Log.h"

#include <exception>

namespace host {

bool HostMidiOutput::SendBytes(std::span<const uint8_t> bytes) {
    if (!IsPortOpen())
        return false;
    try {
        mOutput->Send(bytes);
        return true;
    } catch (const std::exception& e) {
        sys::LogError(e.what());
        return false;
    }
}

} // namespace host
