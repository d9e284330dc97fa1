/*
 * Snapshots the user's real home, its visible subfolders, the XDG config and data folders, gtk-3.0
 * and the whole of the app's folders in them. Each path is recorded with its kind, size and write
 * time, and every folder a change could happen in is handed to mWrites. Changes reads the pending
 * write events, takes a new snapshot and merges the two path-ordered lists into removed, made and
 * changed lines. Paths under TMPDIR are dropped throughout, since the tests' temporary folders
 * live there.
 */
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
    // HOME counts only when absolute; otherwise the password entry's home is used, and an empty
    // result drops every folder derived from it.
    if (home && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string Base(const char* variable, const std::string& home, const char* belowHome) {
    const char* value = std::getenv(variable);
    // A relative XDG value is ignored like an unset one, falling back to the folder below home.
    if (value && value[0] == '/')
        return value;
    return home.empty() ? "" : home + "/" + belowHome;
}

std::string StateOf(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status status = entry.symlink_status(error);
    if (error)
        return "gone";
    // symlink_status describes a link itself rather than its target; the kind is the file_type's
    // number.
    std::string state = "kind " + std::to_string(int(status.type()));
    if (fs::is_regular_file(status))
        state += ", " + std::to_string(entry.file_size(error)) + " bytes";
    const auto time = entry.last_write_time(error);
    // A directory's write time moves whenever a name in it is made or removed, which its own
    // listed entries already show.
    if (!error && !fs::is_directory(status))
        state += ", written at " + std::to_string(time.time_since_epoch().count());
    return state;
}

// The names in the folder with their states; hidden ones too unless asked not to.
void AddNames(const std::string& folder, bool hidden, std::vector<UserFoldersGuard::Entry>& out) {
    std::error_code error;
    // Any error ends the listing quietly, so a missing folder adds nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (hidden || !it->path().filename().string().starts_with('.'))
            out.push_back({it->path().string(), StateOf(*it)});
}

void AddWhole(const std::string& folder, std::vector<UserFoldersGuard::Entry>& out) {
    std::error_code error;
    int count = 0;
    // At most kMostEntries entries are taken; unreadable subfolders are skipped instead of ending
    // the walk.
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end && count < kMostEntries; it.increment(error), ++count)
        out.push_back({it->path().string(), StateOf(*it)});
}

UserFoldersGuard::Folders FoldersNow() {
    const std::string home = Home();
    const char* tmp = std::getenv("TMPDIR");
    std::string temp = tmp && tmp[0] == '/' ? tmp : "/tmp";
    // Trailing slashes go so that "/tmp/" still matches "/tmp/x" through temp + "/"; a lone "/" is
    // kept.
    while (temp.size() > 1 && temp.ends_with('/'))
        temp.pop_back();
    return {home, Base("XDG_CONFIG_HOME", home, ".config"),
            Base("XDG_DATA_HOME", home, ".local/share"), temp};
}

bool InTemp(const UserFoldersGuard::Folders& folders, const std::string& path) {
    // The added "/" keeps "/tmpfoo" from counting as inside "/tmp".
    return path == folders.temp || path.starts_with(folders.temp + "/");
}

struct Listed {
    std::string folder;
    bool hidden; // its hidden names too
};

// The folders whose names are looked at, one level each.
std::vector<Listed> ListedFolders(const UserFoldersGuard::Folders& folders) {
    const auto& [home, config, data, temp] = folders;
    std::vector<Listed> listed;
    // HOME's hidden names are other programs' state (shells, caches, JACK,
    // the X server's authority), which they write at any moment; a test's
    // stray file there, or in the user's own folders, would be a user's
    // document, as a chooser's answer is.
    if (!home.empty()) {
        listed.push_back({home, false});
        std::error_code error;
        // HOME's visible subfolders are listed one level down, except one holding TMPDIR, whose
        // contents belong to the tests.
        for (fs::directory_iterator it(home, error), end; !error && it != end; it.increment(error))
            if (!it->path().filename().string().starts_with('.') && it->is_directory(error) &&
                !InTemp(folders, it->path().string()))
                listed.push_back({it->path().string(), false});
    }
    for (const std::string& top : {config, data})
        if (!top.empty())
            listed.push_back({top, true});
    if (!config.empty())
        listed.push_back({config + "/gtk-3.0", true});
    return listed;
}

std::vector<std::string> WholeFolders(const UserFoldersGuard::Folders& folders) {
    std::vector<std::string> whole;
    for (const std::string& base : {folders.config, folders.data})
        if (!base.empty())
            whole.push_back(base + "/" + kAppFolder);
    return whole;
}

std::vector<UserFoldersGuard::Entry> Snapshot(const UserFoldersGuard::Folders& folders) {
    std::vector<UserFoldersGuard::Entry> entries;
    for (const auto& [folder, hidden] : ListedFolders(folders))
        AddNames(folder, hidden, entries);
    for (const std::string& folder : WholeFolders(folders))
        AddWhole(folder, entries);
    // Changes walks both snapshots in path order, so this order must be by path.
    std::sort(entries.begin(), entries.end());
    std::erase_if(entries, [&](const auto& entry) { return InTemp(folders, entry.path); });
    // Folders may lie in one another (XDG_CONFIG_HOME at HOME's top): one entry each.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const auto& a, const auto& b) { return a.path == b.path; }),
                  entries.end());
    return entries;
}

// Every folder a change in the snapshot could be made in.
std::vector<std::string> WatchedFolders(const UserFoldersGuard::Folders& folders) {
    std::vector<std::string> watched;
    for (const Listed& listed : ListedFolders(folders))
        watched.push_back(listed.folder);
    std::vector<UserFoldersGuard::Entry> whole;
    for (const std::string& folder : WholeFolders(folders)) {
        watched.push_back(folder);
        AddWhole(folder, whole);
    }
    for (const auto& entry : whole)
        if (fs::is_directory(entry.path))
            watched.push_back(entry.path);
    return watched;
}

} // namespace

// The folders are fixed here, so Changes keeps looking at the same ones after HOME and the XDG
// variables are pointed elsewhere.
UserFoldersGuard::UserFoldersGuard()
    : mFolders(FoldersNow()), mStart(Snapshot(mFolders)), mWrites(WatchedFolders(mFolders)) {}

std::vector<std::string> UserFoldersGuard::Changes() {
    // Events are taken in first, so that every write up to this snapshot is known to Wrote.
    mWrites.Read();
    const std::vector<Entry> now = Snapshot(mFolders);
    std::vector<std::string> changes;
    auto before = mStart.begin();
    auto after = now.begin();
    // For example, a start of [a, b] and a now of [b, c] give "removed a", a state comparison for
    // b, then "made c".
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
    // With the writer known, a difference mWrites saw no write to was made by another program and
    // is dropped.
    if (WriterUnknown().empty())
        std::erase_if(changes, [&](const std::string& change) {
            // The text after the first space is the path, past the "removed", "made" or "changed"
            // word.
            return !mWrites.Wrote(change.substr(change.find(' ') + 1));
        });
    return changes;
}

} // namespace omnar::test
