#include "app/AppShell.h"
#include "app/ShellResources.h"
#include "framework/host/JackWorker.h"
#include "winlayer/listviews/ListView.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // First of all: the start may wait for an ending editor's place, or be
    // slow to open the toolkit, and a signal then must not kill it outright.
    shell::HearEndSignals();
    IsSandboxed();
    shell::RegisterResources();
    // Lists and trees live in a library above the window core, so the program plugs them in.
    winlayer::EnableListControls();
    const int status = WISP_ApplicationMain(argc, argv, &AppMessageHandler);
    // A JACK call still under way (a server that stalls past the host's
    // wait at its end) would meet libjack's own end, which takes away the
    // shared memory the call is using: the process ends without the
    // libraries' ends, and the server drops the clients with its sockets.
    if (!host::JackWorker::Idle()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // A start waiting for this editor's end need not wait for the libraries'.
    if (!host::StandaloneHost::Current())
        shell::LetTheEditorsPlaceGo();
    return status;
}
