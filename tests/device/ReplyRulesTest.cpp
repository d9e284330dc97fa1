/*
 * Checks the rules the editor applies to pedal replies and to stored backup messages, using
 * messages built by the device simulator. The rules covered are which received messages are legal,
 * how a received stream splits into messages, which value indexes the device may set, the version
 * gate, name trimming, amp and reverb mode detection, finding stored messages, rewriting them for
 * a restore, and the IR checks of backups. Each test gives simulator-built bytes to one rule,
 * often with one byte changed through WithByte, and compares the result with a fixed expectation.
 * The simulator's builders and the rules must therefore agree on framing and lengths.
 */
#include "device/ReplyRules.h"
#include "device/ModeDefaults.h"
#include "device/Packing.h"
#include "tests/devsim/SimState.h"
#include "tests/devsim/SimWire.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using devsim::Bytes;
using omnar::IsLegalReply;

// Takes the message by value and returns the changed copy, so one built message can seed several
// cases. at() throws if the position lies past the message's end, so a case naming a position the
// message lacks fails loudly instead of writing out of bounds.
Bytes WithByte(Bytes m, std::size_t at, std::uint8_t value) {
    m.at(at) = value;
    return m;
}

using devsim::Concat;

TEST(ReplyRules, OnlyFramedSevenBitMessagesOfTheirCommandsLengthPass) {
    const Bytes dump = devsim::BuildDump(0x41, 12, 3, devsim::DefaultPreset(3));
    const std::vector<Bytes> ir = devsim::BuildIRDump(5, devsim::BlankIRImage());
    Bytes lastIR42 = ir.back();
    // Keeps the first 7 bytes and the last 35 by erasing size minus 42 bytes from position 7. A
    // last part of 60 bytes, for example, loses 18 and ends at exactly 42 bytes, which the rules
    // must still accept as a last part.
    lastIR42.erase(lastIR42.begin() + 7, lastIR42.begin() + 7 + (lastIR42.size() - 42));
    Bytes shortParam = devsim::BuildParamValue(3, 4);
    // Removing one byte from inside the value keeps its F0 and F7 framing intact and only makes it
    // one byte shorter than its command expects, so only the length rule can refuse it.
    shortParam.erase(shortParam.begin() + 8);
    struct Case {
        const char* what;
        Bytes message;
        bool legal;
    };
    // Each refused case breaks one thing at a time: the length, a byte with its high bit set, the
    // closing F7, the byte at position 2 or position 4, the short reply's letter, or a frame with
    // nothing between F0 and F7.
    const Case cases[] = {
        {"preset dump", dump, true},
        {"preset dump a byte short", Bytes(dump.begin() + 1, dump.end()), false},
        {"dump with a byte of 80", WithByte(dump, 100, 0x80), false},
        {"dump without F7", WithByte(dump, 266, 0x00), false},
        {"other maker", WithByte(dump, 2, 0x52), false},
        {"other group", WithByte(dump, 4, 0x06), false},
        {"IR first part", ir.front(), true},
        {"IR middle part", ir[1], true},
        {"IR last part", ir.back(), true},
        {"IR last part of 42 bytes", lastIR42, true},
        {"param value", devsim::BuildParamValue(3, 4), true},
        {"param value of 9 bytes", shortParam, false},
        {"short reply q", devsim::BuildShortReply('q'), true},
        {"unknown short reply", devsim::BuildShortReply('z'), false},
        {"loader reply", devsim::BuildLoaderReply(0x14), true},
        {"empty", Bytes{}, false},
        {"F0 F7", Bytes{0xF0, 0xF7}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLegalReply(c.message), c.legal) << c.what;
}

// A message that lost its F7 ends where the next F0 starts the next one.
TEST(ReplyRules, AReceivedMessageSplitsAtEachF0) {
    const Bytes value = devsim::BuildParamValue(3, 4);
    const Bytes dump = devsim::BuildDump(0x41, 12, 3, devsim::DefaultPreset(3));
    // The dump with its last byte, its F7, cut off. The split must still end this message where
    // the value's F0 begins.
    const Bytes unended(dump.begin(), dump.end() - 1);
    struct Case {
        const char* what;
        Bytes received;
        std::vector<Bytes> messages;
    };
    // Bytes before the first F0 are the tail of a message whose start was lost, and they are
    // dropped. A stream with no F0 at all yields no messages.
    const Case cases[] = {
        {"one message", value, {value}},
        {"a dump without F7, then a value", Concat({unended, value}), {unended, value}},
        {"two whole messages", Concat({dump, value}), {dump, value}},
        {"the tail of a lost message first", Concat({Bytes{0x11, 0x22, 0xF7}, value}), {value}},
        {"no F0", Bytes{0x11, 0xF7}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> messages;
        // Each element is a view into c.received, so it is copied into a Bytes before the lists
        // are compared.
        for (const auto m : omnar::SplitAtSysExStarts(c.received))
            messages.emplace_back(m.begin(), m.end());
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

TEST(ReplyRules, DeviceValuesReachPresetKnobBankAndSettingsOnly) {
    for (int index = 0; index < 128; ++index) {
        // Expected to pass are indexes 0 to 73, 77, and 89 upward. Indexes 74 to 76 and 78 to 88
        // are refused.
        const bool expected = index <= 73 || index == 0x4D || index >= 89;
        EXPECT_EQ(omnar::IsDeviceValueIndex(index), expected) << index;
    }
    // Indexes outside 0 to 127 are refused at both ends, including 200 even though it lies above
    // 89.
    EXPECT_FALSE(omnar::IsDeviceValueIndex(-1));
    EXPECT_FALSE(omnar::IsDeviceValueIndex(200));
}

TEST(ReplyRules, VersionGate) {
    const std::string upgrade = "Please upgrade Omnar to actual version 12.";
    const std::string outdated =
        "Editor version out of date. Please download the most recent version.";
    // Versions below 10 ask for an upgrade, 10 through 129 pass with no message, and 130 and above
    // report the editor out of date. Each boundary is probed on both sides.
    EXPECT_EQ(omnar::VersionGateMessage(0), upgrade);
    EXPECT_EQ(omnar::VersionGateMessage(9), upgrade);
    EXPECT_EQ(omnar::VersionGateMessage(10), std::nullopt);
    EXPECT_EQ(omnar::VersionGateMessage(129), std::nullopt);
    EXPECT_EQ(omnar::VersionGateMessage(130), outdated);
    EXPECT_EQ(omnar::VersionGateMessage(255), outdated);
}

TEST(ReplyRules, ReceivedNamesLoseTrailingBlanksUnlessAllBlank) {
    // Pads the text to the simulator's received field width. The cases below use a 32-byte field.
    const auto field = [](const std::string& text) {
        const auto padded = devsim::TextField(text);
        return Bytes(padded.begin(), padded.end());
    };
    EXPECT_EQ(omnar::TrimReceivedName(field("Big Cab")), "Big Cab");
    EXPECT_EQ(omnar::TrimReceivedName(field(std::string(32, 'x'))), std::string(32, 'x'));
    // An all-blank field comes back as its 32 blanks rather than empty, and the next case expects
    // a one-character name to keep its padding as well. Only the longer names here lose their
    // trailing blanks.
    EXPECT_EQ(omnar::TrimReceivedName(field("")), std::string(32, ' '));
    EXPECT_EQ(omnar::TrimReceivedName(field("A")), "A" + std::string(31, ' '));
    // A zero at position 3, the blank after Cab, ends the name there, so Cab 2 comes back as Cab.
    EXPECT_EQ(omnar::TrimReceivedName(WithByte(field("Cab 2"), 3, 0)), "Cab");
}

TEST(ReplyRules, ReceivedPresetNamesLoseAllTheirPadding) {
    const auto field = [](const std::string& text) {
        const auto padded = devsim::TextField(text);
        return Bytes(padded.begin(), padded.end());
    };
    const struct {
        Bytes received;
        std::string name;
    } rows[] = {
        {field("Preset 002"), "Preset 002"},
        {field(std::string(32, 'x')), std::string(32, 'x')},
        {field(""), ""},
        {field("A"), "A"},
        {field(" Two  Words"), " Two  Words"},
        {WithByte(field("Cab 2"), 4, 0), "Cab"},
    };
    // Unlike TrimReceivedName, an empty field here gives an empty name and a single letter loses
    // its padding, while leading and inner blanks stay. The last row zeroes position 4, the 2 of
    // Cab 2. The text then ends as Cab followed by a blank, and that blank is trimmed too.
    for (const auto& row : rows)
        EXPECT_EQ(omnar::ReceivedPresetName(row.received), row.name);
}

TEST(ReplyRules, AmpAndReverbModesFromPresetValues) {
    const auto preset = [](std::initializer_list<std::pair<int, int>> values) {
        // Builds 74 values for indexes 0 to 73, all zero except the pairs given.
        std::vector<int> v(74, 0);
        for (const auto& [index, value] : values)
            v[std::size_t(index)] = value;
        return v;
    };
    const auto& amp = omnar::AmpModeDefaults;
    const auto& reverb = omnar::ReverbModeDefaults;
    struct Case {
        std::vector<int> values;
        int amp;
        int reverb;
    };
    // Copies amp table row r's columns 1, 2, 4, 5, 6 and 7 into preset indexes 2, 3, 44, 45, 46
    // and 11. A buzzOverride of 0 or more replaces column 1 at index 2, so the row no longer
    // matches as a whole.
    const auto ampRow = [&](int r, int buzzOverride = -1) {
        const auto& row = amp[std::size_t(r)];
        return preset({{2, buzzOverride >= 0 ? buzzOverride : row[1]},
                       {3, row[2]},
                       {44, row[4]},
                       {45, row[5]},
                       {46, row[6]},
                       {11, row[7]}});
    };
    // Row 4 of the reverb table is spread over indexes 18 to 24, 58 and 59.
    const auto& room = reverb[4];
    // In the amp cases the reverb indexes stay zero and detection is expected to give 7. In the
    // reverb case the amp indexes stay zero and are expected to give 10, the value for no matching
    // row.
    const Case cases[] = {
        {ampRow(0), 0, 7},
        {ampRow(7), 7, 7},
        {ampRow(9), 9, 7},
        {ampRow(3, 62), 12, 7}, // no row: Buzz 62
        {ampRow(3, 63), 11, 7}, // no row: Buzz 63
        {ampRow(3, 20), 10, 7}, // no row otherwise
        {preset({{18, room[1]},
                 {19, room[2]},
                 {20, room[3]},
                 {21, room[4]},
                 {22, room[5]},
                 {23, room[6]},
                 {24, room[7]},
                 {58, room[8]},
                 {59, room[9]}}),
         10, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(omnar::DetectAmpMode(c.values, amp), c.amp);
        EXPECT_EQ(omnar::DetectReverbMode(c.values, reverb), c.reverb);
    }
}

TEST(ReplyRules, StoredMessagesAreFoundOnlyWhole) {
    const Bytes a = devsim::BuildShortReply('q');
    const Bytes b = devsim::BuildDump(0x41, 12, 1, devsim::DefaultPreset(1));
    // Two whole messages are followed by a third that starts with F0 but is cut off before any F7.
    const Bytes stream = Concat({a, b, Bytes{0xF0, 0x00, 0x51}});
    const auto first = omnar::NthStoredMessage(stream, 0);
    const auto second = omnar::NthStoredMessage(stream, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Bytes(first->begin(), first->end()), a);
    EXPECT_EQ(Bytes(second->begin(), second->end()), b);
    // Index 2 points at the cut-off message, so it fails although its start is present. Indexes
    // past the end and negative indexes fail as well.
    EXPECT_FALSE(omnar::NthStoredMessage(stream, 2)); // cut short
    EXPECT_FALSE(omnar::NthStoredMessage(stream, 3));
    EXPECT_FALSE(omnar::NthStoredMessage(stream, -1));
    EXPECT_FALSE(omnar::NthStoredMessage(Bytes(300, 0x10), 0)); // no F7 in reach
}

TEST(ReplyRules, RestoreWritesTranslateCommandsAndForceTheVersionByte) {
    const Bytes preset = devsim::BuildDump(0x41, 31, 7, devsim::DefaultPreset(7));
    const std::vector<Bytes> ir = devsim::BuildIRDump(9, devsim::SyntheticFactoryIR(2));
    struct Case {
        Bytes stored;
        std::uint8_t command;
    };
    const Case cases[] = {
        {preset, 0x7F},
        {ir.front(), 0x77},
        {ir[1], 0x78},
        {ir.back(), 0x79},
        {devsim::BuildShortReply('W'), 'W'},
    };
    // running carries state from one RestoreWrite call to the next. The cases therefore run in
    // order through one counter, as a restore's writes would.
    int running = 0;
    for (const Case& c : cases) {
        const Bytes out = omnar::RestoreWrite(c.stored, running);
        // The rewrite keeps the stored length. Byte 5 becomes the write command for the stored
        // kind: 0x7F for a preset, 0x77, 0x78 and 0x79 for the first, middle and last IR parts,
        // and the short reply's own letter kept. Byte 6 becomes 0x0C whatever was stored.
        ASSERT_EQ(out.size(), c.stored.size());
        EXPECT_EQ(out[5], c.command);
        EXPECT_EQ(out[6], 0x0C);
        // For messages longer than 10 bytes, the body from position 7 up to the last three bytes
        // is carried over unchanged. The last three bytes are left out of the comparison.
        if (out.size() > 10) {
            EXPECT_TRUE(std::equal(out.begin() + 7, out.end() - 3, c.stored.begin() + 7));
        }
    }
}

TEST(ReplyRules, RestoredIRCheckBytesAreRecomputedWhateverTheFileHeld) {
    const std::vector<Bytes> intact = devsim::BuildIRDump(9, devsim::SyntheticFactoryIR(2));
    std::vector<Bytes> spoilt = intact;
    // Flips bits in the last part's two check bytes, at size minus 3 and size minus 2.
    spoilt.back()[spoilt.back().size() - 2] ^= 0x55;
    spoilt.back()[spoilt.back().size() - 3] ^= 0x11;
    // Runs a whole IR dump through RestoreWrite with one shared running value and returns the last
    // write's two check bytes. The running value starts at 12345, and the test expects that start
    // to make no difference to the result.
    const auto restore = [](const std::vector<Bytes>& parts) {
        int running = 12345;
        Bytes last;
        for (const Bytes& part : parts)
            last = omnar::RestoreWrite(part, running);
        return Bytes(last.end() - 3, last.end() - 1);
    };
    // The spoilt file's check bytes never reach the output: both restores give the same bytes, and
    // those equal the check bytes the simulator built.
    EXPECT_EQ(restore(spoilt), restore(intact));
    EXPECT_EQ(restore(intact), Bytes(intact.back().end() - 3, intact.back().end() - 1));
}

TEST(ReplyRules, BackedUpIRDumpsMustBeWholeAndChecked) {
    const std::vector<Bytes> parts = devsim::BuildIRDump(9, devsim::SyntheticFactoryIR(2));
    // Each refused case breaks one property: a part missing, one body byte flipped so a check no
    // longer matches, the last part repeated, or a last part alone.
    EXPECT_TRUE(omnar::IsWholeIRDump(Concat(parts)));
    std::vector<Bytes> missing = parts;
    missing.erase(missing.begin() + 3);
    EXPECT_FALSE(omnar::IsWholeIRDump(Concat(missing)));
    std::vector<Bytes> spoilt = parts;
    spoilt[4][100] ^= 1;
    EXPECT_FALSE(omnar::IsWholeIRDump(Concat(spoilt)));
    std::vector<Bytes> twice = parts;
    twice.push_back(parts.back());
    EXPECT_FALSE(omnar::IsWholeIRDump(Concat(twice)));
    EXPECT_FALSE(omnar::IsWholeIRDump(Concat({parts.back()})));
}

TEST(ReplyRules, PresetDumpsNameTheUserIRsTheyPlay) {
    devsim::PresetImage image = devsim::DefaultPreset(0);
    const auto dump = [&] { return devsim::BuildDump(0x41, 12, 0, image); };
    // The default preset plays no user IR, so the list starts empty.
    EXPECT_TRUE(omnar::UserIRsOfPresetDump(dump()).empty());
    image[34 + 40] = 1; // IR A on: number 1 * 128 + 5
    image[34 + 53] = 1;
    image[34 + 54] = 5;
    image[34 + 41] = 1; // IR B on: number 2 * 128 + 127, the last user IR
    image[34 + 55] = 2;
    image[34 + 56] = 127;
    // The list is expected in A then B order.
    EXPECT_EQ(omnar::UserIRsOfPresetDump(dump()), (std::vector<int>{133, 383}));
    image[34 + 55] = 3; // factory IR 384: on every pedal, no user IR
    image[34 + 56] = 0;
    EXPECT_EQ(omnar::UserIRsOfPresetDump(dump()), std::vector<int>{133});
}

} // namespace
