// The check every test program ends with: what a test made, changed or
// removed in the user's own settings and library is named; what other
// programs keep under HOME, or change there meanwhile, is not the test's doing.

#include "tests/support/UserFoldersGuard.h"
#include "tests/support/TempImageFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace omnar::test {
namespace {

namespace fs = std::filesystem;

// HOME, the XDG folders and TMPDIR as given for the object's life.
class UserVariables {
public:
    // Each of the four variables is saved, value or absence, and then cleared, so only those set
    // below exist: XDG_DATA_HOME is always unset here and XDG_CONFIG_HOME only when configHome is
    // non-null, which leaves the guard to find those folders under HOME.
    UserVariables(const std::string& home, const char* configHome, const std::string& temp) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
            const char* old = std::getenv(name);
            mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", home.c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
        if (configHome)
            setenv("XDG_CONFIG_HOME", configHome, 1);
    }
    // Restores every saved variable in turn, setting it back or unsetting it, so a case that
    // repoints HOME or the XDG variables itself leaves nothing behind for the next case or test.
    ~UserVariables() {
        for (const auto& [name, value] : mSaved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// Parent folders are made first so a case can write at any depth below the root; an existing file
// is truncated.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Keeps what the file holds and adds to its end; no folder is made, so the file's folder must
// already exist.
void Append(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text;
}

// The user's own editor saving, or any program beside the test.
void AppendFromAnotherProcess(const fs::path& path) {
    // std::system runs the append in a child shell, so the write belongs to another process and
    // should count only when the writer cannot be told.
    const std::string command = "printf x >> '" + path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Each case starts from the same fresh tree under its own temporary root, makes the guard, acts,
// and compares the guard's lines, with the root stripped, to the case's expectation.
TEST(UserFoldersGuard, NamesWhatATestDidToTheUsersFoldersAndNothingElse) {
    struct Case {
        const char* what;
        bool configElsewhere;
        std::function<void(const fs::path& root)> act;
        std::vector<std::string> said;
        // Where the kernel cannot tell who wrote, every change is said.
        std::optional<std::vector<std::string>> saidWithoutWriter = std::nullopt;
    };
    // Paths relative to the root; with HOME at root/home and the XDG variables unset, these are
    // where the guard finds the program's folders and the chooser's files.
    const char* settings = "home/.config/OmnarControl/settings.ini";
    const char* preset = "home/.local/share/OmnarControl/Presets/001.z3p";
    // What the file choosers keep of the user's, and the user's own files.
    const char* recent = "home/.local/share/recently-used.xbel";
    const char* bookmarks = "home/.config/gtk-3.0/bookmarks";
    const char* notes = "home/notes.txt";
    const Case cases[] = {
        {"nothing", false, [](const fs::path&) {}, {}},
        {"the settings written again",
         false,
         [&](const fs::path& root) { Write(root / settings, "[GUI]\nscale=0.500000\n"); },
         {"changed home/.config/OmnarControl/settings.ini"}},
        {"a lock beside the settings",
         false,
         [&](const fs::path& root) { Write(root / (std::string(settings) + ".lock"), ""); },
         {"made home/.config/OmnarControl/settings.ini.lock"}},
        {"a preset rewritten, same size, later",
         false,
         [&](const fs::path& root) {
             // PRESET-B is as long as PRESET-A, so the size stays the same; only the modification
             // time, set a minute ahead, can show the change.
             Write(root / preset, "PRESET-B");
             // Index 0 is the access time, left as it was by UTIME_OMIT; index 1 is the
             // modification time, now plus 60 seconds.
             const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
             utimensat(AT_FDCWD, (root / preset).c_str(), later, 0);
         },
         {"changed home/.local/share/OmnarControl/Presets/001.z3p"}},
        {"a preset removed",
         false,
         [&](const fs::path& root) { fs::remove(root / preset); },
         {"removed home/.local/share/OmnarControl/Presets/001.z3p"}},
        {"a file at the top of HOME",
         false,
         [](const fs::path& root) { Write(root / "home/Growl.z3p", "x"); },
         {"made home/Growl.z3p"}},
        {"a folder at the top of the config home",
         false,
         [](const fs::path& root) { fs::create_directories(root / "home/.config/Omnar"); },
         {"made home/.config/Omnar"}},
        {"other programs' caches and settings",
         false,
         [](const fs::path& root) {
             // Each lies where the guard does not look: inside .cache, inside another program's
             // config folder, or under a hidden name at the top of HOME, so nothing is expected.
             Write(root / "home/.cache/fontconfig/cache-9", "x");
             Write(root / "home/.config/pulse/cookie", "a longer cookie");
             Write(root / "home/.jackdrc", "/usr/bin/jackd -ddummy");
             Write(root / "home/.bash_history-04217.tmp", "ls");
         },
         {}},
        {"HOME and the XDG folders pointed at a test's own and left so",
         false,
         [](const fs::path& root) {
             // own lies beside home, not in it; the guard keeps the folders named at its start, so
             // repointing the variables neither hides anything nor counts as a change.
             fs::create_directories(root / "own/config");
             setenv("HOME", (root / "own").c_str(), 1);
             setenv("XDG_CONFIG_HOME", (root / "own/config").c_str(), 1);
             setenv("XDG_DATA_HOME", (root / "own/data").c_str(), 1);
         },
         {}},
        {"the chooser's recent files and bookmarks appended to",
         false,
         [&](const fs::path& root) {
             // Both files grow, so both are changed; the lines come in path order, .config before
             // .local.
             Append(root / recent, "<bookmark href=\"file:///tmp/x.z3p\"/>");
             Append(root / bookmarks, "file:///tmp\n");
         },
         {"changed home/.config/gtk-3.0/bookmarks",
          "changed home/.local/share/recently-used.xbel"}},
        {"a file at the top of HOME appended to",
         false,
         [&](const fs::path& root) { Append(root / notes, "more"); },
         {"changed home/notes.txt"}},
        {"a new file in a folder of HOME",
         false,
         [](const fs::path& root) { Write(root / "home/Music/Growl.z3p", "x"); },
         {"made home/Music/Growl.z3p"}},
        {"the settings and recent files changed by another process",
         false,
         [&](const fs::path& root) {
             // Three writes by a child shell: none is this process's, so nothing is expected
             // unless the writer cannot be told, when all three are named.
             AppendFromAnotherProcess(root / settings);
             AppendFromAnotherProcess(root / recent);
             AppendFromAnotherProcess(root / notes);
         },
         {},
         std::vector<std::string>{"changed home/.config/OmnarControl/settings.ini",
                                  "changed home/.local/share/recently-used.xbel",
                                  "changed home/notes.txt"}},
        {"temporary files in a TMPDIR at the top of HOME",
         false,
         [](const fs::path& root) {
             // TMPDIR is root/home/tmp, an unhidden folder of HOME; what lies under it is left out
             // even though its path mimics the program's settings.
             Write(root / "home/tmp/omnar-user-1/.config/OmnarControl/settings.ini", "x");
         },
         {}},
        {"the settings in a config home of its own",
         true,
         [](const fs::path& root) { Write(root / "config/OmnarControl/settings.ini", "x"); },
         {"made config/OmnarControl", "made config/OmnarControl/settings.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vx::test::TempImageFolder temp;
        const fs::path root = temp.Folder();
        // The starting files exist before the guard is made, so acting on them reads as changed or
        // removed rather than made; home/Music and home/.cache are folders to write into later.
        Write(root / settings, "[GUI]\nscale=1.000000\n");
        Write(root / preset, "PRESET-A");
        Write(root / "home/.config/pulse/cookie", "cookie");
        Write(root / recent, "<xbel>");
        Write(root / bookmarks, "file:///home\n");
        Write(root / notes, "notes");
        fs::create_directories(root / "home/Music");
        fs::create_directories(root / "home/.cache");
        fs::create_directories(root / "config");
        const std::string config = (root / "config").string();
        // Some keep their TMPDIR in HOME.
        fs::create_directories(root / "home/tmp");
        // The variables are set before the guard so it reads this tree's folders; declared after
        // them, the guard is destroyed first, and the variables are restored before the temporary
        // folder goes.
        const UserVariables variables((root / "home").string(),
                                      c.configElsewhere ? config.c_str() : nullptr,
                                      (root / "home/tmp").string());
        UserFoldersGuard guard;
        c.act(root);
        // Each line loses the first copy of the root and its slash, so root/home/notes.txt reads
        // home/notes.txt and expectations do not depend on where the temporary folder lies.
        std::vector<std::string> said = guard.Changes();
        for (std::string& line : said)
            if (const auto at = line.find(root.string() + "/"); at != std::string::npos)
                line.erase(at, root.string().size() + 1);
        // With a reason in WriterUnknown() the case's saidWithoutWriter is expected when it has
        // one, otherwise said; the reason is printed on failure.
        EXPECT_EQ(said,
                  guard.WriterUnknown().empty() ? c.said : c.saidWithoutWriter.value_or(c.said))
            << guard.WriterUnknown();
    }
}

// This program runs under the runner, as every test program does: its tests
// meet a temporary HOME, never the user's, and the XDG folders lie in it where
// a program reading HOME alone would look, so both reach the same files.
TEST(UserFoldersGuard, TheRunnerGivesEachProgramATemporaryHome) {
    // The password database gives the account's home apart from the HOME variable;
    // weakly_canonical on both keeps links or dots in a path from making them differ.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(entry->pw_dir));
    const char* tmp = std::getenv("TMPDIR");
    // HOME must lie somewhere below TMPDIR, or below /tmp when TMPDIR is unset or empty; the added
    // slash keeps /tmpfoo from passing for /tmp.
    EXPECT_TRUE(std::string(home).starts_with(std::string(tmp && *tmp ? tmp : "/tmp") + "/"))
        << home;
    // Exactly owner_all: read, write and search for the owner, and no bits for anyone else.
    EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all) << home;
    const std::pair<const char*, const char*> bases[] = {{"XDG_CONFIG_HOME", "/.config"},
                                                         {"XDG_DATA_HOME", "/.local/share"},
                                                         {"XDG_CACHE_HOME", "/.cache"},
                                                         {"XDG_STATE_HOME", "/.local/state"}};
    // Each base variable must be set, equal as a string to HOME plus the usual suffix with no
    // links resolved, and name an existing folder.
    for (const auto& [name, belowHome] : bases) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value, std::string(home) + belowHome) << name;
        EXPECT_TRUE(fs::is_directory(value)) << value;
    }
}

} // namespace
} // namespace omnar::test
