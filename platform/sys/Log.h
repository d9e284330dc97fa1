#pragma once

#include <functional>
#include <string>

namespace sys {

// Writes one line to standard error, or to the sink while one is set.
void LogError(const std::string& line);

// The environment variable a harness driving the program from outside sets
// (to anything but empty or 0) to be told on standard error what it cannot
// see: the paths chosen in file choosers, the main window ready.
inline constexpr const char* kHarnessTraceVariable = "OMNAR_HARNESS_TRACE";

// Writes one line to standard error when the environment asks for it (see
// kHarnessTraceVariable); else nothing: a user's paths are not logged.
void HarnessTrace(const std::string& line);

// Replaces the destination of LogError (tests); an empty function restores stderr.
void SetLogSink(std::function<void(const std::string&)> sink);

} // namespace sys
