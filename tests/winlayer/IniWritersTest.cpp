// Settings writes against other processes, kills and odd targets.
#include "winlayer/PrivateProfile.h"

#include "tests/winlayer/IniTestSupport.h"
#include "winlayer/IniImage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Fixture over a per-test folder; its helpers list leftover temporaries and run writers in forked
// children so that they really are separate processes.
class IniWritersTest : public IniFolderTest {
protected:
    // Matches "tmp-" anywhere in the name, so it reports both the writer's own temporaries and
    // user files that only contain that text; the tests compare this list to decide which were
    // removed.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(Folder())) {
            const std::string name = item.path().filename().string();
            if (name.find("tmp-") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }

    // Runs body in a child process; the child's exit status is body's answer.
    static pid_t Fork(const std::function<bool()>& body) {
        const pid_t child = fork();
        // _exit skips atexit handlers and stdio flushing, so the child cannot run the parent's
        // copied test-framework teardown or print buffered output twice.
        if (child == 0)
            _exit(body() ? 0 : 1);
        return child;
    }

    static int ExitStatusOf(pid_t child) {
        int status = 0;
        // Blocks until that child ends; a child ended by a signal gives -1, which fails the
        // ASSERT_EQ against 0.
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(IniWritersTest, TwoProcessesWritingOneFileKeepEveryKey) {
    const std::string file = PathOf("settings.ini");
    constexpr int kKeys = 200;
    // Each closure runs inside a forked child, where the captured reference to file still points
    // into the child's copy of the parent's memory.
    const auto writer = [&file](int process) {
        return [&file, process] {
            for (int i = 0; i < kKeys; ++i) {
                // A section each tenth key, so a lost merge would drop whole sections.
                const std::string section =
                    "p" + std::to_string(process) + "s" + std::to_string(i / 10);
                const std::string key = "k" + std::to_string(i);
                if (!WritePrivateProfileString(section.c_str(), key.c_str(), "1", file.c_str()))
                    return false;
            }
            return true;
        };
    };
    const pid_t first = Fork(writer(1));
    const pid_t second = Fork(writer(2));
    ASSERT_EQ(ExitStatusOf(first), 0);
    ASSERT_EQ(ExitStatusOf(second), 0);

    const winlayer::IniImage image = winlayer::ParseIni(ReadFile(file));
    int keys = 0;
    for (const auto& section : image.sections)
        keys += static_cast<int>(section.value.Size());
    // Each process writes 200 distinct keys, so a writer whose read-modify-write overwrote the
    // other's would leave fewer than 400.
    EXPECT_EQ(keys, 2 * kKeys);
    EXPECT_TRUE(std::filesystem::exists(file + ".lock"));
}

TEST_F(IniWritersTest, KilledWritersNeverHarmTheFileAndTheirLeftoversGo) {
    const std::string file = PathOf("settings.ini");
    ASSERT_TRUE(WritePrivateProfileString("keep", "k", "v", file.c_str()));
    // Seed 7 makes the kill delays, from 0 to 2999 microseconds, the same on every run.
    std::mt19937 random(7);
    for (int kill = 0; kill < 40; ++kill) {
        // The loop has no exit, so the child ends only through SIGKILL and never returns a status
        // of its own.
        const pid_t child = Fork([&file]() -> bool {
            for (int i = 0;; ++i)
                WritePrivateProfileString("busy", "n", std::to_string(i).c_str(), file.c_str());
        });
        // A failed fork's -1 would have kill end every process.
        ASSERT_GT(child, 0) << "no writer started";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        // Reaping the child before reading ensures it has stopped, so the parse sees whatever the
        // kill left behind.
        waitpid(child, nullptr, 0);
        const winlayer::IniImage image = winlayer::ParseIni(ReadFile(file));
        // If a kill could leave a truncated or half-written file, the section written before the
        // loop would be missing here.
        ASSERT_NE(image.sections.Find("keep"), nullptr) << "after kill " << kill;
    }
    // What a writer killed between its temporary write and its rename leaves.
    WriteFile(PathOf(".settings.ini.omnar-tmp-Q1w2E3"), "[half]\n");
    // Another file's write may still be under way: its temporary stays, and
    // so do files of the user's that only look like a temporary.
    WriteFile(PathOf(".other.ini.omnar-tmp-Q1w2E3"), "[other]\n");
    WriteFile(PathOf(".settings.ini.tmp-notes!"), "mine\n");
    WriteFile(PathOf(".settings.ini.tmp-backup"), "[mine]\n");

    // This write should remove only the settings file's own leftover temporary; the other file's
    // temporary and the user's look-alikes must remain.
    ASSERT_TRUE(WritePrivateProfileString("keep", "k", "w", file.c_str()));
    std::vector<std::string> left = TemporaryFiles();
    // directory_iterator yields entries in no set order, so the names are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{".other.ini.omnar-tmp-Q1w2E3", ".settings.ini.tmp-backup",
                                        ".settings.ini.tmp-notes!"}));
}

TEST_F(IniWritersTest, TargetsThatMustNotBeWrittenAreRefusedUnchanged) {
    const std::string readOnly = PathOf("readonly.ini");
    WriteFile(readOnly, "[s]\nk=1\n");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

    const std::string notes = PathOf("notes.txt");
    WriteFile(notes, "not settings at all\n");
    const std::string link = PathOf("linked.ini");
    ASSERT_EQ(symlink(notes.c_str(), link.c_str()), 0);

    struct Case {
        std::string written;
        std::string changed;
        int error;
    };
    // For the symlink, the content checked is that of its target; the expected errno is EACCES for
    // the read-only file and EPERM for the link.
    for (const Case& c : {Case{readOnly, readOnly, EACCES}, Case{link, notes, EPERM}}) {
        const std::string before = ReadFile(c.changed);
        // Cleared first, so that a value left by an earlier call cannot make the check pass.
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", c.written.c_str())) << c.written;
        EXPECT_EQ(errno, c.error) << c.written;
        EXPECT_EQ(ReadFile(c.changed), before) << c.written;
        char value[16];
        // Read back through the same path that was written; the 16-byte buffer is enough for
        // "(none)" or a short value.
        GetPrivateProfileString("s", "k", "(none)", value, sizeof value, c.written.c_str());
        EXPECT_STRNE(value, "2") << c.written;
    }
    // A refused write must not leave a temporary behind.
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// A folder or a FIFO at the file's path is refused before anything is made
// beside it: no lock file is left there.
TEST_F(IniWritersTest, NothingIsMadeBesideWhatIsNoFile) {
    for (const bool folder : {true, false}) {
        const std::string path = PathOf(folder ? "folder.ini" : "fifo.ini");
        ASSERT_EQ(folder ? mkdir(path.c_str(), 0755) : mkfifo(path.c_str(), 0644), 0);
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", path.c_str())) << path;
        EXPECT_FALSE(std::filesystem::exists(path + ".lock")) << path;
        // The folder must still be a folder afterwards, and the FIFO must not have been turned
        // into one.
        EXPECT_EQ(std::filesystem::is_directory(path), folder) << path;
    }
}

} // namespace
