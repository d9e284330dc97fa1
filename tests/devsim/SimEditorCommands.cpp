// The pedal's answers to the editor's group-05 commands other than IR transfers.

#include "tests/devsim/DeviceSim.h"

#include <algorithm>

namespace devsim {

namespace {

// Parameter IDs 0x12 and 0x13 are not preset values: a change to the first stores the edit buffer
// into a slot, and a change to the second picks the knob bank.
constexpr std::uint8_t kStoreId = 0x12;
constexpr std::uint8_t kKnobBankId = 0x13;
// Changes to these two IDs are stored in the edit buffer and also get a '_' short reply.
constexpr std::uint8_t kIRNumberHighIdA = 0x39;
constexpr std::uint8_t kIRNumberHighIdB = 0x3B;
// A globals value at data byte 6 that leaves the current value in place.
constexpr std::uint8_t kKeepPotDisplay = 2;
// IR names come 8 to a block. Block 32 holds the factory IR names; a lower block k-th name is the
// IR numbered block * 8 + k.
constexpr int kNamesPerBlock = 8;
constexpr int kFactoryNamesBlock = 32;

ByteView DumpData(ByteView m) {
    return m.subspan(kDumpDataOffset, kDumpDataSize);
}

// The check digits of the sum of the data bytes are compared with message bytes 264 and 265.
bool DumpCheckOk(ByteView m) {
    const auto check = CheckDigits(SumOf(DumpData(m)));
    return m[264] == check[0] && m[265] == check[1];
}

// Copies data into the front of a new image; every caller passes DumpData, which is kDumpDataSize
// bytes long.
PresetImage ToImage(ByteView data) {
    PresetImage image;
    std::copy(data.begin(), data.end(), image.begin());
    return image;
}

} // namespace

Bytes DeviceSim::PresetReply(int slot) const {
    // Preset dumps always carry 0C; only the settings replies carry the version.
    return BuildDump(0x41, kProtocolVersion, static_cast<std::uint8_t>(slot), mState.presets[slot]);
}

// A bad checksum changes nothing and sends nothing. A good dump replaces the edit buffer, also
// without a reply.
DeviceSim::Outcome DeviceSim::OnEditBufferDump(ByteView m) {
    if (!DumpCheckOk(m)) {
        return {{}, "ignored: bad checksum"};
    }
    mState.editBuffer = ToImage(DumpData(m));
    return {{}, "edit buffer replaced"};
}

// The slot comes from byte 7. Selecting reloads the edit buffer from that slot, dropping unsaved
// edits, and the reply is that slot's dump.
DeviceSim::Outcome DeviceSim::OnPresetSelect(ByteView m) {
    mState.currentSlot = m[7];
    mState.editBuffer = mState.presets[mState.currentSlot];
    return {{PresetReply(mState.currentSlot)}, {}};
}

DeviceSim::Outcome DeviceSim::OnParamChange(ByteView m) {
    const std::uint8_t id = m[7];
    const std::uint8_t value = m[8];
    // For the store ID, the value is the target slot: the edit buffer is copied there, that slot
    // becomes current, and its dump is sent back.
    if (id == kStoreId) {
        mState.presets[value] = mState.editBuffer;
        mState.currentSlot = value;
        return {{PresetReply(value)}, "stored"};
    }
    if (id == kKnobBankId) {
        // Any nonzero value selects bank B.
        mState.knobBankB = value > 0;
        return {{}, "knob bank set"};
    }
    // IDs 16 and 17 land in extraParams[0] and [1] with no reply and no note.
    if (id == 16 || id == 17) {
        mState.extraParams[id - 16] = value;
        return {};
    }
    // Device ids 0..15 and 20..77 are the preset values 0..15 and 16..73.
    if (id > 77) {
        return {{}, "ignored: unknown parameter id"};
    }
    // IDs 18 and 19 were handled above, so IDs 16 to 19 leave a gap of four. ID 20 writes value
    // index 16, ID 77 writes index 73, and ID 0x39 (57) writes index 53.
    const int index = id < 16 ? id : id - 4;
    mState.editBuffer[kPresetValuesOffset + index] = value;
    if (id == kIRNumberHighIdA || id == kIRNumberHighIdB) {
        return {{BuildShortReply('_')}, {}};
    }
    return {};
}

DeviceSim::Outcome DeviceSim::OnSettingsDump(ByteView m) {
    if (!DumpCheckOk(m)) {
        return {{}, "ignored: bad checksum"};
    }
    const ByteView d = DumpData(m);
    // The settings type is byte 7: 0 is globals, 1 the CC table and 2 the program map. Only these
    // three are writable.
    switch (m[7]) {
    case 0: {
        // Saved before the copy so that a data byte 6 equal to kKeepPotDisplay can put the old
        // value back: an old value of 1 with an incoming 2 stays 1.
        const std::uint8_t keptPotDisplay = mState.globals[6];
        // d1..d13, d16 and d17 are settings; the reserved bytes stay as they are.
        std::copy(d.begin() + 1, d.begin() + 14, mState.globals.begin() + 1);
        std::copy(d.begin() + 16, d.begin() + 18, mState.globals.begin() + 16);
        if (d[6] == kKeepPotDisplay) {
            mState.globals[6] = keptPotDisplay;
        }
        // Whether a globals write gets its 'W' depends on the option; CC table and program map
        // writes always get one.
        if (!mOptions.ackGlobalsWrite) {
            return {};
        }
        break;
    }
    case 1:
        // Only as many leading data bytes as the table holds are taken; the rest of the dump is
        // ignored.
        std::copy_n(d.begin(), mState.ccTable.size(), mState.ccTable.begin());
        break;
    case 2:
        std::copy_n(d.begin(), mState.programMap.size(), mState.programMap.begin());
        break;
    default:
        return {{}, "ignored: settings type not writable"};
    }
    return {{BuildShortReply('W')}, {}};
}

std::optional<Bytes> DeviceSim::SettingsReply(std::uint8_t type) const {
    // Starts all zero, so any byte a type does not fill goes out as zero.
    PresetImage data{};
    switch (type) {
    case 0:
        data = mState.globals;
        // Byte 0 of the globals reply is the current slot, not the stored globals byte.
        data[0] = static_cast<std::uint8_t>(mState.currentSlot);
        break;
    case 1:
        std::copy(mState.ccTable.begin(), mState.ccTable.end(), data.begin());
        break;
    case 2:
        std::copy(mState.programMap.begin(), mState.programMap.end(), data.begin());
        break;
    case 3:
        // Two check bytes per preset: slot k at 2k and 2k + 1.
        for (int slot = 0; slot < kPresetCount; ++slot) {
            const auto check = PresetCheck(mState.presets[slot]);
            data[2 * slot] = check[0];
            data[2 * slot + 1] = check[1];
        }
        break;
    case 0x0F: {
        const auto serial = TextField(mState.serial);
        // The serial fills the last kTextFieldSize bytes of the data; everything before it stays
        // zero.
        std::copy(serial.begin(), serial.end(), data.end() - kTextFieldSize);
        break;
    }
    default:
        return std::nullopt;
    }
    return BuildDump(0x52, mState.versionByte, type, data);
}

DeviceSim::Outcome DeviceSim::OnSettingsRequest(ByteView m) {
    if (auto reply = SettingsReply(m[7]))
        return {{std::move(*reply)}, {}};
    return {{}, "ignored: unknown settings type"};
}

DeviceSim::Outcome DeviceSim::OnFactoryReset(ByteView m) {
    // 0 resets everything, 1 only the presets and 2 only the settings tables. Only 0 also returns
    // to slot 0 and bank A and clears the extra parameters.
    const std::uint8_t what = m[7];
    if (what > 2) {
        return {{}, "ignored: unknown reset"};
    }
    const SimState fresh = FactoryState();
    if (what == 0 || what == 1) {
        mState.presets = fresh.presets;
    }
    if (what == 0 || what == 2) {
        mState.globals = fresh.globals;
        mState.ccTable = fresh.ccTable;
        mState.programMap = fresh.programMap;
    }
    if (what == 0) {
        mState.currentSlot = 0;
        mState.knobBankB = false;
        mState.extraParams = {};
    }
    // Done for every reset kind, so even a settings-only reset drops unsaved edits in favour of
    // the current slot's stored preset.
    mState.editBuffer = mState.presets[mState.currentSlot];
    return {{BuildShortReply('W')}, {}};
}

DeviceSim::Outcome DeviceSim::OnPresetWrite(ByteView m) {
    // A bad checksum gets the 'r' refusal and stores nothing; a stored write gets 'q'.
    if (!DumpCheckOk(m)) {
        return {{BuildShortReply('r')}, "refused: bad checksum"};
    }
    const int slot = m[7];
    mState.presets[slot] = ToImage(DumpData(m));
    // Writing the current slot also refreshes the edit buffer, which drops any unsaved edits.
    if (slot == mState.currentSlot) {
        mState.editBuffer = mState.presets[slot];
    }
    return {{BuildShortReply('q')}, {}};
}

DeviceSim::Outcome DeviceSim::OnIRNamesRequest(ByteView m) {
    const int block = m[7];
    PresetImage data;
    // Spaces fill the name of any missing IR, and every name in a block above 32.
    data.fill(' ');
    for (int k = 0; k < kNamesPerBlock; ++k) {
        const IRImage* image = nullptr;
        if (block < kFactoryNamesBlock) {
            // For example, block 2 with k = 3 asks FindIR for IR 19; an empty user slot gives no
            // name.
            image = FindIR(block * kNamesPerBlock + k);
        } else if (block == kFactoryNamesBlock) {
            image = &mState.factoryIRs[k];
        }
        // A SysEx data byte carries 7 bits: the block has each name byte's low seven.
        if (image) {
            std::transform(image->begin() + kIRNameOffset,
                           image->begin() + kIRNameOffset + kTextFieldSize,
                           data.begin() + k * kTextFieldSize,
                           [](std::uint8_t b) { return std::uint8_t(b & 0x7F); });
        }
    }
    return {{BuildDump(0x6B, kProtocolVersion, static_cast<std::uint8_t>(block), data)}, {}};
}

DeviceSim::Outcome DeviceSim::OnIRDumpRequest(ByteView m) {
    // The IR number arrives as two 7-bit bytes, high first: 1 and 5 give 133.
    const int number = m[7] * 128 + m[8];
    // Only numbers at or past the end of the factory range go unanswered. Any lower number that
    // FindIR finds no image for is answered with a blank image and a note.
    if (number >= kFactoryIRFirst + kFactoryIRCount) {
        return {{}, "ignored: no such IR"};
    }
    const IRImage* image = FindIR(number);
    const IRImage blank = BlankIRImage();
    return {BuildIRDump(number, image ? *image : blank), image ? "" : "empty slot: blank image"};
}

// User IRs are optional slots numbered from 0, and factory IRs sit at kFactoryIRFirst onward. Any
// other number, including a negative one, gives nullptr.
const IRImage* DeviceSim::FindIR(int number) const {
    if (number >= 0 && number < kUserIRCount) {
        const auto& slot = mState.userIRs[number];
        return slot ? &*slot : nullptr;
    }
    if (number >= kFactoryIRFirst && number < kFactoryIRFirst + kFactoryIRCount) {
        return &mState.factoryIRs[number - kFactoryIRFirst];
    }
    return nullptr;
}

} // namespace devsim
