#pragma once

// Fault rules: spoil the pedal's handling of one incoming command, on its
// nth occurrence or on every one.
//   KIND:CMD[@SLOT][:N][:always]   KIND = drop | corrupt | nak | delay=MS | disconnect
//                                  | unended | hold | unanswered | stray=R[+R...]
//   CMD = two hex digits ("55"), or L and two hex digits for the loader ("L13").
//   SLOT = 0..127: only the command's messages naming that preset slot (for
//   PresetSelect 23 and PresetDumpRequest 40; "corrupt:40@38:always").
// Without N a once-rule hits the next occurrence; with N, the Nth (counted
// from the simulator's start, among the slot's messages where SLOT is
// given). "always" repeats it from then on. A
// disconnect sends at most the command's first reply, then the pedal takes
// and sends nothing until DeviceSim::Reconnect. An unended fault puts a
// preset dump that lost its F7 before the command's first reply, the two
// handed over as one message, as a MIDI input joins them. A hold keeps the
// command's replies, and every one after them, until DeviceSim::Release.
// An unanswered command takes effect but its replies are lost on the way.
// A stray fault sends short replies of the command's group (R two hex
// digits: "stray=14+12:L10", a loader's done and ready) after the command's
// own replies, or where a * in the list stands for them ("stray=14+12+*:L10").

#include "tests/devsim/SimCommands.h"

#include <vector>

namespace devsim {

enum class FaultKind { Drop, Corrupt, Nak, Delay, Disconnect, Unended, Hold, Unanswered, Stray };

struct FaultRule {
    FaultKind kind = FaultKind::Drop;
    CommandKey command;
    int occurrence = 0; // 0: the next one
    bool always = false;
    int delayMs = 0;
    // A stray fault's reply commands in order; kOwnReplies where the
    // command's own replies go.
    std::vector<int> strays = {};
    static constexpr int kOwnReplies = -1;
    // Last, so rules written before it was named keep their order.
    int slot = -1; // the preset slot the message names; -1: any
};

struct FaultParse {
    std::optional<FaultRule> rule;
    std::string error;
};

FaultParse ParseFaultRule(std::string_view text);

class FaultBook {
public:
    void Add(const FaultRule& rule) { mRules.push_back({rule, false}); }
    // The first rule hitting a message of a command: its occurrence among
    // the command's messages, and the slot it names (-1: none) with its
    // occurrence among those naming that slot (all 1-based).
    std::optional<FaultRule> Match(CommandKey command, int occurrence, int slot = -1,
                                   int slotOccurrence = 0);

private:
    struct Entry {
        FaultRule rule;
        bool spent;
    };
    std::vector<Entry> mRules;
};

} // namespace devsim
