// Preloaded into devsim by a test: closing its input client ("<name>-in")
// never returns, as a close was seen to wait for good on a lock libjack's own
// thread held while its server was being stopped. Other clients close as usual.

#include <jack/jack.h>

#include <dlfcn.h>
#include <string_view>
#include <unistd.h>

extern "C" int jack_client_close(jack_client_t* client) {
    static const auto next =
        reinterpret_cast<int (*)(jack_client_t*)>(dlsym(RTLD_NEXT, "jack_client_close"));
    if (std::string_view(jack_get_client_name(client)).ends_with("-in"))
        for (;;)
            pause();
    return next(client);
}
