// FIFOs, folders, devices and sockets where the program expects a file:
// every way a file comes in (the library at start-up, the choosers) must pass
// them by, never wait on them. A chosen file that is none, that the user may
// not read or that is gone is said with its name and why.

#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace omnar::test;

enum class Special { Fifo, Folder, LinkToDevZero, Socket, NoPermission, Vanished };

const char* Named(Special kind) {
    switch (kind) {
    case Special::Fifo:
        return "FIFO";
    case Special::Folder:
        return "folder";
    case Special::LinkToDevZero:
        return "link to /dev/zero";
    case Special::Socket:
        return "socket";
    case Special::NoPermission:
        return "file of mode 000";
    case Special::Vanished:
        return "file gone after the chooser";
    }
    return "?";
}

int MadeUnreadable(const std::string& path) {
    WriteFile(path, Bytes(64, 0x55));
    return chmod(path.c_str(), 0);
}

void Make(Special kind, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int made = -1;
    switch (kind) {
    case Special::Fifo:
        made = mkfifo(path.c_str(), 0644);
        break;
    case Special::Folder:
        made = mkdir(path.c_str(), 0755);
        break;
    case Special::LinkToDevZero:
        made = symlink("/dev/zero", path.c_str());
        break;
    case Special::Socket:
        made = BindSocket(path);
        break;
    case Special::NoPermission:
        made = MadeUnreadable(path);
        break;
    case Special::Vanished:
        made = 0;
        break;
    }
    ASSERT_EQ(made, 0) << path << ": " << std::strerror(errno);
}

// What a chooser says of the file, with its name: the system's words for one
// that may not be read or is gone, else that it is no regular file.
std::string ExpectedBox(Special kind, const std::string& path) {
    const std::string why = kind == Special::NoPermission ? std::strerror(EACCES)
                            : kind == Special::Vanished   ? std::strerror(ENOENT)
                                                          : "not a regular file";
    return "Cannot open " + std::filesystem::path(path).filename().string() + ": " + why + ".";
}

bool AnyBoxSays(DeviceRig& rig, const std::string& text) {
    for (const std::string& call : rig.editor->Panel().CallsStartingWith("RunMessageBox "))
        if (call.find(text) != std::string::npos)
            return true;
    return false;
}

// Runs body in a child; "hung" when it has not ended within the deadline,
// else its exit status (0 when its checks held) or the signal that ended it.
std::string RunInChildWithDeadline(const std::function<bool()>& body, int deadlineMs) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    // Its -1 would have the kill below end every process.
    if (child < 0)
        return "not started";
    const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool done = pidfd >= 0 && poll(&ended, 1, deadlineMs) == 1;
    if (pidfd >= 0)
        close(pidfd);
    if (!done)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!done)
        return "hung";
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "ok" : "checks failed";
}

struct EntryPoint {
    const char* name;
    bool chooser;
    std::function<std::string(const TempDataHome&)> place;
    // Takes the special file in; true when the program said (a chooser: the
    // box given) or did what it should.
    std::function<bool(DeviceRig&, const std::string& path, const std::string& box)> run;
};

TEST(SpecialFiles, NoEntryPointWaitsOnAFifoAFolderOrADevice) {
    const EntryPoint entries[] = {
        {"slot file at start-up", false,
         [](const TempDataHome& home) { return home.PresetsFolder() + "005.dat"; },
         [](DeviceRig& rig, const std::string&, const std::string&) {
             rig.editor->ListPresetFolder();
             rig.editor->RefreshPresetList();
             return rig.editor->mPresetChecksums[4] == std::array<std::uint8_t, 2>{0, 0};
         }},
        {"user IR file", false,
         [](const TempDataHome& home) { return home.UserIRFolder() + "001.dat"; },
         [](DeviceRig& rig, const std::string&, const std::string&) {
             rig.editor->BuildIRNameList(0);
             return std::string(rig.editor->mIRNames[0].data()) == "Empty Slot 1" &&
                    !rig.editor->UserIRFileExists(0);
         }},
        {"factory IR file", false,
         [](const TempDataHome& home) { return home.FactoryIRFolder() + "001.dat"; },
         [](DeviceRig& rig, const std::string&, const std::string&) {
             rig.editor->LoadFactoryIRName(0);
             rig.editor->SelectIRSlot(2);
             return !rig.editor->FactoryIRFileExists(0);
         }},
        {"WAV in the chooser", true,
         [](const TempDataHome& home) { return home.Folder() + "/cab.wav"; },
         [](DeviceRig& rig, const std::string& path, const std::string& box) {
             TakeAsConnected(*rig.editor); // only with a pedal is a file taken
             rig.editor->Panel().fileDialogAnswers.push_back(path);
             rig.editor->LoadWavIR();
             return AnyBoxSays(rig, box);
         }},
        {"bank in the chooser", true,
         [](const TempDataHome& home) { return home.Folder() + "/backup.z3b"; },
         [](DeviceRig& rig, const std::string& path, const std::string& box) {
             rig.editor->Panel().fileDialogAnswers.push_back(path);
             rig.editor->LoadImportedBank();
             return AnyBoxSays(rig, box) && !rig.editor->mRestoreActive;
         }},
        {"preset file in the chooser", true,
         [](const TempDataHome& home) { return home.Folder() + "/sound.z3p"; },
         [](DeviceRig& rig, const std::string& path, const std::string& box) {
             TakeAsConnected(*rig.editor); // only with a pedal is a file asked for
             rig.editor->Panel().fileDialogAnswers.push_back(path);
             rig.editor->OnImportPresetButton();
             rig.editor->OnIdle();
             return AnyBoxSays(rig, box);
         }},
        {"firmware in the chooser", true,
         [](const TempDataHome& home) { return home.Folder() + "/update.bin"; },
         [](DeviceRig& rig, const std::string& path, const std::string& box) {
             rig.editor->Panel().fileDialogAnswers.push_back(path);
             rig.editor->OnUpdateFirmwareButton();
             return AnyBoxSays(rig, box) && !rig.editor->mFirmwarePrepared;
         }},
    };
    for (const Special kind : {Special::Fifo, Special::Folder, Special::LinkToDevZero,
                               Special::Socket, Special::NoPermission, Special::Vanished}) {
        for (const EntryPoint& entry : entries) {
            // Mode 000 keeps no root out: the child reads it as an ordinary
            // user. A file gone is a chooser's case: a library file's absence
            // is ordinary.
            if ((kind == Special::NoPermission || kind == Special::Vanished) && !entry.chooser)
                continue;
            DeviceRig rig;
            const std::string path = entry.place(rig.home);
            Make(kind, path);
            const std::string box = ExpectedBox(kind, path);
            // Generous for a loaded machine: a working entry takes milliseconds.
            const std::string outcome = RunInChildWithDeadline(
                [&] {
                    return (kind != Special::NoPermission || AsOrdinaryUser(rig.home.Folder())) &&
                           entry.run(rig, path, box);
                },
                60000);
            EXPECT_EQ(outcome, "ok") << Named(kind) << " as " << entry.name;
        }
    }
}

} // namespace
