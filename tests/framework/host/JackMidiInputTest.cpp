// The program's JACK MIDI input, its one client's, on a private JACK server,
// fed by a second client as another program on the server: what it makes of
// a SysEx that never ends, one too long for the host, one cut by another
// status byte, and real-time bytes inside one.
#include "device/DeviceMessage.h"
#include "framework/host/JackSession.h"
#include "framework/host/SysExAssembly.h"
#include "tests/devsim/JackServerFixture.h"
#include "tests/devsim/MidiInbox.h"
#include "tests/support/ThreadAllocations.h"
#include "tests/support/Within.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using devsim::Bytes;

namespace {

// The pedal's longest message and the editor's firmware and IR parts pass.
static_assert(omnar::DeviceMessage::kCapacity <= host::SysExAssembly::kLongest);

constexpr size_t kLongest = host::SysExAssembly::kLongest;
const Bytes kClock = {0xF8};

// A SysEx of `size` bytes in all, its data counting up.
Bytes SysEx(size_t size) {
    Bytes message = {0xF0};
    for (size_t i = 1; i + 1 < size; ++i)
        message.push_back(static_cast<uint8_t>(i % 0x80));
    message.push_back(0xF7);
    return message;
}

// The message cut into events of `part` bytes, as a sender splits a long one,
// and the events after it.
std::vector<Bytes> InEvents(const Bytes& message, size_t part, std::vector<Bytes> after = {}) {
    std::vector<Bytes> events;
    for (size_t at = 0; at < message.size(); at += part)
        events.emplace_back(message.begin() + at,
                            message.begin() + std::min(message.size(), at + part));
    events.insert(events.end(), after.begin(), after.end());
    return events;
}

// Sizes and heads only: a message may be kilobytes long.
std::string Describe(const std::vector<Bytes>& messages) {
    std::ostringstream text;
    text << std::hex;
    for (const Bytes& message : messages) {
        text << "[" << std::dec << message.size() << " bytes:" << std::hex;
        for (size_t i = 0; i < std::min<size_t>(message.size(), 6); ++i)
            text << " " << int(message[i]);
        text << (message.size() > 6 ? " ...]" : "]");
    }
    return messages.empty() ? "nothing" : text.str();
}

// The input's callback: counts the allocations of the thread it runs on, the
// input's process callback's, from its first delivery on, all but its own.
void DeliverCountingAllocations(std::span<const uint8_t> message, void* inbox) {
    omnar::test::CountThisThreadsAllocations();
    const omnar::test::UncountedAllocations inboxOwn;
    devsim::MidiInbox::Deliver(message, inbox);
}

// The program's input, which lets every kind of message through, and another
// client's output joined to it.
class Wire {
public:
    using Side = host::JackSession::Side;
    static constexpr const char* kReceiver = "editor";
    static constexpr const char* kSender = "sender";

    Wire() {
        mReceiver.Input().IgnoreTypes(false, false, false);
        mReceiver.Input().Set(&DeliverCountingAllocations, &mInbox);
    }
    // Nothing is delivered into the inbox once the wire goes, though a
    // client's close may outlast the worker's patience.
    ~Wire() { mReceiver.Input().Cancel(); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // Why the two could not be joined; empty once they are.
    std::string Join() {
        for (host::JackSession* session : {&mReceiver, &mSender})
            if (!omnar::test::Within(30s, [&] { return session->Reach(); }))
                return "no JACK client: " + session->Failure();
        try {
            mReceiver.OpenMidiPort(Side::Input, "midi_in");
            mSender.OpenMidiPort(Side::Output, "midi_out", std::string(kReceiver) + ":midi_in");
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    void Send(const Bytes& event) { mSender.Output().Send(event); }
    // Whether the sender's process callback has taken all that was sent.
    bool SenderIdle() { return mSender.Output().Empty(); }
    std::optional<Bytes> Received(std::chrono::milliseconds timeout) {
        return mInbox.Take(timeout);
    }

    // What arrives of the events, tried again until exactly `expected` does:
    // JACK drops a cycle's MIDI when the dummy driver overruns on a loaded
    // machine. Returns the last try's messages, up to the last expected one.
    std::vector<Bytes> Exchange(const std::vector<Bytes>& events,
                                const std::vector<Bytes>& expected) {
        std::vector<Bytes> received;
        for (int attempt = 0; attempt < 5 && received != expected; ++attempt) {
            while (Received(0ms)) {
            }
            received.clear();
            for (const Bytes& event : events)
                Send(event);
            while (const auto message = Received(2s)) {
                received.push_back(*message);
                if (*message == expected.back())
                    break;
            }
        }
        return received;
    }

private:
    devsim::MidiInbox mInbox; // before the receiver, which delivers to it
    host::JackSession mReceiver{kReceiver};
    host::JackSession mSender{kSender};
};

class JackMidiInputTest : public devsim::test::JackServerTest {
protected:
    void SetUp() override {
        JackServerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartServer());
        mWire = std::make_unique<Wire>();
        ASSERT_EQ(mWire->Join(), "");
        // The server's graph shows a join from its next cycle on.
        const auto joined = [this] {
            return GraphHas(std::string("connected ") + Wire::kSender + ":midi_out " +
                            Wire::kReceiver + ":midi_in");
        };
        ASSERT_TRUE(omnar::test::Within(10s, joined, 20ms))
            << "the sender's output was not joined to the input";
    }
    void TearDown() override {
        mWire.reset(); // its clients go before the server
        JackServerTest::TearDown();
    }

    struct Row {
        const char* name;
        std::vector<Bytes> events;
        std::vector<Bytes> expected;
    };
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const std::vector<Bytes> received = mWire->Exchange(row.events, row.expected);
            EXPECT_TRUE(received == row.expected)
                << "received " << Describe(received) << "\nexpected " << Describe(row.expected);
        }
    }

    std::unique_ptr<Wire> mWire;
};

// A sender that starts a SysEx and never ends it, over dozens of cycles: none
// of it arrives, the process callback allocates nothing for it, and the
// proper message after it arrives whole. The input grew one such message
// without bound, and handed it on joined to the proper one.
TEST_F(JackMidiInputTest, ASysExThatNeverEndsIsDroppedAndTheNextArrivesWhole) {
    std::vector<Bytes> received;
    const auto take = [&](const Bytes& awaited) {
        while (const auto message = mWire->Received(2s)) {
            received.push_back(*message);
            if (*message == awaited)
                return true;
        }
        return false;
    };
    mWire->Send({0xF0, 0x7D, 0x01});
    const Bytes data(1000, 0x55);
    // Far past what the input once kept room for. Paced by a clock byte each
    // round, which a SysEx lets through: the output's ring and each cycle
    // drop what they have no room for.
    for (int round = 0; round < 48; ++round) {
        mWire->Send(data);
        mWire->Send(data);
        mWire->Send(kClock);
        take(kClock);
    }
    const Bytes proper = {0xF0, 0x7D, 0x02, 0x03, 0xF7};
    bool arrived = false;
    for (int attempt = 0; attempt < 5 && !arrived; ++attempt) {
        mWire->Send(proper);
        arrived = take(proper);
    }
    EXPECT_TRUE(arrived) << "received " << Describe(received);
    std::erase(received, kClock);
    std::erase(received, proper);
    EXPECT_TRUE(received.empty()) << "received besides the clock and the proper message "
                                  << Describe(received);
    EXPECT_EQ(omnar::test::CountedAllocations(), 0u) << "allocations on the input's process thread";
}

// What the process has taken from the heap, in blocks of the arena and
// mapped ones alike: a growing buffer moves from one to the other. Under the
// address sanitizer, whose allocator this does not see, always zero: the
// count of the input thread's allocations still tells.
size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// A sender that starts a SysEx and never ends it, filling each of its cycles
// with 8 events of 1000 bytes for seconds: the process takes from the heap
// nothing like what was sent, the input's process callback allocates
// nothing, none of it arrives, and the proper message after it arrives whole.
TEST_F(JackMidiInputTest, AFloodOfOneSysExThatNeverEndsGrowsNothing) {
    // Its thread's allocations are counted from its first delivery on.
    ASSERT_EQ(mWire->Exchange({kClock}, {kClock}), std::vector<Bytes>{kClock});
    constexpr size_t kEventBytes = 1000;
    constexpr size_t kFlood = 2 * 1024 * 1024;
    Bytes start(kEventBytes, 0x55);
    start[0] = 0xF0;
    const Bytes data(kEventBytes, 0x55);
    const size_t heapBefore = HeapInUse();
    size_t sent = 0;
    // Each cycle's events go once the last cycle's have: none is dropped
    // for want of room in the sender's ring.
    const auto senderIdle = [&] { return mWire->SenderIdle(); };
    for (const auto deadline = std::chrono::steady_clock::now() + 120s;
         sent < kFlood && std::chrono::steady_clock::now() < deadline;) {
        if (!omnar::test::Within(10s, senderIdle, 1ms))
            break;
        for (int event = 0; event < 8; ++event, sent += kEventBytes)
            mWire->Send(sent == 0 ? start : data);
    }
    ASSERT_GE(sent, kFlood) << "the sender's client took no more after " << sent << " bytes";
    const size_t heapAfter = HeapInUse();
    EXPECT_LT(heapAfter, heapBefore + kFlood / 8)
        << "the heap grew by " << (heapAfter - heapBefore) << " bytes while " << sent
        << " bytes of one SysEx came in";
    EXPECT_EQ(omnar::test::CountedAllocations(), 0u) << "allocations on the input's process thread";

    // Sent again only when nothing came: a cycle's MIDI lost to an overrun.
    const Bytes proper = {0xF0, 0x7D, 0x02, 0x03, 0xF7};
    std::vector<Bytes> received;
    for (int attempt = 0; attempt < 5 && received.empty(); ++attempt) {
        mWire->Send(proper);
        while (const auto message = mWire->Received(2s)) {
            received.push_back(*message);
            if (*message == proper)
                break;
        }
    }
    EXPECT_TRUE(received == std::vector<Bytes>{proper}) << "received " << Describe(received);
}

// The host takes a SysEx of up to its record's size: a longer one is dropped
// whole, never cut and delivered, however it comes; one of that size passes.
TEST_F(JackMidiInputTest, ASysExLongerThanTheHostTakesIsDroppedWhole) {
    const Bytes after = {0xF0, 0x7D, 0x7F, 0xF7};
    RunRows({
        {"one byte too long, in one event", {SysEx(kLongest + 1), after}, {after}},
        {"far too long, in many events", InEvents(SysEx(3000), 400, {after}), {after}},
        {"exactly the longest, in one event", {SysEx(kLongest), after}, {SysEx(kLongest), after}},
        {"exactly the longest, in many events", InEvents(SysEx(kLongest), 100), {SysEx(kLongest)}},
    });
}

// Any status byte but F7 ends a SysEx that lost its end: the SysEx is
// dropped, the status byte's own message arrives. Real-time bytes pass as
// messages of their own and leave the SysEx whole.
TEST_F(JackMidiInputTest, AStatusByteEndsASysExAndARealTimeByteDoesNot) {
    const Bytes note = {0x90, 0x40, 0x7F};
    const Bytes whole = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
    RunRows({
        {"a note in an event of its own", {{0xF0, 0x7D, 0x01, 0x02}, note}, {note}},
        {"a note in the SysEx's event", {{0xF0, 0x7D, 0x01, 0x02, 0x90, 0x40, 0x7F}}, {note}},
        {"another SysEx", {{0xF0, 0x7D, 0x05}, whole}, {whole}},
        {"a song select", {{0xF0, 0x7D, 0x01, 0xF3, 0x05}}, {{0xF3, 0x05}}},
        {"a clock in an event of its own",
         {{0xF0, 0x7D, 0x01}, kClock, {0x02, 0xF7}},
         {kClock, whole}},
        {"a clock inside the SysEx", {{0xF0, 0x7D, 0x01, 0xF8, 0x02, 0xF7}}, {kClock, whole}},
        {"active sensing inside the SysEx",
         {{0xF0, 0x7D, 0xFE, 0x01, 0x02, 0xF7}},
         {{0xFE}, whole}},
    });
}

} // namespace
