// libjack's messages, and its refusals, in the program's words.
#include "framework/host/JackMessages.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "platform/sys/Log.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace host {

namespace {

thread_local int tQuietDepth = 0;

// One line of the program's log a message, whichever of libjack's threads
// says it (a server's end is told on each client's own).
void LogUnlessQuiet(const char* message) {
    JackClients::Note(message);
    if (tQuietDepth != 0)
        return;
    std::string line = std::string("JACK: ") + message;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    std::replace(line.begin(), line.end(), '\n', ' ');
    sys::LogError(line);
}

} // namespace

void RouteJackMessages() {
    jack_set_error_function(&Uncancelled<&LogUnlessQuiet>::Call);
    jack_set_info_function(&Uncancelled<&LogUnlessQuiet>::Call);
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

} // namespace host
