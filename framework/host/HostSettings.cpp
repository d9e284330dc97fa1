/*
 * Reads and writes the host's audio and MIDI choices as a private profile file with the sections
 * audio and midi. Each value read is checked on its own and replaced by its default when it is
 * unstorable, malformed or out of range, so a damaged file still yields usable settings. A write
 * gathers every storable value into one multi-entry rewrite. Both directions refuse a file larger
 * than kSettingsFileMax.
 */
#include "framework/host/HostSettings.h"

#include "winlayer/IniImage.h"
#include "winlayer/PrivateProfile.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace host {

namespace {

// Long device names must survive a round trip through the file.
constexpr DWORD kNameBytes = 1024;

// A text the profile writer cannot store (a carriage return inside the line)
// counts as absent: kept, it would fail every save of the settings.
std::string ReadText(const char* section, const char* key, const char* fallback,
                     const std::string& path) {
    char buffer[kNameBytes] = {};
    GetPrivateProfileString(section, key, fallback, buffer, kNameBytes, path.c_str());
    // The fallback stands both for a missing key and for a text the writer could not store again.
    return winlayer::IsStorableValue(buffer) ? buffer : fallback;
}

// A whole decimal number that passes the check, else the fallback.
template <class Check>
int32_t ReadNumber(const char* section, const char* key, int32_t fallback, const std::string& path,
                   Check valid) {
    // A missing or unstorable key reads as empty and gives the fallback without parsing.
    const std::string text = ReadText(section, key, "", path);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    // Cleared first so an ERANGE seen afterwards can only come from this strtoll.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // "512x" stops at x and "3000000000" exceeds INT32_MAX, so both give the fallback before the
    // check runs; strtoll still skips leading spaces and accepts a sign.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX ||
        !valid(static_cast<int32_t>(value)))
        return fallback;
    return static_cast<int32_t>(value);
}

bool TooLargeForSettings(const std::string& path) {
    struct stat status {};
    // A file that stat cannot reach counts as not too large, so a missing file reads as the
    // defaults below and a write is still attempted.
    return stat(path.c_str(), &status) == 0 && status.st_size > kSettingsFileMax;
}

std::string Unsigned(int32_t value) {
    // Writes the bit pattern as unsigned: -1 becomes "4294967295", which ReadNumber rejects as
    // above INT32_MAX and replaces with the key's fallback.
    return std::to_string(static_cast<uint32_t>(value));
}

} // namespace

// Compares the driver, devices, rate, buffer size and channel routing only; the MIDI fields take
// no part.
bool AudioEqual(const HostSettings& a, const HostSettings& b) {
    return a.driver == b.driver && a.audioInput == b.audioInput && a.audioOutput == b.audioOutput &&
           a.sampleRate == b.sampleRate && a.bufferFrames == b.bufferFrames &&
           a.input1 == b.input1 && a.input2 == b.input2 && a.output1 == b.output1 &&
           a.output2 == b.output2;
}

bool MidiEqual(const HostSettings& a, const HostSettings& b) {
    return a.midiInput == b.midiInput && a.midiOutput == b.midiOutput &&
           a.midiInputChannel == b.midiInputChannel && a.midiOutputChannel == b.midiOutputChannel;
}

HostSettings ReadHostSettings(const std::string& path) {
    // An oversized file is not parsed: a default-constructed HostSettings is returned, not the
    // fallbacks passed below.
    if (TooLargeForSettings(path))
        return {};
    const auto any = [](int32_t) { return true; };
    const auto positive = [](int32_t v) { return v > 0; };
    // 0 through 16 inclusive; 17 or -1 gives the fallback 0.
    const auto midiChannel = [](int32_t v) { return v >= 0 && v <= 16; };
    HostSettings s;
    s.driver = ReadNumber("audio", "driver", 0, path, any);
    s.audioInput = ReadText("audio", "indev", "Built-in Input", path);
    s.audioOutput = ReadText("audio", "outdev", "Built-in Output", path);
    s.input1 = ReadNumber("audio", "in1", 1, path, positive);
    s.input2 = ReadNumber("audio", "in2", 2, path, positive);
    s.output1 = ReadNumber("audio", "out1", 1, path, positive);
    s.output2 = ReadNumber("audio", "out2", 2, path, positive);
    s.bufferFrames = ReadNumber("audio", "buffer", 512, path, positive);
    s.sampleRate = ReadNumber("audio", "sr", 44100, path, positive);
    s.midiInput = ReadText("midi", "indev", "no input", path);
    s.midiOutput = ReadText("midi", "outdev", "no output", path);
    // A channel outside the range means nothing to the editor: all channels.
    s.midiInputChannel = ReadNumber("midi", "inchan", 0, path, midiChannel);
    s.midiOutputChannel = ReadNumber("midi", "outchan", 0, path, midiChannel);
    return s;
}

bool WriteHostSettings(const std::string& path, const HostSettings& s) {
    // Refused before anything is written, with EFBIG left in errno for the caller.
    if (TooLargeForSettings(path)) {
        errno = EFBIG;
        return false;
    }
    const std::string values[] = {Unsigned(s.driver),
                                  s.audioInput,
                                  s.audioOutput,
                                  Unsigned(s.input1),
                                  Unsigned(s.input2),
                                  Unsigned(s.output1),
                                  Unsigned(s.output2),
                                  std::to_string(s.bufferFrames),
                                  std::to_string(s.sampleRate),
                                  s.midiInput,
                                  s.midiOutput,
                                  Unsigned(s.midiInputChannel),
                                  Unsigned(s.midiOutputChannel)};
    const std::pair<const char*, const char*> keys[] = {
        {"audio", "driver"}, {"audio", "indev"}, {"audio", "outdev"}, {"audio", "in1"},
        {"audio", "in2"},    {"audio", "out1"},  {"audio", "out2"},   {"audio", "buffer"},
        {"audio", "sr"},     {"midi", "indev"},  {"midi", "outdev"},  {"midi", "inchan"},
        {"midi", "outchan"}};
    // keys and values pair by index, so the two lists must keep the same length and order.
    static_assert(std::size(keys) == std::size(values));
    // A value the file cannot hold is left out (and reported); the rest is
    // written in one rewrite: a start writes the file once, not once a key.
    PrivateProfileEntry entries[std::size(keys)];
    int count = 0;
    for (std::size_t i = 0; i < std::size(keys); ++i)
        if (winlayer::IsStorableValue(values[i]))
            entries[count++] = {keys[i].first, keys[i].second, values[i].c_str()};
    if (!WritePrivateProfileStrings(entries, count, path.c_str()))
        return false;
    // The storable values are already written when this reports EINVAL, so false does not mean the
    // file is unchanged.
    if (count != int(std::size(keys))) {
        errno = EINVAL;
        return false;
    }
    return true;
}

} // namespace host
