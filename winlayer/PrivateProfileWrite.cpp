/*
 * Carries out the writing calls as read-modify-write cycles on the cached image. Each call checks
 * its arguments first, then passes ChangeIniFile a lambda that edits the sections and reports
 * whether anything changed. ChangeIniFile takes the process-wide mutex, then the file's write
 * lock, and then rereads the file so that edits by another process are merged. It stores the image
 * only after a real change.
 */
#include "winlayer/PrivateProfile.h"

#include "winlayer/IniCache.h"
#include "winlayer/IniWriteLock.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using winlayer::IniCacheEntry;
using winlayer::IniFiles;
using winlayer::IniSection;
using winlayer::IniSections;

namespace {

// Applies change to the file's image as read under the file's write lock;
// change answers whether it changed anything, and only a changed image is
// written back. FALSE, errno kept, when the file must not be written or the
// write failed; nothing has changed then.
template <class Change>
BOOL ChangeIniFile(const char* file, Change change) {
    IniFiles& files = winlayer::SharedIniFiles();
    std::lock_guard lock(files.mutex);
    const std::string path = winlayer::ResolveIniFileName(file);
    winlayer::IniWriteLock fileLock;
    if (!fileLock.Acquire(path))
        return FALSE;
    // Rereading after taking the lock, not before, keeps a second process's write from being lost.
    IniCacheEntry& entry = files.cache.Reread(path);
    if (!entry.AcceptsWrites()) {
        errno = entry.tooLarge ? EFBIG : EPERM;
        return FALSE;
    }
    // An unchanged image answers TRUE without touching the file.
    return !change(entry.image.sections) || files.cache.Store(entry);
}

} // namespace

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    using namespace winlayer;
    if (!section || (key && !*key) || !IsStorableSectionName(section) ||
        (key && !IsStorableKey(key)) || (value && !IsStorableValue(value)))
        return FALSE;
    return ChangeIniFile(file, [&](IniSections& sections) {
        IniSection* keys = sections.Find(section);
        // A null key removes the whole section and a null value removes the key. Removing
        // something absent changes nothing and answers TRUE.
        if (!key)
            return keys && sections.Remove(section);
        if (!value)
            return keys && keys->Remove(key);
        if (!keys)
            keys = &sections.Insert(section, NewIniSection());
        const std::string* stored = keys->Find(key);
        // Setting the value already stored writes nothing.
        if (stored && *stored == value)
            return false;
        keys->Insert(key, value);
        return true;
    });
}

BOOL WritePrivateProfileStrings(const PrivateProfileEntry* entries, int count, const char* file) {
    using namespace winlayer;
    if (count < 0 || (count > 0 && !entries))
        return FALSE;
    // Every entry is checked before the change runs, so one bad entry means none is stored.
    for (int i = 0; i < count; ++i) {
        const PrivateProfileEntry& e = entries[i];
        if (!e.section || !e.key || !e.value || !*e.key || !IsStorableSectionName(e.section) ||
            !IsStorableKey(e.key) || !IsStorableValue(e.value))
            return FALSE;
    }
    return ChangeIniFile(file, [&](IniSections& sections) {
        bool changed = false;
        for (int i = 0; i < count; ++i) {
            const PrivateProfileEntry& e = entries[i];
            IniSection* keys = sections.Find(e.section);
            if (!keys)
                keys = &sections.Insert(e.section, NewIniSection());
            const std::string* stored = keys->Find(e.key);
            if (stored && *stored == e.value)
                continue;
            // A key named twice in one call ends with the later value.
            keys->Insert(e.key, e.value);
            changed = true;
        }
        return changed;
    });
}

BOOL WritePrivateProfileSection(const char* section, const char* list, const char* file) {
    using namespace winlayer;
    if (!section || !IsStorableSectionName(section))
        return FALSE;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* item = list; item && *item; item += std::strlen(item) + 1) {
        // The search for '=' stops after 8191 bytes, but the value runs to the item's NUL. Items
        // with no '=' are skipped.
        const std::string_view text(item, strnlen(item, 8191));
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = text.substr(0, equals);
        const std::string_view value(item + equals + 1);
        if (!IsStorableKey(key) || !IsStorableValue(value))
            return FALSE;
        pairs.emplace_back(key, value);
    }
    return ChangeIniFile(file, [&](IniSections& sections) {
        // An empty list for an absent section writes nothing. An empty list for an existing
        // section leaves it with no keys, since Insert puts a fresh section in its place.
        if (!sections.Find(section) && pairs.empty())
            return false;
        IniSection& keys = sections.Insert(section, NewIniSection());
        for (auto& [key, value] : pairs)
            keys.Insert(key.c_str(), std::move(value));
        return true;
    });
}

BOOL WritePrivateProfileStruct(const char* section, const char* key, const void* data, int size,
                               const char* file) {
    // A null key or null data becomes a removal through WritePrivateProfileString.
    if (!key || !data)
        return WritePrivateProfileString(section, key, nullptr, file);
    if (size < 0)
        return FALSE;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * static_cast<std::size_t>(size) + 2);
    unsigned int sum = 0;
    const auto appendByte = [&text](unsigned int byte) {
        text.push_back(kDigits[(byte >> 4) & 0xF]);
        text.push_back(kDigits[byte & 0xF]);
    };
    for (int i = 0; i < size; ++i) {
        const unsigned int byte = static_cast<const unsigned char*>(data)[i];
        appendByte(byte);
        sum += byte;
    }
    // The text is the uppercase hex of each byte, then the low 8 bits of their sum, so {0xAB,
    // 0x01} is stored as "AB01AC".
    appendByte(sum & 0xFF);
    return WritePrivateProfileString(section, key, text.c_str(), file);
}
