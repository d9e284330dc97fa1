/*
 * Builds the user-facing text for a write transfer that stopped: a bank restore, an IR upload or a
 * factory preset stream. RestoredItemName finds the stored message at a position through
 * NthStoredMessage and names what it writes. RestoreStopText then places that name in its
 * sentence. IsRestoreAcknowledgement recognises the replies that answer a restore's or a stream's
 * writes.
 */
#include "device/TransferStop.h"

#include "device/ReplyRules.h"

namespace omnar {
// Named: the protocol library is built as one unit, whose other files have
// constants of these names.
namespace transfer_stop {

// Command bytes at position 5 of stored dump messages, the same values the reply checks use.
constexpr std::uint8_t kPresetDump = 0x41;
constexpr std::uint8_t kIRFirstPart = 0x60;
constexpr std::uint8_t kIRMiddlePart = 0x65;
constexpr std::uint8_t kIRLastPart = 0x66;

// Numbers below kUserIRCount are user IRs, shown counting from 1; the rest count from the first
// factory IR. For example, 0 gives "User IR 1" and 385 gives "factory IR 2".
std::string IRName(int number) {
    return number < kUserIRCount ? "User IR " + std::to_string(number + 1)
                                 : "factory IR " + std::to_string(number - kUserIRCount + 1);
}

} // namespace transfer_stop

bool IsRestoreAcknowledgement(std::uint8_t reply) {
    // Taken ('q' a preset, 's' an IR's first part, '}' its last) or refused.
    return reply == 'q' || reply == 's' || reply == '}' || reply == 'r' || reply == '~';
}

// A message shorter than 9 bytes, or one with any other command, names nothing. A preset dump's
// byte 7 is the preset, offset by firstPreset.
std::string RestoredItemName(std::span<const std::uint8_t> bank, int index, int firstPreset) {
    const auto stored = NthStoredMessage(bank, index);
    if (!stored || stored->size() < 9)
        return {};
    const std::uint8_t command = (*stored)[5];
    if (command == transfer_stop::kPresetDump)
        return "preset " + std::to_string((*stored)[7] + firstPreset);
    if (command != transfer_stop::kIRMiddlePart && command != transfer_stop::kIRLastPart &&
        command != transfer_stop::kIRFirstPart)
        return {};
    // Only an IR's first part carries its number.
    for (int k = index; k >= 0; --k) {
        // The walk starts at index itself, so a first part names itself. A middle or last part
        // with no first part before it names nothing. Example: a first part whose bytes 7 and 8
        // are 1 and 4 gives 132, shown as "User IR 133".
        const auto part = NthStoredMessage(bank, k);
        if (part && part->size() > 8 && (*part)[5] == transfer_stop::kIRFirstPart)
            return transfer_stop::IRName((*part)[7] * 128 + (*part)[8]);
    }
    return {};
}

std::string RestoreStopText(const std::string& lastWritten, const std::string& why, bool whole,
                            bool answeredTwice) {
    // An empty name means nothing was written, so the sentence leaves the item out. answeredTwice
    // adds that a second pedal may hold the last item.
    if (lastWritten.empty())
        return "The bank was not restored: " + why + ".";
    return std::string(whole ? "The bank was restored whole, up to and including "
                             : "The bank was restored only up to and including ") +
           lastWritten + (answeredTwice ? ", which a second pedal may have taken too" : "") + ": " +
           why + ".";
}

std::string IRUploadStopText(int number, int partsSent, int parts, const std::string& why) {
    // A partsSent of zero or less reads "before its first part"; otherwise, for example, 3 of 11
    // reads "after part 3 of 11".
    const std::string where =
        partsSent <= 0 ? "before its first part"
                       : "after part " + std::to_string(partsSent) + " of " + std::to_string(parts);
    return "The impulse response was not imported into " + transfer_stop::IRName(number) + ": " +
           why + ".\nIts upload stopped " + where + ".";
}

std::string StreamStopText(int sent, int count, const std::string& why) {
    return "The factory presets were written only up to message " + std::to_string(sent) + " of " +
           std::to_string(count) + ": " + why + ".";
}

} // namespace omnar
