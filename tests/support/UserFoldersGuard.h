#pragma once

#include <string>
#include <vector>

namespace omnar::test {

// What a test program found of the user's own folders when it started: the
// program's own config and data folders whole, the names at the top of
// XDG_CONFIG_HOME and XDG_DATA_HOME, and the unhidden ones at the top of
// HOME. A test works in temporary folders of its own; anything it made or
// changed in these would meet the user's next start of the editor, or their
// recent files. The walk stays small on purpose: the user's whole HOME is not
// read, and what other programs keep hidden there (caches, the X server's and
// JACK's files) is not looked at.
class UserFoldersGuard {
public:
    UserFoldersGuard();
    // What differs now from the start, one line each; empty when nothing.
    std::vector<std::string> Changes() const;

    struct Entry {
        std::string path;
        std::string state; // kind, size and time of a file; empty for a name only
        bool operator==(const Entry&) const = default;
        bool operator<(const Entry& other) const { return path < other.path; }
    };

    // The folders as the environment named them at the start: a test may
    // point HOME or the XDG variables elsewhere and leave them so.
    struct Folders {
        std::string home, config, data;
    };

private:
    Folders mFolders;
    std::vector<Entry> mStart;
};

} // namespace omnar::test
