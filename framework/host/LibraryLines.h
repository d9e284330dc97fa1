#pragma once

#include <string>
#include <vector>

namespace host {

// The MIDI library prints its warnings and errors on std::cerr, some before
// its object exists to be given a callback (a JACK object's making where no
// server runs): from the first call on, each line written there goes through
// the program's log instead, one line each, blank ones dropped.
void RouteLibraryLines();

// Holds the lines the calling thread writes to std::cerr from its making to
// its end, then logs them: the MIDI library prints an error it also throws,
// and whoever catches the error says it, so its printed line is dropped.
class HeldLibraryLines {
public:
    HeldLibraryLines();
    ~HeldLibraryLines();
    HeldLibraryLines(const HeldLibraryLines&) = delete;
    HeldLibraryLines& operator=(const HeldLibraryLines&) = delete;
    void DropRepeatOf(const std::string& thrown);

private:
    std::vector<std::string> mLines;
    std::vector<std::string>* mOuter;
};

} // namespace host
