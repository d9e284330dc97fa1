/*
 * Checks that the gate sorts every outgoing message into one of four kinds by its bytes alone, and
 * that it lets a message through only in the link states its kind allows. EveryMessage builds one
 * message from each builder, plus two unknown ones, and both tests walk that list. The first
 * checks KindOf, and the second runs Pass on a new gate for each of four link states, comparing
 * the result and LastRefusal with a table of refusal texts.
 */
#include "device/PedalGate.h"
#include "device/MessageBuilders.h"
#include "device/ParamValues.h"
#include "device/ReplyRules.h"
#include "device/TransferMessages.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using omnar::PedalGate;
using Kind = PedalGate::Kind;
using Link = PedalGate::Link;
using Bytes = std::vector<std::uint8_t>;

// Copies a built message's bytes into a vector so they can be compared and stored in Message.
Bytes Of(const omnar::DeviceMessage& message) {
    const auto bytes = message.Bytes();
    return {bytes.begin(), bytes.end()};
}

struct Message {
    const char* what;
    Bytes bytes;
    Kind kind;
};

// One of every message the editor sends, by what it does to a pedal.
std::vector<Message> EveryMessage() {
    // Zeroed values, an empty map and a fixed 100-byte payload are enough, since these tests look
    // only at the kind and whether the message passes.
    const omnar::ParamInts values{};
    const std::array<int, 128> map{};
    const Bytes packed(100, 0x11);
    const std::array<std::uint8_t, 2> check{1, 2};
    // The restore's write is made from a dump of slot 3 with command 0x41, with running starting
    // at 0.
    Bytes storedPreset = Of(omnar::MakeDump(0x41, 3, omnar::DumpData{}));
    int running = 0;
    const Bytes restoreWrite = omnar::RestoreWrite(storedPreset, running);
    // The last Store rows are an unknown command and a bare F0 F7; anything not recognised falls
    // into Store, the kind refused in the most link states.
    return {
        {"identity request", Of(omnar::BuildIdentityRequest()), Kind::Request},
        {"settings request", Of(omnar::BuildSettingsRequest(0)), Kind::Request},
        {"preset dump request", Of(omnar::BuildPresetDumpRequest(7)), Kind::Request},
        {"IR dump request", Of(omnar::BuildIRDumpRequest(300)), Kind::Request},
        {"IR names request", Of(omnar::BuildIRNamesRequest(2)), Kind::Request},
        {"checksums asked (bulk begin)", Of(omnar::BuildBulkMode(1)), Kind::Request},
        {"bulk end", Of(omnar::BuildBulkMode(0)), Kind::Request},
        {"editor closed", Of(omnar::BuildEditorClosed()), Kind::Request},
        {"alternative header request", Of(omnar::BuildAltHeaderRequest()), Kind::Request},
        {"a knob's value", Of(omnar::BuildParamMessage(0x20, 5)), Kind::Play},
        {"the knob bank", Of(omnar::BuildParamMessage(0x13, 1)), Kind::Play},
        {"preset select", Of(omnar::BuildPresetSelect(9)), Kind::Play},
        {"the panel to the edit buffer", Of(omnar::BuildCurrentPreset({3, "N", "", ""}, values)),
         Kind::Play},
        {"alternative header values", Of(omnar::BuildAltHeaderParams(values)), Kind::Play},
        {"preset store 50 0C 12 28", Of(omnar::BuildParamMessage(0x12, 0x28)), Kind::Store},
        {"global settings dump", Of(*omnar::BuildSettingsDump(0, 3, values, map)), Kind::Store},
        {"MIDI CC map dump", Of(*omnar::BuildSettingsDump(1, 3, values, map)), Kind::Store},
        {"MIDI program map dump", Of(*omnar::BuildSettingsDump(2, 3, values, map)), Kind::Store},
        {"factory reset 56 0C 00", Of(omnar::BuildFactoryReset(0)), Kind::Store},
        {"factory reset of the presets", Of(omnar::BuildFactoryReset(1)), Kind::Store},
        {"IR upload's first part", Of(omnar::BuildIRDumpFirst(4, 100, packed)), Kind::Store},
        {"IR upload's middle part", Of(omnar::BuildIRDumpMiddle(packed)), Kind::Store},
        {"IR upload's last part", Of(omnar::BuildIRDumpLast(packed, check)), Kind::Store},
        {"a restore's preset write", restoreWrite, Kind::Store},
        {"an unknown command", {0xF0, 0x00, 0x51, 0x21, 0x05, 0x7E, 0x0C, 0xF7}, Kind::Store},
        {"no SysEx header", {0xF0, 0xF7}, Kind::Store},
        {"loader enter", Of(omnar::BuildFirmwareEnter()), Kind::Loader},
        {"loader start", Of(omnar::BuildFirmwareStart(100, packed)), Kind::Loader},
        {"loader part", Of(omnar::BuildFirmwareChunk(packed)), Kind::Loader},
        {"loader's last part", Of(omnar::BuildFirmwareChunkLast(packed, check)), Kind::Loader},
    };
}

TEST(PedalGate, EachMessageIsOfTheKindOfWhatItDoesToAPedal) {
    for (const Message& m : EveryMessage()) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(PedalGate::KindOf(m.bytes), m.kind);
    }
}

// Each kind of message against each state of the link: "" passes, otherwise
// the words of the refusal.
TEST(PedalGate, PassesAWriteOnlyWhileOnePedalAnsweredAloneAndNoneHoldsIt) {
    // The busy text is also handed to Pass as its third argument, and the busy column expects
    // exactly it, so a busy refusal carries the reason the caller gives.
    const std::string two = "two pedals answer on these MIDI ports";
    const std::string none = "the pedal is not connected";
    const std::string busy = "the pedal is busy with a bank restore";
    struct Row {
        Kind kind;
        // Columns follow the order of links below: an empty string means the message passes.
        std::array<std::string, 4> refusals; // one pedal, two pedals, none, busy
    };
    // A Request always passes, and a Play passes while busy. A Store needs exactly one pedal and
    // no restore under way, and a Loader also passes with no pedal found.
    const Row table[] = {
        {Kind::Request, {"", "", "", ""}},
        {Kind::Play, {"", two, none, ""}},
        {Kind::Store, {"", two, none, busy}},
        // A pedal started in its loader answers no identity request.
        {Kind::Loader, {"", two, "", busy}},
    };
    const Link links[] = {Link::OnePedal, Link::TwoPedals, Link::None, Link::Busy};
    for (const Message& m : EveryMessage()) {
        for (const Row& row : table) {
            if (row.kind != m.kind)
                continue;
            for (std::size_t l = 0; l < std::size(links); ++l) {
                SCOPED_TRACE(std::string(m.what) + ", link " + std::to_string(l));
                // A new gate for every check, so LastRefusal reflects this Pass alone and a pass
                // leaves it empty.
                PedalGate gate;
                const bool passed = gate.Pass(m.bytes, links[l], busy.c_str());
                EXPECT_EQ(passed, row.refusals[l].empty());
                EXPECT_EQ(gate.LastRefusal(), row.refusals[l]);
            }
        }
    }
}

} // namespace
