#include "framework/host/LibraryLines.h"

#include "platform/sys/Log.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <streambuf>
#include <utility>

namespace host {

namespace {

// Where the calling thread's lines go while held; null: to the log.
thread_local std::vector<std::string>* tHeld = nullptr;

// Unbuffered: each thread gathers its own line, so lines written at once on
// two threads (the JACK worker's makings, the main thread's opens) stay whole.
class LogLines : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Take(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i)
            Take(text[i]);
        return count;
    }

private:
    static void Take(char c) {
        thread_local std::string line;
        if (c != '\n' && c != '\r') {
            line += c;
            return;
        }
        if (line.empty())
            return;
        if (tHeld)
            tHeld->push_back(line);
        else
            sys::LogError(line);
        line.clear();
    }
};

} // namespace

void RouteLibraryLines() {
    // Set once, before any thread of the libraries writes there.
    static LogLines* const lines = [] {
        auto* made = new LogLines; // never freed: the libraries may write up to the end
        std::cerr.rdbuf(made);
        return made;
    }();
    (void)lines;
}

HeldLibraryLines::HeldLibraryLines() : mOuter(std::exchange(tHeld, &mLines)) {}

HeldLibraryLines::~HeldLibraryLines() {
    tHeld = mOuter;
    for (const std::string& line : mLines) {
        if (tHeld)
            tHeld->push_back(line);
        else
            sys::LogError(line);
    }
}

void HeldLibraryLines::DropRepeatOf(const std::string& thrown) {
    const auto repeat = std::find(mLines.rbegin(), mLines.rend(), thrown);
    if (repeat != mLines.rend())
        mLines.erase(std::next(repeat).base());
}

} // namespace host
