/*
 * Turns a reader's FileFault into the text a chooser shows, and a write's errno into the text for
 * a failed save; both name only the file's last path part.
 */
#include "device/FileRefusal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace omnar {

namespace {

std::string NameOf(const std::string& path) {
    // With no '/', rfind gives npos and npos + 1 wraps to 0, so "bank.syx" stays whole while
    // "a/b.syx" gives "b.syx".
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::string RefusalText(const FileFault& fault, const std::string& path, const char* kind,
                        std::size_t limit) {
    // An empty result means nothing is shown: the firmware reader skips its message then.
    switch (fault.problem) {
    case FileProblem::None:
        return {};
    case FileProblem::CannotOpen:
        // Gone between the chooser and the open, too: the system's words.
        if (fault.error == 0)
            return {};
        return "Cannot open " + NameOf(path) + ": " + std::strerror(fault.error) + ".";
    case FileProblem::NotRegular:
        return "Cannot open " + NameOf(path) + ": not a regular file.";
    case FileProblem::TooLarge: {
        char text[160];
        // A long kind cuts the text at 159 characters rather than overflow.
        std::snprintf(text, sizeof text, "The file is too large: a %s holds at most %zu bytes.",
                      kind, limit);
        return text;
    }
    // A file of the wrong kind and one read short both get the unknown format text.
    case FileProblem::WrongKind:
    case FileProblem::ReadFailed:
        break;
    }
    return kUnknownFileFormat;
}

std::string WriteFailureText(const std::string& path, int error) {
    // The writer's lock is refused by any other program's lock, a reader's too.
    const std::string why = error == EWOULDBLOCK ? "another program is using it"
                                                 : std::strerror(error != 0 ? error : EIO);
    return "Cannot write " + NameOf(path) + ": " + why + ".";
}

} // namespace omnar
