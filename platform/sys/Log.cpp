/*
 * Sends error lines to a sink that can be swapped, or to standard error, under one mutex that also
 * guards swapping the sink. Trace lines are written only when the environment variable asks for
 * them.
 */
#include "platform/sys/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sys {

namespace {

// Function-local statics are built on first use, so logging works even when called from other
// static initialisers.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

} // namespace

void LogError(const std::string& line) {
    const std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "OmnarControl: %s\n", line.c_str());
}

void HarnessTrace(const std::string& line) {
    // The variable is read on every call, so a change to the environment takes effect at once.
    const char* asked = std::getenv(kHarnessTraceVariable);
    if (!asked || !*asked || std::strcmp(asked, "0") == 0)
        return;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void SetLogSink(std::function<void(const std::string&)> sink) {
    const std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

} // namespace sys
