#pragma once

// The name of a library or pedal slot file: "001.dat" holds slot (or IR) 0.

#include <cstdio>
#include <string>

namespace omnar::test {

inline std::string SlotFileName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.dat", index + 1);
    return name;
}

} // namespace omnar::test
