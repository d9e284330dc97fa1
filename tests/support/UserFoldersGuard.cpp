#include "tests/support/UserFoldersGuard.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace omnar::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "OmnarControl";

// More than any user's library holds; past it the walk stops, staying cheap.
constexpr int kMostEntries = 20000;

std::string Home() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string Base(const char* variable, const std::string& home, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return home.empty() ? "" : home + "/" + belowHome;
}

std::string StateOf(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status status = entry.symlink_status(error);
    if (error)
        return "gone";
    std::string state = "kind " + std::to_string(int(status.type()));
    if (fs::is_regular_file(status))
        state += ", " + std::to_string(entry.file_size(error)) + " bytes";
    const auto time = entry.last_write_time(error);
    if (!error && !fs::is_directory(status))
        state += ", written at " + std::to_string(time.time_since_epoch().count());
    return state;
}

// The names in the folder; hidden ones too unless asked not to.
void AddNames(const std::string& folder, bool hidden, std::vector<UserFoldersGuard::Entry>& out) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (hidden || !it->path().filename().string().starts_with('.'))
            out.push_back({it->path().string(), {}});
}

void AddWhole(const std::string& folder, std::vector<UserFoldersGuard::Entry>& out) {
    std::error_code error;
    int count = 0;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end && count < kMostEntries; it.increment(error), ++count)
        out.push_back({it->path().string(), StateOf(*it)});
}

UserFoldersGuard::Folders FoldersNow() {
    const std::string home = Home();
    return {home, Base("XDG_CONFIG_HOME", home, ".config"),
            Base("XDG_DATA_HOME", home, ".local/share")};
}

std::vector<UserFoldersGuard::Entry> Snapshot(const UserFoldersGuard::Folders& folders) {
    std::vector<UserFoldersGuard::Entry> entries;
    const auto& [home, config, data] = folders;
    // HOME's hidden names are other programs' state (shells, caches, JACK,
    // the X server's authority), which they write at any moment; a test's
    // stray file there would be a user's document, as a chooser's answer is.
    if (!home.empty())
        AddNames(home, false, entries);
    for (const std::string& top : {config, data})
        if (!top.empty())
            AddNames(top, true, entries);
    for (const std::string& base : {config, data})
        if (!base.empty())
            AddWhole(base + "/" + kAppFolder, entries);
    std::sort(entries.begin(), entries.end());
    // A folder's name at the top is also an entry of its walk: keep the walk's.
    std::vector<UserFoldersGuard::Entry> unique;
    for (const auto& entry : entries)
        if (unique.empty() || unique.back().path != entry.path)
            unique.push_back(entry);
        else if (!entry.state.empty())
            unique.back() = entry;
    return unique;
}

} // namespace

UserFoldersGuard::UserFoldersGuard() : mFolders(FoldersNow()), mStart(Snapshot(mFolders)) {}

std::vector<std::string> UserFoldersGuard::Changes() const {
    const std::vector<Entry> now = Snapshot(mFolders);
    std::vector<std::string> changes;
    auto before = mStart.begin();
    auto after = now.begin();
    while (before != mStart.end() || after != now.end()) {
        if (after == now.end() || (before != mStart.end() && before->path < after->path)) {
            changes.push_back("removed " + before->path);
            ++before;
        } else if (before == mStart.end() || after->path < before->path) {
            changes.push_back("made " + after->path);
            ++after;
        } else {
            if (before->state != after->state)
                changes.push_back("changed " + after->path);
            ++before;
            ++after;
        }
    }
    return changes;
}

} // namespace omnar::test
