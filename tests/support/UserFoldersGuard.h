#pragma once

#include "tests/support/OwnWrites.h"

#include <string>
#include <vector>

namespace omnar::test {

// What a test program found of the user's own folders when it started: the
// program's own config and data folders whole; the names at the top of
// XDG_CONFIG_HOME and XDG_DATA_HOME and in the file chooser's gtk-3.0 folder
// (its bookmarks; its recent files are at the top of the data folder); the
// unhidden names at the top of HOME and in the unhidden folders there. A test
// works in temporary folders of its own (the runner gives each program a HOME
// of its own); anything it made or changed in these would meet the user's
// next start of the editor, or their recent files. The walk stays small on
// purpose: the user's whole HOME is not read, and what other programs keep
// hidden there (caches, the X server's and JACK's files) is not looked at.
//
// A change counts only when this process made it: the user's own programs go
// on writing there while the tests run. Where the kernel cannot tell who
// wrote (WriterUnknown()), every change counts.
class UserFoldersGuard {
public:
    UserFoldersGuard();
    // What this process changed, one line each; empty when nothing.
    std::vector<std::string> Changes();
    // Takes in what the kernel queued of the folders' changes; a long run
    // calls it between tests so that the queue keeps within its bound.
    void Read() { mWrites.Read(); }
    // Why a change cannot be put to its writer here; empty when it can.
    const std::string& WriterUnknown() const { return mWrites.Unknown(); }

    struct Entry {
        std::string path;
        std::string state; // kind, size and time of a file; kind of a folder
        bool operator==(const Entry&) const = default;
        bool operator<(const Entry& other) const { return path < other.path; }
    };

    // The folders as the environment named them at the start: a test may
    // point HOME or the XDG variables elsewhere and leave them so.
    struct Folders {
        std::string home, config, data;
        std::string temp; // TMPDIR's, which may lie in HOME: no user's files
    };

private:
    Folders mFolders;
    std::vector<Entry> mStart;
    OwnWrites mWrites;
};

} // namespace omnar::test
