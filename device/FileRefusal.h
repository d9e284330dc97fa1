#pragma once

#include "device/FileReader.h"

#include <cstddef>
#include <string>

// What a chooser says about a file it cannot use: "Unknown file format." for
// a file that is not of its kind, the size limit for one too large, and the
// file's name with why for one that does not open (the system's words, also
// for one gone since the chooser showed it) or is no regular file (a FIFO, a
// socket, a device).
namespace omnar {

inline constexpr const char* kUnknownFileFormat = "Unknown file format.";

// `kind` names the file ("bank file"); `limit` is the largest size it may have.
std::string RefusalText(const FileFault& fault, const std::string& path, const char* kind,
                        std::size_t limit);

// A file the user chose to write that could not be written: its name and why.
std::string WriteFailureText(const std::string& path, int error);

} // namespace omnar
