// Preloaded into the program by a test: its start is held in the libraries'
// own starts, before main, until the file named by OMNAR_START_HOLD exists.
// It says on stderr when it holds, so a test can act in that moment.

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

[[gnu::constructor]] void HoldTheStart() {
    const char* release = std::getenv("OMNAR_START_HOLD");
    if (!release)
        return;
    constexpr char kHeld[] = "start-hold: held before main\n";
    const ssize_t ignored = write(STDERR_FILENO, kHeld, sizeof kHeld - 1);
    (void)ignored;
    // A signal the program keeps cuts a sleep short: the loop goes on.
    const timespec step{0, 10'000'000};
    while (access(release, F_OK) != 0)
        nanosleep(&step, nullptr);
}

} // namespace
