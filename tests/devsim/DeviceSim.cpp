/*
 * A simulated pedal for tests. Receive logs each incoming message in the trace and screens it. If
 * it passes, Handle matches it against the fault rules, runs the command's handler and lets a
 * matching fault reshape the replies. Replies wait in a queue with a due time and an arrival
 * number, and Poll releases those that are due. mDisconnected, mUnplugged and mHeld are shared
 * state that gate both intake and output, and the Inject methods let a test make the pedal speak
 * on its own through the same queue.
 */
#include "tests/devsim/DeviceSim.h"

#include "tests/devsim/SimDescribe.h"

#include <algorithm>
#include <iterator>

namespace devsim {

namespace {

// Spoils the check digits of every reply that has them.
void Corrupt(Bytes& reply) {
    // Only full dumps and the editor group's 0x66 replies longer than 10 bytes are touched; any
    // other reply passes unchanged.
    const bool lastIRPart = reply.size() > 10 && reply[4] == kEditorGroup && reply[5] == 0x66;
    if (reply.size() == kDumpSize || lastIRPart) {
        std::uint8_t& low = reply[reply.size() - 2];
        // Masking keeps the byte 7-bit and always changes it, e.g. 0x7F becomes 0x00.
        low = static_cast<std::uint8_t>((low + 1) & 0x7F);
    }
}

// The command's own replies among the stray ones, where the rule puts them.
std::vector<Bytes> WithStrays(CommandKey key, std::vector<Bytes> own,
                              const std::vector<int>& strays) {
    std::vector<Bytes> replies;
    // The rule's list sets the order. When it has no kOwnReplies entry, the command's own replies
    // are left out.
    for (const int stray : strays) {
        if (stray == FaultRule::kOwnReplies) {
            std::move(own.begin(), own.end(), std::back_inserter(replies));
        } else {
            const auto command = static_cast<std::uint8_t>(stray);
            replies.push_back(key.group == kLoaderGroup ? BuildLoaderReply(command)
                                                        : BuildShortReply(command));
        }
    }
    return replies;
}

} // namespace

DeviceSim::DeviceSim(SimState state, SimOptions options)
    : mState(std::move(state)), mOptions(options) {
    // The handlers can then index every user IR slot; resize also drops any entries beyond
    // kUserIRCount.
    mState.userIRs.resize(kUserIRCount);
}

std::vector<Bytes> DeviceSim::Receive(ByteView message, std::int64_t nowMs) {
    // An unplugged pedal leaves no trace entry; a disconnected one still logs the message as
    // ignored.
    if (mUnplugged) {
        return {};
    }
    TraceEntry entry{nowMs, false, Bytes(message.begin(), message.end()), DescribeMessage(message)};
    std::string note = mDisconnected ? "ignored: disconnected" : Screen(message, nowMs);
    if (note.empty()) {
        note = Handle(message, nowMs);
    }
    if (!note.empty()) {
        entry.text += " -- " + note;
    }
    mTrace.push_back(std::move(entry));
    // This also hands out replies queued earlier whose delay has now run out.
    return Poll(nowMs);
}

std::string DeviceSim::Handle(ByteView message, std::int64_t nowMs) {
    // Screen has already checked the frame and its length, so bytes 4 and 5 exist.
    const CommandKey key{message[4], message[5]};
    const int slot = NamedSlot(message);
    // Every message of this key counts under slot -1, and messages naming a slot also count per
    // slot. Both counts start at 1 because they are taken before the match.
    const int occurrence = CountOccurrence(key, -1);
    const std::optional<FaultRule> fault =
        mFaults.Match(key, occurrence, slot, slot >= 0 ? CountOccurrence(key, slot) : 0);
    const auto faultIs = [&](FaultKind kind) { return fault && fault->kind == kind; };
    if (faultIs(FaultKind::Drop)) {
        return "dropped (fault)";
    }
    // A refused command's handler never runs, so the pedal's state stays as it was.
    Outcome outcome = faultIs(FaultKind::Nak) ? Refuse(key) : Dispatch(message, nowMs);
    if (faultIs(FaultKind::Nak)) {
        outcome.note = "refused (fault)";
    }
    if (faultIs(FaultKind::Corrupt)) {
        std::for_each(outcome.replies.begin(), outcome.replies.end(), Corrupt);
        outcome.note +=
            outcome.note.empty() ? "check bytes spoilt (fault)" : "; check bytes spoilt (fault)";
    }
    if (faultIs(FaultKind::Disconnect)) {
        // The cable is pulled after the first reply: nothing queued goes out.
        mQueue.clear();
        // At most the first reply survives. mDisconnected is only set after the enqueue loop, so
        // that reply is still queued.
        outcome.replies.resize(std::min<std::size_t>(outcome.replies.size(), 1));
        outcome.note += outcome.note.empty() ? "disconnected (fault)" : "; disconnected (fault)";
    }
    if (faultIs(FaultKind::Unended) && !outcome.replies.empty()) {
        // The current slot's dump loses its last byte and runs straight into the first reply, so
        // they arrive as one message.
        Bytes joined = PresetReply(mState.currentSlot);
        joined.pop_back();
        joined.insert(joined.end(), outcome.replies.front().begin(), outcome.replies.front().end());
        outcome.replies.front() = std::move(joined);
        outcome.note += outcome.note.empty() ? "after a dump without its F7 (fault)"
                                             : "; after a dump without its F7 (fault)";
    }
    if (faultIs(FaultKind::Unanswered)) {
        outcome.replies.clear();
        outcome.note += outcome.note.empty() ? "replies lost (fault)" : "; replies lost (fault)";
    }
    if (faultIs(FaultKind::Stray)) {
        outcome.replies = WithStrays(key, std::move(outcome.replies), fault->strays);
        outcome.note += outcome.note.empty() ? "stray replies (fault)" : "; stray replies (fault)";
    }
    // A delay moves every reply of this message to the same later due time.
    const std::int64_t dueMs = nowMs + (faultIs(FaultKind::Delay) ? fault->delayMs : 0);
    for (Bytes& reply : outcome.replies) {
        Enqueue(std::move(reply), dueMs);
    }
    mDisconnected = mDisconnected || faultIs(FaultKind::Disconnect);
    // Held replies stay queued; Poll and NextDueMs ignore them while mHeld is set.
    if (faultIs(FaultKind::Hold)) {
        mHeld = true;
        outcome.note += outcome.note.empty() ? "replies held (fault)" : "; replies held (fault)";
    }
    return outcome.note;
}

int DeviceSim::CountOccurrence(CommandKey key, int slot) {
    // A linear search. A new entry starts at 0 and is incremented before it is returned, so the
    // first call gives 1.
    auto count = std::find_if(mCounts.begin(), mCounts.end(), [&](const Count& entry) {
        return entry.key == key && entry.slot == slot;
    });
    if (count == mCounts.end()) {
        count = mCounts.insert(mCounts.end(), {key, slot, 0});
    }
    return ++count->count;
}

std::string DeviceSim::Screen(ByteView message, std::int64_t nowMs) const {
    // The checks run in order, and the first that fails gives the note. An empty result lets
    // Handle take the message.
    if (Rebooting(nowMs)) {
        return "ignored: rebooting";
    }
    if (!IsDeviceFrame(message)) {
        return "ignored: not F0 00 51 21 ... F7 with 7-bit data";
    }
    const CommandKey key{message[4], message[5]};
    if (!IsKnownCommand(key)) {
        return "ignored: unknown command";
    }
    if (!HasValidLength(key, message.size())) {
        return "ignored: wrong length for its command";
    }
    if (mState.loaderActive && key.group == kEditorGroup) {
        return "ignored: the loader is running";
    }
    // Loader command 0x10 always passes. With refusesLoaderOutside set, every other loader command
    // also passes to Handle instead of being ignored.
    if (!mState.loaderActive && key.group == kLoaderGroup && key.command != 0x10 &&
        !mOptions.refusesLoaderOutside) {
        return "ignored: the loader is not running";
    }
    return {};
}

DeviceSim::Outcome DeviceSim::Refuse(CommandKey key) {
    Outcome outcome;
    // A negative reply is sent only when one exists for this key.
    if (auto reply = NegativeReply(key)) {
        outcome.replies.push_back(std::move(*reply));
    }
    if (key.group == kLoaderGroup) {
        return LeaveLoader(std::move(outcome));
    }
    // Refusing any IR upload part drops the upload under way.
    if (key.command == 0x60 || key.command == 0x66 || key.command == 0x79) {
        mUpload = {};
    }
    return outcome;
}

DeviceSim::Outcome DeviceSim::Dispatch(ByteView m, std::int64_t nowMs) {
    if (m[4] == kLoaderGroup) {
        return OnLoader(m, nowMs);
    }
    switch (m[5]) {
    case 0x20:
        return OnEditBufferDump(m);
    case 0x23:
        return OnPresetSelect(m);
    case 0x40:
        // A preset request is answered with the dump of the slot named in byte 7.
        return {{PresetReply(m[7])}, {}};
    case 0x50:
        return OnParamChange(m);
    case 0x52:
        return OnSettingsDump(m);
    case 0x55:
        return OnSettingsRequest(m);
    case 0x56:
        return OnFactoryReset(m);
    case 0x5A:
    case 0x5B:
        // 0x5A opens bulk mode and 0x5B closes it; neither gets a reply.
        mState.bulkOpen = m[5] == 0x5A;
        return {};
    case 0x5F:
        return {};
    case 0x60:
    case 0x77:
        return OnIRFirst(m, m[5] == 0x77);
    case 0x65:
    case 0x78:
        return OnIRMiddle(m);
    case 0x66:
    case 0x79:
        return OnIRLast(m);
    case 0x69:
        return OnIRDumpRequest(m);
    case 0x6A:
        return OnIRNamesRequest(m);
    case 0x7F:
        return OnPresetWrite(m);
    default:
        return {{}, "ignored: unknown command"};
    }
}

void DeviceSim::Enqueue(Bytes bytes, std::int64_t dueMs) {
    if (mDisconnected || mUnplugged) {
        return;
    }
    // mOrder breaks ties between replies due at the same time, keeping them in the order they were
    // made.
    mQueue.push_back({dueMs, mOrder++, std::move(bytes)});
}

std::vector<Bytes> DeviceSim::Poll(std::int64_t nowMs) {
    if (mHeld) {
        return {};
    }
    // Replies are sorted by due time, then by order. For example, one due at 100 ms with order 5
    // goes out after one due at 50 ms with order 6.
    std::stable_sort(mQueue.begin(), mQueue.end(), [](const Queued& a, const Queued& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });
    std::vector<Bytes> due;
    auto it = mQueue.begin();
    for (; it != mQueue.end() && it->dueMs <= nowMs; ++it) {
        mTrace.push_back({nowMs, true, it->bytes, DescribeMessage(it->bytes)});
        due.push_back(std::move(it->bytes));
    }
    mQueue.erase(mQueue.begin(), it);
    return due;
}

std::int64_t DeviceSim::NextDueMs() const {
    // -1 means there is nothing to wait for, including while replies are held.
    if (mQueue.empty() || mHeld) {
        return -1;
    }
    return std::min_element(mQueue.begin(), mQueue.end(),
                            [](const Queued& a, const Queued& b) { return a.dueMs < b.dueMs; })
        ->dueMs;
}

void DeviceSim::InjectParamValue(std::uint8_t index, std::uint8_t value, std::int64_t nowMs) {
    // Indexes inside the preset values change the edit buffer, 0x4D switches the knob bank, and
    // any other index only sends its message.
    if (index < kPresetValueCount) {
        mState.editBuffer[kPresetValuesOffset + index] = value;
    } else if (index == 0x4D) {
        mState.knobBankB = value > 0;
    }
    Enqueue(BuildParamValue(index & 0x7F, value & 0x7F), nowMs);
}

void DeviceSim::InjectPresetChange(int slot, std::int64_t nowMs) {
    // Out-of-range slots are clamped, e.g. -3 becomes 0.
    mState.currentSlot = std::clamp(slot, 0, kPresetCount - 1);
    mState.editBuffer = mState.presets[mState.currentSlot];
    Enqueue(PresetReply(mState.currentSlot), nowMs);
}

void DeviceSim::InjectSettings(std::uint8_t type, std::int64_t nowMs) {
    // A type with no settings reply queues nothing.
    if (auto dump = SettingsReply(type))
        Enqueue(std::move(*dump), nowMs);
}

void DeviceSim::InjectRaw(Bytes message, std::int64_t nowMs) {
    Enqueue(std::move(message), nowMs);
}

} // namespace devsim
