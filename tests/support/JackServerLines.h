#pragma once

// What the editor's log says of the JACK server: its lines that say a server
// runs or not, answers or not, in the order said. A test compares them with
// what the server did (a return is one end, one absence and one answer; a
// stall one line that it stands still and one that it moves again).
#include "framework/host/StandaloneHost.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace omnar::test {

enum class JackLine {
    NoServer, // none runs: none found, or the status row's notice of it
    WentAway, // the server ended
    Back,     // a server answers after none did
    Stall,    // the server stands still, or the row's notice that it does not answer
    StallEnd, // it moves again, or the notice's word that the audio starts with it
};

inline const char* Name(JackLine line) {
    switch (line) {
    case JackLine::NoServer:
        return "no server";
    case JackLine::WentAway:
        return "went away";
    case JackLine::Back:
        return "back";
    case JackLine::Stall:
        return "stall";
    case JackLine::StallEnd:
        return "stall's end";
    }
    return "?";
}

inline void PrintTo(JackLine line, std::ostream* os) {
    *os << Name(line);
}

// The lines of `log` (the editor's stderr) of those kinds, other lines skipped.
inline std::vector<JackLine> JackServerLines(const std::string& log) {
    using host::StandaloneHost;
    static const std::pair<std::string, JackLine> kLines[] = {
        {"no JACK server answers; waiting for one", JackLine::NoServer},
        {StandaloneHost::kNoJackMessage, JackLine::NoServer},
        {"the JACK server went away", JackLine::WentAway},
        {"a JACK server answers again", JackLine::Back},
        {"the JACK server does not answer", JackLine::Stall},
        {StandaloneHost::kJackStallMessage, JackLine::Stall},
        {"the JACK server answers again", JackLine::StallEnd},
        {StandaloneHost::kJackAnswersMessage, JackLine::StallEnd},
    };
    std::vector<JackLine> said;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        for (const auto& [text, kind] : kLines)
            if (line == "OmnarControl: " + text)
                said.push_back(kind);
    return said;
}

inline int Count(const std::vector<JackLine>& lines, JackLine kind) {
    return int(std::count(lines.begin(), lines.end(), kind));
}

// "back, stall, stall's end": for a test's message.
inline std::string Describe(const std::vector<JackLine>& lines) {
    std::string text;
    for (const JackLine line : lines)
        text += (text.empty() ? "" : ", ") + std::string(Name(line));
    return text.empty() ? "none" : text;
}

} // namespace omnar::test
