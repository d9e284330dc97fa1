// settings.ini that cannot be used as it is: read when it can be, never
// written over when it must not be, and each problem said in one box once
// the main window shows. Each case runs in a child of its own: as an
// ordinary user, or on a private mount, where it needs one.
#include "tests/framework/host/HostFixtures.h"
#include "tests/support/ChildRows.h"
#include "tests/support/ForeignSettingsFiles.h"
#include "tests/support/ImmutableFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace host;
using namespace host::test;
namespace fs = std::filesystem;

namespace {

// What the user stored: a MIDI input the fake system has, and keys missing,
// so that any save would change the file.
const std::string kStored = "[midi]\nindev=A\n";

// Type, size and change time: the same before and after when nothing wrote
// to the path, whatever stands there and whoever may read it.
std::string Fingerprint(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return "missing";
    return std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

class HostSettingsProblems : public HostTest {
protected:
    std::string Folder() const { return fs::path(SettingsPath()).parent_path().string(); }

    // Runs each case's child on a settings folder of its own; a case whose
    // body could not set it up (false) is named in the test's skip.
    template <class Case>
    void RunCases(const std::vector<Case>& cases, const std::function<bool(const Case&)>& body) {
        omnar::test::ChildRows rows;
        for (const Case& c : cases) {
            ClearFolder();
            fs::create_directories(Folder());
            rows.Run(c.what, [&] { return body(c) ? 0 : omnar::test::kRowNotRun; });
        }
        ClearFolder();
        SKIP_ROWS_NOT_RUN(rows);
    }

    // What a case's child left: modes, flags and files.
    void ClearFolder() const {
        std::error_code ignored;
        omnar::test::SetImmutableFlag(SettingsPath(), false);
        fs::permissions(Folder(), fs::perms::owner_all, ignored);
        fs::remove_all(Folder(), ignored);
    }

    // In a child only: from here on an ordinary user who owns the test's
    // folder, for whom file modes bind. False when that cannot be had.
    bool AsOrdinaryUser() const { return omnar::test::AsOrdinaryUser(mConfigHome); }

    // In a child only: the settings folder on a private tmpfs with the given
    // options. False when the machine gives no private mounts.
    bool OnPrivateTmpfs(const char* options) const {
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", Folder().c_str(), "tmpfs", 0, options) == 0;
    }
    bool RemountReadOnly(const char* options) const {
        return mount("tmpfs", Folder().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options) == 0;
    }

    // Fills the folder's file system to the last byte.
    void FillFolder() const {
        std::ofstream filler(Folder() + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }

    // A host that holds its messages until the main window shows, as the program's does.
    StandaloneHost& HeldHost() {
        MakeHost().HoldMessagesUntilShown();
        return *mHost;
    }

    // A change made later, through Preferences or a port that went away.
    void ChangeAndSave(int32_t bufferFrames) {
        mHost->Settings().bufferFrames = bufferFrames;
        mHost->SaveSettings();
    }

    // Nothing said before the main window shows, then one box naming the
    // file with every part given.
    void ExpectOneBoxOnceTheWindowShows(const std::vector<std::string>& parts) {
        EXPECT_EQ(Messages(), std::vector<std::string>{}) << "said before the main window";
        mHost->MainWindowShown();
        ChangeAndSave(96);
        const std::vector<std::string> said = Messages();
        ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
        EXPECT_NE(said[0].find("Error: " + SettingsPath()), std::string::npos) << said[0];
        for (const std::string& part : parts)
            EXPECT_NE(said[0].find(part), std::string::npos) << part << " missing: " << said[0];
    }
};

// Read-only, immutable, in a folder that takes no new file, on a read-only
// file system: the stored choices are used, the file stays as it is, and the
// box says why changes cannot be saved.
TEST_F(HostSettingsProblems, AFileThatReadsButCannotBeWrittenIsReadAndLeftAsItIs) {
    struct Case {
        const char* what;
        std::function<bool()> setUp; // after kStored is written
        int error;
    };
    const std::vector<Case> cases = {
        {"mode 444",
         [this] { return chmod(SettingsPath().c_str(), 0444) == 0 && AsOrdinaryUser(); }, EACCES},
        {"folder of mode 555",
         [this] { return chmod(Folder().c_str(), 0555) == 0 && AsOrdinaryUser(); }, EACCES},
        {"immutable file", [this] { return omnar::test::SetImmutableFlag(SettingsPath(), true); },
         EPERM},
        {"read-only file system",
         [this] {
             if (!OnPrivateTmpfs("size=64k"))
                 return false;
             WriteSettings(kStored);
             return RemountReadOnly("size=64k");
         },
         EROFS},
    };
    RunCases<Case>(cases, [this](const Case& c) {
        WriteSettings(kStored);
        if (!c.setUp())
            return false;
        mMidi->inputPorts = {"A"};
        EXPECT_TRUE(HeldHost().StartUp());
        EXPECT_EQ(mHost->Settings().midiInput, "A");
        EXPECT_TRUE(mMidi->Called("in open 0 To OmnarControl"));
        ChangeAndSave(128);
        ExpectOneBoxOnceTheWindowShows(
            {std::strerror(c.error), "changes to the settings cannot be saved"});
        EXPECT_EQ(SettingsText(), kStored);
        return true;
    });
}

// What is no settings file of this program is neither read nor written over:
// the defaults stand and the box says what was found.
TEST_F(HostSettingsProblems, AFileThatCannotBeReadIsLeftAsItIsAndTheDefaultsStand) {
    struct Case {
        const char* what;
        std::function<bool()> place;
        const char* words;
    };
    std::vector<Case> cases = {
        {"larger than 1 MiB",
         [this] {
             std::string text = kStored + "[notes]\n";
             while (text.size() <= (1u << 20))
                 text += "line=some text that makes the file large\n";
             WriteSettings(text);
             return true;
         },
         "is larger than 1 MiB and was not read"},
        {"binary before any section",
         [this] {
             std::string bytes;
             for (unsigned i = 0; bytes.size() < 300000; ++i) {
                 const char byte = char(i * 7919u % 251u);
                 bytes.push_back(byte == '[' ? 'x' : byte);
             }
             WriteSettings(bytes + "\n" + kStored);
             return true;
         },
         "is not a settings file and was not read"},
        {"a folder", [this] { return fs::create_directory(SettingsPath()); },
         "is not a regular file and was not read"},
        {"a FIFO", [this] { return mkfifo(SettingsPath().c_str(), 0644) == 0; },
         "is not a regular file and was not read"},
        {"mode 000",
         [this] {
             WriteSettings(kStored);
             return chmod(SettingsPath().c_str(), 0) == 0 && AsOrdinaryUser();
         },
         "could not be read: Permission denied"},
    };
    for (const auto& foreign : omnar::test::ForeignSettingsFiles())
        cases.push_back({foreign.what,
                         [this, bytes = foreign.bytes] {
                             WriteSettings(bytes);
                             return true;
                         },
                         foreign.large ? "is larger than 1 MiB and was not read"
                                       : "is not a settings file and was not read"});
    RunCases<Case>(cases, [this](const Case& c) {
        if (!c.place())
            return false;
        const std::string before = Fingerprint(SettingsPath());
        mMidi->inputPorts = {"A"};
        EXPECT_TRUE(HeldHost().StartUp());
        EXPECT_EQ(mHost->Settings(), HostSettings{});
        EXPECT_FALSE(mHost->SettingsFileVerdict().read);
        EXPECT_FALSE(mHost->SettingsFileVerdict().writable);
        ExpectOneBoxOnceTheWindowShows({c.words, "The settings start from their defaults"});
        EXPECT_EQ(Fingerprint(SettingsPath()), before);
        return true;
    });
}

// A save that fails is said once: the start's own, or a later one, and none
// after it, though every change fails the same way.
TEST_F(HostSettingsProblems, ASaveThatFailsIsSaidOnce) {
    struct Case {
        const char* what;
        bool fullAtStart; // else the folder turns read-only after the start
        int error;
    };
    const std::vector<Case> cases = {
        {"full folder", true, ENOSPC},
        {"folder turned read-only", false, EROFS},
    };
    RunCases<Case>(cases, [this](const Case& c) {
        if (!OnPrivateTmpfs("size=16k"))
            return false;
        WriteSettings(kStored);
        if (c.fullAtStart)
            FillFolder();
        mMidi->inputPorts = {"A"};
        EXPECT_TRUE(HeldHost().StartUp());
        EXPECT_EQ(mHost->Settings().midiInput, "A");
        if (!c.fullAtStart && !RemountReadOnly("size=16k"))
            return false;
        ChangeAndSave(128);
        ExpectOneBoxOnceTheWindowShows(
            {"could not be saved: " + std::string(std::strerror(c.error))});
        EXPECT_EQ(ReadHostSettings(SettingsPath()).bufferFrames, 512);
        return true;
    });
}

} // namespace
