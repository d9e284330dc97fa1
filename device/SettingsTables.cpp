// The pedal's MIDI CC settings and program map, as its settings dumps bring
// them to the pages that show and edit them. Those pages send their tables
// only on BACK: an entry the player changed there stays over a dump until then,
// and goes with the pedal it was meant for.

#include "device/OmnarControl.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// Parameters 101..116 follow the type-1 dump's data bytes 0..15; bytes 8..11
// stand where the program page's boxes (109..112) would, and are not theirs.
constexpr int kFirstCCParam = 101;
constexpr int kCCEntries = 8;
constexpr int kFirstJackParam = 113;
constexpr int kJackSettings = 4;
constexpr std::size_t kDataAt = 8;
constexpr std::size_t kJackSettingsAt = kDataAt + 12;
constexpr int kCCMapType = 1;
constexpr int kProgramMapType = 2;

// The program page's boxes: the entry chosen from 0 and its preset, and the
// same counted from 1.
constexpr int kEntryFrom0 = 109;
constexpr int kPresetFrom0 = 110;
constexpr int kEntryFrom1 = 111;
constexpr int kPresetFrom1 = 112;

} // namespace

// The CC table and the jacks' settings only: taken into the program page's
// boxes, bytes 8..11 would turn the page to another entry and write their
// numbers into the map, which BACK then sends to the pedal.
void OmnarControl::TakeCCSettings(std::span<const uint8_t> m) {
    std::array<int32_t, kCCEntries> table{};
    std::copy_n(m.begin() + kDataAt, table.size(), table.begin());
    mPedalCCTable = table;
    for (int i = 0; i < kCCEntries; ++i)
        if (!mUnsentCCEntries[std::size_t(i)])
            ApplyByte(kFirstCCParam + i, table[std::size_t(i)], true);
    for (int i = 0; i < kJackSettings; ++i)
        ApplyByte(kFirstJackParam + i, m[kJackSettingsAt + std::size_t(i)], true);
    mCCPageRead = true;
    ShowMidiPageBoxes(kCCMapType);
}

void OmnarControl::TakeProgramMap(std::span<const uint8_t> m) {
    std::array<int32_t, 128> map{};
    std::copy_n(m.begin() + kDataAt, map.size(), map.begin());
    mPedalProgramMap = map;
    for (std::size_t i = 0; i < mProgramMap.size(); ++i)
        if (!mUnsentProgramEntries[i])
            mProgramMap[i] = map[i];
    ShowProgramEntries();
    mProgramPageRead = true;
    ShowMidiPageBoxes(kProgramMapType);
}

// A box left at its old number would write that number back over the
// pedal's entry.
void OmnarControl::ShowProgramEntries() {
    if (!GetGraphics())
        return;
    const int from0 = std::clamp(ParamInt(kEntryFrom0), 0, 127);
    const int from1 = std::clamp(ParamInt(kEntryFrom1) - 1, 0, 127);
    for (const auto& [index, entry] :
         {std::pair{kPresetFrom0, from0}, std::pair{kPresetFrom1, from1}}) {
        const double normalised = mProgramMap[std::size_t(entry)] / 127.0;
        SetParamFromNormalised(index, normalised);
        QueueParamValueForUI(index, normalised, true);
    }
}

// Before the pedal sent its table no box holds the player's entry.
void OmnarControl::OnPlayerCCEntry(int entry) {
    const std::size_t at = std::size_t(std::clamp(entry, 0, kCCEntries - 1));
    const int value = ParamInt(kFirstCCParam + int(at));
    mUnsentCCEntries.set(at, mCCPageRead && mPedalCCTable && (*mPedalCCTable)[at] != value);
}

void OmnarControl::OnPlayerProgramEntry(int box) {
    const bool from1 = box == kPresetFrom1;
    const int entry = from1 ? ParamInt(kEntryFrom1) - 1 : ParamInt(kEntryFrom0);
    const std::size_t at = std::size_t(std::clamp(entry, 0, 127));
    const int preset = from1 ? ParamInt(kPresetFrom1) - 1 : ParamInt(kPresetFrom0);
    mProgramMap[at] = preset;
    mUnsentProgramEntries.set(at, mProgramPageRead && mPedalProgramMap &&
                                      (*mPedalProgramMap)[at] != preset);
}

// Written over a pedal's table not read since the page opened, or with no
// pedal there, the page's other entries would be older ones, another pedal's
// or the editor's defaults.
// The map reaches every pedal on the ports: the pedals are asked who answers
// first, and it goes only to the one connected, answering alone. A pedal
// lost or exchanged meanwhile drops the entries and says so with them
// (ForgetPedalTables).
void OmnarControl::WriteMidiTable(int type) {
    const bool cc = type == kCCMapType;
    const bool read = cc ? mCCPageRead && mPedalCCTable : mProgramPageRead && mPedalProgramMap;
    if (!mConnected || !read) {
        DropUnsentEntries(type, mConnected ? "the pedal did not send its own map" : NoPedalWords());
        return;
    }
    const std::string refused =
        std::string("The MIDI ") + (cc ? "CC" : "program") + " map was not sent";
    if (!PedalFreeFor(refused)) {
        DropUnsentEntries(type, "");
        return;
    }
    AskWhoAnswers(refused, [this, type] {
        std::string why;
        if (!SendSettingsDump(type, &why)) {
            DropUnsentEntries(type, why.c_str());
            return;
        }
        if (type == kCCMapType)
            mUnsentCCEntries.reset();
        else
            mUnsentProgramEntries.reset();
    });
    mWhoAnswers.saidByTables = true;
}

// As a map's: the pedals are asked who answers first, and the write carries
// the page's values as they are then, with what changed while they were
// asked. Refused, the page shows the pedal's values again: no pedal holds
// the page's.
void OmnarControl::WriteGlobalSettings() {
    const std::string refused = "The global settings were not sent";
    if (mAwaited == Awaited::WhoAnswers && mWhoAnswers.refused == refused)
        return;
    if (!PedalFreeFor(refused)) {
        ShowPedalGlobals();
        return;
    }
    mGlobalsUnsent = true;
    AskWhoAnswers(refused, [this, refused] {
        std::string why;
        if (SendSettingsDump(0, &why) || why.empty()) {
            mGlobalsUnsent = false;
            return;
        }
        ShowMessage((refused + ": " + why + ".").c_str());
        ShowPedalGlobals();
    });
}

void OmnarControl::ShowPedalGlobals() {
    mGlobalsUnsent = false;
    if (!mPedalGlobals)
        return;
    const bool applying = std::exchange(mApplyingValues, true);
    ApplyPedalGlobals(*mPedalGlobals);
    mApplyingValues = applying;
}

void OmnarControl::DropUnsentEntries(int type, const char* why) {
    const bool cc = type == kCCMapType;
    if (cc ? mUnsentCCEntries.none() : mUnsentProgramEntries.none())
        return;
    if (cc) {
        mUnsentCCEntries.reset();
        if (mPedalCCTable)
            for (int i = 0; i < kCCEntries; ++i)
                ApplyByte(kFirstCCParam + i, (*mPedalCCTable)[std::size_t(i)], true);
    } else {
        mUnsentProgramEntries.reset();
        if (mPedalProgramMap) {
            mProgramMap = *mPedalProgramMap;
            ShowProgramEntries();
        }
    }
    // Said already, as a busy pedal's refusal is.
    if (*why)
        ShowMessage(
            (std::string("The MIDI ") + (cc ? "CC" : "program") + " map was not sent: " + why + ".")
                .c_str());
}

void OmnarControl::ForgetPedalTables(const char* why) {
    DropUnsentEntries(kCCMapType, why);
    DropUnsentEntries(kProgramMapType, why);
    mPedalCCTable.reset();
    mPedalProgramMap.reset();
    mCCPageRead = false;
    mProgramPageRead = false;
    ShowMidiPageBoxes(kCCMapType);
    ShowMidiPageBoxes(kProgramMapType);
}
