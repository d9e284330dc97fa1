#pragma once

#include <string>

// The IR list's words for a user IR's row that no name fills, numbered 1..32
// on each page of the list.
namespace omnar {

inline std::string ListSlotNumber(int n) {
    return std::to_string(n % 32 + 1);
}
// The pedal's dump held the empty image, or nothing tells otherwise offline.
inline std::string EmptyRowText(int n) {
    return "Empty Slot " + ListSlotNumber(n);
}
// An image under a blank name.
inline std::string UnnamedRowText(int n) {
    return "Slot " + ListSlotNumber(n) + ": unnamed IR";
}
// A blank name from the names block: only a dump says whether the IR holds an image.
inline std::string NamelessRowText(int n) {
    return "Slot " + ListSlotNumber(n) + ": no name";
}
// The pedal's names for the row have not come yet.
inline std::string UnreadRowText(int n) {
    return "Slot " + ListSlotNumber(n) + ": not read yet";
}

} // namespace omnar
