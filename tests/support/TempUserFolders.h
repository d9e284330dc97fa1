#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace omnar::test {

// HOME and the XDG config, data, cache and state folders pointed at a fresh
// temporary folder for the object's life, the XDG ones where a program reading
// HOME alone would look: no test, nor a library it drives (the file chooser's
// recent files and bookmarks, caches), reaches the user's own. XDG_RUNTIME_DIR
// is kept: it holds only what lives while the login does (the editor's
// single-instance socket), and a test that starts an editor names its own.
class TempUserFolders {
public:
    TempUserFolders();
    ~TempUserFolders();
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

    // Why the folders could not be made, naming the folder; empty when made.
    const std::string& Error() const { return mError; }

private:
    std::string mFolder;
    std::string mError;
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

} // namespace omnar::test
