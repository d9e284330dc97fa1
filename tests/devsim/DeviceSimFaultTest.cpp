/*
 * Drives DeviceSim through its fault rules and checks what each rule does to the replies, the
 * state and the trace. ParseFaultRule turns rule text into a FaultRule, and AddFault arms it on a
 * sim. Each Receive then counts the message's occurrence for its command (and slot, if the rule
 * names one) to decide whether the rule hits. Most tests build a fresh DeviceSim, so occurrence
 * counts, state and trace start at zero. Replies come from Receive directly unless a delay or hold
 * queues them, and then from Poll once the clock reaches them.
 */
#include "tests/devsim/DeviceSim.h"
#include "tests/devsim/GoldenVectors.h"
#include "tests/devsim/SimDescribe.h"
#include "tests/devsim/SimTestSupport.h"

#include <gtest/gtest.h>

using namespace devsim;
using namespace devsim::test;

namespace {

// Reports the parser's error through gtest on failure and returns a default FaultRule, so a bad
// rule fails the test without stopping it.
FaultRule Rule(const char* text) {
    const FaultParse parsed = ParseFaultRule(text);
    EXPECT_TRUE(parsed.rule.has_value()) << text << ": " << parsed.error;
    return parsed.rule.value_or(FaultRule{});
}

const Bytes kIdentity = Of(golden::kIdentityRequest);
const Bytes kIdentityReply = Of(golden::kIdentityReply);

// How many of n identity requests in a row are answered, one flag per request.
std::vector<bool> AnsweredIdentities(const char* rule, int n) {
    DeviceSim sim;
    sim.AddFault(Rule(rule));
    std::vector<bool> answered;
    for (int i = 0; i < n; ++i) {
        // Every request is sent at time 0 on the same sim, so the rule's occurrence count grows by
        // one per call; a request counts as answered when Receive returns any reply.
        answered.push_back(!sim.Receive(kIdentity, 0).empty());
    }
    return answered;
}

} // namespace

TEST(DeviceSimFaults, RulesParseOrExplainWhyNot) {
    // The rule fields are colon-separated: 'L' marks a command of the loader group, '3' is the
    // occurrence and 'always' extends the rule to every later occurrence.
    const FaultRule delay = Rule("delay=250:L20:3:always");
    EXPECT_EQ(delay.kind, FaultKind::Delay);
    EXPECT_EQ(delay.delayMs, 250);
    EXPECT_EQ(delay.command, (CommandKey{kLoaderGroup, 0x20}));
    EXPECT_EQ(delay.occurrence, 3);
    EXPECT_TRUE(delay.always);

    EXPECT_EQ(Rule("hold:55").kind, FaultKind::Hold);
    EXPECT_EQ(Rule("unanswered:50:3").kind, FaultKind::Unanswered);

    const char* bad[] = {"drop",
                         "drop:99",
                         "explode:55",
                         "delay=0:55",
                         "delay=x:55",
                         "drop:55:0",
                         "drop:55:2:3",
                         "nak:55",
                         "corrupt:60",
                         "drop:55:always:2",
                         "drop:5",
                         "drop:L55",
                         "drop:55@3",
                         "corrupt:40@128",
                         "drop:40@",
                         "drop:40@x",
                         "stray=:L10",
                         "stray=1:L10",
                         "stray=80:L10",
                         "stray=*:L10",
                         "stray=14+*+*:L10",
                         "stray=14+:L10",
                         "stray=-1:L10",
                         "stray=1G:L10"};
    // Every rejected rule must come with a reason in error, so a caller can show why the text was
    // refused.
    for (const char* text : bad) {
        const FaultParse parsed = ParseFaultRule(text);
        EXPECT_FALSE(parsed.rule.has_value()) << text;
        EXPECT_FALSE(parsed.error.empty()) << text;
    }
}

TEST(DeviceSimFaults, OccurrenceAndRepetitionPickTheMessagesHit) {
    using V = std::vector<bool>;
    // A rule with no occurrence hits the first matching message only; with an occurrence n it hits
    // the nth; adding 'always' hits the nth and every later one.
    EXPECT_EQ(AnsweredIdentities("drop:55", 3), (V{false, true, true}));
    EXPECT_EQ(AnsweredIdentities("drop:55:2", 4), (V{true, false, true, true}));
    EXPECT_EQ(AnsweredIdentities("drop:55:2:always", 4), (V{true, false, false, false}));
    EXPECT_EQ(AnsweredIdentities("drop:55:always", 3), (V{false, false, false}));
    // A rule on another command leaves the identity requests alone.
    EXPECT_EQ(AnsweredIdentities("drop:40:always", 2), (V{true, true}));
    EXPECT_EQ(AnsweredIdentities("unanswered:55:2", 3), (V{true, false, true}));
}

// A rule naming a slot hits only the messages naming that slot, and its
// occurrence counts only those: 'w' a whole reply, 'd' one whose check
// bytes do not add up, '-' none.
TEST(DeviceSimFaults, ASlotRuleHitsOnlyTheMessagesNamingThatSlot) {
    struct Case {
        const char* rule;
        std::uint8_t command;
        std::vector<std::uint8_t> slots;
        std::string replies;
    };
    // In the first case each message naming slot 38 is hit, from the first on; in the second only
    // the second slot-38 message is hit, which is the third message sent; in the third the first
    // slot-5 message is dropped.
    const Case cases[] = {
        {"corrupt:40@38:always", 0x40, {37, 38, 38, 39, 38}, "wddwd"},
        {"corrupt:40@38:2", 0x40, {38, 37, 38, 38}, "wwdw"},
        {"drop:23@5", 0x23, {4, 5, 5}, "w-w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        DeviceSim sim;
        sim.AddFault(Rule(c.rule));
        std::string replies;
        for (const std::uint8_t slot : c.slots) {
            const std::vector<Bytes> out = sim.Receive(EditorMessage({c.command, 0x0C, slot}), 0);
            // Anything other than a single dump of the full size echoing the requested slot at
            // byte 7 counts as no reply.
            if (out.size() != 1 || out[0].size() != kDumpSize || out[0][7] != slot) {
                replies += '-';
                continue;
            }
            // The check covers the 256 data bytes from byte 8: bytes 264 and 265 hold the sum's
            // high and low 7 bits, so a sum of 300 gives 2 and 44.
            const unsigned sum = SumOf(ByteView(out[0]).subspan(8, 256));
            replies +=
                out[0][264] == ((sum >> 7) & 0x7F) && out[0][265] == (sum & 0x7F) ? 'w' : 'd';
        }
        EXPECT_EQ(replies, c.replies);
    }
}

TEST(DeviceSimFaults, DropLosesTheMessageWithItsEffect) {
    DeviceSim sim;
    sim.AddFault(Rule("drop:23"));
    EXPECT_TRUE(sim.Receive(Of(golden::kPresetSelect5), 0).empty());
    EXPECT_EQ(sim.State().currentSlot, 0);
    // A dropped message still reaches the trace, with a note saying so.
    EXPECT_NE(sim.Trace().front().text.find("dropped"), std::string::npos);
}

// The pedal takes the IR number's high digit; only its '_' is lost.
TEST(DeviceSimFaults, UnansweredKeepsTheEffectAndLosesTheReply) {
    DeviceSim sim;
    sim.AddFault(Rule("unanswered:50"));
    const Bytes highDigitA = EditorMessage({0x50, 0x0C, 0x39, 0x01});
    EXPECT_TRUE(sim.Receive(highDigitA, 0).empty());
    EXPECT_EQ(sim.State().editBuffer[kPresetValuesOffset + 53], 1);
    EXPECT_NE(sim.Trace().front().text.find("replies lost"), std::string::npos);
    // The rule hit only the first message, so the same message now gets its short reply.
    EXPECT_EQ(sim.Receive(highDigitA, 10), std::vector<Bytes>{BuildShortReply('_')}) << "once only";
}

TEST(DeviceSimFaults, CorruptSpoilsOnlyTheCheckBytes) {
    DeviceSim sim;
    sim.AddFault(Rule("corrupt:55"));
    const auto replies = sim.Receive(kIdentity, 0);
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& reply = replies[0];
    ASSERT_EQ(reply.size(), kIdentityReply.size());
    // The first 264 bytes match the good reply, so the header and data are intact and only the
    // check bytes at 264 and 265 may differ.
    EXPECT_TRUE(std::equal(reply.begin(), reply.begin() + 264, kIdentityReply.begin()));
    EXPECT_NE(reply[265], kIdentityReply[265]);
    // The spoilt check byte stays below 0x80, so the reply remains a well-formed SysEx data byte.
    EXPECT_LT(reply[265], 0x80);

    sim.AddFault(Rule("corrupt:69"));
    // The second rule lands on the same sim; for a multi-part IR dump only the last part's two
    // check bytes before F7 are spoilt.
    const auto parts = sim.Receive(Of(golden::kIRDumpRequestSlot200), 0);
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_NE(Bytes(parts.back().end() - 3, parts.back().end() - 1),
              Of(golden::kBlankIRTransferCheck));
}

TEST(DeviceSimFaults, NakRefusesWithTheCommandsNegativeReply) {
    struct Case {
        const char* rule;
        Bytes message;
        Bytes refusal;
    };
    // The slot-0 dump turned into a restore write with command 0x7F.
    Bytes preset = AsWrite(Of(golden::kSimPresetDumpReplySlot0), 0x7F);
    const Case cases[] = {
        {"nak:7F", preset, Of(golden::kReplyRestoreRefused)},
        {"nak:60", BuildIRDump(1, BlankIRImage()).front(), Of(golden::kReplyError)},
        {"nak:L10", Of(golden::kFirmwareEnter), Of(golden::kLoaderError)},
    };
    for (const Case& c : cases) {
        DeviceSim sim;
        sim.AddFault(Rule(c.rule));
        EXPECT_EQ(sim.Receive(c.message, 0), std::vector<Bytes>{c.refusal}) << c.rule;
        // A refused message leaves the state as it was: preset 0 stays at its default and the
        // loader is not started.
        EXPECT_EQ(sim.State().presets[0], DefaultPreset(0)) << c.rule;
        EXPECT_FALSE(sim.State().loaderActive) << c.rule;
    }
}

// The stray replies go with the command's own, in the rule's order, and
// change nothing the command does: the loader still takes the image.
TEST(DeviceSimFaults, StrayRepliesGoWhereTheRulePutsThem) {
    const Bytes ready = Of(golden::kLoaderReady);
    const Bytes done = Of(golden::kLoaderDone);
    struct Case {
        const char* rule;
        std::vector<Bytes> replies;
    };
    // '*' marks where the command's own reply falls among the stray ones.
    const Case cases[] = {
        {"stray=14+12:L10", {ready, done, ready}},
        {"stray=14+12+*:L10", {done, ready, ready}},
        {"stray=14+*+12:L10", {done, ready, ready}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        DeviceSim sim;
        sim.AddFault(Rule(c.rule));
        EXPECT_EQ(sim.Receive(Of(golden::kFirmwareEnter), 0), c.replies);
        EXPECT_TRUE(sim.State().loaderActive);
        // The rule fires once, so a second enter gets the loader's ready reply alone.
        EXPECT_EQ(sim.Receive(Of(golden::kFirmwareEnter), 10), std::vector<Bytes>{ready})
            << "once only";
        EXPECT_NE(sim.Trace().front().text.find("stray replies"), std::string::npos);
    }
}

// Outside its loader a pedal ignores the loader's parts, or, made so,
// refuses each with the loader's error; the enter starts its loader either way.
TEST(DeviceSimFaults, APedalOutsideItsLoaderIgnoresOrRefusesTheLoadersParts) {
    // A loader-group message with command 0x20, sent before any enter.
    const Bytes chunk = {0xF0, 0x00, 0x51, 0x21, 0x04, 0x20, 0x01, 0x02, 0x03, 0xF7};
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refuses" : "ignores");
        // Designated initialisers set only refusesLoaderOutside; rebootMs and ackGlobalsWrite keep
        // their defaults.
        DeviceSim sim(FactoryState(), SimOptions{.refusesLoaderOutside = refuses});
        EXPECT_EQ(sim.Receive(chunk, 0),
                  refuses ? std::vector<Bytes>{Of(golden::kLoaderError)} : std::vector<Bytes>{});
        EXPECT_FALSE(sim.State().loaderActive);
        EXPECT_EQ(sim.Receive(Of(golden::kFirmwareEnter), 10),
                  std::vector<Bytes>{Of(golden::kLoaderReady)});
    }
}

TEST(DeviceSimFaults, DelayHoldsRepliesUntilTheClockReachesThem) {
    DeviceSim sim;
    sim.AddFault(Rule("delay=300:55"));
    // Received at 1000 with a 300 ms delay, the reply is queued for 1300, so Receive returns
    // nothing.
    EXPECT_TRUE(sim.Receive(kIdentity, 1000).empty());
    EXPECT_EQ(sim.NextDueMs(), 1300);
    // An undelayed reply meanwhile is not held back behind the delayed one.
    EXPECT_EQ(sim.Receive(Of(golden::kPresetSelect5), 1100).size(), 1u);
    // A poll one millisecond early returns nothing; at 1300 the reply comes out and the queue is
    // empty again.
    EXPECT_TRUE(sim.Poll(1299).empty());
    EXPECT_EQ(sim.Poll(1300), std::vector<Bytes>{kIdentityReply});
    EXPECT_EQ(sim.NextDueMs(), -1);
}

TEST(DeviceSimFaults, MalformedMessagesAreLoggedAndIgnored) {
    // Each case breaks one thing: a body byte with its high bit set, a different maker byte, an
    // extra byte before F7, a bare F0 F7, an empty message, a globals dump with one byte zeroed,
    // and editor requests with values the pedal does not take.
    Bytes highBody = kIdentity;
    highBody[7] = 0x8F;
    Bytes wrongMaker = kIdentity;
    wrongMaker[3] = 0x22;
    Bytes tooLong = kIdentity;
    tooLong.insert(tooLong.end() - 1, 0x00);
    Bytes badGlobals = Of(golden::kSettingsDumpGlobalsAtDefaults);
    badGlobals[20] = 0;
    const Bytes cases[] = {highBody,
                           wrongMaker,
                           tooLong,
                           EditorMessage({0x44, 0x0C, 0x00}),
                           {0xF0, 0xF7},
                           {},
                           badGlobals,
                           EditorMessage({0x55, 0x0C, 0x04}),
                           EditorMessage({0x50, 0x0C, 0x4E, 0x01})};
    for (const Bytes& message : cases) {
        DeviceSim sim;
        EXPECT_TRUE(sim.Receive(message, 0).empty()) << DescribeMessage(message);
        EXPECT_EQ(sim.State().globals, DefaultGlobals());
        // A fresh sim per case, so the trace holds only the incoming message, noted as ignored and
        // answered with nothing.
        ASSERT_EQ(sim.Trace().size(), 1u);
        EXPECT_NE(sim.Trace()[0].text.find("ignored"), std::string::npos) << sim.Trace()[0].text;
    }
}

TEST(DeviceSimFaults, DisconnectSendsAtMostTheFirstReplyThenNothingUntilReconnect) {
    DeviceSim sim;
    // A blank user IR in slot 200, so the dump request answers in several parts.
    sim.MutableState().userIRs[200] = BlankIRImage();
    const Bytes request = Of(golden::kIRDumpRequestSlot200);
    ASSERT_GT(sim.Receive(request, 0).size(), 1u);

    // The rule is built from the request's own group and command bytes, so it names exactly this
    // request.
    sim.AddFault(Rule(("disconnect:" + CommandName(CommandKey{request[4], request[5]})).c_str()));
    // The first part goes out before the disconnect takes effect, and the remaining parts are
    // lost.
    const std::vector<Bytes> cut = sim.Receive(request, 10);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], BuildIRDump(200, BlankIRImage()).front());
    EXPECT_TRUE(sim.Disconnected());
    EXPECT_TRUE(sim.Receive(kIdentity, 20).empty());
    // An injected message is not sent either while disconnected, even by a poll well past its
    // time.
    sim.InjectParamValue(3, 9, 20);
    EXPECT_TRUE(sim.Poll(1000).empty());

    sim.Reconnect();
    EXPECT_EQ(sim.Receive(kIdentity, 30), std::vector<Bytes>{kIdentityReply});
}

TEST(DeviceSimFaults, UnendedPutsADumpWithoutItsF7BeforeTheFirstReply) {
    DeviceSim sim;
    sim.AddFault(Rule("unended:55"));
    const auto replies = sim.Receive(kIdentity, 0);
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& joined = replies[0];
    // Both messages arrive joined in one buffer: the 266 bytes of the slot-0 preset dump without
    // its F7, then the whole identity reply.
    ASSERT_EQ(joined.size(), 266u + kIdentityReply.size());
    Bytes unended = Of(golden::kSimPresetDumpReplySlot0);
    unended.pop_back();
    EXPECT_EQ(Bytes(joined.begin(), joined.begin() + 266), unended);
    EXPECT_EQ(Bytes(joined.begin() + 266, joined.end()), kIdentityReply);
    // The rule hits once, so the next identity request is answered normally.
    EXPECT_EQ(sim.Receive(kIdentity, 10), std::vector<Bytes>{kIdentityReply}) << "once only";
}

// The pedal holds its answer, and everything after it, for as long as a test
// needs to look at the editor before the pedal is found; released, the
// replies go out in order.
TEST(DeviceSimFaults, HoldKeepsEveryReplyUntilReleased) {
    DeviceSim sim;
    sim.AddFault(Rule("hold:55"));
    EXPECT_TRUE(sim.Receive(kIdentity, 0).empty());
    // Injected and later replies queue behind the held one rather than going out first.
    sim.InjectParamValue(3, 9, 10);
    EXPECT_TRUE(sim.Receive(kIdentity, 20).empty()) << "the next request is held too";
    EXPECT_TRUE(sim.Poll(600000).empty());
    // While held, NextDueMs reports nothing queued, so a caller waiting on it would not wake.
    EXPECT_EQ(sim.NextDueMs(), -1) << "nothing is due while held";

    sim.Release();
    const std::vector<Bytes> out = sim.Poll(600000);
    // After Release, the two identity replies and the injected value come out in the order they
    // were made.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], kIdentityReply);
    EXPECT_EQ(out[1], BuildParamValue(3, 9));
    EXPECT_EQ(out[2], kIdentityReply);
    EXPECT_EQ(sim.Receive(kIdentity, 600010), std::vector<Bytes>{kIdentityReply});
}
