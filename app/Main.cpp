#include "app/AppShell.h"
#include "app/ShellResources.h"
#include "framework/host/JackClients.h"
#include "framework/host/JackWorker.h"
#include "platform/sys/EndSignals.h"
#include "winlayer/listviews/ListView.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The program's earliest own code: the executable's pre-initialisers run
// before any library starts (GTK, the audio and MIDI libraries), which on a
// loaded machine takes tenths of a second, and an end signal meanwhile would
// end the process outright. Only the loader's own work comes before.
void HoldEndSignals(int, char**, char**) {
    sys::HoldEndSignalsUntilHeard();
}

using PreInitialiser = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] const PreInitialiser kHoldEndSignals =
    &HoldEndSignals;

} // namespace

int main(int argc, char** argv) {
    // First of all: the start may wait for an ending editor's place, or be
    // slow to open the toolkit, and a signal then must not kill it outright;
    // one held back since the program's first moment is taken here too.
    shell::HearEndSignals();
    IsSandboxed();
    shell::RegisterResources();
    // Lists and trees live in a library above the window core, so the program plugs them in.
    winlayer::EnableListControls();
    const int status = WISP_ApplicationMain(argc, argv, &AppMessageHandler);
    // A JACK call still under way (a server that stalls past the host's
    // wait at its end), or a client not closed, whose libjack threads may
    // still run, would meet libjack's own end, which takes away the shared
    // memory they use: the process ends without the libraries' ends, and
    // the server drops the clients with its sockets.
    if (!host::JackWorker::Idle() || host::JackClients::AnyOpen()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // A start waiting for this editor's end need not wait for the libraries'.
    if (!host::StandaloneHost::Current())
        shell::LetTheEditorsPlaceGo();
    return status;
}
