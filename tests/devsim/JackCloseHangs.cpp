// Preloaded into devsim by a test: closing its client never returns, as a
// close was seen to wait for good on a lock libjack's own thread held while
// its server was being stopped.

#include <jack/jack.h>

#include <unistd.h>

extern "C" int jack_client_close(jack_client_t* client) {
    (void)client;
    for (;;)
        pause();
}
