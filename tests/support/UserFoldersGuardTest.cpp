// The check every test program ends with: what a test made, changed or
// removed in the user's own settings and library is named; what other
// programs keep under HOME is not the test's doing.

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
#include <string>
#include <sys/stat.h>
#include <vector>

namespace omnar::test {
namespace {

namespace fs = std::filesystem;

// HOME and the XDG folders as given for the object's life.
class UserVariables {
public:
    UserVariables(const std::string& home, const char* configHome) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", home.c_str(), 1);
        if (configHome)
            setenv("XDG_CONFIG_HOME", configHome, 1);
    }
    ~UserVariables() {
        for (const auto& [name, value] : mSaved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(UserFoldersGuard, NamesWhatATestDidToTheUsersFoldersAndNothingElse) {
    struct Case {
        const char* what;
        bool configElsewhere;
        std::function<void(const fs::path& root)> act;
        std::vector<std::string> said;
    };
    const char* settings = "home/.config/OmnarControl/settings.ini";
    const char* preset = "home/.local/share/OmnarControl/Presets/001.z3p";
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
             Write(root / preset, "PRESET-B");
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
             Write(root / "home/.cache/fontconfig/cache-9", "x");
             Write(root / "home/.config/pulse/cookie", "a longer cookie");
             Write(root / "home/.jackdrc", "/usr/bin/jackd -ddummy");
             Write(root / "home/.bash_history-04217.tmp", "ls");
         },
         {}},
        {"HOME and the XDG folders pointed at a test's own and left so",
         false,
         [](const fs::path& root) {
             fs::create_directories(root / "own/config");
             setenv("HOME", (root / "own").c_str(), 1);
             setenv("XDG_CONFIG_HOME", (root / "own/config").c_str(), 1);
             setenv("XDG_DATA_HOME", (root / "own/data").c_str(), 1);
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
        Write(root / settings, "[GUI]\nscale=1.000000\n");
        Write(root / preset, "PRESET-A");
        Write(root / "home/.config/pulse/cookie", "cookie");
        fs::create_directories(root / "home/.cache");
        fs::create_directories(root / "config");
        const std::string config = (root / "config").string();
        const UserVariables variables((root / "home").string(),
                                      c.configElsewhere ? config.c_str() : nullptr);
        const UserFoldersGuard guard;
        c.act(root);
        std::vector<std::string> said = guard.Changes();
        for (std::string& line : said)
            if (const auto at = line.find(root.string() + "/"); at != std::string::npos)
                line.erase(at, root.string().size() + 1);
        EXPECT_EQ(said, c.said);
    }
}

} // namespace
} // namespace omnar::test
