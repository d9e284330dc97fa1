/*
 * Decides which MIDI port names are the program's own (its client name, or that name with a
 * server's "-digits" suffix), drops them from listings while keeping each remaining name's place,
 * and finds a stored port name among live ones: exact first, then by the name without its trailing
 * client:port numbers, refusing two such matches.
 */
#include "framework/host/PortMatch.h"

#include <cctype>

namespace host {

namespace {

bool AllDigits(const std::string& text, size_t from, size_t to) {
    // An empty range is not digits, so "name-:" or a bare " :0" never matches.
    if (from >= to)
        return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// The client part is the name, or the name with the "-NN" a JACK server
// appends when it is taken.
bool OfClient(const std::string& port, const std::string& client) {
    if (!port.starts_with(client))
        return false;
    // With client "OmnarControl", "OmnarControl-01:x" passes through the '-' and the digits "01",
    // while "OmnarControlX:x" fails here.
    const size_t at = client.size();
    if (at < port.size() && port[at] == ':')
        return true;
    if (at >= port.size() || port[at] != '-')
        return false;
    const size_t colon = port.find(':', at);
    return colon != std::string::npos && AllDigits(port, at + 1, colon);
}

} // namespace

bool IsOwnPort(MidiDirection direction, const std::string& port) {
    const bool input = direction == MidiDirection::Input;
    if (OfClient(port, input ? kInputClientName : kOutputClientName))
        return true;
    const std::string own = std::string(":") + (input ? kInputPortName : kOutputPortName);
    // The single JACK client carries both directions, so only the port's own name tells which one
    // it is.
    return OfClient(port, kProgramClientName) && port.ends_with(own);
}

ChoosablePorts::ChoosablePorts(const std::vector<std::string>& listed) {
    for (size_t k = 0; k < listed.size(); ++k) {
        if (IsOwnPort(MidiDirection::Input, listed[k]) ||
            IsOwnPort(MidiDirection::Output, listed[k]))
            continue;
        names.push_back(listed[k]);
        // The listing index is kept so that a choice among the filtered names maps back to the
        // library's port number.
        places.push_back(static_cast<unsigned>(k));
    }
}

bool NamesNoPort(const std::string& name) {
    return name.empty() || name == "off" || name == "no input" || name == "no output";
}

std::string WithoutClientPort(const std::string& name) {
    // Only the last blank counts: "Synth 28:0" gives "Synth", while "Synth A" stays whole.
    const size_t blank = name.rfind(' ');
    if (blank == std::string::npos)
        return name;
    const size_t colon = name.find(':', blank);
    if (colon == std::string::npos || !AllDigits(name, blank + 1, colon) ||
        !AllDigits(name, colon + 1, name.size()))
        return name;
    return name.substr(0, blank);
}

PortMatch FindMidiPort(MidiDirection direction, const std::string& name,
                       const std::vector<std::string>& livePorts) {
    if (name == "off")
        return {0, {}};
    if (name == (direction == MidiDirection::Input ? "virtual input" : "virtual output"))
        return {1, {}};
    for (size_t k = 0; k < livePorts.size(); ++k)
        if (livePorts[k] == name)
            return {static_cast<int>(k) + 2, {}};
    const std::string stem = WithoutClientPort(name);
    PortMatch found;
    for (size_t k = 0; k < livePorts.size(); ++k) {
        if (WithoutClientPort(livePorts[k]) != stem)
            continue;
        // A second stem match makes the choice ambiguous, so the result is none (-1).
        if (found.index >= 0)
            return {};
        found = {static_cast<int>(k) + 2, livePorts[k]};
    }
    return found;
}

} // namespace host
