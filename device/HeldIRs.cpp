#include "controls/ITextControl.h"
#include "device/DeviceMessage.h"
#include "device/FileReader.h"
#include "device/IRRowText.h"
#include "device/IRSlotImage.h"
#include "device/NameText.h"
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
        const std::string played =
            omnar::NameFieldText(std::span(*bytes).subspan(p.nameAt, omnar::kIRNameBytes));
        if (!played.empty())
            return played;
    }
    return std::nullopt;
}

} // namespace

bool OmnarControl::CurrentPresetPlays(int n) const {
    return PlaysOn(mDeviceValues, kIRPositions[0], n) || PlaysOn(mDeviceValues, kIRPositions[1], n);
}

// What user IR n holds, as far as the editor has it: what the pedal said or
// took in this connection, the image the library keeps, the name the pedal
// gave the current preset's IR, or the one a stored preset plays it under.
// A blank name says nothing: the pedal gives one to images too.
std::optional<OmnarControl::HeldIR> OmnarControl::KnownIR(int n) {
    if (n < 0 || n >= kUserIRCount)
        return HeldIR{"", true};
    // Newer than any stored preset's field, which may name an image replaced since.
    if (const auto& told = mPedalIRs[std::size_t(n)])
        return told;
    if (auto kept = LibraryIRName(n))
        return HeldIR{*kept};
    // The pedal names an empty IR with blanks.
    for (const PresetIRField& field : mPresetIRFields)
        if (field.number == n && !field.name.empty())
            return HeldIR{field.name};
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (auto played = NameStoredPresetPlays(slot, n))
            return HeldIR{*played};
    return std::nullopt;
}

std::string OmnarControl::IRNameField(int n) {
    if (n < 0 || n >= kIRNumberCount)
        return {};
    if (n >= kUserIRCount)
        return IRNumberName(n);
    if (const auto& told = mPedalIRs[std::size_t(n)])
        return told->name;
    // The library's image is the pedal's, blank name and all.
    if (UserIRFileExists(n))
        return LibraryIRName(n).value_or("");
    const auto known = KnownIR(n);
    return known ? known->name : "";
}

int OmnarControl::PlayedIRNumber(bool slotA) const {
    const IRPosition& p = kIRPositions[slotA ? 0 : 1];
    return ParamInt(p.high) * 128 + ParamInt(p.low);
}

std::optional<std::string> OmnarControl::HeldIRName(int n) {
    const auto known = KnownIR(n);
    if (!known || known->empty)
        return std::nullopt;
    return known->name.empty() ? omnar::UnnamedRowText(n) : omnar::ShownName(known->name);
}

void OmnarControl::LearnPedalIR(int n, HeldIR held) {
    if (n < 0 || n >= kUserIRCount)
        return;
    mPedalIRs[std::size_t(n)] = std::move(held);
    ShowIRListRow(n);
}

void OmnarControl::LearnBlankName(int n) {
    if (n < 0 || n >= kUserIRCount)
        return;
    if (auto& told = mPedalIRs[std::size_t(n)]; told && !told->name.empty())
        told.reset();
    ShowIRListRow(n);
}

std::string OmnarControl::IRListText(int n, const std::string& unread) {
    const auto& told = n >= 0 && n < kUserIRCount ? mPedalIRs[std::size_t(n)] : std::nullopt;
    if (!told)
        return unread;
    if (told->empty)
        return omnar::EmptyRowText(n);
    return told->name.empty() ? omnar::UnnamedRowText(n) : omnar::ShownName(told->name);
}

// The list's pages past the names blocks' user IRs show the factory IRs.
void OmnarControl::ShowIRListRow(int n) {
    if (n < 0 || n >= kNamedUserIRs || mIRListPage != n / 32)
        return;
    if (vx::ui::ITextControl* row = mIRListRows[std::size_t(n % 32)])
        row->SetString(IRListText(n, omnar::NamelessRowText(n)).c_str());
}

// An image an import uploads replaces what the user IR holds: asked about
// unless the overwrite question already was, for the IR it meant, which the
// current preset plays. False on Cancel, or once a sync started under a
// question.
bool OmnarControl::ConfirmReplacedIRs(int a, int b, int askedFor, const char* what) {
    for (const int n : {a, b == a ? -1 : b}) {
        if (n < 0 || n == askedFor)
            continue;
        const auto held = KnownIR(n);
        if (!held || held->empty)
            continue;
        const std::string holds = held->name.empty() ? std::string("an unnamed impulse response")
                                                     : "\"" + omnar::ShownName(held->name) + "\"";
        // Numbered from 1, as the library's files are.
        const std::string text = "This file's impulse response goes to User IR " +
                                 std::to_string(n + 1) + ", which holds " + holds +
                                 ". \nReplace it?";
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
        return n >= 0 && n < kUserIRCount && mConnected && !KnownIR(n);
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
    mIRLookup = {n,
                 block,
                 block < 0,
                 0,
                 what,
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
    if (n < 0)
        return;
    // The names block gave a blank name: the dump says whether an image is there.
    if (!mPedalIRs[std::size_t(n)]) {
        if (mIRLookup.namesBlock < 0 && !std::exchange(mIRLookup.dumpAsked, true)) {
            mIRLookup.ticks = 0;
            SendIRDumpRequest(n);
        }
        return;
    }
    IRLookup answered = std::exchange(mIRLookup, {});
    mRunOnMainLater([this, alive = std::weak_ptr<int>(mLifeToken), what = answered.what,
                     then = std::move(answered.then)] {
        if (alive.expired())
            return;
        if (!mConnected) {
            RefuseForNoPedal("The " + what + " was not imported");
            return;
        }
        then();
    });
}

void OmnarControl::RunIRLookupDeadline() {
    if (mIRLookup.number < 0)
        return;
    // A dump that never came has the pedal asked whether it is there, and
    // then the dump asked for again: that request is waited for as the first.
    if (mAwaited == Awaited::Identity && mIRDumpAwaited == mIRLookup.number) {
        mIRLookup.ticks = 0;
        return;
    }
    if (++mIRLookup.ticks < kIRLookupTicks)
        return;
    const IRLookup missed = std::exchange(mIRLookup, {});
    ShowMessage(("The " + missed.what + " was not imported: the pedal did not say what User IR " +
                 std::to_string(missed.number + 1) + " holds.")
                    .c_str());
}
