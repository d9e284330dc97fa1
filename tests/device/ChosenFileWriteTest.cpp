// A preset export or a bank backup that cannot be written says so, naming
// the file and the system's error, and leaves nothing of itself in the
// user's folder; what a killed write left there goes at the next write.

#include "tests/device/DeviceRig.h"
#include "tests/support/ChildRows.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TempImageFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace omnar::test;

enum class Kind { PresetExport, BankBackup };
enum class Refusal { UnwritableFolder, SizeLimit, FolderInPlace };

// Writes the preset or runs a whole backup into path. A backup refused
// before it fetches anything answers with `fetched` false.
bool WriteChosen(DeviceRig& rig, Kind kind, const std::string& path, bool* fetched = nullptr) {
    if (kind == Kind::PresetExport) {
        VxString target(path.c_str());
        rig.editor->ExportPreset(target);
        return true;
    }
    rig.editor->Panel().fileDialogAnswers.push_back(path);
    rig.editor->OnHostRequestingMessage(6);
    if (fetched)
        *fetched = rig.editor->mBackupActive;
    return (fetched && !*fetched) ||
           (Check(rig.editor->mBackupActive, "backup started") &&
            Check(rig.RunUntil([&] { return !rig.editor->mBackupActive; }, 800), "backup ended"));
}

// In a child only: the file at path made impossible to write as asked;
// the error the system will give, 0 when this machine cannot.
int Refuse(DeviceRig& rig, Refusal how, const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    switch (how) {
    case Refusal::UnwritableFolder:
        return AsOrdinaryUser(rig.home.Folder()) && chmod(folder.c_str(), 0555) == 0 ? EACCES : 0;
    case Refusal::SizeLimit: {
        // The disk is full as far as this process can tell.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100;
        return setrlimit(RLIMIT_FSIZE, &small) == 0 ? EFBIG : 0;
    }
    case Refusal::FolderInPlace:
        std::filesystem::create_directories(path);
        return EISDIR;
    }
    return 0;
}

TEST(ChosenFileWrites, AFailedExportOrBackupNamesTheFileAndLeavesNothing) {
    struct Case {
        const char* what;
        Kind kind;
        Refusal how;
    };
    const Case cases[] = {
        {"export into a folder of mode 555", Kind::PresetExport, Refusal::UnwritableFolder},
        {"export, disk full", Kind::PresetExport, Refusal::SizeLimit},
        {"export over a folder", Kind::PresetExport, Refusal::FolderInPlace},
        {"backup into a folder of mode 555", Kind::BankBackup, Refusal::UnwritableFolder},
        {"backup, disk full", Kind::BankBackup, Refusal::SizeLimit},
        {"backup over a folder", Kind::BankBackup, Refusal::FolderInPlace},
    };
    ChildRows rows;
    for (const Case& c : cases) {
        rows.Run(c.what, [&] {
            DeviceRig rig;
            if (!Check(rig.Connect(), "connected"))
                return 1;
            const std::string folder = rig.home.Folder() + "/chosen";
            std::filesystem::create_directories(folder);
            const std::string name = c.kind == Kind::PresetExport ? "Growl.z3p" : "backup.z3b";
            const std::string path = folder + "/" + name;
            const int error = Refuse(rig, c.how, path);
            if (error == 0)
                return kRowNotRun;
            rig.editor->Panel().ClearCalls();
            // A backup the target cannot take is said before the bank is
            // fetched; a full disk shows only once it is written.
            bool fetched = false;
            if (!WriteChosen(rig, c.kind, path, &fetched) ||
                !Check(fetched == (c.kind == Kind::BankBackup && c.how == Refusal::SizeLimit),
                       fetched ? "fetched before the refusal" : "refused before the fetch"))
                return 1;
            const std::vector<std::string> boxes = rig.MessageBoxes();
            const std::string said = boxes.empty() ? "" : boxes[0];
            return Check(boxes.size() == 1 && said.find(name) != std::string::npos &&
                             said.find(std::strerror(error)) != std::string::npos,
                         "one box naming " + name + " and " + std::strerror(error) + ": " + said) &&
                           Check(!std::filesystem::is_regular_file(path), "no file") &&
                           Check(HiddenNames(folder).empty(), "no temporary left")
                       ? 0
                       : 1;
        });
    }
    SKIP_ROWS_NOT_RUN(rows);
}

// A temporary whose writer was killed (its lock free) beside the chosen file
// is taken away by the next write of that file; another file's stays, and
// so do the user's look-alikes and another user's leftover.
TEST(ChosenFileWrites, WhatAKilledWriteLeftGoesAtTheNextWrite) {
    for (const Kind kind : {Kind::PresetExport, Kind::BankBackup}) {
        DeviceRig rig;
        ASSERT_TRUE(rig.Connect());
        const std::string name = kind == Kind::PresetExport ? "Growl.z3p" : "backup.z3b";
        const std::string folder = rig.home.Folder() + "/chosen/";
        std::filesystem::create_directories(folder);
        const std::string left = "." + name + ".omnar-tmp-Ab12Cd";
        const std::string other = ".other.z3b.omnar-tmp-Ab12Cd";
        WriteFile(folder + left, Bytes(37000, 0x41));
        WriteFile(folder + other, Bytes(10, 0x41));
        std::vector<std::string> staying = PlaceTemporaries(folder, name);
        staying.push_back(other);
        std::sort(staying.begin(), staying.end());
        ASSERT_TRUE(WriteChosen(rig, kind, folder + name));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + name));
        EXPECT_EQ(HiddenNames(folder), staying) << name;
    }
    ChildRows rows;
    for (const Kind kind : {Kind::PresetExport, Kind::BankBackup}) {
        const std::string name = kind == Kind::PresetExport ? "Growl.z3p" : "backup.z3b";
        rows.Run("another user's leftover beside " + name, [&] {
            DeviceRig rig;
            if (!Check(rig.Connect(), "connected"))
                return 1;
            const std::string folder = rig.home.Folder() + "/chosen";
            std::filesystem::create_directories(folder);
            std::string leftover;
            if (const int placed = PlaceOtherUsersLeftover(folder, name, leftover))
                return placed;
            return WriteChosen(rig, kind, folder + "/" + name) &&
                           Check(FileExists(leftover), leftover + " stays")
                       ? 0
                       : 1;
        });
    }
    SKIP_ROWS_NOT_RUN(rows);
}

enum class Hold { Read, Write, FcntlWrite, FcntlRead, OfdWrite, Immutable, OthersInStickyFolder };

// Another process holding a record lock on a file (one's own process's
// record locks never stand in its way); it lets go when it ends.
class RecordLockHolder {
public:
    // False when the lock was not taken.
    bool Take(const std::string& path, Hold kind) {
        int ready[2];
        int release[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
            return false;
        // The rig has threads: the child keeps to calls that are safe after fork.
        mPid = fork();
        if (mPid == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), kind == Hold::FcntlRead ? O_RDONLY : O_RDWR);
            struct flock lock {};
            lock.l_type = kind == Hold::FcntlRead ? F_RDLCK : F_WRLCK;
            lock.l_whence = SEEK_SET;
            const bool taken =
                fd >= 0 && (kind == Hold::FcntlWrite ? lockf(fd, F_LOCK, 0) == 0
                            : kind == Hold::OfdWrite ? fcntl(fd, F_OFD_SETLK, &lock) == 0
                                                     : fcntl(fd, F_SETLK, &lock) == 0);
            const char said = taken ? 'T' : 'N';
            char ignored = 0;
            if (write(ready[1], &said, 1) == 1 && taken)
                while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
                }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        mRelease = release[1];
        char said = 'N';
        const bool taken = mPid > 0 && read(ready[0], &said, 1) == 1 && said == 'T';
        close(ready[0]);
        return taken;
    }
    ~RecordLockHolder() {
        if (mRelease >= 0)
            close(mRelease);
        int status = 0;
        if (mPid > 0)
            waitpid(mPid, &status, 0);
    }

private:
    pid_t mPid = -1;
    int mRelease = -1;
};

// A file another program holds, even only to read it, by either kind of
// lock (flock, or a record lock as most programs that keep a document open
// take), or one that cannot be replaced (immutable, another user's in a
// sticky folder) is not written: the box names it and says why, and its
// bytes stay. A backup says so before it asks the pedal for anything.
TEST(ChosenFileWrites, AFileAnotherProgramHoldsIsSaidAndKept) {
    struct Case {
        const char* what;
        Hold hold;
        std::string why;
    };
    const Case cases[] = {
        {"read by another program", Hold::Read, "another program is using it"},
        {"written by another program", Hold::Write, "another program is using it"},
        {"record-locked for writing by another program", Hold::FcntlWrite,
         "another program is using it"},
        {"record-locked for reading by another program", Hold::FcntlRead,
         "another program is using it"},
        {"locked through its open file by another program", Hold::OfdWrite,
         "another program is using it"},
        {"immutable", Hold::Immutable, std::strerror(EPERM)},
        {"another user's in a sticky folder", Hold::OthersInStickyFolder, std::strerror(EPERM)},
    };
    // Outside the rig's home, which an ordinary user's row is given whole.
    const vx::test::TempImageFolder shared;
    ChildRows rows;
    for (const Kind kind : {Kind::PresetExport, Kind::BankBackup})
        for (const Case& c : cases) {
            const std::string name = kind == Kind::PresetExport ? "Growl.z3p" : "backup.z3b";
            rows.Run(name + ", " + c.what, [&] {
                DeviceRig rig;
                if (!Check(rig.Connect(), "connected"))
                    return 1;
                const bool sticky = c.hold == Hold::OthersInStickyFolder;
                const std::string folder = sticky ? shared.Folder() + "/sticky" : rig.home.Folder();
                const std::string path = folder + "/" + name;
                std::filesystem::create_directories(folder);
                const Bytes mine(100, 0x4D);
                WriteFile(path, mine);
                const int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (!Check(held >= 0, "held open"))
                    return 1;
                ImmutableFile immutable(c.hold == Hold::Immutable ? path : std::string());
                RecordLockHolder other;
                bool given = false;
                switch (c.hold) {
                case Hold::Read:
                case Hold::Write:
                    given = flock(held, c.hold == Hold::Read ? LOCK_SH : LOCK_EX) == 0;
                    break;
                case Hold::FcntlWrite:
                case Hold::FcntlRead:
                case Hold::OfdWrite:
                    given = other.Take(path, c.hold);
                    break;
                case Hold::Immutable:
                    given = immutable.Held();
                    break;
                case Hold::OthersInStickyFolder:
                    // The file stays root's; the row goes on as nobody.
                    given = geteuid() == 0 && chmod(shared.Folder().c_str(), 0755) == 0 &&
                            chmod(folder.c_str(), 01777) == 0 && AsOrdinaryUser(rig.home.Folder());
                    break;
                }
                if (!given)
                    return kRowNotRun;
                rig.editor->Panel().ClearCalls();
                const std::size_t sentBefore = rig.sent.size();
                bool fetched = false;
                EXPECT_TRUE(WriteChosen(rig, kind, path, &fetched));
                EXPECT_FALSE(fetched) << "the bank fetched before the refusal";
                EXPECT_EQ(rig.sent.size(), sentBefore) << "the pedal asked before the refusal";
                EXPECT_EQ(rig.MessageBoxes(),
                          std::vector<std::string>{"Cannot write " + name + ": " + c.why + "."});
                EXPECT_EQ(ReadFile(path), mine);
                EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{}) << "a temporary left";
                close(held);
                return 0;
            });
        }
    SKIP_ROWS_NOT_RUN(rows);
}

} // namespace
