#pragma once

#include <cstdio>
#include <string>

namespace omnar {

// The library's file of a preset slot or an IR, numbered from 0: "001.dat"
// for the first, in whichever folder holds its kind.
inline std::string SlotFileName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.dat", index + 1);
    return name;
}

} // namespace omnar
