/*
 * Caches parsed ini images in a fixed array of slots, reusing the least recently used one first,
 * and resolves the file names that ini calls pass. Lookup keeps a slot while the file's
 * modification time and size match its stamp. Reload reads under a shared flock and records why
 * the file may not be written. Store rewrites through RewriteIni and ReplaceFileContents, then
 * refreshes the stamp.
 */
#include "winlayer/IniCache.h"

#include "winlayer/FileReplace.h"
#include "winlayer/IniRewrite.h"
#include "winlayer/Runtime.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winlayer {

namespace {

IniFileStamp StampOf(const struct stat& status) {
    return {static_cast<std::int64_t>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec,
            status.st_size};
}

IniFileStamp StampOfPath(const std::string& path) {
    struct stat status {};
    // A missing file gives the same empty stamp Reload leaves when open fails, so a cached absent
    // file is not re-read until it appears.
    return stat(path.c_str(), &status) == 0 ? StampOf(status) : IniFileStamp{};
}

std::string DefaultIniFile() {
    if (auto configured = DefaultIniFileOverride())
        return *configured;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.varOzori.ini";
}

bool HasIniExtension(const std::string& name) {
    const std::size_t separator = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return false;
    return strcasecmp(name.c_str() + dot, ".ini") == 0;
}

} // namespace

// With a default of "/h/.varOzori.ini" and the name "plugin", the last of '.', '/' and '\\' is the
// dot, so the extension is cut and the result is "/h/.varOzori_plugin.ini". "plugin.INI" keeps its
// own extension.
std::string ResolveIniFileName(const char* name) {
    if (name && std::strchr(name, '/'))
        return name;
    std::string path = DefaultIniFile();
    if (!name || !*name)
        return path;
    const std::size_t end = path.find_last_of("./\\");
    if (end != std::string::npos && path[end] == '.')
        path.erase(end);
    path += '_';
    path += name;
    if (!HasIniExtension(name))
        path += ".ini";
    return path;
}

IniCacheEntry& IniCache::Lookup(const std::string& path) {
    IniCacheEntry& entry = EntryFor(path);
    if (entry.path != path || StampOfPath(path) != entry.stamp)
        Reload(entry, path);
    return entry;
}

IniCacheEntry& IniCache::Reread(const std::string& path) {
    IniCacheEntry& entry = EntryFor(path);
    Reload(entry, path);
    return entry;
}

// The first slot that is empty or already holds path wins; failing both, the slot with the lowest
// useStamp is taken. Every call marks the chosen slot as newest.
IniCacheEntry& IniCache::EntryFor(const std::string& path) {
    IniCacheEntry* chosen = nullptr;
    for (auto& entry : m_entries) {
        if (entry.path.empty() || entry.path == path) {
            chosen = &entry;
            break;
        }
        if (!chosen || entry.useStamp < chosen->useStamp)
            chosen = &entry;
    }
    chosen->useStamp = ++m_useCounter;
    return *chosen;
}

// Resets every field first, so each early return leaves an empty, unstamped image.
void IniCache::Reload(IniCacheEntry& entry, const std::string& path) {
    entry.path = path;
    entry.image = IniImage();
    entry.stamp = {};
    entry.unreadable = false;
    entry.tooLarge = false;
    // Non-blocking, so a FIFO planted at the path cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file or folder is not unreadable, so a write may create it.
        entry.unreadable = errno != ENOENT && errno != ENOTDIR;
        return;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        entry.unreadable = true;
        close(fd);
        return;
    }
    // Judged from the size at open; the file is still read.
    entry.tooLarge = static_cast<std::size_t>(status.st_size) > kMaxIniFileBytes;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "r");
    if (!file) {
        entry.unreadable = true;
        close(fd);
        return;
    }
    flock(fd, LOCK_SH);
    entry.image = ReadIni(file);
    if (std::ferror(file))
        entry.unreadable = true;
    if (fstat(fd, &status) == 0)
        entry.stamp = StampOf(status);
    flock(fd, LOCK_UN);
    std::fclose(file);
}

bool IniCache::Store(IniCacheEntry& entry) {
    // A file that grew past the limit while it was read is not all in text.
    std::string text;
    const bool fits = entry.image.text.size() <= kMaxIniFileBytes &&
                      (text = RewriteIni(entry.image)).size() <= kMaxIniFileBytes;
    if (!fits || !ReplaceFileContents(entry.path, text)) {
        // EFBIG when the text is too large, otherwise the errno from ReplaceFileContents, kept
        // across clearing the path. The cleared path makes EntryFor treat the slot as empty.
        const int error = fits ? errno : EFBIG;
        entry.path.clear();
        errno = error;
        return false;
    }
    // Stamping the written file stops the next Lookup from re-reading this process's own write.
    entry.stamp = StampOfPath(entry.path);
    entry.image.text = text;
    return true;
}

IniFiles& SharedIniFiles() {
    static IniFiles files;
    return files;
}

} // namespace winlayer
