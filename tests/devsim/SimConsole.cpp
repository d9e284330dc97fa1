/*
 * Turns one console line into a ConsoleCommand, carries it out on a DeviceSim, and collects such
 * lines from a file descriptor. ParseConsoleLine splits the line into words, matches the first
 * word exactly (case matters) and checks the argument count and values. RunConsoleLine refuses any
 * line with a parse error before touching the sim, then maps each command to one DeviceSim call
 * or, for save, to writing the state folder. ConsoleInput keeps bytes that have not yet reached a
 * newline between calls, so a line split across reads comes out whole.
 */
#include "tests/devsim/SimConsole.h"

#include "tests/devsim/SimSlotFiles.h"
#include "tests/devsim/SimWire.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace devsim {

namespace {

// Words are separated by runs of space, tab or carriage return, so a CRLF line end leaves no stray
// word: "  turn\t0   127 \r" gives turn, 0 and 127.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) {
            return words;
        }
        // find_first_of returns npos for the last word; min clamps that to the line's end.
        const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

// Decimal only. from_chars into an unsigned refuses a sign and stops at the x of 0x10, and the end
// check then rejects the word; 128 and above are also refused.
std::optional<std::uint8_t> SevenBit(std::string_view word) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value > 127) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<VerdictCommand> Verdict(std::string_view word) {
    // The letters of the short replies a verdict may name. Loader replies must be written L12, L14
    // or L15 in upper case, so L13 or l15 are refused.
    constexpr std::string_view kShortReplies = "W_abcq}r~s";
    if (word.size() == 1 && kShortReplies.find(word[0]) != std::string_view::npos) {
        return VerdictCommand{false, static_cast<std::uint8_t>(word[0])};
    }
    for (const std::uint8_t loader : {0x12, 0x14, 0x15}) {
        char name[4];
        std::snprintf(name, sizeof name, "L%02X", loader);
        if (word == name) {
            return VerdictCommand{true, loader};
        }
    }
    return std::nullopt;
}

// A command of one word.
ConsoleParse Bare(const std::vector<std::string_view>& words, ConsoleCommand command) {
    // words[0] always exists here because ParseConsoleLine returns early on an empty line.
    if (words.size() != 1) {
        return {NoCommand{}, std::string(words[0]) + " takes nothing more"};
    }
    return {command, {}};
}

} // namespace

ConsoleParse ParseConsoleLine(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    // A blank or whitespace-only line is NoCommand with no error, so RunConsoleLine does nothing
    // and prints nothing for it.
    if (words.empty()) {
        return {NoCommand{}, {}};
    }
    if (words[0] == "turn") {
        // With any word count other than three, both stay empty, and the single error message
        // covers every bad form.
        const auto index = words.size() == 3 ? SevenBit(words[1]) : std::nullopt;
        const auto value = words.size() == 3 ? SevenBit(words[2]) : std::nullopt;
        if (!index || !value) {
            return {NoCommand{}, "turn takes a parameter ID and a value, each 0 to 127"};
        }
        return {TurnCommand{*index, *value}, {}};
    }
    if (words[0] == "save") {
        return Bare(words, SaveCommand{});
    }
    if (words[0] == "release") {
        return Bare(words, ReleaseCommand{});
    }
    if (words[0] == "reconnect") {
        return Bare(words, ReconnectCommand{});
    }
    if (words[0] == "unplug") {
        return Bare(words, UnplugCommand{});
    }
    if (words[0] == "plug") {
        return Bare(words, PlugCommand{});
    }
    if (words[0] == "verdict") {
        const auto verdict = words.size() == 2 ? Verdict(words[1]) : std::nullopt;
        if (!verdict) {
            return {NoCommand{}, "verdict takes one of W _ a b c q } r ~ s L12 L14 L15"};
        }
        return {*verdict, {}};
    }
    return {NoCommand{}, "unknown command " + std::string(words[0]) +
                             " (turn ID VALUE, save, verdict V, release, reconnect, unplug, plug)"};
}

ConsoleOutcome RunConsoleLine(std::string_view line, DeviceSim& sim,
                              const std::filesystem::path& stateDir, std::int64_t nowMs) {
    const ConsoleParse parsed = ParseConsoleLine(line);
    if (!parsed.error.empty()) {
        return {parsed.error, {}};
    }
    // Only turn and verdict take nowMs; release, reconnect, unplug and plug are called with no
    // time.
    if (const auto* turn = std::get_if<TurnCommand>(&parsed.command)) {
        sim.InjectParamValue(turn->index, turn->value, nowMs);
    } else if (const auto* verdict = std::get_if<VerdictCommand>(&parsed.command)) {
        sim.InjectRaw(verdict->loader ? BuildLoaderReply(verdict->command)
                                      : BuildShortReply(verdict->command),
                      nowMs);
    } else if (std::holds_alternative<ReleaseCommand>(parsed.command)) {
        sim.Release();
    } else if (std::holds_alternative<ReconnectCommand>(parsed.command)) {
        sim.Reconnect();
    } else if (std::holds_alternative<UnplugCommand>(parsed.command)) {
        sim.Unplug();
    } else if (std::holds_alternative<PlugCommand>(parsed.command)) {
        sim.Plug();
    } else if (std::holds_alternative<SaveCommand>(parsed.command)) {
        // An empty path is refused before SaveSlotFiles is ever called.
        if (stateDir.empty()) {
            return {"save needs a state folder (--state DIR)", {}};
        }
        if (std::string failure = SaveSlotFiles(stateDir, sim.State()); !failure.empty()) {
            return {"state not saved: " + failure, {}};
        }
        // The reply line is produced only after SaveSlotFiles returned no failure text, so seeing
        // it on stdout means the save reported no failure.
        return {{}, "devsim saved"};
    }
    // NoCommand and every command other than save end here with neither error nor reply.
    return {};
}

std::vector<std::string> ConsoleInput::TakeLines() {
    std::vector<std::string> lines;
    // poll with a zero timeout never waits, so reading stops as soon as no byte is ready. A closed
    // writer shows up as ready with read returning 0, which marks the input closed.
    while (!mClosed) {
        pollfd ready{mFd, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) {
            break;
        }
        char buffer[512];
        const ssize_t n = read(mFd, buffer, sizeof buffer);
        // A read cut short by a signal is retried rather than taken as end of input.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            mClosed = true;
            break;
        }
        mPending.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t newline;
    // Every complete line goes out without its newline, and the bytes after the last newline stay
    // in mPending for the next call: "turn 5 1\nsa" yields "turn 5 1" and keeps "sa".
    while ((newline = mPending.find('\n')) != std::string::npos) {
        lines.push_back(mPending.substr(0, newline));
        mPending.erase(0, newline + 1);
    }
    // An unended tail counts as a line only once the input is closed. mPending is cleared after
    // the move so a later call returns nothing.
    if (mClosed && !mPending.empty()) {
        lines.push_back(std::move(mPending));
        mPending.clear();
    }
    return lines;
}

} // namespace devsim
