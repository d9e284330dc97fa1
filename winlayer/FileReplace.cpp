/*
 * Replaces a file's contents by staging them through sys::StagedFile and committing. A symbolic
 * link at the path is resolved first, so the link stays and its target is replaced. The mode comes
 * from sys::ReplacementMode, which is given 0666 less the process umask as its fallback.
 */
#include "winlayer/FileReplace.h"

#include "platform/sys/StagedFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winlayer {

namespace {

// The process's umask, read without changing it (umask() would race with
// threads creating files).
mode_t CurrentUmask() {
    // 022 is used when /proc/self/status cannot be opened or holds no Umask line; the field is
    // octal, hence %o.
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned int value;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

// The file a write to path really replaces: a symbolic link's target.
bool ResolveTarget(const std::string& path, std::string& target) {
    struct stat status {};
    // A path that is not a link, including one lstat cannot see, is used as it stands, so a new
    // file is created there. A link that realpath cannot resolve fails.
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return false;
    target = resolved;
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        // Retries on EINTR and continues after short writes; a zero return counts as failure, so
        // the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

unsigned int ModeForReplacing(const std::string& target) {
    return sys::ReplacementMode(target, 0666 & ~CurrentUmask());
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
    std::string target;
    if (!ResolveTarget(path, target))
        return false;
    sys::StagedFile staged;
    if (!staged.Create(target, ModeForReplacing(target)))
        return false;
    if (!WriteAll(staged.Descriptor(), contents)) {
        // Discards the staged file, so a failed write leaves no temporary.
        staged.Discard();
        return false;
    }
    return staged.Commit();
}

void RemoveStaleTemporaryFiles(const std::string& target) {
    sys::RemoveAbandonedTemporariesOf(target);
}

} // namespace winlayer
