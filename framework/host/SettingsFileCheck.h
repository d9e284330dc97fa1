#pragma once

#include <string>
#include <system_error>

namespace host {

// What stands at settings.ini's path, judged before a start reads it.
struct SettingsFileCheck {
    bool read = true;     // its keys are read
    bool writable = true; // saves may rewrite it
    std::string problem;  // for the user; empty when it reads and writes as it should
};

// A missing file is the defaults', and written. One that is no regular file,
// larger than 1 MiB, unreadable or no ini file is neither read nor written
// over: it is the user's to mend. One that reads but cannot be replaced
// (read-only, immutable, in a folder that takes no new file) is read and
// left as it is.
SettingsFileCheck CheckSettingsFile(const std::string& path);

// The words for a save of settings.ini that failed with errno error.
std::string SettingsSaveFailure(const std::string& path, int error);
// The words for a settings folder that could not be made: the start runs on
// the defaults and saves nothing.
std::string SettingsFolderFailure(const std::string& folder, const std::error_code& error);

} // namespace host
