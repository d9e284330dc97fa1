// libjack's messages, and its refusals, in the program's words.
#include "framework/host/JackMessages.h"

#include "framework/host/JackCallbacks.h"
#include "framework/host/JackClients.h"
#include "framework/host/LineRing.h"
#include "platform/sys/Log.h"

#include <jack/jack.h>
#include <jack/thread.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace host {

namespace {

thread_local int tQuietDepth = 0;

// A server's end is said in a handful of lines on each client's thread; a
// burst past the ring's room is counted, not kept.
constexpr size_t kLineWidth = 256;
using JackLines = LineRing<64, kLineWidth>;

JackLines& Lines() {
    // Never destroyed: libjack's threads may speak up to the process's end.
    static auto* lines = new JackLines;
    return *lines;
}

// Whichever of libjack's threads says it (a server's end is told on each
// client's own, the real-time one too): only copied.
void KeepUnlessQuiet(const char* message) {
    JackClients::Note(message);
    if (tQuietDepth == 0)
        Lines().Push(message);
}

// JACK makes its client threads through this, so they carry a name of their
// own: a look at the process's threads tells them from the program's.
int CreateNamedJackThread(pthread_t* thread, const pthread_attr_t* attributes,
                          void* (*function)(void*), void* argument) {
    const int result = pthread_create(thread, attributes, function, argument);
    if (result == 0)
        pthread_setname_np(*thread, "jack-client");
    return result;
}

} // namespace

void RouteJackMessages() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        Lines();
        jack_set_error_function(&Uncancelled<&KeepUnlessQuiet>::Call);
        jack_set_info_function(&Uncancelled<&KeepUnlessQuiet>::Call);
        jack_set_thread_creator(&CreateNamedJackThread);
    });
}

void WriteJackLines() {
    std::array<char, kLineWidth> text;
    while (Lines().Pop(text)) {
        std::string line = std::string("JACK: ") + text.data();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        std::replace(line.begin(), line.end(), '\n', ' ');
        sys::LogError(line);
    }
    if (const uint64_t dropped = Lines().TakeDropped())
        sys::LogError("JACK: " + std::to_string(dropped) + " more lines of libjack's were dropped");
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
