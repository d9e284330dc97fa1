#pragma once

#include <functional>

namespace sys {

// SIGTERM, SIGINT and SIGHUP (a logout, a service manager, a closed
// terminal) ask the program to end: from this call on each runs onEnd on the
// main loop instead of ending the process at once, so the program ends as
// its own quit ends it. Nothing runs in the signal handler itself. One
// ignored when the first call comes stays ignored, as its starter asked (a
// nohup, a shell's background job). Main thread only; a later call replaces
// onEnd.
void OnEndSignals(std::function<void()> onEnd);

// From this call until OnEndSignals' first, SIGTERM, SIGINT and SIGHUP wait,
// held back from this thread and the threads it starts, and one that came
// meanwhile runs onEnd as soon as that call is made. For the program's first
// moment, before its libraries start: it only asks the kernel. One its
// starter held back stays so.
void HoldEndSignalsUntilHeard();

} // namespace sys
