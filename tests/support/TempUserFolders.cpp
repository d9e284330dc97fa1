/*
 * Makes a fresh temporary folder and points HOME and the XDG config, data, cache and state
 * variables at it and at folders below it, saving each variable's earlier value first. The
 * destructor puts every saved value back, or unsets a variable that had none, and then deletes the
 * whole folder. A failure stops the constructor with a message in mError. Variables already moved
 * by then stay saved, so the destructor still restores them.
 */
#include "tests/support/TempUserFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace omnar::test {

namespace fs = std::filesystem;

TempUserFolders::TempUserFolders() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp rewrites the six X's in place, which is why it is
    // given pattern.data().
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/omnar-user-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        mError = "cannot make a temporary home " + pattern + ": " + std::strerror(errno);
        return;
    }
    mFolder = pattern;
    const std::pair<const char*, const char*> folders[] = {{"HOME", ""},
                                                           {"XDG_CONFIG_HOME", "/.config"},
                                                           {"XDG_DATA_HOME", "/.local/share"},
                                                           {"XDG_CACHE_HOME", "/.cache"},
                                                           {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& [name, belowHome] : folders) {
        const std::string folder = mFolder + belowHome;
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            mError = "cannot make the temporary folder " + folder + ": " + error.message();
            return;
        }
        // The old value is saved only once its folder exists, just before setenv, so the
        // destructor restores exactly the variables that were changed.
        const char* old = std::getenv(name);
        mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, folder.c_str(), 1);
    }
}

TempUserFolders::~TempUserFolders() {
    for (const auto& [name, value] : mSaved)
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    if (mFolder.empty())
        return;
    std::error_code error;
    fs::remove_all(mFolder, error);
    if (error)
        std::fprintf(stderr, "The temporary home %s could not be removed: %s\n", mFolder.c_str(),
                     error.message().c_str());
}

} // namespace omnar::test
