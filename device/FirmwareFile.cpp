#include "device/BankFormat.h"
#include "device/DeviceMessage.h"
#include "device/FileReader.h"
#include "device/FileRefusal.h"
#include "device/OmnarControl.h"
#include "device/Packing.h"
#include "device/TransferMessages.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <optional>

namespace {

// The older path's block image: 64-byte source lines packed into 74 bytes.
constexpr int kBlockSourceLine = 64;
constexpr int kBlockPackedLine = 74;
constexpr int kBlockBytes = 1024;
constexpr int kLinesPerBlock = kBlockBytes / kBlockSourceLine;
// Files above this many bytes need more lines than the block buffer holds.
constexpr int64_t kBlockImageMax = 56320;
constexpr uint8_t kBlockEntryCode[] = {0x00, 0x00, 0x00, 0x00};

} // namespace

void OmnarControl::PrepareFirmwareTransfer(const VxString& path) {
    if (const auto packed = ReadFirmwareImage(path))
        SendFirmwareImage(*packed);
}

std::optional<std::vector<uint8_t>> OmnarControl::ReadFirmwareImage(const VxString& path) {
    FileFault fault;
    const auto file = ReadWholeFile(path.Get(), int64_t(omnar::kFirmwareFileMax), &fault);
    auto packed = file ? omnar::PackFirmwareFile(*file) : std::nullopt;
    if (packed && packed->size() <= mTransferBuffer.size())
        return packed;
    // An empty or too short image is no firmware.
    if (file)
        fault.problem = FileProblem::WrongKind;
    if (const std::string text =
            omnar::RefusalText(fault, path.Get(), "firmware file", omnar::kFirmwareFileMax);
        !text.empty())
        ShowMessage(text.c_str());
    return std::nullopt;
}

void OmnarControl::SendFirmwareImage(const std::vector<uint8_t>& packed) {
    std::fill(mTransferBuffer.begin(), mTransferBuffer.end(), 0);
    std::copy(packed.begin(), packed.end(), mTransferBuffer.begin());
    mTransferSize = mTransferRemaining = int32_t(packed.size());
    mTransferPos = 0;
    const auto check = omnar::TransferCheck(packed);
    mTransferCheckHi = check[0];
    mTransferCheckLo = check[1];
    // An IR upload now leaves the buffer alone until the loader answers.
    mIRUploadSending = false;
    // The loader answers no dump: a wait for one must not end the update.
    mDumpWaitArmed = false;
    mFirmwarePrepared = true;
    mLoaderWitness.Enter(mIdentitySerial.value_or(mPedalSerial.value_or("")));
    if (!Send(omnar::BuildFirmwareEnter(), true)) {
        // Refused, nothing went: no loader answers, and none is waited for.
        mFirmwarePrepared = false;
        const char* why = omnar::PedalGate::Refusal(omnar::PedalGate::Kind::Loader, GateLink(true));
        ShowMessage((std::string("The firmware was not updated: ") +
                     (why ? why : "the MIDI port did not take it") + ".")
                        .c_str());
        return;
    }
    Await(Awaited::LoaderReady);
}

void OmnarControl::FirmwareUpdate(VxString path) {
    std::fill(mFirmwareBlockBuffer.begin(), mFirmwareBlockBuffer.end(), 0);
    const auto file = ReadWholeFile(path.Get(), kBlockImageMax);
    if (!file)
        return;
    const int n = int(file->size());
    const int blocks = (n + kBlockBytes - 1) / kBlockBytes;
    mFirmwareLineCount = kLinesPerBlock * blocks;
    mFirmwareBlockCount = 4 * blocks + 1;
    for (int line = 0; line < mFirmwareLineCount; ++line) {
        const auto start = mFirmwareBlockBuffer.begin() + line * kBlockPackedLine;
        std::fill(start, start + kBlockPackedLine - 1, 0x7F);
        start[kBlockPackedLine - 1] = 0x40;
    }
    for (int at = 0, line = 0; at < n; at += kBlockSourceLine, ++line) {
        const int count = std::min(kBlockSourceLine, n - at);
        std::vector<uint8_t> packed =
            omnar::Pack8To7(std::span(file->data() + at, std::size_t(count)));
        // The packer's closing byte belongs to no group of a whole line.
        packed.resize(std::size_t((count * 8 + 6) / 7));
        std::copy(packed.begin(), packed.end(),
                  mFirmwareBlockBuffer.begin() + line * kBlockPackedLine);
    }
    const uint8_t entry[] = {0xF0,
                             0x00,
                             0x21,
                             0x11,
                             0x01,
                             0x70,
                             kBlockEntryCode[0],
                             kBlockEntryCode[1],
                             kBlockEntryCode[2],
                             kBlockEntryCode[3],
                             uint8_t(blocks & 0x7F),
                             0xF7};
    // Refused, the loader was never entered: no block may follow.
    if (std::string why; !SendTransferWrite(entry, why)) {
        ShowMessage(("The firmware was not updated: " + why + ".").c_str());
        return;
    }
    mFirmwareBlocksReady = true;
    mFirmwareBlockIndex = 0;
    ShowGroup("firmwarecontrols", true);
    EnableGroup("fwupdatecontrols", false);
}
