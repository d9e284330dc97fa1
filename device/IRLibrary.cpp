#include "controls/IFreqResponseGraph.h"
#include "controls/ITextControl.h"
#include "device/FileReader.h"
#include "device/FileRefusal.h"
#include "device/FileWriter.h"
#include "device/IRRowText.h"
#include "device/IRSlotImage.h"
#include "device/NameText.h"
#include "device/OmnarControl.h"
#include "device/Packing.h"
#include "device/SlotFileName.h"
#include "device/WavReader.h"
#include "platform/sys/Folders.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstFactoryIR = OmnarControl::kUserIRCount;
constexpr int kLastUserIR = kFirstFactoryIR - 1;
constexpr int kFactoryIRCount = 8;
constexpr int kIRPage = 4;
constexpr int kUserIRLabelA = 74;
constexpr int kUserIRLabelB = 75;
constexpr int kFactoryLabelFirst = 68;
constexpr int kIRNumberHighB = 55;
constexpr int kIRNumberLowB = 56;

constexpr std::array<const char*, kFactoryIRCount> kFactoryWavNames = {
    "01-Quorbel",     "02-Hinglow",   "03-KL 8x10",  "04-Dunmo 2x15",
    "05-Ovaten 2x15", "06-Brel 4x10", "07-Tirn 12L", "08-Isle V30"};

std::string SlotFile(const std::string& folder, int fileIndex) {
    return folder + omnar::SlotFileName(fileIndex);
}

std::string UserIRPath(int n) {
    return SlotFile(sys::UserIRFolder(), n);
}

std::string FactoryIRPath(int n) {
    return SlotFile(sys::FactoryIRFolder(), n);
}

// The slot file of an IR number: user IRs by number, factory IRs by their low
// 7 bits. A number that names no IR has none, so that no caller writes over a
// factory IR's file (512 would be factory IR 0's).
std::string IRNumberPath(int n) {
    if (n < 0 || n >= OmnarControl::kIRNumberCount)
        return {};
    return n <= kLastUserIR ? UserIRPath(n) : FactoryIRPath(n & 0x7F);
}

// A whole slot image; empty unless the file is exactly one image long.
std::optional<omnar::IRImageBytes> ReadIRImage(const std::string& path) {
    FileReader reader;
    reader.Open(path.c_str());
    if (reader.Descriptor() < 0 || reader.GetSize() != int64_t(omnar::kIRImageBytes))
        return std::nullopt;
    omnar::IRImageBytes image;
    if (reader.Read(image.data(), int32_t(image.size())) != int32_t(image.size()))
        return std::nullopt;
    return image;
}

std::string ImageName(std::span<const uint8_t> image) {
    if (image.size() < omnar::kIRNameOffset + omnar::kIRNameBytes)
        return {};
    return omnar::NameFieldText(image.subspan(omnar::kIRNameOffset, omnar::kIRNameBytes));
}

// The name of IR number n's image in the library; nothing for an IR not in
// the library and for the blank name the pedal gives an empty one.
std::optional<std::string> KeptIRName(int n) {
    const auto image = ReadIRImage(IRNumberPath(n));
    if (!image)
        return std::nullopt;
    std::string name = ImageName(*image);
    return name.empty() ? std::nullopt : std::optional(std::move(name));
}

std::optional<std::string> KeptUserIRName(int n) {
    return n >= 0 && n <= kLastUserIR ? KeptIRName(n) : std::nullopt;
}

// The displayed name of user IR n: its image's name in the library, or the
// list's words for an image kept under a blank name, for the empty image and
// for an IR the library does not keep.
std::string UserIRName(int n) {
    const auto image = ReadIRImage(UserIRPath(n));
    if (!image || omnar::IsEmptyIRImage(*image))
        return omnar::EmptyRowText(n);
    const std::string name = ImageName(*image);
    return name.empty() ? omnar::UnnamedRowText(n) : omnar::ShownName(name);
}

// Copies a file under a temporary name and links it into place, so that a
// copy cut short never poses as the file and an existing one is never replaced.
void CopyIfMissing(const std::string& source, const std::string& target) {
    FileReader reader;
    reader.Open(source.c_str());
    if (reader.Descriptor() < 0)
        return;
    sys::StagedFile staged;
    if (!staged.Create(target, 0644))
        return;
    std::vector<uint8_t> block(65536);
    for (;;) {
        const int32_t got = reader.Read(block.data(), int32_t(block.size()));
        if (got <= 0)
            break;
        if (write(staged.Descriptor(), block.data(), std::size_t(got)) != got)
            return;
    }
    staged.Commit(sys::StagedFile::kKeepExisting);
}

} // namespace

void OmnarControl::SetControlText(int tag, const char* text) {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    if (auto* control = dynamic_cast<vx::ui::ITextControl*>(canvas->FindControlByTag(tag)))
        control->SetString(text);
}

void OmnarControl::InstallFactoryIRs() {
    InstallFactoryIRs(sys::ResourceFolder());
}

void OmnarControl::InstallFactoryIRs(const std::string& resourceFolder) {
    const std::string folder = sys::FactoryIRFolder();
    for (const char* name : kFactoryWavNames) {
        const std::string target = folder + name + ".wav";
        if (access(target.c_str(), F_OK) != 0)
            CopyIfMissing(resourceFolder + "irs/" + name + ".wav", target);
    }
}

std::optional<std::string> OmnarControl::LibraryIRName(int n) {
    return KeptUserIRName(n);
}

bool OmnarControl::UserIRFileExists(int n) {
    return ReadIRImage(UserIRPath(n)).has_value();
}

bool OmnarControl::FactoryIRFileExists(int n) {
    return ReadIRImage(FactoryIRPath(n)).has_value();
}

bool OmnarControl::IRNumberFileExists(int n) {
    return n >= 0 && n < kIRNumberCount && ReadIRImage(IRNumberPath(n)).has_value();
}

std::string OmnarControl::IRNumberName(int n) {
    if (n >= kFirstFactoryIR && n < kIRNumberCount)
        return mFactoryIRNames[std::size_t(n - kFirstFactoryIR) + 1];
    return n >= 0 && n < kUserIRCount ? UserIRName(n) : omnar::EmptyRowText(n);
}

// A preset's IR name field is only what the editor last wrote with the whole
// preset: the pedal keeps it when a digit of the IR's number changes, and
// leaves it blank often. What the pedal said or took in this connection,
// then the library's image (the one an export carries) name the IR; the
// field only where neither does, until the IR is fetched, and where it is
// blank too, a factory IR's name from the program's table.
std::string OmnarControl::SlotIRName(int n, const std::string& stored) {
    if (n >= 0 && n < kUserIRCount && mPedalIRs[std::size_t(n)] &&
        !mPedalIRs[std::size_t(n)]->name.empty())
        return omnar::ShownName(mPedalIRs[std::size_t(n)]->name);
    if (auto kept = KeptIRName(n))
        return omnar::ShownName(*kept);
    if (stored.find_first_not_of(' ') != std::string::npos || n < kFirstFactoryIR ||
        n >= kIRNumberCount)
        return omnar::ShownName(stored);
    return mFactoryIRNames[std::size_t(n - kFirstFactoryIR) + 1];
}

// A number that names no IR is never asked for: the pedal would send nothing.
bool OmnarControl::FetchMissingIR(int n) {
    if (n < 0 || n >= kIRNumberCount || mIRDumpAsked[std::size_t(n)] || IRNumberFileExists(n) ||
        UploadingIR(n))
        return false;
    SendIRDumpRequest(n);
    return true;
}

// Asked for once more, the IR is then left missing, still marked asked so
// that nothing asks for it again before a reconnect; B, which waits for A's
// dump, is asked for then.
void OmnarControl::AskAgainForUnsentIR() {
    const int n = std::exchange(mIRDumpAwaited, -1);
    if (n < 0 || n >= kIRNumberCount || IRNumberFileExists(n))
        return;
    if (n != mIRDumpRetriedSlot) {
        mIRDumpRetriedSlot = n;
        SendIRDumpRequest(n);
        return;
    }
    if (n != mUserIRNumberB && ParamInt(kIROnB) > 0)
        FetchMissingIR(mUserIRNumberB);
}

bool OmnarControl::LoadIRFile(const std::string& path) {
    const auto image = ReadIRImage(path);
    if (!image)
        return false;
    const omnar::IRImageContents contents = omnar::ParseIRImage(*image);
    mIRGain = contents.gain;
    std::copy(contents.samples.begin(), contents.samples.end(), mIRSamples.begin());
    return true;
}

void OmnarControl::LoadUserIR(int n) {
    LoadIRFile(UserIRPath(n));
}

void OmnarControl::LoadFactoryIR(int n) {
    LoadIRFile(FactoryIRPath(n));
}

void OmnarControl::LoadFactoryIRName(int n) {
    if (n < 0 || n >= kFactoryIRCount)
        return;
    if (const auto image = ReadIRImage(FactoryIRPath(n)))
        mFactoryIRNames[std::size_t(n) + 1] = ImageName(*image);
}

void OmnarControl::BuildIRNameList(int n) {
    if (n < 0 || n >= kIRNameCount)
        return;
    const std::string name = UserIRName(n);
    Name& entry = mIRNames[std::size_t(n)];
    entry.fill(0);
    std::copy_n(name.begin(), std::min(name.size(), entry.size() - 1), entry.begin());
}

// The list keeps names of the IRs it shows; the slot rows name every IR.
void OmnarControl::ShowReceivedIRName(int n) {
    if (n < 0 || n >= kIRNumberCount)
        return;
    if (n < kIRNameCount)
        BuildIRNameList(n);
    const std::string name = IRNumberName(n);
    if (ParamInt(kIROnA) > 0 && mUserIRNumberA == n)
        NameSlotRow(true, name);
    if (ParamInt(kIROnB) > 0 && mUserIRNumberB == n)
        NameSlotRow(false, name);
}

void OmnarControl::NameSlotRow(bool slotA, const std::string& name) {
    Name& shown = slotA ? mUserIRNameA : mUserIRNameB;
    shown.fill(0);
    std::copy_n(name.begin(), std::min(name.size(), shown.size() - 1), shown.begin());
    SetControlText(slotA ? kUserIRLabelA : kUserIRLabelB, shown.data());
}

void OmnarControl::ShowUserIROfSlot(bool slotA) {
    const int n = slotA ? mUserIRNumberA : mUserIRNumberB;
    SetControlText(slotA ? kUserIRLabelA : kUserIRLabelB, IRNumberName(n).c_str());
    // A preset being applied fetches its IRs once applied; the fetched IR
    // names the slot when it arrives.
    if (mConnected && !mApplyingValues)
        FetchMissingIR(n);
}

void OmnarControl::ShowUserIRName(int n) {
    SetControlText(n % 2 == 0 ? kUserIRLabelA : kUserIRLabelB, UserIRName(n).c_str());
}

void OmnarControl::LoadIRPosition(int position) {
    if (position < 1 || position > 8)
        return;
    if (position >= 7) {
        const bool userA = position == 7;
        if (ParamInt(userA ? kIROnA : kIROnB) > 0) {
            const int number = userA ? mUserIRNumberA : mUserIRNumberB;
            if (number >= 0 && number < kIRNumberCount)
                LoadIRFile(IRNumberPath(number));
            return;
        }
    }
    const int factory = position - 1;
    if (FactoryIRFileExists(factory))
        LoadFactoryIR(factory);
    else
        ReadWavFile(VxString(
            (sys::FactoryIRFolder() + kFactoryWavNames[std::size_t(factory)] + ".wav").c_str()));
}

void OmnarControl::SelectIRSlot(int value) {
    const auto setImpulse = [this] {
        std::fill(mIRSamples.begin(), mIRSamples.end(), 0.0);
        mIRSamples[0] = 1.0;
    };
    const float p = std::floor(float(value) / 127.f * 80.f) / 10.f;
    setImpulse();
    if (p > 0.f) {
        const int c = int(std::floor(p));
        const int d = int(std::ceil(p));
        LoadIRPosition(c);
        if (d != c) {
            const std::vector<double> lower = mIRSamples;
            setImpulse();
            LoadIRPosition(d);
            for (std::size_t i = 0; i < mIRSamples.size(); ++i)
                mIRSamples[i] = lower[i] * (double(d) - p) + mIRSamples[i] * (p - double(c));
        }
    }
    if (!GetGraphics())
        return;
    if (mCurrentPage != kIRPage && !mApplyingValues)
        ShowIR();
    if (mIRDisplay)
        mIRDisplay->ProcessBlock(mIRSamples.data());
}

bool OmnarControl::ReadWavFile(const VxString& path, FileFault* fault) {
    FileFault ignored;
    FileFault& why = fault ? *fault : ignored;
    why = {FileProblem::CannotOpen, ENOENT};
    if (path.GetLength() == 0)
        return false;
    FileReader reader;
    reader.Open(path.Get());
    why = {reader.Problem(), reader.OpenError()};
    if (reader.Descriptor() < 0)
        return false;
    if (omnar::ReadWav(reader, mIRSampleRate, mIRSamples))
        return true;
    why.problem = FileProblem::WrongKind;
    return false;
}

bool OmnarControl::ReadChosenWav(const VxString& path) {
    FileFault fault;
    if (ReadWavFile(path, &fault))
        return true;
    const std::string text = omnar::RefusalText(fault, path.Get(), "WAV file", 0);
    if (vx::ui::ICanvas* canvas = GetGraphics(); canvas && !text.empty())
        canvas->RunMessageBox(text.c_str(), "ERROR!", vx::ui::EMsgBoxButtons::OK);
    return false;
}

void OmnarControl::LoadWavIR() {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (canvas) {
        VxString fileName(mLastWavPath.c_str());
        VxString folder;
        canvas->RunFileDialog(fileName, folder, vx::ui::EFileAction::Open, "wav");
        if (fileName.GetLength() > 0) {
            mLastWavPath = fileName.Get();
            // The main loop went on under the chooser: a sync may have
            // started, or a fetch of the editor's own, which the import
            // waits for. The WAV is read then: the fetch shows its IR.
            ImportAfterOwnFetch("impulse response", [this, n = mIRUploadSlot, path = mLastWavPath] {
                mLastWavPath = path;
                if (ReadChosenWav(VxString(path.c_str())))
                    UploadWavWhenAgreed(n, true, nullptr);
            });
        }
    }
    mIRImportBusy = false;
}

// The WAV's samples and name are kept for the answer: a dump that tells what
// the IR holds loads its own samples into the display's.
void OmnarControl::UploadWavWhenAgreed(int n, bool ask, std::function<void()> assign) {
    WhenIRsKnown(
        {ask ? n : -1}, "impulse response",
        [this, n, ask, samples = mIRSamples, wav = mLastWavPath, assign = std::move(assign)] {
            if (ask && !ConfirmReplacedIRs(n, -1, -1, "impulse response"))
                return;
            mIRSamples = samples;
            mLastWavPath = wav;
            mIRImportBusy = true;
            mIRUploadSlot = n;
            if (assign)
                assign();
            StoreWavIR(n);
            mIRImportBusy = false;
        });
}

void OmnarControl::StoreWavIR(int irNumber) {
    Name name{};
    const omnar::IRNameField field = omnar::PaddedName(omnar::IRNameFromPath(mLastWavPath));
    std::copy(field.begin(), field.end(), name.begin());
    NormalizeAndPackIR(name, irNumber, true);
}

void OmnarControl::NormalizeAndPackIR(Name& name, int irNumber, bool upload) {
    mIRGain = omnar::NormalizingGain(mIRSamples);
    omnar::IRNameField field;
    std::copy_n(name.begin(), field.size(), field.begin());
    const omnar::IRImageBytes image = omnar::BuildIRImage(mIRSamples, field, mIRGain);
    // An image meant for the pedal waits for its acceptance: a library file of
    // an IR the pedal refused or never got would keep it from being fetched.
    mStagedIRImage.clear();
    mStagedIRNumber = -1;
    if (!upload) {
        const std::string path = IRNumberPath(irNumber);
        if (const int error = WriteLibraryFile(path, image))
            ReportWriteFailure(path, error);
    }

    // A prepared or running firmware transfer owns the transfer buffer.
    if (upload && !mFirmwarePrepared && !mFirmwareSending) {
        const std::vector<uint8_t> packed = omnar::Pack8To7(image);
        std::fill(mTransferBuffer.begin(), mTransferBuffer.end(), 0);
        std::copy(packed.begin(), packed.end(), mTransferBuffer.begin());
        mTransferSize = mTransferRemaining = int32_t(packed.size());
        mTransferPos = 0;
        const auto check = omnar::TransferCheck(packed);
        mTransferCheckHi = check[0];
        mTransferCheckLo = check[1];
        if (mConnected) {
            mIRUploadSending = true;
            mStagedIRImage.assign(image.begin(), image.end());
            mStagedIRNumber = irNumber;
        }
    }

    name[name.size() - 1] = 0;
    const std::string trimmed = omnar::TrimmedName(std::span(name.data(), omnar::kIRNameBytes));
    std::fill(name.begin() + std::ptrdiff_t(trimmed.size()), name.end(), 0);

    // An upload names its slot only once the pedal took it.
    if (!mStagedIRImage.empty())
        return;
    const bool focused =
        (mUserIRFocusA || mUserIRFocusB) && mIRUploadSlot >= 0 && mIRUploadSlot < kIRNameCount;
    const bool factory = irNumber >= kFirstFactoryIR && (irNumber & 0x7F) < kFactoryIRCount;
    const int label = focused ? (mUserIRFocusA ? kUserIRLabelA : kUserIRLabelB)
                              : (factory ? kFactoryLabelFirst + (irNumber & 0x7F) : -1);
    vx::ui::ITextControl* row = focused ? mIRListRows[std::size_t(mIRUploadSlot % 32)] : nullptr;
    if (focused) {
        mIRNames[std::size_t(mIRUploadSlot)] = name;
        if (row)
            row->SetString(name.data());
    }
    if (label >= 0)
        SetControlText(label, name.data());
}

bool OmnarControl::UploadingIR(int n) const {
    return !mStagedIRImage.empty() && mStagedIRNumber == n;
}

void OmnarControl::DropStagedIR() {
    mStagedIRImage.clear();
    mStagedIRNumber = -1;
}

// No verdict came: the pedal may hold the new IR or the old one. Its library
// file goes, so the IR is fetched again when next played instead of standing
// for one the pedal may no longer hold.
void OmnarControl::ForgetUnconfirmedIR() {
    const int n = mStagedIRNumber;
    if (mStagedIRImage.empty() || n < 0)
        return;
    if (n < kUserIRCount)
        mPedalIRs[std::size_t(n)].reset();
    const std::string path = IRNumberPath(n);
    if (std::remove(path.c_str()) == 0 || errno == ENOENT)
        return;
    const int error = errno;
    const std::string text = "The library file\n" + path +
                             "\ncould not be removed: " + std::strerror(error) +
                             ".\nRebuild Local Library to fetch the pedal's IR again.";
    ShowMessage(text.c_str());
}

void OmnarControl::ShowAcceptedIRName(int n) {
    if (n < 0 || n >= kUserIRCount)
        return;
    ShowReceivedIRName(n);
    const std::string text = IRNumberName(n);
    Name name{};
    std::copy_n(text.begin(), std::min(text.size(), name.size() - 1), name.begin());
    if (vx::ui::ITextControl* row = mIRListRows[std::size_t(n % 32)];
        row && n < kIRNameCount && mIRListPage == n / 32)
        row->SetString(name.data());
    if (mUserIRNumberA == n)
        mUserIRNameA = name;
    if (mUserIRNumberB == n)
        mUserIRNameB = name;
}

bool OmnarControl::IRUploadUnderWay() const {
    return mIRUploadSending || mAwaited == Awaited::UploadReady ||
           mAwaited == Awaited::UploadResult;
}

bool OmnarControl::PedalTakesImport(const char* what) {
    const std::string refused = "The " + std::string(what) + " was not imported";
    if (!mConnected) {
        RefuseForNoPedal(refused);
        return false;
    }
    return PedalFreeFor(refused);
}

bool OmnarControl::ReceivedIRIsWhole() const {
    const unsigned check = unsigned(mIRReceive.CheckHigh()) << 7 | mIRReceive.CheckLow();
    return mIRReceive.Image().size() == omnar::kIRImageBytes &&
           mIRReceive.Expected() == omnar::kIRImageBytes && !mIRReceive.Overflowed() &&
           mIRReceive.RunningSum() == check;
}

bool OmnarControl::SaveReceivedIR(int irNumber) {
    if (!ReceivedIRIsWhole())
        return false;
    const auto received = mIRReceive.Image();
    // Said by the pedal, whatever becomes of the library's copy.
    if (irNumber < kFirstFactoryIR)
        LearnPedalIR(irNumber, {ImageName(received), omnar::IsEmptyIRImage(received)});
    const std::string path = IRNumberPath(irNumber);
    if (const int error = WriteLibraryFile(path, received)) {
        ReportWriteFailure(path, error);
        return false;
    }
    if (irNumber >= kFirstFactoryIR)
        LoadFactoryIRName(irNumber & 0x7F);
    return true;
}

void OmnarControl::CommitStagedIR() {
    if (mStagedIRImage.empty())
        return;
    const int number = mStagedIRNumber;
    const std::string path = IRNumberPath(number);
    const int error = WriteLibraryFile(path, mStagedIRImage);
    LearnPedalIR(number, {ImageName(mStagedIRImage), omnar::IsEmptyIRImage(mStagedIRImage)});
    mStagedIRImage.clear();
    mStagedIRNumber = -1;
    if (error != 0)
        ReportWriteFailure(path, error);
    else if (number >= kFirstFactoryIR)
        LoadFactoryIRName(number & 0x7F);
    else
        ShowAcceptedIRName(number);
}

std::string OmnarControl::ReadPresetFileIR(const VxString& path) {
    FileReader reader;
    reader.Open(path.Get());
    if (reader.Descriptor() < 0)
        return std::strerror(reader.OpenError());
    const int64_t size = reader.GetSize();
    const int64_t offset = size == 2698 ? 262 : (size == 5134 ? 2698 : -1);
    omnar::IRImageBytes image;
    if (offset < 0 || reader.SetPosition(offset) != 0 ||
        reader.Read(image.data(), int32_t(image.size())) != int32_t(image.size()))
        return "it was changed since it was chosen";
    const omnar::IRImageContents contents = omnar::ParseIRImage(image);
    mIRGain = contents.gain;
    std::copy(contents.samples.begin(), contents.samples.end(), mIRSamples.begin());
    mIRUploadSlot = ParamInt(kIRNumberHighB) * 128 + ParamInt(kIRNumberLowB);
    Name name{};
    std::copy(contents.name.begin(), contents.name.end(), name.begin());
    NormalizeAndPackIR(name, mIRUploadSlot, true);
    return {};
}
