#pragma once

#include <cstdint>
#include <span>
#include <string>

// The words of a transfer that stopped before its next write because another
// pedal answered on the ports, naming where it stopped.
namespace omnar {

// Why, when a write was answered twice: each pedal on the ports answers it.
inline constexpr const char* kWriteAnsweredTwice =
    "one write was answered twice, as two pedals on these MIDI ports answer it";

// An acknowledgement of a restore's (or preset stream's) write.
bool IsRestoreAcknowledgement(std::uint8_t reply);

// What the bank's stored message `index` writes: "preset 7" (numbered from
// `firstPreset`), "User IR 12", "factory IR 3"; empty for none.
std::string RestoredItemName(std::span<const std::uint8_t> bank, int index, int firstPreset);

// "The bank was restored only up to and including preset 7: why."; with
// nothing written, "The bank was not restored: why." `whole`: the last
// written was the bank's last; `answeredTwice`: its write was answered by a
// second pedal too, which may hold it.
std::string RestoreStopText(const std::string& lastWritten, const std::string& why, bool whole,
                            bool answeredTwice);

// The upload of IR `number` stopped after `partsSent` of `parts` parts.
std::string IRUploadStopText(int number, int partsSent, int parts, const std::string& why);

// The factory preset stream stopped after `sent` of `count` messages.
std::string StreamStopText(int sent, int count, const std::string& why);

} // namespace omnar
