/*
 * Checks how the sys folder functions choose, make and report the program's data, config, runtime
 * and resource folders. Each test runs in a fresh temporary root that is also the current folder,
 * with the umask set to 022 and the environment set to fixed values. SavedVariable puts the
 * environment back, and TearDown puts back the umask and the current folder, then removes the
 * tree. ModeAt and RemoveTree go one name at a time, so they still work on paths longer than
 * PATH_MAX. The tests compare returned paths, which end in '/', the modes of the folders that get
 * made, and the path and code left in sys::FolderError.
 */
#include "platform/sys/Folders.h"
#include "tests/support/ChildRows.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode of the folder or file at `path`, found name by name so that paths
// beyond PATH_MAX work; nothing when it does not exist.
std::optional<mode_t> ModeAt(const std::string& path) {
    // The walk starts at "/" and opens one name at a time, so no whole path ever reaches the
    // kernel. O_PATH lets it pass through folders it cannot read.
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 1;
    // Once an open fails, dir becomes -1 and the loop stops. For "/a//b/" the names are "a", "",
    // "b" and "", and the empty ones are skipped.
    while (dir >= 0 && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        // There is no O_NOFOLLOW here, so a symbolic link is followed and the mode returned is
        // that of its target.
        const int next = ::openat(dir, name.c_str(), O_PATH | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0)
        return std::nullopt;
    struct stat status {};
    const bool known = ::fstat(dir, &status) == 0;
    ::close(dir);
    return known ? std::optional<mode_t>(status.st_mode) : std::nullopt;
}

bool IsFolderWithMode(const std::string& path, mode_t permissions) {
    const std::optional<mode_t> mode = ModeAt(path);
    // The mask keeps the setuid, setgid and sticky bits as well as the permissions, so a 0700
    // folder with any of those bits set does not match.
    return mode && S_ISDIR(*mode) && (*mode & 07777) == permissions;
}

// Removes a tree of any depth, relative to `dir`, without whole-path calls.
void RemoveTree(int dir, const char* name) {
    // A file or a link is removed here. For a folder, unlinkat with flags 0 fails, and the code
    // goes on to empty it.
    if (::unlinkat(dir, name, 0) == 0)
        return;
    ::fchmodat(dir, name, 0700, 0);
    // O_NOFOLLOW stops the walk from going through a link into a tree outside the root.
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    // All names are collected before any is removed, so the listing is never changed while readdir
    // is still reading it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    for (const std::string& entryName : names)
        RemoveTree(::dirfd(listing), entryName.c_str());
    ::closedir(listing);
    ::unlinkat(dir, name, AT_REMOVEDIR);
}

// Records one environment variable when built and puts it back when destroyed: its old value if it
// had one, otherwise unset. Copying is deleted, so the restore happens exactly once.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            value_ = value;
    }
    ~SavedVariable() {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    // The name is not copied. The fixture passes only string literals, which live as long as the
    // program.
    const char* name_;
    std::optional<std::string> value_;
};

// Each test runs in a fresh temporary root, inside it, with HOME at
// <root>/home (not yet made) and no XDG variables; all is put back after.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, which is why it gets the string's writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "omnar-folders-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        root_ = pattern;
        // Because the current folder is the root, any relative XDG value would resolve inside it;
        // the test at the end of EachPathFollowsTheEnvironmentAndIsMade relies on this.
        savedCwd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::chdir(root_.c_str()), 0);
        // A fixed umask makes the expected modes independent of the test runner's own umask.
        savedUmask_ = ::umask(022);
        ::setenv("HOME", Home().c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // The current folder is put back before the tree is removed. root_ stays empty if mkdtemp
    // failed, and then nothing is removed.
    void TearDown() override {
        ::umask(savedUmask_);
        if (savedCwd_ >= 0) {
            ::fchdir(savedCwd_);
            ::close(savedCwd_);
        }
        if (!root_.empty())
            RemoveTree(AT_FDCWD, root_.c_str());
    }

    // "@" at the start of a text stands for the temporary root.
    std::string InRoot(const char* text) const {
        const std::string value = text;
        // With root "/tmp/omnar-folders-abc123", "@/run" becomes "/tmp/omnar-folders-abc123/run".
        // "run" and "" have no '@' and stay as they are, so "" can still mean "no folder".
        return value.starts_with('@') ? root_ + value.substr(1) : value;
    }
    std::string Home() const { return root_ + "/home"; }

    // A null value unsets the variable. "" sets it to an empty value, which the tables treat as a
    // different case from unset.
    static void SetOrUnset(const char* name, const char* value, const std::string& expanded) {
        if (value == nullptr)
            ::unsetenv(name);
        else
            ::setenv(name, expanded.c_str(), 1);
    }

    void MakeFolder(const std::string& path, mode_t mode = 0700) {
        ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
        // mkdir's mode is cut by the umask, so chmod sets the exact mode afterwards.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
    void MakeFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << path;
        ::close(fd);
    }

    std::string root_;

private:
    // Members are built before SetUp runs and destroyed after TearDown, so these record the
    // runner's values before the fixture changes them.
    SavedVariable home_{"HOME"};
    SavedVariable dataHome_{"XDG_DATA_HOME"};
    SavedVariable configHome_{"XDG_CONFIG_HOME"};
    SavedVariable runtimeDir_{"XDG_RUNTIME_DIR"};
    // -1 means no folder was saved, and TearDown then skips fchdir.
    int savedCwd_ = -1;
    mode_t savedUmask_ = 022;
};

// The runtime folder has no default below home: without an absolute
// $XDG_RUNTIME_DIR there is none.
TEST_F(FoldersTest, TheRuntimeFolderIsMadeOnlyUnderAnAbsoluteRuntimeDirectory) {
    const struct {
        const char* name;
        const char* runtimeDir; // nullptr: unset
        const char* expected;   // "": none
    } cases[] = {
        {"set", "@/run", "@/run/OmnarControl/"},
        {"unset", nullptr, ""},
        {"empty", "", ""},
        {"relative", "run", ""},
    };
    // Only <root>/run is made here. The OmnarControl folder inside it is left for RuntimeFolder to
    // make.
    MakeFolder(root_ + "/run");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the "relative" case the variable is "run", which does exist in the current folder
        // (the root), yet it is still refused.
        SetOrUnset("XDG_RUNTIME_DIR", c.runtimeDir, c.runtimeDir ? InRoot(c.runtimeDir) : "");
        sys::FolderError error;
        const std::string expected = InRoot(c.expected);
        EXPECT_EQ(sys::RuntimeFolder(&error), expected);
        if (expected.empty()) {
            EXPECT_EQ(error.code, std::errc::no_such_file_or_directory);
        } else {
            EXPECT_FALSE(error.code) << error.code.message();
            EXPECT_TRUE(IsFolderWithMode(expected, 0700)) << expected;
        }
    }
}

// The runtime folder holds the editor's lock and its line for later starts:
// one that is not a folder of the user's own, closed to others, is not used.
TEST_F(FoldersTest, ARuntimeFolderOthersCouldReachIsNotUsed) {
    // Making a folder owned by this id needs privilege, so that row runs only as root.
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool needsRoot;
    };
    const std::string real = root_ + "/real";
    MakeFolder(real);
    const Case cases[] = {
        {"open to others", [&](const std::string& folder) { MakeFolder(folder, 0755); }, false},
        {"a link to a folder of the user's",
         [&](const std::string& folder) { ASSERT_EQ(::symlink(real.c_str(), folder.c_str()), 0); },
         false},
        {"another user's",
         [&](const std::string& folder) {
             MakeFolder(folder);
             ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0);
         },
         true},
    };
    const std::string run = root_ + "/run";
    MakeFolder(run);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    const std::string folder = run + "/OmnarControl";
    std::string notRun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that need root are skipped one by one, and their names are collected. The skip
        // comes after the loop, so the other rows still count.
        if (c.needsRoot && ::geteuid() != 0) {
            notRun += c.name;
            continue;
        }
        c.make(folder);
        sys::FolderError error;
        EXPECT_EQ(sys::RuntimeFolder(&error), "");
        // The error names the folder with its trailing '/', the same form the functions return.
        EXPECT_EQ(error.path, folder + "/");
        EXPECT_EQ(error.code, std::errc::operation_not_permitted) << error.code.message();
        // Each case's folder is removed before the next case makes its own at the same path.
        RemoveTree(AT_FDCWD, folder.c_str());
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run without root: " << notRun;
}

TEST_F(FoldersTest, EachPathFollowsTheEnvironmentAndIsMade) {
    struct Case {
        const char* name;
        const char* home; // nullptr: unset
        const char* dataHome;
        const char* configHome;
        const char* data;
        const char* config;
    };
    // A trailing "//" on HOME gives a single separator. XDG values that are empty or relative fall
    // back to folders under home, even when HOME is set.
    const Case cases[] = {
        {"home only", "@/home", nullptr, nullptr, "@/home/.local/share/OmnarControl/",
         "@/home/.config/OmnarControl/"},
        {"home with trailing slashes", "@/home//", nullptr, nullptr,
         "@/home/.local/share/OmnarControl/", "@/home/.config/OmnarControl/"},
        {"XDG set", "@/home", "@/data", "@/conf/", "@/data/OmnarControl/", "@/conf/OmnarControl/"},
        {"XDG set without home", nullptr, "@/data", "@/conf", "@/data/OmnarControl/",
         "@/conf/OmnarControl/"},
        {"XDG empty", "@/home", "", "", "@/home/.local/share/OmnarControl/",
         "@/home/.config/OmnarControl/"},
        {"XDG relative", "@/home", "relative/data", "relative/config",
         "@/home/.local/share/OmnarControl/", "@/home/.config/OmnarControl/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOrUnset("HOME", c.home, c.home ? InRoot(c.home) : "");
        SetOrUnset("XDG_DATA_HOME", c.dataHome, c.dataHome ? InRoot(c.dataHome) : "");
        SetOrUnset("XDG_CONFIG_HOME", c.configHome, c.configHome ? InRoot(c.configHome) : "");
        const std::string data = InRoot(c.data);
        const std::string config = InRoot(c.config);

        const std::pair<std::function<std::string(sys::FolderError*)>, std::string> folders[] = {
            {sys::DataFolder, data},
            {sys::PresetsFolder, data + "Presets/"},
            {sys::UserIRFolder, data + "User IRs/"},
            {sys::FactoryIRFolder, data + "Factory IRs/"},
            {sys::ConfigFolder, config},
        };
        for (const auto& [folder, expected] : folders) {
            // The error starts filled with stale values, so a success has to clear both the path
            // and the code.
            sys::FolderError error{"stale", std::make_error_code(std::errc::io_error)};
            EXPECT_EQ(folder(&error), expected);
            EXPECT_TRUE(IsFolderWithMode(expected, 0700)) << expected;
            EXPECT_TRUE(error.path.empty()) << error.path;
            EXPECT_FALSE(error.code) << error.code.message();
        }
        sys::FolderError error{"stale", std::make_error_code(std::errc::io_error)};
        EXPECT_EQ(sys::SettingsFilePath(&error), config + "settings.ini");
        EXPECT_FALSE(error.code);
        // SettingsFilePath makes the config folder but not the settings file.
        EXPECT_FALSE(ModeAt(config + "settings.ini")) << "the settings file is not a folder";
        // A relative variable must not reach the current folder (the root here).
        EXPECT_FALSE(ModeAt(root_ + "/relative"));
    }
}

TEST_F(FoldersTest, HomeFallsBackToThePasswdEntry) {
    // The passwd entry for the real uid is the expected fallback whenever HOME is unset, empty or
    // relative.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string passwdHome = entry->pw_dir;
    const struct {
        const char* home; // nullptr: unset
        std::string expected;
    } cases[] = {
        {"/some/home/", "/some/home"}, {"/", "/"}, {nullptr, passwdHome}, {"", passwdHome},
        {"relative/home", passwdHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "(unset)");
        SetOrUnset("HOME", c.home, c.home ? c.home : "");
        EXPECT_EQ(sys::HomeFolder(), c.expected);
    }
}

TEST_F(FoldersTest, MadeFoldersAre0700WhateverTheUmask) {
    // 0277 cuts the owner's own write bit from mkdir's mode.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        // A new home for each mask means every run makes its folders afresh instead of finding the
        // previous run's.
        const std::string home = root_ + "/home" + std::to_string(mask);
        ::setenv("HOME", home.c_str(), 1);
        ::umask(mask);
        sys::FolderError error;
        const std::string presets = sys::PresetsFolder(&error);
        ::umask(022);
        EXPECT_FALSE(error.code) << error.path << ": " << error.code.message();
        for (const std::string& folder :
             {home, home + "/.local", home + "/.local/share", presets, presets + "../"}) {
            EXPECT_TRUE(IsFolderWithMode(folder, 0700)) << folder;
        }
    }
}

TEST_F(FoldersTest, ExistingFoldersKeepTheirModes) {
    // Folders that already exist keep their modes. Only the folders that get made are 0700, even
    // under umask 077.
    MakeFolder(Home(), 0755);
    MakeFolder(Home() + "/.local", 0750);
    ::umask(077);
    sys::FolderError error;
    const std::string data = sys::DataFolder(&error);
    EXPECT_FALSE(error.code) << error.code.message();
    EXPECT_TRUE(IsFolderWithMode(Home(), 0755));
    EXPECT_TRUE(IsFolderWithMode(Home() + "/.local", 0750));
    EXPECT_TRUE(IsFolderWithMode(Home() + "/.local/share", 0700));
    EXPECT_TRUE(IsFolderWithMode(data, 0700));
}

TEST_F(FoldersTest, PathsBeyondPathMaxAreMadeWhole) {
    // Each name is 199 characters, below NAME_MAX, while the whole path grows past 5000
    // characters, beyond Linux's PATH_MAX of 4096.
    std::string deep = root_;
    while (deep.size() <= 5000)
        deep += "/" + std::string(199, 'd');
    ::setenv("XDG_DATA_HOME", deep.c_str(), 1);

    sys::FolderError error;
    const std::string presets = sys::PresetsFolder(&error);
    EXPECT_EQ(presets, deep + "/OmnarControl/Presets/");
    EXPECT_FALSE(error.code) << error.code.message();
    EXPECT_TRUE(IsFolderWithMode(presets, 0700));
    EXPECT_TRUE(IsFolderWithMode(deep, 0700));
}

TEST_F(FoldersTest, AFileInTheWayIsReportedByItsFullPath) {
    const struct {
        const char* name;
        std::vector<const char*> folders; // made first, in order
        const char* file;
        std::string (*function)(sys::FolderError*);
        const char* returned;
        const char* reported;
    } cases[] = {
        {"at a parent",
         {"@/home", "@/home/.local"},
         "@/home/.local/share",
         sys::PresetsFolder,
         "@/home/.local/share/OmnarControl/Presets/",
         "@/home/.local/share/"},
        {"at the folder itself",
         {"@/home", "@/home/.local", "@/home/.local/share", "@/home/.local/share/OmnarControl"},
         "@/home/.local/share/OmnarControl/User IRs",
         sys::UserIRFolder,
         "@/home/.local/share/OmnarControl/User IRs/",
         "@/home/.local/share/OmnarControl/User IRs/"},
        {"below the config folder",
         {"@/home"},
         "@/home/.config",
         sys::SettingsFilePath,
         "@/home/.config/OmnarControl/settings.ini",
         "@/home/.config/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Home is cleared before each case, so an earlier case's blocking file is not left in the
        // way.
        RemoveTree(AT_FDCWD, Home().c_str());
        for (const char* folder : c.folders)
            MakeFolder(InRoot(folder));
        MakeFile(InRoot(c.file));

        sys::FolderError error;
        // Even when making a folder fails, the function returns the full path it would have made.
        EXPECT_EQ(c.function(&error), InRoot(c.returned));
        EXPECT_EQ(error.path, InRoot(c.reported));
        EXPECT_EQ(error.code, std::errc::not_a_directory) << error.code.message();
        // A null error pointer is accepted and gives the same return value.
        EXPECT_EQ(c.function(nullptr), InRoot(c.returned)) << "no report asked";
    }
}

// Permissions do not bind root: a root run checks as an ordinary user.
TEST_F(FoldersTest, AFolderWithoutWritePermissionIsReported) {
    // Home has mode 0500, so .config cannot be made inside it, and the error names
    // <home>/.config/.
    MakeFolder(Home(), 0500);
    omnar::test::ChildRows rows;
    rows.Run("home of mode 500", [&] {
        // If AsOrdinaryUser returns false, the row returns kRowNotRun, and SKIP_ROWS_NOT_RUN then
        // reports it as not run.
        if (!omnar::test::AsOrdinaryUser(root_))
            return omnar::test::kRowNotRun;
        sys::FolderError error;
        EXPECT_EQ(sys::ConfigFolder(&error), Home() + "/.config/OmnarControl/");
        EXPECT_EQ(error.path, Home() + "/.config/");
        EXPECT_EQ(error.code, std::errc::permission_denied) << error.code.message();
        return 0;
    });
    SKIP_ROWS_NOT_RUN(rows);
}

TEST_F(FoldersTest, ResourcesAreFoundInBuildThenInstallLayouts) {
    const struct {
        const char* name;
        std::vector<const char*> folders;
        std::vector<const char*> files;
        const char* exeFolder;
        // The expected order: <exe>/resources/ (build) is tried first, then
        // <exe>/../share/omnarcontrol/ (install). A plain file named resources does not count, and
        // "" means neither was found.
        const char* expected;
    } cases[] = {
        {"build", {"@/build", "@/build/resources"}, {}, "@/build", "@/build/resources/"},
        {"build, folder with slash", {"@/b2", "@/b2/resources"}, {}, "@/b2/", "@/b2/resources/"},
        {"install",
         {"@/usr", "@/usr/bin", "@/usr/share", "@/usr/share/omnarcontrol"},
         {},
         "@/usr/bin",
         "@/usr/share/omnarcontrol/"},
        {"both: build first",
         {"@/both", "@/both/bin", "@/both/bin/resources", "@/both/share",
          "@/both/share/omnarcontrol"},
         {},
         "@/both/bin",
         "@/both/bin/resources/"},
        {"a resources file is no folder",
         {"@/odd", "@/odd/bin", "@/odd/share", "@/odd/share/omnarcontrol"},
         {"@/odd/bin/resources"},
         "@/odd/bin",
         "@/odd/share/omnarcontrol/"},
        {"neither", {"@/none", "@/none/bin"}, {}, "@/none/bin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its folders under its own first folder, so no case finds another case's
        // layout.
        for (const char* folder : c.folders)
            MakeFolder(InRoot(folder));
        for (const char* file : c.files)
            MakeFile(InRoot(file));
        EXPECT_EQ(sys::ResourceFolderFor(InRoot(c.exeFolder)), InRoot(c.expected));
    }
}

TEST_F(FoldersTest, ThisProgramFindsTheResourcesCopiedNextToIt) {
    // This relies on the build copying a resources folder holding a README next to the test
    // program.
    const std::string resources = sys::ResourceFolder();
    ASSERT_TRUE(resources.ends_with("/resources/")) << resources;
    EXPECT_TRUE(ModeAt(resources + "README")) << resources;
}

} // namespace
