#pragma once

// Files a user may find at settings.ini's path that are no settings of this
// program: each must be said and left byte for byte.

#include <string>
#include <vector>

namespace omnar::test {

struct ForeignSettingsFile {
    const char* what;
    std::string bytes;
    bool large; // over 1 MiB; else small but no ini file
};

inline std::string RandomBytes(std::size_t count) {
    std::string bytes;
    for (unsigned x = 12345; bytes.size() < count;) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(char(x >> 23));
    }
    return bytes;
}

inline std::vector<ForeignSettingsFile> ForeignSettingsFiles() {
    std::string largeIni = "[GUI]\nscale=2\n[midi]\nindev=A\n[notes]\n";
    while (largeIni.size() <= (1u << 20))
        largeIni += "line=some text that makes the file large\n";
    return {
        {"random bytes", RandomBytes(4096), false},
        {"JSON", "{\"audio\": {\"sr\": 48000}, \"GUI\": {\"scale\": 2}}\n", false},
        {"notes", "pedal on the USB hub\nback up the bank before a firmware update\n", false},
        {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x07\x80", 20), false},
        // A first line that opens with '[' but is no section header.
        {"JSON array", "[{\"midi\": \"A\"}, {\"scale\": 2.25}]\n", false},
        {"note line and NUL bytes", "[my notes](notes.md)\n" + std::string(42, '\0'), false},
        {"random bytes behind a section", "[x]\n" + RandomBytes(4096), false},
        {"ini over 1 MiB", largeIni, true},
        {"binary over 1 MiB behind a section", "[x]\n" + RandomBytes(1u << 20), true},
    };
}

} // namespace omnar::test
