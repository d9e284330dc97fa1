// Every IR number the pedal holds, user IRs 0..383 and factory IRs 384..391,
// played by the current preset's slot 7 or 8: the pedal stays connected, the
// slot's row names the IR, the library keeps it where its number says, and
// the files made from the preset read back.
#include "device/MessageBuilders.h"
#include "tests/device/DeviceRig.h"
#include "tests/device/ReplyFuzzArms.h"
#include "tests/devsim/SimFaults.h"
#include "tests/devsim/SimWire.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace omnar::test;

constexpr int kIdentityType = 0x0F;
constexpr int kStoreSlot = 9;

std::string Padded(const std::string& name) {
    return name + std::string(32 - name.size(), ' ');
}

// Where the library keeps IR n: user IRs by number, factory IRs by their low 7 bits.
std::string LibraryFile(const DeviceRig& rig, int n) {
    return n < devsim::kFactoryIRFirst ? rig.home.UserIRFolder() + SlotFileName(n)
                                       : rig.home.FactoryIRFolder() + SlotFileName(n & 0x7F);
}

int IdentityRequests(const DeviceRig& rig) {
    int count = 0;
    for (const Bytes& m : rig.SentWithCommand(0x0555))
        count += m.size() > 7 && m[7] == kIdentityType ? 1 : 0;
    return count;
}

Bytes Of(const devsim::IRImage& image) {
    return Bytes(image.begin(), image.end());
}

struct Slot {
    bool a;
    int on, high, low, tag;
};
constexpr Slot kSlotA{true, 40, 53, 54, 74};
constexpr Slot kSlotB{false, 41, 55, 56, 75};

// The pedal's current preset (slot 0) plays IR n on the slot, the other slot off.
devsim::SimState PedalPlaying(int n, const Slot& slot, const devsim::IRImage& ir,
                              const std::string& name) {
    devsim::SimState state = devsim::FactoryState();
    if (n < devsim::kFactoryIRFirst)
        state.userIRs[std::size_t(n)] = ir;
    PlayIR(state, 0, slot.a, n, name);
    return state;
}

// An image the editor uploaded: its gain is the editor's own, the rest as given.
Bytes WithoutGain(Bytes image, std::size_t at = 0) {
    if (image.size() >= at + 4)
        image[at + 2] = image[at + 3] = 0;
    return image;
}

// The image the pedal holds as IR n and its name: a factory IR's own, a
// user IR's "Cab n".
struct HeldIR {
    devsim::IRImage image;
    std::string name;
};
HeldIR HeldAs(int n) {
    devsim::IRImage ir = devsim::FactoryState().factoryIRs[std::size_t(n & 7)];
    std::string name(devsim::TrimmedField(devsim::ByteView(ir).subspan(4, 32)));
    if (n < devsim::kFactoryIRFirst) {
        name = "Cab " + std::to_string(n);
        const std::string field = Padded(name);
        std::copy(field.begin(), field.end(), ir.begin() + devsim::kIRNameOffset);
    }
    return {ir, name};
}

// EXPORT to path; the preset takes the file's name, on the pedal too.
Bytes Export(DeviceRig& rig, const std::string& path, const std::string& name) {
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->OnExportPresetButton();
    const auto& played = rig.pedal.State().editBuffer;
    const auto named = [&] {
        return std::string(played.begin() + devsim::kPresetNameOffset,
                           played.begin() + devsim::kPresetNameOffset + 32) == Padded(name);
    };
    EXPECT_TRUE(rig.RunUntil(named, 20)) << "the pedal's preset is not named " << name;
    return ReadFile(path);
}

const char* const kOverwriteQuestion =
    "This operation will overwrite the currently selected User IR. \nContinue without saving?";

// The preset dump, MODE off and on, a store from the list, EXPORT, IMPORT,
// EXPORT again, backup and restore, for IR n on the slot.
void PlayThrough(int n, const Slot& slot) {
    const bool factory = n >= devsim::kFactoryIRFirst;
    const HeldIR held = HeldAs(n);
    const devsim::IRImage& ir = held.image;
    const std::string& name = held.name;
    DeviceRig rig(true, PedalPlaying(n, slot, ir, name));
    RigEditor& editor = *rig.editor;
    const Library empty = Snapshot(rig.home.Folder() + "/OmnarControl");
    ASSERT_TRUE(rig.Connect());
    const std::string file = LibraryFile(rig, n);
    ASSERT_EQ(IdentityRequests(rig), 1);

    // The preset dump: the IR is fetched into the library, the row names it.
    EXPECT_TRUE(rig.RunUntil([&] { return FileExists(file) && ReadFile(file) == Of(ir); }, 100))
        << file << " never held the pedal's IR";
    rig.Steps(40); // past any reply deadline
    EXPECT_EQ(editor.TagText(slot.tag), name);
    EXPECT_TRUE(editor.mConnected);
    for (const std::string& wrong : UnverifiedWrites(rig, empty))
        ADD_FAILURE() << wrong;

    // MODE off and on again: the row names the IR the number points to.
    const auto mode = [&](int value) {
        editor.SetParamFromNormalised(slot.on, editor.GetParam(slot.on)->ToNormalised(value));
        rig.Steps(3);
    };
    mode(0);
    mode(1);
    EXPECT_EQ(editor.TagText(slot.tag), name);

    // Stored from the list into another slot: its dump asks for nothing new.
    std::size_t from = rig.sent.size();
    editor.mStorePending = editor.mBlinkStopArmed = true;
    editor.SendParamMessage(18, kStoreSlot); // the store button's request
    rig.Steps(40);
    EXPECT_TRUE(rig.SentWithCommand(0x0569, from).empty()) << "asked again";
    EXPECT_EQ(editor.mPresetNumber, kStoreSlot);
    EXPECT_EQ(editor.TagText(slot.tag), name);

    // EXPORT: the header says what the panel shows; a user IR travels
    // as its image, a factory IR by its number.
    const std::string exported = rig.home.Folder() + "/Played.z3p";
    const Bytes sound = Export(rig, exported, "Played");
    ASSERT_EQ(sound.size(), factory ? 262u : 2698u) << "boxes: " << rig.MessageBoxes().size();
    EXPECT_EQ(sound[38 + std::size_t(slot.on)], 1);
    EXPECT_EQ(sound[38 + std::size_t(slot.on == 40 ? 41 : 40)], 0);
    EXPECT_EQ(sound[38 + std::size_t(slot.high)] * 128 + sound[38 + std::size_t(slot.low)], n);
    EXPECT_EQ(
        std::string(sound.begin() + (slot.a ? 198 : 230), sound.begin() + (slot.a ? 230 : 262)),
        Padded(name));
    if (!factory) {
        EXPECT_EQ(Bytes(sound.begin() + 262, sound.end()), Of(ir));
    }

    // IMPORT of that file: user IRs numbered below 256 go to the
    // current preset's own slot, the rest keep their number.
    const int preset = editor.mPresetNumber;
    const int target = factory || n >= 256 ? n : (slot.a ? preset : 128 + preset);
    from = rig.sent.size();
    editor.Panel().fileDialogAnswers.push_back(exported);
    editor.OnImportPresetButton();
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200))
        << "the preset never went to the pedal";
    rig.Steps(5);
    // Only an upload into the user IR the current preset plays overwrites it;
    // the own slot, empty, takes the image without a word.
    EXPECT_EQ(rig.MessageBoxes(), factory || target != n
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{kOverwriteQuestion});
    const auto& played = rig.pedal.State().editBuffer;
    EXPECT_EQ(played[devsim::kPresetValuesOffset + std::size_t(slot.on)], 1);
    EXPECT_EQ(played[devsim::kPresetValuesOffset + std::size_t(slot.high)] * 128 +
                  played[devsim::kPresetValuesOffset + std::size_t(slot.low)],
              target);
    EXPECT_EQ(rig.SentWithCommand(0x0560, from).size(), factory ? 0u : 1u);
    if (!factory) {
        ASSERT_TRUE(rig.pedal.State().userIRs[std::size_t(target)].has_value());
        const devsim::IRImage& kept = *rig.pedal.State().userIRs[std::size_t(target)];
        EXPECT_EQ(WithoutGain(Of(kept)), WithoutGain(Of(ir)));
        EXPECT_EQ(ReadFile(LibraryFile(rig, target)), Of(kept));
    }
    EXPECT_EQ(editor.TagText(slot.tag), name);

    // Exported again, the file reads back as it was, but for the slots the
    // import pointed to the current preset.
    std::filesystem::create_directories(rig.home.Folder() + "/again");
    const std::string again = rig.home.Folder() + "/again/Played.z3p";
    editor.Panel().fileDialogAnswers.push_back(again);
    editor.OnExportPresetButton();
    Bytes reread = ReadFile(again);
    ASSERT_EQ(reread.size(), sound.size());
    for (const std::size_t value : {53, 54, 55, 56})
        reread[38 + value] = sound[38 + value];
    EXPECT_EQ(WithoutGain(reread, 262), WithoutGain(sound, 262));

    // Backup: the presets, then the user IR two of them play, as the pedal
    // sent it (the import's image, when it went to that IR).
    const devsim::SimState before = rig.pedal.State();
    const std::string bank = rig.home.Folder() + "/bank.z3b";
    editor.Panel().fileDialogAnswers.push_back(bank);
    editor.OnHostRequestingMessage(6);
    ASSERT_TRUE(editor.mBackupActive);
    ASSERT_TRUE(rig.RunUntil([&] { return !editor.mBackupActive; }, 1500));
    const Bytes backup = ReadFile(bank);
    const Bytes dump =
        factory ? Bytes{} : devsim::Concat(devsim::BuildIRDump(n, *before.userIRs[std::size_t(n)]));
    ASSERT_EQ(backup.size(), 128u * 267u + dump.size());
    EXPECT_EQ(Bytes(backup.begin() + 128 * 267, backup.end()), dump);
    // The import and the backup asked who answers; the pedal was found once.
    const auto checksums = rig.SentWithCommand(0x0555);
    EXPECT_EQ(
        std::count_if(checksums.begin(), checksums.end(), [](const Bytes& m) { return m[7] == 3; }),
        1)
        << "the pedal was dropped on the way";
    EXPECT_TRUE(editor.mConnected);

    // Restore over a changed pedal gives the presets and the IR back.
    devsim::SimState& changed = rig.pedal.MutableState();
    changed.presets[0][2] = 'X';
    if (!factory)
        changed.userIRs[std::size_t(n)] = devsim::BlankIRImage();
    editor.Panel().fileDialogAnswers.push_back(bank);
    editor.OnHostRequestingMessage(5);
    ASSERT_TRUE(editor.mRestoreActive);
    ASSERT_TRUE(rig.RunUntil([&] { return !editor.mRestoreActive; }, 1000));
    EXPECT_EQ(rig.pedal.State().presets, before.presets);
    if (!factory) {
        EXPECT_EQ(rig.pedal.State().userIRs[std::size_t(n)], before.userIRs[std::size_t(n)]);
    }
}

// The fuzz targets' seeds for IRs past the first 256: the pedal's current
// preset playing user IR 300 on slot 7 and factory IR 385 on slot 8, and
// their dumps, made by the pedal's own builders. A builder changed fails
// here until the seeds are written again with OMNAR_UPDATE_GOLDEN=1.
TEST(IRNumbers, FuzzSeedsPlayingIRs300And385AreTheBuildersOwn) {
    devsim::IRImage user = devsim::SyntheticFactoryIR(4);
    const std::string field = Padded("Cab 300");
    std::copy(field.begin(), field.end(), user.begin() + devsim::kIRNameOffset);
    devsim::SimState state = PedalPlaying(300, kSlotA, user, "Cab 300");
    const devsim::IRImage& factory = state.factoryIRs[385 & 0x7F];
    PlayIR(state, 0, false, 385,
           std::string(devsim::TrimmedField(devsim::ByteView(factory).subspan(4, 32))));

    devsim::DeviceSim pedal(state);
    const auto reply = [&](const omnar::DeviceMessage& request) {
        const std::vector<Bytes> replies = pedal.Receive(request.Bytes(), 0);
        return devsim::Concat(replies);
    };
    const Bytes preset = reply(omnar::BuildPresetDumpRequest(0));
    const Bytes identity = reply(omnar::BuildIdentityRequest());
    const Bytes dump300 = devsim::Concat(devsim::BuildIRDump(300, user));
    const Bytes dump385 = devsim::Concat(devsim::BuildIRDump(385, factory));
    const auto seed = [](std::uint8_t first, std::initializer_list<Bytes> parts) {
        Bytes bytes{first};
        for (const Bytes& part : parts)
            bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    const auto arm = [](ReplyFuzzArm arm) { return std::uint8_t(arm); };
    constexpr std::uint8_t kIRParts = 0x00; // below 0x80: ReplyFuzz takes IR transfer parts
    const std::pair<std::string, Bytes> seeds[] = {
        {"editor-fuzz-seeds/preset-irs-300-385",
         seed(arm(ReplyFuzzArm::kNone), {preset, dump300, dump385})},
        {"editor-fuzz-seeds/ir-wait-300-385", seed(arm(ReplyFuzzArm::kIRWait), {dump300, dump385})},
        {"editor-fuzz-seeds/identity-wait-300",
         seed(arm(ReplyFuzzArm::kIdentityWait), {identity, dump300})},
        {"fuzz-seeds/ir-dump-300", seed(kIRParts, {dump300})},
        {"fuzz-seeds/ir-dump-385", seed(kIRParts, {dump385})},
    };
    ASSERT_FALSE(preset.empty());
    ASSERT_FALSE(identity.empty());
    const char* update = std::getenv("OMNAR_UPDATE_GOLDEN");
    for (const auto& [name, bytes] : seeds) {
        const std::string path = std::string(OMNAR_DEVICE_TESTS) + "/" + name;
        if (update && *update == '1')
            WriteFile(path, bytes);
        EXPECT_TRUE(ReadFile(path) == bytes)
            << path << " differs (OMNAR_UPDATE_GOLDEN=1 writes it)";
    }
}

// The files made, changed or removed between the two snapshots.
std::vector<std::string> ChangedFiles(const Library& before, const Library& after) {
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : after)
        if (const auto was = before.find(path); was == before.end() || was->second != bytes)
            changed.push_back(path);
    for (const auto& [path, bytes] : before)
        if (!after.contains(path))
            changed.push_back(path + " (removed)");
    return changed;
}

// A number below the first IR or past the last names no library file: no
// caller writes or removes one for it, least of all the factory IR its low
// seven bits would point to.
TEST(IRNumbers, ANumberNamingNoIRHasNoLibraryFile) {
    using Awaited = decltype(RigEditor::mAwaited);
    const auto pack = [](DeviceRig& rig, int n, bool upload) {
        LibraryEditor::Name name{};
        std::fill_n(name.begin(), 32, ' ');
        rig.editor->NormalizeAndPackIR(name, n, upload);
    };
    struct Caller {
        const char* what;
        std::function<void(DeviceRig&, int)> call;
    };
    const Caller callers[] = {
        {"stored", [&](DeviceRig& rig, int n) { pack(rig, n, false); }},
        {"committed once the pedal took it",
         [&](DeviceRig& rig, int n) {
             pack(rig, n, true);
             rig.editor->CommitStagedIR();
         }},
        {"forgotten when no verdict came",
         [&](DeviceRig& rig, int n) {
             pack(rig, n, true);
             rig.editor->mIRUploadSending = false;
             rig.editor->mAwaited = Awaited::UploadResult;
             EXPECT_TRUE(
                 rig.RunUntil([&] { return rig.editor->mAwaited != Awaited::UploadResult; }, 100));
         }},
        {"saved as received",
         [](DeviceRig& rig, int n) {
             const devsim::IRImage& ir = rig.pedal.State().factoryIRs[0];
             for (const Bytes& part : devsim::BuildIRDump(devsim::kFactoryIRFirst, ir))
                 rig.editor->mIRReceive.Take(part);
             EXPECT_FALSE(rig.editor->SaveReceivedIR(n));
         }},
    };
    for (const int n : {-1, 392, 512}) {
        for (const Caller& caller : callers) {
            SCOPED_TRACE("IR " + std::to_string(n) + " " + caller.what);
            DeviceRig rig;
            ASSERT_TRUE(rig.Connect());
            const devsim::SimState& pedal = rig.pedal.State();
            std::filesystem::create_directories(rig.home.FactoryIRFolder());
            WriteFile(rig.home.FactoryIRFolder() + SlotFileName(0), Of(pedal.factoryIRs[0]));
            const Library before = Snapshot(rig.home.Folder());
            caller.call(rig, n);
            EXPECT_EQ(ChangedFiles(before, Snapshot(rig.home.Folder())),
                      std::vector<std::string>{});
        }
    }
}

TEST(IRNumbers, EveryNumberStaysConnectedIsNamedAndReadsBack) {
    for (const int n : {0, 255, 256, 300, 383, 384, 391}) {
        for (const Slot& slot : {kSlotA, kSlotB}) {
            SCOPED_TRACE("IR " + std::to_string(n) + (slot.a ? " on slot 7" : " on slot 8"));
            PlayThrough(n, slot);
        }
    }
}

// A preset whose IR name field is blank plays IR n, which the editor
// fetches now or holds already: the row names it, EXPORT writes that name,
// and IMPORT of a file with the field blank keeps it.
void ShowsTheKnownName(int n, const Slot& slot, bool inLibrary) {
    const HeldIR held = HeldAs(n);
    const devsim::IRImage& ir = held.image;
    const std::string& name = held.name;
    DeviceRig rig(true, PedalPlaying(n, slot, ir, ""));
    RigEditor& editor = *rig.editor;
    if (inLibrary) {
        std::filesystem::create_directories(
            n < devsim::kFactoryIRFirst ? rig.home.UserIRFolder() : rig.home.FactoryIRFolder());
        WriteFile(LibraryFile(rig, n), Of(ir));
    }
    ASSERT_TRUE(rig.Connect());
    EXPECT_TRUE(rig.RunUntil([&] { return editor.TagText(slot.tag) == name; }, 100))
        << "the row reads \"" << editor.TagText(slot.tag) << '"';

    const std::string exported = rig.home.Folder() + "/Blank.z3p";
    Bytes sound = Export(rig, exported, "Blank");
    ASSERT_GE(sound.size(), 262u) << "boxes: " << rig.MessageBoxes().size();
    const auto field = sound.begin() + (slot.a ? 198 : 230);
    EXPECT_EQ(std::string(field, field + 32), Padded(name));

    std::fill(sound.begin() + 198, sound.begin() + 262, ' ');
    WriteFile(exported, sound);
    const std::size_t from = rig.sent.size();
    editor.Panel().fileDialogAnswers.push_back(exported);
    editor.OnImportPresetButton();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.SentWithCommand(0x0520, from).empty(); }, 200))
        << "the preset never went to the pedal";
    EXPECT_EQ(editor.TagText(slot.tag), name);
}

TEST(IRNumbers, ABlankNameFieldShowsTheNameTheEditorKnows) {
    for (const int n : {20, 300, 385, 391})
        for (const bool inLibrary : {false, true})
            for (const Slot& slot : {kSlotA, kSlotB}) {
                SCOPED_TRACE("IR " + std::to_string(n) + (slot.a ? " on slot 7" : " on slot 8") +
                             (inLibrary ? ", in the library" : ", fetched now"));
                ShowsTheKnownName(n, slot, inLibrary);
            }
}

} // namespace

// An IR dump the pedal does not send costs the IR, not the pedal: it is
// asked for once more after the pedal says who it is, then left missing,
// which EXPORT says; SAVE goes on. A pedal that answers nothing is lost.
TEST(IRNumbers, AnIRThePedalDoesNotSendIsLeftMissingNotThePedal) {
    struct Case {
        int n;
        const char* fault;
        bool answers; // the pedal still answers other requests
    };
    for (const Case& c : {Case{300, "drop:69:always", true}, Case{385, "drop:69:always", true},
                          Case{300, "disconnect:69", false}}) {
        SCOPED_TRACE("IR " + std::to_string(c.n) + ", " + c.fault);
        devsim::IRImage ir = devsim::SyntheticFactoryIR(1);
        DeviceRig rig(true, PedalPlaying(c.n, kSlotA, ir, "Far Cab"));
        rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        ASSERT_TRUE(rig.Connect());
        rig.Steps(150);
        if (!c.answers) {
            EXPECT_FALSE(rig.editor->mConnected);
            EXPECT_EQ(rig.editor->TagText(152), "Connecting to the device...");
            continue;
        }
        EXPECT_TRUE(rig.editor->mConnected);
        EXPECT_EQ(rig.SentWithCommand(0x0569).size(), 2u) << "asked for once more, then left";
        EXPECT_EQ(IdentityRequests(rig), 3) << "the connection's, and one for each missed dump";
        EXPECT_FALSE(FileExists(LibraryFile(rig, c.n)));
        EXPECT_EQ(rig.editor->TagText(74), "Far Cab");

        const std::string exported = rig.home.Folder() + "/Played.z3p";
        rig.editor->Panel().fileDialogAnswers.push_back(exported);
        rig.editor->OnExportPresetButton();
        if (c.n < devsim::kFactoryIRFirst) {
            EXPECT_EQ(rig.MessageBoxes(),
                      std::vector<std::string>{"Cannot export Played.z3p: the impulse response of "
                                               "this preset is not in the library yet."});
            EXPECT_FALSE(FileExists(exported));
        } else {
            EXPECT_EQ(ReadFile(exported).size(), 262u);
        }

        const std::size_t from = rig.sent.size();
        rig.editor->mStorePending = rig.editor->mBlinkStopArmed = true;
        rig.editor->SendParamMessage(18, kStoreSlot);
        rig.Steps(40);
        const auto& stored = rig.pedal.State().presets[kStoreSlot];
        EXPECT_EQ(ReadFile(rig.PresetFile(kStoreSlot)), Bytes(stored.begin(), stored.end()));
        EXPECT_TRUE(rig.SentWithCommand(0x0569, from).empty()) << "left missing till a reconnect";
        EXPECT_EQ(IdentityRequests(rig), 3);
    }
}

// A backup made before user IRs past 255 were carried holds the presets
// alone: it restores as it is, and the pedal keeps its IR 300.
TEST(IRNumbers, AnOlderBackupWithoutTheIRsItsPresetsPlayRestoresAsItIs) {
    const devsim::IRImage ir = devsim::SyntheticFactoryIR(2);
    DeviceRig rig(true, PedalPlaying(300, kSlotA, ir, "Cab 300"));
    rig.pedal.MutableState().userIRs[300] = ir;
    ASSERT_TRUE(rig.Connect());
    // The connection fetches IR 300 first; a restore asked meanwhile is refused.
    ASSERT_TRUE(rig.RunUntil([&] { return FileExists(LibraryFile(rig, 300)); }, 50));
    devsim::SimState older = rig.pedal.State();
    older.presets[5][2] = 'O';
    Bytes bank;
    for (int slot = 0; slot < 128; ++slot) {
        const Bytes dump =
            devsim::BuildDump(0x41, 0x0C, std::uint8_t(slot), older.presets[std::size_t(slot)]);
        bank.insert(bank.end(), dump.begin(), dump.end());
    }
    const std::string path = rig.home.Folder() + "/older.z3b";
    WriteFile(path, bank);
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->OnHostRequestingMessage(5);
    ASSERT_TRUE(rig.editor->mRestoreActive);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.editor->mRestoreActive; }, 1000));
    rig.Steps(3);
    EXPECT_EQ(rig.pedal.State().presets, older.presets);
    EXPECT_EQ(rig.pedal.State().userIRs[300], ir);
    ASSERT_FALSE(rig.MessageBoxes().empty());
    EXPECT_EQ(rig.MessageBoxes().back(), "Finished successfully!");
}
