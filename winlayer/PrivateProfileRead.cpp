/*
 * Answers the reading calls from the shared cache of parsed ini images. Each call takes the
 * cache's mutex, looks up the resolved file name and reads from the entry while still holding the
 * lock, because the entry is a reference into the cache. Values come back trimmed, and missing
 * sections or keys give the default or an empty list. The copy helpers follow the Win32 rules for
 * cut results: one closing NUL for a value, two after a name list.
 */
#include "winlayer/PrivateProfile.h"

#include "winlayer/IniCache.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

using winlayer::IniCacheEntry;
using winlayer::IniSection;

namespace {

// Copies at most size - 1 bytes and terminates; answers the bytes copied.
DWORD CopyTerminated(std::string_view text, char* buffer, DWORD size) {
    // Needs size >= 1. With "hello" and size 4 it copies "hel" and answers 3.
    const std::size_t length = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

// A list of names, each followed by a NUL, ended by one more NUL; a list that
// does not fit is cut and still ends with two NULs.
template <class Map>
DWORD CopyNameList(const Map* names, char* buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::string gathered;
    if (names) {
        for (const auto& pair : *names) {
            if (!pair.key.empty())
                gathered.append(pair.key).push_back('\0');
        }
    }
    // The last NUL of gathered is dropped because two are written after the copy. Names "ab" and
    // "c" in 10 bytes give "ab\0c\0\0" and answer 4; in 4 bytes they give "ab\0\0" and answer 2.
    const std::size_t copied =
        gathered.empty() ? 0 : std::min<std::size_t>(gathered.size() - 1, size - 2);
    std::memcpy(buffer, gathered.data(), copied);
    buffer[copied] = '\0';
    buffer[copied + 1] = '\0';
    return static_cast<DWORD>(copied);
}

// The value of section/key as callers see it, or the default.
std::string ReadValue(const char* section, const char* key, const char* defaultValue,
                      const char* file) {
    winlayer::IniFiles& files = winlayer::SharedIniFiles();
    std::lock_guard lock(files.mutex);
    const IniCacheEntry& entry = files.cache.Lookup(winlayer::ResolveIniFileName(file));
    const IniSection* keys = entry.image.sections.Find(section);
    const std::string* value = keys ? keys->Find(key) : nullptr;
    if (!value)
        return defaultValue ? defaultValue : "";
    return std::string(winlayer::TrimIniValue(*value));
}

// atoi's reading of a number, saturating instead of overflowing.
long long ParseLeadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
    return negative ? -value : value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file) {
    if (!buffer || size < 1)
        return 0;
    if (section && key)
        return CopyTerminated(ReadValue(section, key, defaultValue, file), buffer, size);
    // A null section lists the section names. A null key lists the keys of section, and the list
    // is empty when that section is missing.
    winlayer::IniFiles& files = winlayer::SharedIniFiles();
    std::lock_guard lock(files.mutex);
    const IniCacheEntry& entry = files.cache.Lookup(winlayer::ResolveIniFileName(file));
    if (!section)
        return CopyNameList(&entry.image.sections, buffer, size);
    return CopyNameList(entry.image.sections.Find(section), buffer, size);
}

BOOL IsPrivateProfileFileUsable(const char* file) {
    winlayer::IniFiles& files = winlayer::SharedIniFiles();
    std::lock_guard lock(files.mutex);
    return files.cache.Lookup(winlayer::ResolveIniFileName(file)).AcceptsWrites();
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
    char text[512];
    GetPrivateProfileString(section, key, "", text, sizeof text, file);
    const long long value = ParseLeadingInteger(text);
    // Values longer than the 512-byte buffer are cut. A result of zero counts only when the text
    // starts with '0', so "abc" gives the default.
    if (!text[0] || (value == 0 && text[0] != '0'))
        return defaultValue;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* file) {
    if (!buffer || size < 1)
        return 0;
    buffer[0] = '\0';
    if (size < 2 || !section)
        return 0;
    winlayer::IniFiles& files = winlayer::SharedIniFiles();
    std::lock_guard lock(files.mutex);
    const IniCacheEntry& entry = files.cache.Lookup(winlayer::ResolveIniFileName(file));
    const IniSection* keys = entry.image.sections.Find(section);
    std::size_t position = 0;
    // Two bytes are held back for the closing NULs.
    const std::size_t limit = size - 2;
    const auto append = [&](std::string_view text) {
        const std::size_t length = std::min(text.size(), limit - std::min(limit, position));
        std::memcpy(buffer + position, text.data(), length);
        position += length;
    };
    if (keys) {
        for (const auto& [key, value] : *keys) {
            append(key);
            if (size - position >= 3)
                buffer[position++] = '=';
            if (size - position > 2)
                append(winlayer::TrimIniValue(value));
            if (position < size - 1)
                buffer[position++] = '\0';
            // A full buffer ends the list: the last byte becomes NUL and size - 2 is answered.
            // With size 6, key "ab" and value "c", the buffer holds "ab=c\0\0" and the call
            // answers 4.
            if (position >= size - 1) {
                buffer[size - 1] = '\0';
                return size - 2;
            }
        }
    }
    buffer[position] = '\0';
    // An empty list is two NULs.
    if (position == 0)
        buffer[1] = '\0';
    return static_cast<DWORD>(position);
}

BOOL GetPrivateProfileStruct(const char* section, const char* key, void* data, int size,
                             const char* file) {
    // The bound keeps the text length 2 * size + 2 well inside int.
    if (!section || !key || size < 0 || (size > 0 && !data) || size > (INT_MAX - 17) / 2)
        return FALSE;
    const std::string text = ReadValue(section, key, "", file);
    const std::size_t count = static_cast<std::size_t>(size);
    // The value is two hex digits per byte, then one checksum byte holding the low 8 bits of the
    // bytes' sum. {0x01, 0x02} is "010203", and a size of 0 needs "00".
    if (text.size() != 2 * count + 2)
        return FALSE;
    auto* bytes = static_cast<unsigned char*>(data);
    unsigned int sum = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return FALSE;
        const auto byte = static_cast<unsigned char>(high * 16 + low);
        // The last pair is the checksum, not data.
        if (i == count)
            return byte == (sum & 0xFF);
        bytes[i] = byte;
        sum += byte;
    }
    return FALSE;
}
