/*
 * Validates and interprets SysEx replies from the pedal, and turns stored replies back into
 * writes. IsLegalReply gates each message that SplitAtSysExStarts cuts from a received buffer. The
 * name, mode and IR readers then take fields from legal replies. A backup bank is a run of
 * F7-terminated messages, which NthStoredMessage indexes. RestoreWrite turns each message into its
 * matching write, carrying the IR check sum across calls through `running`, and IsWholeIRDump
 * checks that such a run forms one complete IR transfer.
 */
#include "device/ReplyRules.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace omnar {
namespace {

// Command bytes found at position 5 of editor-group replies; IsLegalReply maps each one to the
// length it requires.
constexpr std::uint8_t kPresetDumpReply = 0x41;
constexpr std::uint8_t kSettingsReply = 0x52;
constexpr std::uint8_t kIRNamesReply = 0x6B;
constexpr std::uint8_t kPresetNameReply = 0x7B;
constexpr std::uint8_t kParamValue = 0x51;
constexpr std::uint8_t kIRFirst = 0x60;
constexpr std::uint8_t kIRMiddle = 0x65;
constexpr std::uint8_t kIRLast = 0x66;
// Whole lengths of an IR transfer's first and middle parts, F0 through F7; a last part is accepted
// at any length from 11 to 266 bytes.
constexpr std::size_t kIRFirstSize = 269;
constexpr std::size_t kIRMiddleSize = 264;
constexpr std::size_t kShortReplyMax = 10;
// Each character is a command byte accepted as a short reply of at most kShortReplyMax bytes; the
// lookup uses find, so the order of the characters does not matter.
constexpr std::string_view kShortReplies = "W_abcq}r~s";
// Inclusive bounds on the identity reply's version byte; kEditorProtocolVersion is only quoted in
// the upgrade message.
constexpr int kLowestVersion = 10;
constexpr int kHighestVersion = 129;
constexpr int kEditorProtocolVersion = 12;

// Preset value index and its column in a default row.
constexpr std::array<std::pair<int, int>, 6> kAmpModeKeys = {
    {{2, 1}, {3, 2}, {44, 4}, {45, 5}, {46, 6}, {11, 7}}};
// Same layout as kAmpModeKeys: each pair is a preset value index and the default-row column it
// must equal.
constexpr std::array<std::pair<int, int>, 9> kReverbModeKeys = {
    {{18, 1}, {19, 2}, {20, 3}, {21, 4}, {22, 5}, {23, 6}, {24, 7}, {58, 8}, {59, 9}}};
constexpr int kBuzz = 2;

// Returns the index of the first row for which values[key.first] equals row[key.second] for every
// key, or -1 if none matches. Indexing is not bounds-checked, so values must hold more entries
// than the largest key index (59 for the reverb keys).
template <std::size_t Keys, std::size_t Columns>
int FirstMatchingRow(std::span<const int> values,
                     std::span<const std::array<std::int32_t, Columns>> rows,
                     const std::array<std::pair<int, int>, Keys>& keys) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool match = std::ranges::all_of(keys, [&](const auto& key) {
            return values[std::size_t(key.first)] == rows[r][std::size_t(key.second)];
        });
        if (match)
            return int(r);
    }
    return -1;
}

// Sums m[first..last] inclusive and stops at the span's end; first greater than last gives 0.
// Callers pass as last the byte before F7, or the byte before the check digits.
unsigned SumRange(std::span<const std::uint8_t> m, std::size_t first, std::size_t last) {
    unsigned sum = 0;
    for (std::size_t i = first; i <= last && i < m.size(); ++i)
        sum += m[i];
    return sum;
}

} // namespace

// Loader-group replies are accepted on length alone, at most 10 bytes. Editor-group replies need a
// known command at byte 5 and exactly that command's length; the IR last part is the exception and
// is accepted over a range.
bool IsLegalReply(std::span<const std::uint8_t> m) {
    const std::size_t n = m.size();
    if (n < 7 || m[0] != kSysExStart || m[1] != kMakerId[0] || m[2] != kMakerId[1] ||
        m[3] != kMakerId[2] || m[n - 1] != kSysExEnd)
        return false;
    if (std::any_of(m.begin() + 1, m.end() - 1, [](std::uint8_t b) { return b >= 0x80; }))
        return false;
    if (m[4] == kLoaderGroup)
        return n <= kShortReplyMax;
    if (m[4] != kEditorGroup)
        return false;
    switch (m[5]) {
    case kPresetDumpReply:
    case kSettingsReply:
    case kIRNamesReply:
        return n == std::size_t(kDumpSize);
    case kPresetNameReply:
        return n == std::size_t(kPresetNameReplySize);
    case kParamValue:
        return n == std::size_t(kParamValueSize);
    case kIRFirst:
        return n == kIRFirstSize;
    case kIRMiddle:
        return n == kIRMiddleSize;
    case kIRLast:
        return n >= 11 && n <= 266;
    default:
        return kShortReplies.find(char(m[5])) != std::string_view::npos && n <= kShortReplyMax;
    }
}

// Example: bytes 01 F0 0A F7 F0 0B give [F0 0A F7] and [F0 0B]. The leading 01 is dropped, and
// input without any F0 yields an empty vector. The spans point into m, so m must outlive the
// result.
std::vector<std::span<const std::uint8_t>> SplitAtSysExStarts(std::span<const std::uint8_t> m) {
    std::vector<std::span<const std::uint8_t>> messages;
    auto start = std::find(m.begin(), m.end(), kSysExStart);
    while (start != m.end()) {
        const auto next = std::find(start + 1, m.end(), kSysExStart);
        messages.emplace_back(start, next);
        start = next;
    }
    return messages;
}

bool IsDeviceValueIndex(int index) {
    // 0x4D is 77, the only index between 74 and 88 that is accepted.
    return (index >= 0 && index <= 73) || index == 0x4D || (index >= 89 && index <= 127);
}

// Below 10 the text asks for an upgrade and quotes protocol version 12; above 129 it asks for a
// newer editor; 10 and 129 themselves pass.
std::optional<std::string> VersionGateMessage(int versionByte) {
    if (versionByte < kLowestVersion) {
        char text[64];
        std::snprintf(text, sizeof text, "Please upgrade Omnar to actual version %d.",
                      kEditorProtocolVersion);
        return std::string(text);
    }
    if (versionByte > kHighestVersion)
        return std::string("Editor version out of date. Please download the most recent version.");
    return std::nullopt;
}

std::string TrimReceivedName(std::span<const std::uint8_t> field) {
    std::string name(field.begin(), field.begin() + std::min<std::size_t>(field.size(), 32));
    // Scans back from the last character but never inspects index 0, so the first non-blank from
    // index 1 decides the cut. "AB  " becomes "AB", while "    " finds no non-blank and stays four
    // blanks. The name is cut at its first NUL only afterwards.
    for (std::size_t p = name.size(); p-- > 1;) {
        if (name[p] != ' ') {
            name.resize(p + 1);
            break;
        }
    }
    return name.substr(0, name.find('\0'));
}

std::string ReceivedPresetName(std::span<const std::uint8_t> field) {
    std::string name(field.begin(), field.begin() + std::min<std::size_t>(field.size(), 32));
    // Cuts at the NUL first and then the blanks. For an all-blank name find_last_not_of gives
    // npos, and npos + 1 wraps to 0, so erase(0) empties it.
    name.resize(std::min(name.find('\0'), name.size()));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

int DetectAmpMode(std::span<const int> presetValues,
                  std::span<const std::array<std::int32_t, 11>> ampRows) {
    const int row = FirstMatchingRow(presetValues, ampRows, kAmpModeKeys);
    if (row >= 0)
        return row;
    const int buzz = presetValues[kBuzz];
    // Fallback when no row matches: Buzz 62 gives 12, 63 gives 11, and any other value gives 10.
    // presetValues must hold index kBuzz even on this path.
    return buzz == 62 ? 12 : (buzz == 63 ? 11 : 10);
}

int DetectReverbMode(std::span<const int> presetValues,
                     std::span<const std::array<std::int32_t, 10>> reverbRows) {
    const int row = FirstMatchingRow(presetValues, reverbRows, kReverbModeKeys);
    // Unlike the amp case, no preset value decides the fallback; 7 is returned whatever the preset
    // holds.
    return row >= 0 ? row : 7;
}

std::vector<int> UserIRsOfPresetDump(std::span<const std::uint8_t> dump) {
    std::vector<int> numbers;
    // A dump of any length other than kDumpSize yields no numbers instead of being read.
    if (dump.size() != std::size_t(kDumpSize))
        return numbers;
    // Values 40/41 switch IR A/B on; 53..56 hold their numbers as two digits.
    for (const auto& [on, high] : {std::pair{82, 95}, std::pair{83, 97}}) {
        // Two 7-bit digits, high first: bytes 2 and 5 give 2*128+5 = 261, which is kept because it
        // is below 384. Numbers of 384 and up, and switched-off slots, are skipped; IR A is listed
        // before IR B.
        const int number = dump[std::size_t(high)] * 128 + dump[std::size_t(high) + 1];
        if (dump[std::size_t(on)] != 0 && number < kUserIRCount)
            numbers.push_back(number);
    }
    return numbers;
}

// Walks from F7 to F7 starting at the stream's beginning, so each call rescans index earlier
// messages. Example: F0 0A F7 F0 0B 0C F7 with index 1 skips to offset 3, finds F7 at 6 and
// returns the four bytes 3..6. Only the requested message is held to DeviceMessage::kCapacity.
std::optional<std::span<const std::uint8_t>> NthStoredMessage(std::span<const std::uint8_t> stream,
                                                              int index) {
    if (index < 0)
        return std::nullopt;
    std::size_t at = 0;
    for (int k = 0; k <= index; ++k) {
        const auto end = std::find(stream.begin() + std::ptrdiff_t(at), stream.end(), kSysExEnd);
        if (end == stream.end())
            return std::nullopt;
        const std::size_t next = std::size_t(end - stream.begin()) + 1;
        if (k == index) {
            if (next - at > std::size_t(DeviceMessage::kCapacity))
                return std::nullopt;
            return stream.subspan(at, next - at);
        }
        at = next;
    }
    return std::nullopt;
}

// The parts of one IR must pass through in order, first to last, sharing the same `running`. The
// first part resets it, each middle part adds to it, and the last part adds its own bytes, then
// writes the 14-bit total as two 7-bit digits just before F7. Example: 0x1234 is written as 0x24,
// 0x34. Messages of six bytes or fewer return unchanged and leave running alone.
std::vector<std::uint8_t> RestoreWrite(std::span<const std::uint8_t> stored, int& running) {
    std::vector<std::uint8_t> out(stored.begin(), stored.end());
    if (out.size() <= 6)
        return out;
    out[6] = kEditorVersionByte;
    const std::size_t last = out.size() - 1; // the F7
    switch (out[5]) {
    case kPresetDumpReply:
        out[5] = 0x7F;
        break;
    case kIRFirst:
        out[5] = 0x77;
        // The bounds end before F7 even for a first part shorter than 269 bytes; the sum starts at
        // byte 12, after the header digits.
        running = int(SumRange(out, 12, std::min<std::size_t>(267, last - 1)));
        break;
    case kIRMiddle:
        out[5] = 0x78;
        running += int(SumRange(out, 7, std::min<std::size_t>(262, last - 1)));
        break;
    case kIRLast:
        out[5] = 0x79;
        // A last part shorter than 11 bytes adds nothing. One shorter than 10 bytes has no room
        // for the digits, so they are not written.
        if (last >= 10)
            running += int(SumRange(out, 7, last - 3));
        running &= 0x3FFF;
        if (last >= 9) {
            out[last - 2] = std::uint8_t(running >> 7);
            out[last - 1] = std::uint8_t(running & 0x7F);
        }
        break;
    default:
        break;
    }
    return out;
}

// Parts are fetched by position and must be legal replies. Only part 0 may be, and must be, a
// first part, and the run must end with a last part. Packed bytes are counted by subtracting each
// kind's framing: a 269-byte first part carries 269 - 13 = 256, and a 264-byte middle part 264 - 8
// = 256. The declared size is three 7-bit digits at bytes 9..11.
bool IsWholeIRDump(std::span<const std::uint8_t> parts) {
    unsigned sum = 0;
    int packed = 0;
    int declared = -1;
    for (int k = 0;; ++k) {
        const auto part = NthStoredMessage(parts, k);
        if (!part || !IsLegalReply(*part))
            return false;
        const auto& m = *part;
        const std::uint8_t command = m[5];
        if ((k == 0) != (command == kIRFirst))
            return false;
        if (command == kIRFirst) {
            declared = m[9] * 16384 + m[10] * 128 + m[11];
            sum += SumRange(m, 12, m.size() - 2);
            packed += int(m.size()) - 13;
        } else if (command == kIRMiddle) {
            sum += SumRange(m, 7, m.size() - 2);
            packed += int(m.size()) - 8;
        } else if (command == kIRLast) {
            sum += SumRange(m, 7, m.size() - 4);
            packed += int(m.size()) - 10;
            // The check covers the packed bytes of all parts, masked to 14 bits, and is compared
            // with the two bytes before the last part's F7.
            const auto check = CheckDigits(sum & 0x3FFF);
            // Offset just past this part's F7; any bytes left after it make the dump fail.
            const std::size_t consumed = std::size_t(m.data() + m.size() - parts.data());
            return consumed == parts.size() && declared == kIRImagePackedSize &&
                   packed == declared && m[m.size() - 3] == check[0] && m[m.size() - 2] == check[1];
        } else {
            return false;
        }
    }
}

} // namespace omnar
