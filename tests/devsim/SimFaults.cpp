/*
 * Reads fault rules of the form KIND:CMD[@SLOT][:N][:always] into FaultRule values, and picks
 * which stored rule applies to a command. ParseFaultRule splits the text on colons and reads the
 * kind (stray= and delay= carry their own argument). It then reads the command and optional slot,
 * then the occurrence and always flag, and last checks that a nak or corrupt rule names a command
 * able to show that fault. FaultBook::Match walks its rules in order and returns the first unspent
 * one whose command, slot and occurrence fit, marking one-shot rules as spent.
 */
#include "tests/devsim/SimFaults.h"

#include <algorithm>
#include <charconv>

namespace devsim {

namespace {

// Empty fields are kept, and the last field runs to the end: "drop::3" gives drop, an empty field
// and 3, and a text with no colon gives one field.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

// The text must be decimal, wholly consumed and at least minimum; slots pass 0 as the minimum,
// counts and delays pass 1.
std::optional<int> PositiveNumber(std::string_view text, int minimum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum) {
        return std::nullopt;
    }
    return value;
}

FaultParse Fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

// "14+12+*": reply commands, and where the command's own replies go (after
// them when no * is given).
std::optional<std::vector<int>> StrayList(std::string_view text) {
    std::vector<int> strays;
    std::size_t start = 0;
    // The <= lets a trailing + or an empty text produce an empty item, which is refused, so "14+"
    // fails.
    while (start <= text.size()) {
        const std::size_t plus = std::min(text.find('+', start), text.size());
        const std::string_view item = text.substr(start, plus - start);
        int value = 0;
        const auto [end, error] =
            std::from_chars(item.data(), item.data() + item.size(), value, 16);
        // An item is * or exactly two hex digits below 0x80 in either case: "7f" passes, but "80"
        // and "-1" do not.
        if (item == "*") {
            strays.push_back(FaultRule::kOwnReplies);
        } else if (item.size() == 2 && error == std::errc() && end == item.data() + 2 &&
                   value >= 0 && value < 0x80) {
            strays.push_back(value);
        } else {
            return std::nullopt;
        }
        start = plus + 1;
    }
    const auto own = std::count(strays.begin(), strays.end(), FaultRule::kOwnReplies);
    // Refuses two *s and a list of nothing but *, so at least one stray reply is always named.
    if (own > 1 || strays.size() == std::size_t(own)) {
        return std::nullopt;
    }
    if (own == 0) {
        // Without a *, the own-replies marker is put first: "14+12" gives the marker, 0x14, 0x12,
        // while "14+*" keeps 0x14 then the marker.
        strays.insert(strays.begin(), FaultRule::kOwnReplies);
    }
    return strays;
}

} // namespace

FaultParse ParseFaultRule(std::string_view text) {
    const auto fields = SplitFields(text);
    if (fields.size() < 2 || fields.size() > 4) {
        return Fail("expected KIND:CMD[@SLOT][:N][:always]");
    }
    FaultRule rule;
    const std::string_view kind = fields[0];
    if (kind == "drop") {
        rule.kind = FaultKind::Drop;
    } else if (kind == "corrupt") {
        rule.kind = FaultKind::Corrupt;
    } else if (kind == "nak") {
        rule.kind = FaultKind::Nak;
    } else if (kind == "disconnect") {
        rule.kind = FaultKind::Disconnect;
    } else if (kind == "unended") {
        rule.kind = FaultKind::Unended;
    } else if (kind == "hold") {
        rule.kind = FaultKind::Hold;
    } else if (kind == "unanswered") {
        rule.kind = FaultKind::Unanswered;
    } else if (kind.starts_with("stray=")) {
        auto strays = StrayList(kind.substr(6));
        if (!strays) {
            return Fail("stray needs replies as two hex digits below 80 joined by +, and at "
                        "most one *");
        }
        rule.kind = FaultKind::Stray;
        rule.strays = std::move(*strays);
    } else if (kind.starts_with("delay=")) {
        const auto ms = PositiveNumber(kind.substr(6), 1);
        if (!ms) {
            return Fail("delay needs a number of milliseconds above 0");
        }
        rule.kind = FaultKind::Delay;
        rule.delayMs = *ms;
    } else {
        return Fail("unknown fault kind '" + std::string(kind) + "'");
    }
    // The command name ends at @ if there is one, and ParseCommandName also requires it to be in
    // the command table.
    const std::string_view commandField = fields[1].substr(0, fields[1].find('@'));
    const auto command = ParseCommandName(commandField);
    if (!command) {
        return Fail("unknown command '" + std::string(commandField) + "'");
    }
    rule.command = *command;
    if (commandField.size() < fields[1].size()) {
        const std::string_view slotField = fields[1].substr(commandField.size() + 1);
        const auto slot = PositiveNumber(slotField, 0);
        // A slot is allowed only on commands NamesSlot accepts, and that error is reported before
        // a bad slot number's.
        if (!NamesSlot(rule.command)) {
            return Fail("command " + CommandName(rule.command) + " names no preset slot");
        }
        if (!slot || *slot > 127) {
            return Fail("bad slot '" + std::string(slotField) + "': 0..127");
        }
        rule.slot = *slot;
    }
    // Field 2 may be a count of at least 1 or "always", and field 3 may only be "always". So
    // drop:55:3:always and drop:55:always pass, while drop:55:always:3 and drop:55:3:4 fail.
    for (std::size_t i = 2; i < fields.size(); ++i) {
        if (fields[i] == "always" && i == fields.size() - 1) {
            rule.always = true;
        } else if (const auto n = PositiveNumber(fields[i], 1); n && i == 2) {
            rule.occurrence = *n;
        } else {
            return Fail("bad occurrence '" + std::string(fields[i]) + "'");
        }
    }
    // These checks come last, so an unknown kind or command is reported first.
    if (rule.kind == FaultKind::Nak && !NegativeReply(rule.command)) {
        return Fail("command " + CommandName(rule.command) + " has no negative reply");
    }
    if (rule.kind == FaultKind::Corrupt && !HasCheckedReply(rule.command)) {
        return Fail("command " + CommandName(rule.command) + " has no reply with check bytes");
    }
    return {rule, {}};
}

std::optional<FaultRule> FaultBook::Match(CommandKey command, int occurrence, int slot,
                                          int slotOccurrence) {
    // Rules are tried in the order they were added; the first that fits wins and later ones are
    // not looked at.
    for (Entry& entry : mRules) {
        const FaultRule& rule = entry.rule;
        // A rule with a slot of 0 or more fits only messages naming that slot, and counts their
        // slotOccurrence instead of the command's occurrence.
        if (entry.spent || !(rule.command == command) || (rule.slot >= 0 && rule.slot != slot)) {
            continue;
        }
        const int counted = rule.slot >= 0 ? slotOccurrence : occurrence;
        // A count of 0 fits any call. Otherwise only the Nth call fits, or with always the Nth and
        // every later one: 3:always fires on calls 3, 4, 5 and so on.
        const bool hit = rule.occurrence == 0 || counted == rule.occurrence ||
                         (rule.always && counted > rule.occurrence);
        if (!hit) {
            continue;
        }
        // Rules without always fire once and are then skipped for good.
        entry.spent = !rule.always;
        return rule;
    }
    return std::nullopt;
}

} // namespace devsim
