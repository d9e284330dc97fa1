#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace omnar::test;

// The boxes of Rebuild Local Library before the sync's own, as the panel
// records them (the question with its caption and buttons).
constexpr const char* kRebuildQuestion =
    "Rebuild Local Library fetches every preset of the local library again from the pedal; a "
    "file the pedal cannot send whole is kept. Continue? Rebuild Local Library 1";
constexpr const char* kRebuilding =
    "The pedal's presets are being fetched again; a file the pedal cannot send whole is kept.";

Bytes Image(const devsim::PresetImage& image) {
    return Bytes(image.begin(), image.end());
}

// What the library held of a slot before: not what the pedal holds now.
Bytes EarlierFile(int slot) {
    Bytes file = Image(devsim::DefaultPreset(slot));
    const std::string name = "Kept " + std::to_string(slot);
    std::copy(name.begin(), name.end(), file.begin() + 2);
    return file;
}

bool Contains(const std::vector<int>& slots, int slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

// The exchange begun at `from` ended: the sync over and the settings read.
bool ExchangeEnded(DeviceRig& rig, std::size_t from) {
    return rig.editor->mConnected && !rig.editor->mSlotSyncActive && !rig.editor->mDumpWaitArmed &&
           !rig.SentWithCommand(0x055B, from).empty();
}

// Presets whose dumps always come back with a bad check byte, met by Rebuild
// Local Library (which clears the library first) or by the connection's own
// sync: each is asked for a few times and left, every other slot is
// fetched, the pedal stays connected, and once the exchange ends one box
// names them as the pedal numbers its presets (its patch offset) with the
// cause; a file the library had of one stays byte for byte. The next
// connection meets them again and says the same.
TEST(UnreadPresets, PresetsWhoseDumpsComeBackDamagedAreNamedAndTheirFilesKept) {
    struct Case {
        const char* what;
        bool rebuild;
        int firstNumber;
        std::vector<int> damaged;
        std::vector<int> hadFile;
        std::string box;
    };
    const std::string one = "Preset 39 could not be read from the pedal: its dump came back "
                            "damaged each time it was asked for.";
    const std::string oneKept = " The library keeps its earlier file of preset 39.";
    const std::string again = " The next connection asks for it again.";
    const Case cases[] = {
        {"rebuild, slot 38 had a file", true, 1, {38}, {38}, one + oneKept + again},
        {"rebuild, slot 38 had none", true, 1, {38}, {}, one + again},
        {"connection's sync, slot 38 had a file", false, 1, {38}, {38}, one + oneKept + again},
        {"connection's sync, slot 38 had none", false, 1, {38}, {}, one + again},
        {"connection's sync, two presets numbered from 0",
         false,
         0,
         {38, 40},
         {38},
         "Presets 38 and 40 could not be read from the pedal: their dumps came back damaged each "
         "time they were asked for. The library keeps its earlier file of preset 38. The next "
         "connection asks for them again."},
        {"rebuild, three in a row and one more",
         true,
         1,
         {38, 39, 40, 42},
         {39, 42},
         "Presets 39 to 41 and 43 could not be read from the pedal: their dumps came back damaged "
         "each time they were asked for. The library keeps its earlier files of presets 40 and "
         "43. The next connection asks for them again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            DeviceRig rig;
            devsim::SimState& pedal = rig.pedal.MutableState();
            pedal.globals[3] = std::uint8_t(c.firstNumber); // the patch offset
            if (c.rebuild) {
                ASSERT_TRUE(rig.Connect());
                // The pedal's presets change since: each file fetched again shows it.
                for (auto& preset : pedal.presets)
                    preset[3] = 'x';
            }
            std::filesystem::create_directories(rig.home.PresetsFolder());
            for (const int slot : c.damaged) {
                std::filesystem::remove(rig.PresetFile(slot));
                if (Contains(c.hadFile, slot))
                    WriteFile(rig.PresetFile(slot), EarlierFile(slot));
                rig.pedal.AddFault(
                    *devsim::ParseFaultRule("corrupt:40@" + std::to_string(slot) + ":always").rule);
            }
            const std::size_t shown = rig.MessageBoxes().size();
            const std::size_t from = rig.sent.size();
            if (c.rebuild)
                rig.editor->OnHostRequestingMessage(3);
            const auto boxesSince = [&](std::size_t mark) {
                const std::vector<std::string> boxes = rig.MessageBoxes();
                return std::vector<std::string>(boxes.begin() + std::ptrdiff_t(mark), boxes.end());
            };
            EXPECT_TRUE(rig.RunUntil([&] { return ExchangeEnded(rig, from); }, 1200))
                << "the exchange did not end";
            const std::vector<std::string> expected =
                c.rebuild ? std::vector<std::string>{kRebuildQuestion, kRebuilding, c.box}
                          : std::vector<std::string>{c.box};
            EXPECT_EQ(boxesSince(shown), expected);
            EXPECT_TRUE(rig.editor->mConnected) << "a damaged dump is an answer";
            const auto expectLibrary = [&] {
                for (int slot = 0; slot < 128; ++slot) {
                    SCOPED_TRACE(slot);
                    if (!Contains(c.damaged, slot))
                        EXPECT_EQ(ReadFile(rig.PresetFile(slot)), Image(pedal.presets[slot]));
                    else if (Contains(c.hadFile, slot))
                        EXPECT_EQ(ReadFile(rig.PresetFile(slot)), EarlierFile(slot));
                    else
                        EXPECT_FALSE(FileExists(rig.PresetFile(slot)));
                }
            };
            expectLibrary();

            const std::size_t before = rig.MessageBoxes().size();
            const std::size_t reconnected = rig.sent.size();
            rig.editor->OnReconnectButton();
            EXPECT_TRUE(rig.RunUntil([&] { return ExchangeEnded(rig, reconnected); }, 1200))
                << "the next connection's exchange did not end";
            EXPECT_EQ(boxesSince(before), std::vector<std::string>{c.box}) << "the next connection";
            expectLibrary();
        }();
    }
}

// A sync that loses its pedal later (slot 50 never answered) still names the
// preset it found damaged, once, as the pedal was given up: a damaged dump
// did not lose it, the silence did. The library keeps the file it had.
TEST(UnreadPresets, ThePresetsFoundDamagedAreNamedWhenThePedalIsLostLater) {
    DeviceRig rig;
    std::filesystem::create_directories(rig.home.PresetsFolder());
    WriteFile(rig.PresetFile(38), EarlierFile(38));
    rig.pedal.AddFault(*devsim::ParseFaultRule("corrupt:40@38:always").rule);
    rig.pedal.AddFault(*devsim::ParseFaultRule("drop:40@50:always").rule);
    bool lost = false;
    EXPECT_TRUE(rig.RunUntil(
        [&] {
            lost = lost || (!rig.editor->mConnected && rig.SentWithCommand(0x0540).size() > 50);
            return lost;
        },
        600))
        << "the pedal was not given up";
    EXPECT_EQ(rig.MessageBoxes(),
              std::vector<std::string>{
                  "Preset 38 could not be read from the pedal: its dump came back damaged each "
                  "time it was asked for. The library keeps its earlier file of preset 38. The "
                  "next connection asks for it again."});
    EXPECT_EQ(ReadFile(rig.PresetFile(38)), EarlierFile(38));
}

// The connection's sync meets presets 38 and 119, whose dumps always come
// back damaged; the pedal plays preset 60 (IRs 60 and 188). The box naming
// them stands unanswered, and the panel meanwhile shows the pedal's preset:
// its number, values, name and IR rows, as the pedal's edit buffer holds them.
TEST(UnreadPresets, ThePanelShowsThePedalsPresetWhileTheBoxStands) {
    DeviceRig rig;
    rig.ModalBoxes();
    devsim::SimState& pedal = rig.pedal.MutableState();
    pedal.currentSlot = 60;
    pedal.userIRs[60] = devsim::SyntheticFactoryIR(2);
    pedal.userIRs[188] = devsim::SyntheticFactoryIR(3);
    const auto name = devsim::TextField("Sixty Cab");
    std::copy(name.begin(), name.end(), pedal.userIRs[60]->begin() + devsim::kIRNameOffset);
    const auto nameB = devsim::TextField("Far Cab");
    std::copy(nameB.begin(), nameB.end(), pedal.userIRs[188]->begin() + devsim::kIRNameOffset);
    PlayIR(pedal, 60, true, 60, "Sixty Cab");
    PlayIR(pedal, 60, false, 188, "Far Cab");
    const auto presetName = devsim::TextField("Sixty Preset");
    std::copy(presetName.begin(), presetName.end(),
              pedal.presets[60].begin() + devsim::kPresetNameOffset);
    pedal.editBuffer = pedal.presets[60];
    for (const int slot : {38, 119})
        rig.pedal.AddFault(
            *devsim::ParseFaultRule("corrupt:40@" + std::to_string(slot) + ":always").rule);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 1200)) << "no box";
    const auto panelShowsThePedalsPreset = [&] {
        const auto* values = pedal.editBuffer.data() + devsim::kPresetValuesOffset;
        for (int i = 0; i < devsim::kPresetValueCount; ++i)
            if (rig.editor->mDeviceValues[std::size_t(i)] != values[i])
                return false;
        const auto text = [&](int tag) {
            return std::string(
                static_cast<vx::ui::ITextControl*>(rig.editor->Panel().FindControlByTag(tag))
                    ->GetString());
        };
        return rig.editor->mPresetNumber == 60 && text(148) == "Sixty Preset" &&
               text(74) == "Sixty Cab" && text(75) == "Far Cab";
    };
    EXPECT_TRUE(rig.RunUntil(panelShowsThePedalsPreset, 100))
        << "the panel does not show the pedal's preset while the box stands";
    EXPECT_EQ(rig.MessageBoxes().size(), 1u);
    EXPECT_TRUE(rig.AnswerBox());
}

} // namespace
