#include "device/DeviceMessage.h"
#include "device/FileReader.h"
#include "device/IRSlotImage.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/ParamValues.h"
#include "device/SlotFileName.h"
#include "platform/sys/Folders.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace omnar::panel_reach;

namespace {

// Where a stored preset keeps its values and the names of the IRs it plays.
constexpr std::size_t kStoredValuesAt = 34;
constexpr int kNamedUserIRs = omnar::kIRNamesPerBlock * omnar::kFactoryNamesBlock;
// The pedal's reply deadline, in transfer ticks.
constexpr int kIRLookupTicks = 30;

struct IRPosition {
    int on, high, low;
    std::size_t nameAt;
};
constexpr IRPosition kIRPositions[] = {{kIROnA, 53, 54, 192}, {kIROnB, 55, 56, 224}};

// Whether preset values (the panel's or a stored preset's) play user IR n on the position.
bool PlaysOn(const auto& values, const IRPosition& p, int n) {
    return values[std::size_t(p.on)] >= 1 &&
           values[std::size_t(p.high)] * 128 + values[std::size_t(p.low)] == n;
}

// The name under which the library's copy of a stored preset plays user IR
// n; nothing when it plays it on neither position, or under a blank name.
std::optional<std::string> NameStoredPresetPlays(int slot, int n) {
    const auto bytes = ReadWholeFile((sys::PresetsFolder() + omnar::SlotFileName(slot)).c_str(),
                                     omnar::kDumpDataSize);
    if (!bytes || bytes->size() != std::size_t(omnar::kDumpDataSize))
        return std::nullopt;
    const std::span<const uint8_t> values(bytes->data() + kStoredValuesAt,
                                          std::size_t(omnar::kPresetValueCount));
    for (const IRPosition& p : kIRPositions) {
        if (!PlaysOn(values, p, n))
            continue;
        const std::string played = omnar::TrimmedName(std::span(
            reinterpret_cast<const char*>(bytes->data()) + p.nameAt, omnar::kIRNameBytes));
        if (!played.empty())
            return played;
    }
    return std::nullopt;
}

} // namespace

bool OmnarControl::CurrentPresetPlays(int n) const {
    return PlaysOn(mDeviceValues, kIRPositions[0], n) || PlaysOn(mDeviceValues, kIRPositions[1], n);
}

// The pedal's words for what user IR n holds, as far as the editor has them:
// what the pedal said or took in this connection, the image the library
// keeps, the name the pedal gave the current preset's IR, or the one a stored
// preset plays it under. Blank: the pedal said it is empty.
std::optional<std::string> OmnarControl::KnownIRName(int n) {
    if (n < 0 || n >= kUserIRCount)
        return std::string();
    // Newer than any stored preset's field, which may name an image replaced since.
    if (const auto& told = mPedalIRNames[std::size_t(n)])
        return told;
    if (auto kept = LibraryIRName(n))
        return kept;
    // The pedal names an empty IR with blanks.
    for (const auto& [p, reported] :
         {std::pair{kIRPositions[0], &mUserIRNameA}, std::pair{kIRPositions[1], &mUserIRNameB}}) {
        std::string name = omnar::TrimmedName(std::span<const char>(*reported));
        if (PlaysOn(mDeviceValues, p, n) && !name.empty())
            return name;
    }
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (auto played = NameStoredPresetPlays(slot, n))
            return played;
    return std::nullopt;
}

std::optional<std::string> OmnarControl::HeldIRName(int n) {
    auto known = KnownIRName(n);
    return known && !known->empty() ? known : std::nullopt;
}

void OmnarControl::LearnPedalIRName(int n, std::string name) {
    if (n >= 0 && n < kUserIRCount)
        mPedalIRNames[std::size_t(n)] = std::move(name);
}

// An image an import uploads replaces what the user IR holds: asked about
// unless the overwrite question already was, for the IR it meant, which the
// current preset plays. False on Cancel, or once a sync started under a
// question.
bool OmnarControl::ConfirmReplacedIRs(int a, int b, int askedFor, const char* what) {
    for (const int n : {a, b == a ? -1 : b}) {
        if (n < 0 || n == askedFor)
            continue;
        const auto held = HeldIRName(n);
        if (!held)
            continue;
        // Numbered from 1, as the library's files are.
        const std::string text = "This file's impulse response goes to User IR " +
                                 std::to_string(n + 1) + ", which holds \"" + *held +
                                 "\". \nReplace it?";
        if (!ImportAgreed(text.c_str(), what))
            return false;
    }
    return true;
}

// The pedal that answers first says who it is: its user IRs are the ones
// the questions are about.
void OmnarControl::WhenIRsKnown(std::vector<int> irs, const char* what,
                                std::function<void()> then) {
    AskWhoAnswers(std::string("The ") + what + " was not imported",
                  [this, irs = std::move(irs), what, then = std::move(then)]() mutable {
                      LookUpIRs(std::move(irs), what, std::move(then));
                  });
}

// Without a pedal nothing is uploaded, so nothing is replaced.
void OmnarControl::LookUpIRs(std::vector<int> irs, const char* what, std::function<void()> then) {
    const auto unknown = std::find_if(irs.begin(), irs.end(), [this](int n) {
        return n >= 0 && n < kUserIRCount && mConnected && !KnownIRName(n);
    });
    if (unknown == irs.end()) {
        then();
        return;
    }
    if (mIRLookup.number >= 0) {
        ShowMessage(
            (std::string("The ") + what +
             " was not imported: the pedal is still being asked what an impulse response holds.")
                .c_str());
        return;
    }
    const int n = *unknown;
    // The names blocks cover the list's IRs; past them only a dump tells.
    const int block = n < kNamedUserIRs ? n / omnar::kIRNamesPerBlock : -1;
    mIRLookup = {n, block, 0, what,
                 [this, irs = std::move(irs), what, then = std::move(then)]() mutable {
                     LookUpIRs(std::move(irs), what, std::move(then));
                 }};
    if (block >= 0)
        SendIRNamesRequest(block);
    else
        SendIRDumpRequest(n);
}

// The answer is read inside a timer's tick, and what follows asks modal
// questions: they come from the main loop once the tick has ended.
void OmnarControl::OnIRLookupAnswer() {
    const int n = mIRLookup.number;
    if (n < 0 || !mPedalIRNames[std::size_t(n)])
        return;
    IRLookup answered = std::exchange(mIRLookup, {});
    mRunOnMainLater([this, alive = std::weak_ptr<int>(mLifeToken), what = answered.what,
                     then = std::move(answered.then)] {
        if (alive.expired())
            return;
        if (!mConnected) {
            ShowMessage(("The " + what + " was not imported: the pedal is not connected.").c_str());
            return;
        }
        then();
    });
}

void OmnarControl::RunIRLookupDeadline() {
    if (mIRLookup.number < 0 || ++mIRLookup.ticks < kIRLookupTicks)
        return;
    const IRLookup missed = std::exchange(mIRLookup, {});
    ShowMessage(("The " + missed.what + " was not imported: the pedal did not say what User IR " +
                 std::to_string(missed.number + 1) + " holds.")
                    .c_str());
}
