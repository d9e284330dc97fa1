#include "framework/host/SettingsFileCheck.h"

#include "framework/host/HostSettings.h"
#include "winlayer/PrivateProfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr const char* kOnDefaults =
    ". The settings start from their defaults, and changes cannot be saved.";

SettingsFileCheck NotRead(const std::string& path, const std::string& why) {
    return {false, false, path + " " + why + kOnDefaults};
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// A save stages a new file beside the old one and renames it over: the file
// must take writes (no read-only mode, no immutable flag; without write bits
// it is read-only to root too, as the profile writer holds) and its folder
// new entries. 0 when both do, else the first refusal's errno.
int ReplaceRefusal(const std::string& path, mode_t mode) {
    if ((mode & 0222) == 0)
        return EACCES;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return access(path.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

} // namespace

SettingsFileCheck CheckSettingsFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        const int error = errno;
        return error == ENOENT ? SettingsFileCheck{}
                               : NotRead(path, "could not be read: " + ErrorText(error));
    }
    if (!S_ISREG(status.st_mode))
        return NotRead(path, "is not a regular file and was not read");
    if (status.st_size > kSettingsFileMax)
        return NotRead(path, "is larger than 1 MiB and was not read");
    if (access(path.c_str(), R_OK) != 0) {
        const int error = errno;
        return NotRead(path, "could not be read: " + ErrorText(error));
    }
    if (!IsPrivateProfileFileUsable(path.c_str()))
        return NotRead(path, "is not a settings file and was not read");
    if (const int refusal = ReplaceRefusal(path, status.st_mode))
        return {true, false,
                path + " cannot be written (" + ErrorText(refusal) +
                    "), so changes to the settings cannot be saved."};
    return {};
}

std::string SettingsSaveFailure(const std::string& path, int error) {
    return path + " could not be saved: " + ErrorText(error);
}

std::string SettingsFolderFailure(const std::string& folder, const std::error_code& error) {
    return "The settings folder " + folder + " could not be made: " + error.message() + kOnDefaults;
}

} // namespace host
