// Library writes that fail (a full disk, a read-only folder, a folder where
// the file belongs) are said once and leave the slot to fetch again; an IR
// joins the library only once the pedal has taken it.

#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "tests/support/ChildRows.h"
#include "tests/support/ImmutableFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace omnar::test;

// In a child only: the rig's library folders on a private tmpfs with the
// given options, read-only when asked; false when no private mount can be had.
bool PrivateLibrary(const TempDataHome& home, const std::string& options, bool readOnly) {
    const auto root = std::filesystem::path(home.PresetsFolder()).parent_path().parent_path();
    std::filesystem::create_directories(root);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", root.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return false;
    for (const char* sub : {"Presets", "User IRs", "Factory IRs"})
        std::filesystem::create_directories(root / sub);
    return !readOnly ||
           mount("tmpfs", root.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()) == 0;
}

// Stands a folder where the file at path belongs.
void FolderInPlaceOf(const std::string& path) {
    std::filesystem::create_directories(path);
}

// How a row's library refuses writes.
enum class Refusal { FullDisk, ReadOnlyMount, UnwritableFolder };

// In a child only: the library refusing writes in `folder` as asked; false
// when the machine cannot give it (no private mounts, no ordinary user).
// Without root, a folder of mode 555 is read-only and needs no mount.
bool Refusing(const TempDataHome& home, Refusal how, const std::string& folder) {
    switch (how) {
    case Refusal::FullDisk:
        return PrivateLibrary(home, "size=32k", false);
    case Refusal::ReadOnlyMount:
        return PrivateLibrary(home, "size=1m", true);
    case Refusal::UnwritableFolder:
        std::filesystem::create_directories(folder);
        return AsOrdinaryUser(home.Folder()) && chmod(folder.c_str(), 0555) == 0;
    }
    return false;
}

// One box that names `what` (a folder or a file), the error and, when
// given, what comes after; nothing else said.
bool SaysOnce(DeviceRig& rig, const std::string& what, int error, const std::string& after = "") {
    const std::vector<std::string> boxes = rig.MessageBoxes();
    std::string all;
    for (const std::string& box : boxes)
        all += "[" + box + "]";
    return Check(boxes.size() == 1 && boxes[0].find(what) != std::string::npos &&
                     boxes[0].find(std::strerror(error)) != std::string::npos &&
                     boxes[0].find(after) != std::string::npos,
                 "one box naming " + what + " and " + std::strerror(error) + " then \"" + after +
                     "\": " + all);
}

// After the sync ended: the device is still there, a slot counts as held
// exactly when its file holds the pedal's bytes (every other one stays
// flagged for the next sync), and between atLeast and atMost slots are held.
bool SlotsHeldOnlyByTheirFiles(DeviceRig& rig, int atLeast, int atMost) {
    int files = 0;
    for (int slot = 0; slot < 128; ++slot) {
        const auto& preset = rig.pedal.State().presets[std::size_t(slot)];
        const std::string path = rig.PresetFile(slot);
        const bool present = std::filesystem::is_regular_file(path) &&
                             ReadFile(path) == Bytes(preset.begin(), preset.end());
        files += present ? 1 : 0;
        if (!Check(rig.editor->mSlotChanged[std::size_t(slot)] == !present,
                   "slot " + std::to_string(slot) + " flagged exactly when its file is missing"))
            return false;
    }
    return Check(files >= atLeast && files <= atMost, std::to_string(atLeast) + " to " +
                                                          std::to_string(atMost) + " files, not " +
                                                          std::to_string(files)) &&
           Check(rig.editor->mConnected && !rig.editor->mSlotSyncActive, "sync ended, connected");
}

TEST(LibraryWrites, AFailedSlotWriteStopsTheSyncWithOneBox) {
    struct Case {
        const char* what;
        Refusal how;
        int error;
        int filesAtMost;
    };
    const Case cases[] = {
        {"full disk", Refusal::FullDisk, ENOSPC, 8},
        {"read-only library", Refusal::ReadOnlyMount, EROFS, 0},
        {"a library folder of mode 555", Refusal::UnwritableFolder, EACCES, 0},
    };
    ChildRows rows;
    for (const Case& c : cases) {
        rows.Run(c.what, [&] {
            DeviceRig rig;
            if (!Refusing(rig.home, c.how, rig.home.PresetsFolder()))
                return kRowNotRun;
            // The sync is not tried again until the next connection: the box says so.
            return Check(rig.Connect(), "connected") &&
                           SaysOnce(rig, rig.home.PresetsFolder(), c.error,
                                    "RECONNECT or restart to fetch the rest") &&
                           SlotsHeldOnlyByTheirFiles(rig, 0, c.filesAtMost)
                       ? 0
                       : 1;
        });
    }
    SKIP_ROWS_NOT_RUN(rows);
}

// What stands in one slot file's place is that slot's problem: it is named,
// the other 127 slots are stored. A socket is replaced, as a FIFO is, by a
// file of the usual mode. A file that opens but cannot be replaced refuses
// only at the rename, into a folder that took the temporary: still that
// slot's problem alone.
TEST(LibraryWrites, AnOddEntryInASlotFilesPlaceCostsThatSlotAlone) {
    enum class Entry { Folder, Socket, Unreadable, Immutable };
    struct Case {
        const char* what;
        Entry entry;
        int error; // 0: replaced, nothing said
    };
    const Case cases[] = {
        {"a folder", Entry::Folder, EISDIR},
        {"a socket", Entry::Socket, 0},
        {"a file of mode 000", Entry::Unreadable, EACCES},
        {"an immutable file", Entry::Immutable, EPERM},
    };
    constexpr int kSlot = 4;
    ChildRows rows;
    for (const Case& c : cases) {
        rows.Run(c.what, [&] {
            DeviceRig rig;
            const std::string path = rig.PresetFile(kSlot);
            std::filesystem::create_directories(rig.home.PresetsFolder());
            if (c.entry == Entry::Folder)
                FolderInPlaceOf(path);
            else if (c.entry == Entry::Socket && !Check(BindSocket(path) == 0, "a socket"))
                return 1;
            else if (c.entry == Entry::Unreadable) {
                WriteFile(path, Bytes(256, 0x21));
                if (chmod(path.c_str(), 0) != 0 || !AsOrdinaryUser(rig.home.Folder()))
                    return kRowNotRun;
            }
            std::optional<ImmutableFile> immutable;
            if (c.entry == Entry::Immutable) {
                WriteFile(path, Bytes(256, 0x21));
                if (!immutable.emplace(path).Held())
                    return kRowNotRun;
            }
            if (!Check(rig.Connect(), "connected"))
                return 1;
            const bool said = c.error == 0 ? Check(rig.MessageBoxes().empty(), "nothing said")
                                           : SaysOnce(rig, path, c.error);
            const int held = c.error == 0 ? 128 : 127;
            struct stat status {};
            const bool usualMode =
                c.entry != Entry::Socket ||
                (Check(stat(path.c_str(), &status) == 0, "a replacement") &&
                 Check((status.st_mode & 07777) == 0644,
                       "mode 644, not " + std::to_string(status.st_mode & 07777)));
            return said && usualMode && SlotsHeldOnlyByTheirFiles(rig, held, held) ? 0 : 1;
        });
    }
    SKIP_ROWS_NOT_RUN(rows);
}

TEST(LibraryWrites, FailedIRWritesAreSaid) {
    constexpr int kUploaded = 21;
    struct Case {
        const char* what;
        std::optional<Refusal> how; // none: a folder stands in the IR file's place
        int error;
        bool upload; // else the IR is fetched for the preset that plays it
    };
    const Case cases[] = {
        {"upload, read-only", Refusal::ReadOnlyMount, EROFS, true},
        {"upload, folder of mode 555", Refusal::UnwritableFolder, EACCES, true},
        {"upload, folder", std::nullopt, EISDIR, true},
        {"fetch, read-only", Refusal::ReadOnlyMount, EROFS, false},
        {"fetch, folder of mode 555", Refusal::UnwritableFolder, EACCES, false},
        {"fetch, folder", std::nullopt, EISDIR, false},
    };
    ChildRows rows;
    for (const Case& c : cases) {
        rows.Run(c.what, [&] {
            DeviceRig rig;
            if (!c.how)
                FolderInPlaceOf(rig.home.UserIRFolder() + "022.dat");
            else if (!Refusing(rig.home, *c.how, rig.home.UserIRFolder()))
                return kRowNotRun;
            if (!Check(rig.Connect(), "connected"))
                return 1;
            rig.editor->Panel().ClearCalls();
            if (c.upload) {
                rig.editor->mIRUploadSlot = kUploaded;
                OmnarControl::Name name{};
                rig.editor->NormalizeAndPackIR(name, kUploaded, true);
                if (!Check(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60),
                           "a box") ||
                    !Check(rig.pedal.State().userIRs[kUploaded].has_value(), "the pedal has it"))
                    return 1;
            } else {
                auto& state = rig.pedal.MutableState();
                state.userIRs[kUploaded] = devsim::SyntheticFactoryIR(2);
                state.presets[40][34 + 40] = 1;
                state.presets[40][34 + 54] = kUploaded;
                rig.editor->SendPresetSelect(40);
                if (!Check(rig.RunUntil([&] { return !rig.MessageBoxes().empty(); }, 60), "a box"))
                    return 1;
            }
            rig.Steps(5);
            return SaysOnce(rig, rig.home.UserIRFolder(), c.error) ? 0 : 1;
        });
    }
    SKIP_ROWS_NOT_RUN(rows);
}

TEST(LibraryWrites, AnUploadedIRJoinsTheLibraryOnlyOnceThePedalTakesIt) {
    constexpr int kSlot = 21;
    const std::string kFile = "022.dat";
    struct Case {
        const char* what;
        const char* fault; // "" when the pedal takes it
        bool oldFile;
        bool answered = true; // the pedal gave its verdict
    };
    const Case cases[] = {
        {"accepted", "", false},
        {"accepted over an old file", "", true},
        {"refused", "nak:60", false},
        {"refused, old file", "nak:60", true},
        {"cut: a middle part lost", "drop:65:3", false},
        {"cut, old file", "drop:65:3", true},
        {"the pedal went away", "disconnect:65:2", false, false},
        {"the pedal went away, old file", "disconnect:65:2", true, false},
    };
    const devsim::IRImage old = devsim::SyntheticFactoryIR(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        const std::string path = rig.home.UserIRFolder() + kFile;
        std::filesystem::create_directories(rig.home.UserIRFolder());
        if (c.oldFile)
            WriteFile(path, Bytes(old.begin(), old.end()));
        if (*c.fault)
            rig.pedal.AddFault(*devsim::ParseFaultRule(c.fault).rule);
        rig.editor->mIRUploadSlot = kSlot;
        OmnarControl::Name name{};
        std::copy_n("Fresh", 5, name.begin());
        for (int i = 0; i < 1200; ++i)
            rig.editor->mIRSamples[std::size_t(i)] = 0.5 * std::exp(-i / 100.0);
        rig.editor->NormalizeAndPackIR(name, kSlot, true);
        // The upload ends with the pedal's answer, or the deadline drops the device.
        ASSERT_TRUE(rig.RunUntil(
            [&] {
                return !rig.editor->mIRUploadSending &&
                       rig.editor->mAwaited == decltype(rig.editor->mAwaited)::None;
            },
            100));
        rig.Step(); // the answer's tick
        const auto& held = rig.pedal.State().userIRs[kSlot];
        if (!*c.fault) {
            ASSERT_TRUE(held.has_value());
            EXPECT_EQ(ReadFile(path), Bytes(held->begin(), held->end()));
        } else if (c.oldFile && c.answered) {
            EXPECT_EQ(ReadFile(path), Bytes(old.begin(), old.end()));
        } else {
            // With no verdict the editor cannot know which IR the pedal holds:
            // the file goes, so the IR is fetched again.
            EXPECT_FALSE(FileExists(path));
        }
        EXPECT_TRUE(rig.editor->mStagedIRImage.empty());
    }
}

// A silent WAV packs to a first part, nine middle parts and a last one like
// any other, and the pedal takes it.
TEST(LibraryWrites, ASilentWavGoesUpWholeAndIsKept) {
    DeviceRig rig;
    ASSERT_TRUE(rig.Connect());
    const std::string wav = rig.home.Folder() + "/Silence.wav";
    WriteFile(wav, WavBytes({1, 1, 44100, 16, std::vector<double>(2000, 0.0)}));
    rig.editor->Panel().fileDialogAnswers.push_back(wav);
    rig.editor->mIRUploadSlot = 21;
    const std::size_t from = rig.sent.size();
    rig.editor->LoadWavIR();
    // Before the upload the pedal's dump of the IR says what it holds.
    const auto& held = rig.pedal.State().userIRs[21];
    ASSERT_TRUE(rig.RunUntil([&] { return held && rig.editor->mStagedIRImage.empty(); }, 40));
    EXPECT_EQ(rig.SentWithCommand(0x0560, from).size(), 1u);
    EXPECT_EQ(rig.SentWithCommand(0x0565, from).size(), 9u);
    EXPECT_EQ(rig.SentWithCommand(0x0566, from).size(), 1u);
    EXPECT_EQ(ReadFile(rig.home.UserIRFolder() + "022.dat"), Bytes(held->begin(), held->end()));
    EXPECT_TRUE(rig.MessageBoxes().empty());
}

} // namespace
