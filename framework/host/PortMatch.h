#pragma once

#include <string>
#include <vector>

namespace host {

enum class MidiDirection { Input = 0, Output = 1 };

struct PortMatch {
    int index = -1;       // 0 "off", 1 the virtual port, k + 2 live port k; -1 none
    std::string liveName; // the live port's name, when it differs from the one looked up
};

// Exact first, letter case counting. Else the one live port whose name equals
// the stored one once a trailing " client:port" pair is dropped from both (the
// ALSA sequencer renumbers clients between runs); two such ports: none.
PortMatch FindMidiPort(MidiDirection direction, const std::string& name,
                       const std::vector<std::string>& livePorts);

// The program's own MIDI clients, named after it: a patchbay shows whose
// they are, and another program's clients under the library's default
// names are never taken for the program's.
inline constexpr const char* kInputClientName = "OmnarControl MIDI In";
inline constexpr const char* kOutputClientName = "OmnarControl MIDI Out";
// On JACK the program is one client carrying both ports (and the audio's).
inline constexpr const char* kProgramClientName = "OmnarControl";
// The port inside each, virtual or joined to a chosen port alike: a
// patchbay, or a script that joins it, finds it under one name.
inline constexpr const char* kInputPortName = "To OmnarControl";
inline constexpr const char* kOutputPortName = "From OmnarControl";

// Whether a listed port is the program's own one of that direction (an open
// direction's port is listed to the other direction).
bool IsOwnPort(MidiDirection direction, const std::string& port);

// A listing without the program's own ports (its other direction is listed
// too once open, and a port wired to itself reaches no device): the names
// offered as choices and, for each, its place in the listing.
struct ChoosablePorts {
    explicit ChoosablePorts(const std::vector<std::string>& listed);
    std::vector<std::string> names;
    std::vector<unsigned> places;
};

// True for the names that stand for no port: "off", an empty name and the
// reader's "no input" and "no output" of a settings file without them.
bool NamesNoPort(const std::string& name);

// The name without a trailing " <digits>:<digits>".
std::string WithoutClientPort(const std::string& name);

} // namespace host
