/*
 * Holds a fixed table of the commands the simulated pedal knows, each keyed by group and command
 * byte, with its allowed message sizes, its optional refusal reply and whether its replies carry
 * check digits. Every query looks its key up through Find, a linear scan of that table. A key
 * missing from the table is unknown, has no valid length, no refusal and no checked reply. Command
 * names are two upper-case hex digits, with an L in front for the loader group.
 */
#include "tests/devsim/SimCommands.h"

#include <cstdio>
#include <cstdlib>

namespace devsim {

namespace {

// One table row; minSize and maxSize bound the whole message size in bytes, both inclusive.
struct CommandInfo {
    CommandKey key;
    std::size_t minSize;
    std::size_t maxSize;
    int negative; // short reply command, or -1 for none
    bool checkedReply;
};

constexpr std::uint8_t E = kEditorGroup;
constexpr std::uint8_t L = kLoaderGroup;

// Only the IRDump last and IRWrite last rows allow a range of sizes (11 to 266); every other
// editor row has one fixed size.
constexpr CommandInfo kCommands[] = {
    {{E, 0x20}, 267, 267, -1, false},   // PresetDump: edit buffer
    {{E, 0x23}, 9, 9, -1, true},        // PresetSelect
    {{E, 0x40}, 9, 9, -1, true},        // PresetDumpRequest
    {{E, 0x50}, 10, 10, -1, true},      // ParamChange (a store answers a dump)
    {{E, 0x52}, 267, 267, -1, false},   // SettingsDump
    {{E, 0x55}, 9, 9, -1, true},        // SettingsRequest
    {{E, 0x56}, 9, 9, -1, false},       // FactoryReset
    {{E, 0x5A}, 8, 8, -1, false},       // BulkBegin
    {{E, 0x5B}, 8, 8, -1, false},       // BulkEnd
    {{E, 0x5F}, 8, 8, -1, false},       // EditorClosed
    {{E, 0x60}, 269, 269, 'b', false},  // IRDump first
    {{E, 0x65}, 264, 264, -1, false},   // IRDump middle
    {{E, 0x66}, 11, 266, 'b', false},   // IRDump last
    {{E, 0x69}, 10, 10, 0x62, true},    // IRDumpRequest
    {{E, 0x6A}, 9, 9, -1, true},        // IRNamesRequest
    {{E, 0x77}, 269, 269, -1, false},   // IRWrite first
    {{E, 0x78}, 264, 264, -1, false},   // IRWrite middle
    {{E, 0x79}, 11, 266, '~', false},   // IRWrite last
    {{E, 0x7F}, 267, 267, 'r', false},  // PresetWrite
    {{L, 0x10}, 7, 7, 0x15, false},     // FirmwareEnter
    {{L, 0x13}, 250, 250, 0x15, false}, // FirmwareStart
    {{L, 0x20}, 10, 249, 0x15, false},  // FirmwareChunk
};

const CommandInfo* Find(CommandKey key) {
    for (const CommandInfo& info : kCommands) {
        if (info.key == key) {
            return &info;
        }
    }
    return nullptr;
}

} // namespace

std::string CommandName(CommandKey key) {
    char text[8];
    // Any group other than the loader group prints without a prefix; the 8-byte buffer holds the
    // L, two digits and the terminator.
    std::snprintf(text, sizeof text, key.group == kLoaderGroup ? "L%02X" : "%02X", key.command);
    return text;
}

std::optional<CommandKey> ParseCommandName(std::string_view text) {
    CommandKey key;
    // Either case of L selects the loader group. What follows must be exactly two characters, so
    // "L7F" and "7F" pass the size check but "7" does not.
    if (!text.empty() && (text.front() == 'L' || text.front() == 'l')) {
        key.group = kLoaderGroup;
        text.remove_prefix(1);
    }
    if (text.size() != 2) {
        return std::nullopt;
    }
    // strtol needs a terminated string, so the view is copied. The whole text must be consumed and
    // fall in 0..0x7F, and the key must then also be in the table, so "L7F" still fails there.
    const std::string digits(text);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 16);
    if (*end != '\0' || value < 0 || value > 0x7F) {
        return std::nullopt;
    }
    key.command = static_cast<std::uint8_t>(value);
    if (!IsKnownCommand(key)) {
        return std::nullopt;
    }
    return key;
}

bool IsKnownCommand(CommandKey key) {
    return Find(key) != nullptr;
}

bool HasValidLength(CommandKey key, std::size_t size) {
    const CommandInfo* info = Find(key);
    return info && size >= info->minSize && size <= info->maxSize;
}

// The table's negative byte goes into a loader reply for loader commands and a short reply
// otherwise: {kLoaderGroup, 0x20} gives a loader reply of 0x15, and {kEditorGroup, 0x69} gives a
// short reply of 0x62.
std::optional<Bytes> NegativeReply(CommandKey key) {
    const CommandInfo* info = Find(key);
    if (!info || info->negative < 0) {
        return std::nullopt;
    }
    const auto command = static_cast<std::uint8_t>(info->negative);
    return key.group == kLoaderGroup ? BuildLoaderReply(command) : BuildShortReply(command);
}

bool HasCheckedReply(CommandKey key) {
    const CommandInfo* info = Find(key);
    return info && info->checkedReply;
}

bool NamesSlot(CommandKey key) {
    return key == CommandKey{E, 0x23} || key == CommandKey{E, 0x40};
}

// Only a 9-byte message is read: the group is byte 4, the command is byte 5 and the slot is byte
// 7. So a 9-byte PresetSelect with byte 7 equal to 3 names slot 3.
int NamedSlot(ByteView message) {
    if (message.size() != 9 || !NamesSlot(CommandKey{message[4], message[5]})) {
        return -1;
    }
    return message[7];
}

} // namespace devsim
