#include "controls/ITextControl.h"
#include "device/FileReader.h"
#include "device/FileRefusal.h"
#include "device/FileWriter.h"
#include "device/IRSlotImage.h"
#include "device/NameFromBytes.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/PresetExchangeFile.h"
#include "device/SlotFileName.h"
#include "platform/sys/Folders.h"
#include "platform/sys/StagedFile.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace omnar::panel_reach;

namespace {

constexpr int kSlotHighA = 53, kSlotLowA = 54, kSlotHighB = 55, kSlotLowB = 56;

std::string UserSlotPath(int n) {
    return sys::UserIRFolder() + omnar::SlotFileName(n);
}

int SlotOf(const std::array<int, omnar::kExchangeValueCount>& v, int high, int low) {
    return v[std::size_t(high)] * 128 + v[std::size_t(low)];
}

// Whether position A or B of the values plays a user IR, which only an image
// replaces; a factory IR overwrites nothing.
bool PlaysUserIR(const std::array<int, omnar::kExchangeValueCount>& v, bool a) {
    return v[std::size_t(a ? kIROnA : kIROnB)] >= 1 &&
           (a ? SlotOf(v, kSlotHighA, kSlotLowA) : SlotOf(v, kSlotHighB, kSlotLowB)) <
               omnar::kUserIRCount;
}

// A name as the file holds it, made plain as a typed name.
std::string PlainName(std::string_view stored) {
    return omnar::PlainNameFromBytes(stored.substr(0, stored.find('\0')), omnar::kExchangeNameSize,
                                     "Preset");
}

// Why the library's image of user IR n cannot go into an export; nothing when
// it can, and then the image is appended to the file.
std::optional<std::string> AppendUserImage(std::vector<uint8_t>& file, int n) {
    const std::string path = UserSlotPath(n);
    FileFault fault;
    const auto image = ReadWholeFile(path.c_str(), omnar::kExchangeImageSize, &fault);
    if (image && image->size() == omnar::kExchangeImageSize) {
        file.insert(file.end(), image->begin(), image->end());
        return std::nullopt;
    }
    // Missing or cut short: the pedal's image never reached the library whole.
    const bool notFetched = image || fault.problem == FileProblem::TooLarge ||
                            (fault.problem == FileProblem::CannotOpen && fault.error == ENOENT);
    if (notFetched)
        return std::string("the impulse response of this preset is not in the library yet.");
    const std::string why = fault.problem == FileProblem::NotRegular ? "not a regular file"
                            : fault.problem == FileProblem::CannotOpen && fault.error != 0
                                ? std::strerror(fault.error)
                                : "it could not be read whole";
    return "the library file " + path + " of its impulse response cannot be read: " + why + ".";
}

} // namespace

void OmnarControl::ExportPreset(VxString& path) {
    if (path.GetLength() == 0)
        return;
    omnar::ExchangeHeaderFields fields;
    for (int i = 0; i < int(omnar::kExchangeValueCount); ++i)
        fields.values[std::size_t(i)] = ParamInt(i);
    // A file name is bytes in any encoding: made plain as a typed name, so
    // nothing beyond ASCII reaches the name field or the pedal.
    const std::string name = omnar::PlainNameFromBytes(omnar::ExchangeNameFromPath(path.Get()),
                                                       omnar::kExchangeNameSize, "Preset");
    // The panel's values decide what the file says and carries: a header
    // never says another IR or on/off than the images and names it holds.
    // User IRs travel as images; factory IRs are on every pedal and travel
    // by number.
    const auto& v = fields.values;
    const std::string irNameA = v[kIROnA] >= 1 ? IRNameField(SlotOf(v, kSlotHighA, kSlotLowA)) : "";
    const std::string irNameB = v[kIROnB] >= 1 ? IRNameField(SlotOf(v, kSlotHighB, kSlotLowB)) : "";
    fields.name = name;
    fields.irNameA = irNameA;
    fields.irNameB = irNameB;
    const auto header = omnar::BuildExchangeHeader(fields);
    std::vector<uint8_t> file(header.begin(), header.end());
    // A header naming an IR whose image the file lacks would point the
    // importing slot at nothing: such a file is not written at all.
    for (const auto& [on, high, low] :
         {std::tuple{kIROnA, kSlotHighA, kSlotLowA}, std::tuple{kIROnB, kSlotHighB, kSlotLowB}}) {
        if (v[std::size_t(on)] < 1 || SlotOf(v, high, low) >= omnar::kUserIRCount)
            continue;
        if (const auto refusal = AppendUserImage(file, SlotOf(v, high, low))) {
            const std::string shown = path.Get();
            ShowMessage(
                ("Cannot export " + shown.substr(shown.rfind('/') + 1) + ": " + *refusal).c_str());
            return;
        }
    }
    sys::RemoveAbandonedTemporariesOf(path.Get());
    FileWriter writer;
    writer.Open(path.Get());
    if (writer.Descriptor() < 0) {
        ShowMessage(omnar::WriteFailureText(path.Get(), writer.Error()).c_str());
        return;
    }
    const bool accepted = writer.Write(file.data(), int32_t(file.size())) == int32_t(file.size());
    // A file not written whole keeps the old one and the preset counts as unsaved.
    if (!writer.Close() || !accepted) {
        ShowMessage(omnar::WriteFailureText(path.Get(), writer.Error()).c_str());
        return;
    }
    path.SetBounded(omnar::WithoutExtension(path.Get()).c_str());
    // The preset takes the file's name; the pedal takes it as a typed one, so
    // a store keeps the name the panel shows.
    const bool renamed = ControlText(kPresetNameTag) != name;
    SetControlText(kPresetNameTag, name.c_str());
    mPresetEdited = false;
    if (renamed)
        OnPresetNameEdited();
}

void OmnarControl::ImportPreset(VxString path) {
    mImportPath = path.Get();
    FileFault fault;
    auto bytes = ReadWholeFile(path.Get(), omnar::kExchangeFileMax, &fault);
    if (!bytes) {
        const std::string text =
            omnar::RefusalText(fault, path.Get(), "preset file", omnar::kExchangeFileMax);
        if (!text.empty()) {
            mPendingMessage = text;
            mMessagePending = true;
        }
        return;
    }
    mUserEditing = false;
    // The parsed file points into its bytes, which outlive a wait for the pedal.
    const auto file = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    omnar::ParsedExchange parsed = omnar::ParsePresetExchange(*file);
    auto& v = parsed.contents.values;
    if (parsed.verdict == omnar::ExchangeVerdict::Ok) {
        // The user slots follow the current preset: A in slot n, B in 128 + n.
        if (v[kSlotHighA] <= 1) {
            v[kSlotHighA] = 0;
            v[kSlotLowA] = mPresetNumber;
        }
        if (v[kSlotHighB] <= 1) {
            v[kSlotHighB] = 1;
            v[kSlotLowB] = mPresetNumber;
        }
        // Then clamped to their range, as every value is when applied.
        for (const int i : {kSlotHighA, kSlotLowA, kSlotHighB, kSlotLowB})
            v[std::size_t(i)] = std::clamp(v[std::size_t(i)], 0, 127);
        // A number past the factory IRs names no IR any pedal holds.
        if (SlotOf(v, kSlotHighA, kSlotLowA) >= omnar::kIRNumberCount ||
            SlotOf(v, kSlotHighB, kSlotLowB) >= omnar::kIRNumberCount)
            parsed.verdict = omnar::ExchangeVerdict::UnknownFormat;
    }
    if (parsed.verdict == omnar::ExchangeVerdict::UnknownFormat) {
        mPendingMessage = omnar::kUnknownFileFormat;
        mMessagePending = true;
        mUserEditing = true;
        return;
    }
    if (parsed.verdict == omnar::ExchangeVerdict::UnsupportedVersion) {
        ShowMessage("Unsupported file version. \nPlease update the Omnar Editor \nto the latest "
                    "version.");
        mUserEditing = true;
        return;
    }
    // Worked out once: the questions are about the images the import sends.
    const omnar::ExchangeUploads uploads =
        omnar::ImportUploads(parsed.contents, PlaysUserIR(v, true), PlaysUserIR(v, false));
    const int uploadA = uploads.a ? SlotOf(v, kSlotHighA, kSlotLowA) : -1;
    const int uploadB = uploads.b ? SlotOf(v, kSlotHighB, kSlotLowB) : -1;
    mUserEditing = true;
    // Each question runs the main loop: a sync started under it refuses the import.
    if (mPresetEdited &&
        !ImportAgreed("Current Preset not saved. \nContinue without saving?", "preset"))
        return;
    WhenIRsKnown({uploadA, uploadB}, "preset", [this, file, parsed, uploads, uploadA, uploadB] {
        // The overwrite question is about an IR the current preset plays
        // that the file's image replaces, unless the pedal said it is empty.
        const auto replacesPlayed = [this](int n) {
            const auto known = KnownIR(n);
            return n >= 0 && CurrentPresetPlays(n) && !(known && known->empty);
        };
        const int askedFor = replacesPlayed(uploadA)   ? uploadA
                             : replacesPlayed(uploadB) ? uploadB
                                                       : -1;
        mUserEditing = false;
        if ((askedFor < 0 || ImportAgreed("This operation will overwrite the currently selected "
                                          "User IR. \nContinue without saving?",
                                          "preset")) &&
            ConfirmReplacedIRs(uploadA, uploadB, askedFor, "preset"))
            ApplyImport(parsed, uploads);
        mUserEditing = true;
    });
}

void OmnarControl::ApplyImport(const omnar::ParsedExchange& parsed,
                               const omnar::ExchangeUploads& uploads) {
    // The last import's write, still unrefused, was taken; one still held
    // gives way to this import's.
    if (mImportWriteOpen || mImportWriteHeld)
        EndImportChain(true);
    const omnar::ExchangeContents& c = parsed.contents;
    const auto& v = c.values;
    const bool useA = v[kIROnA] >= 1;
    const bool useB = v[kIROnB] >= 1;
    const int slotA = SlotOf(v, kSlotHighA, kSlotLowA);
    const int slotB = SlotOf(v, kSlotHighB, kSlotLowB);
    // A user IR the file does not carry plays what the pedal holds under its
    // number: the preset keeps that IR's name, never the file's.
    const auto pedalName = [this](bool user, bool carried, int slot) {
        return user && !carried ? std::optional(HeldIRName(slot).value_or(IRNumberName(slot)))
                                : std::nullopt;
    };
    // One the file carries is named as the file names it, not as what it replaces.
    const auto fileName = [this](bool carried, int slot, std::string_view field) {
        const std::string name = PlainName(field);
        return carried && !name.empty() ? name : SlotIRName(slot, name);
    };
    const auto keptNameA = pedalName(PlaysUserIR(v, true), uploads.a.has_value(), slotA);
    const auto keptNameB = pedalName(PlaysUserIR(v, false), uploads.b.has_value(), slotB);
    PanelBeforeImport before = PanelNow();
    ApplyImportedValues(v);
    mPresetEdited = true;
    if (vx::ui::ICanvas* canvas = GetGraphics())
        if (auto* number =
                dynamic_cast<vx::ui::ITextControl*>(canvas->FindControlByTag(kPresetNumberTag)))
            number->SetTextColor(kPresetEditedColour);
    SetControlText(kPresetNameTag, PlainName(c.name).c_str());
    if (useA)
        NameSlotRow(true, keptNameA.value_or(fileName(uploads.a.has_value(), slotA, c.irNameA)));
    if (useB)
        NameSlotRow(false, keptNameB.value_or(fileName(uploads.b.has_value(), slotB, c.irNameB)));

    // A's image goes first; B's follows from the file once the pedal took A's.
    if (uploads.a) {
        mImportIRAPending = UploadImportedImage(*uploads.a, slotA);
        mImportIRBPending = mImportIRAPending && uploads.b.has_value();
    } else if (uploads.b) {
        mImportIRBPending = UploadImportedImage(*uploads.b, slotB);
    }
    // The values reach the pedal only once it took every image; the panel is
    // kept until then, and until the pedal had its chance to refuse them.
    mPanelBeforeImport.reset();
    if (mImportIRAPending || mImportIRBPending) {
        mPanelBeforeImport = std::move(before);
    } else if (!uploads.a && !uploads.b && mConnected) {
        mPanelBeforeImport = std::move(before);
        SendImportedPreset();
    }
}

void OmnarControl::ApplyImportedValues(const std::array<int, 74>& values) {
    for (int i = 0; i < int(values.size()); ++i) {
        const vx::IParam* param = GetParam(i);
        if (!param)
            continue;
        const int value = std::clamp(values[std::size_t(i)], int(param->Min()), int(param->Max()));
        mApplyingValues = true;
        mUserEditing = false;
        mDeviceValues[std::size_t(i)] = value;
        ApplyByte(i, value, false);
        mUserEditing = true;
        mApplyingValues = false;
    }
}

// True when the upload was armed; the slot file is written either way.
bool OmnarControl::UploadImportedImage(std::span<const uint8_t> image, int slot) {
    if (image.size() != omnar::kIRImageBytes)
        return false;
    const omnar::IRImageContents contents = omnar::ParseIRImage(
        std::span<const uint8_t, omnar::kIRImageBytes>(image.data(), omnar::kIRImageBytes));
    mIRGain = contents.gain;
    std::copy(contents.samples.begin(), contents.samples.end(), mIRSamples.begin());
    mIRUploadSlot = slot;
    Name name{};
    const omnar::IRNameField field =
        omnar::PaddedName(PlainName(std::string_view(contents.name.data(), contents.name.size())));
    std::copy(field.begin(), field.end(), name.begin());
    NormalizeAndPackIR(name, slot, true);
    return mIRUploadSending;
}

bool OmnarControl::AskOkCancel(const char* text) {
    vx::ui::ICanvas* canvas = GetGraphics();
    return !canvas || canvas->RunMessageBox(text, kBoxCaption, vx::ui::EMsgBoxButtons::OKCancel) !=
                          vx::ui::EMsgBoxResult::Cancel;
}
