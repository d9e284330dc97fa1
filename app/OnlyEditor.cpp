// One editor per settings folder: two would both talk to the pedal, each
// asking its own questions and taking the other's answers, and both would
// write the same library and settings.ini.
#include "app/AppShell.h"

#include "platform/sys/Folders.h"
#include "platform/sys/InstanceCall.h"
#include "platform/sys/Log.h"
#include "platform/sys/ProcessLock.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace shell {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a running editor may take to answer a call: its main loop may be
// busy with its own start or a step of a transfer.
constexpr auto kAnswerPatience = 5s;
// How long a start waits for an editor that no longer listens, one in its
// quit (its host's close, its last writes), to let the place go.
constexpr auto kEndingEditorWait = 20s;
constexpr auto kLockRetry = 100ms;

// Where the editor of a settings folder stands: its lock and its line in the
// folder, and a spare pair in the user's runtime folder, named by the
// settings folder, for a folder where they cannot be made.
struct Place {
    std::string folder;
    std::string lock;
    std::string line;
    std::string spareLock; // empty without a runtime folder
    std::string spareLine;
};

// The folder's lock, or the spare where that cannot be taken.
sys::ProcessLock g_lock;
// The spare too, beside the folder's: a later start that can take only the
// spare then finds it held.
sys::ProcessLock g_spareLock;
std::unique_ptr<sys::CallListener> g_listener;

Place FindPlace() {
    sys::FolderError error;
    Place place;
    place.folder = sys::ConfigFolder(&error);
    place.lock = place.folder + "editor.lock";
    place.line = place.folder + "editor.sock";
    const std::string runtime = sys::RuntimeFolder(&error);
    if (runtime.empty() || error.code)
        return place;
    // Two spellings of one folder name one place.
    std::string named = place.folder;
    if (char* real = realpath(place.folder.c_str(), nullptr)) {
        named = real;
        std::free(real);
    }
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : named)
        hash = (hash ^ c) * 1099511628211ull;
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    place.spareLock = runtime + "editor-" + key + ".lock";
    place.spareLine = runtime + "editor-" + key + ".sock";
    return place;
}

void BringMainWindowForward() {
    if (HWND window = MainWindow()) {
        ShowWindow(window, SW_SHOW);
        sys::HarnessTrace("raised: main window");
    }
}

// The running editor's answer on either line: it came forward, it listens
// but does not answer, or nobody listens on either.
sys::CallAnswer CallTheRunningEditor(const Place& place) {
    sys::CallAnswer answer = sys::CallRunningInstance(place.line, kAnswerPatience);
    if (answer == sys::CallAnswer::NobodyListens && !place.spareLine.empty())
        answer = sys::CallRunningInstance(place.spareLine, kAnswerPatience);
    return answer;
}

enum class Holder { Answered, Silent, Stays, Left };

// What the running editor's answer settles: nothing when nobody listens.
std::optional<Holder> Heard(const Place& place) {
    switch (CallTheRunningEditor(place)) {
    case sys::CallAnswer::Answered:
        return Holder::Answered;
    case sys::CallAnswer::NoAnswer:
        return Holder::Silent;
    case sys::CallAnswer::NobodyListens:
        break;
    }
    return std::nullopt;
}

// Another editor holds the lock: it is called until it answers or lets the
// lock go, within the bounds, the lock then taken into `taken`. An editor in
// its quit no longer listens.
Holder AwaitTheHolder(const Place& place, const std::string& lock, sys::ProcessLock& taken) {
    const auto deadline = Clock::now() + kEndingEditorWait;
    bool said = false;
    for (;;) {
        if (const std::optional<Holder> heard = Heard(place))
            return *heard;
        taken = sys::LockForProcessLife(lock);
        if (taken.result != sys::ProcessLockResult::HeldElsewhere)
            return Holder::Left;
        if (Clock::now() >= deadline)
            return Holder::Stays;
        if (!std::exchange(said, true))
            std::fprintf(stderr,
                         "OmnarControl: the editor with the settings in %s no longer listens, "
                         "ending; this start waits for its end\n",
                         place.folder.c_str());
        std::this_thread::sleep_for(kLockRetry);
    }
}

void SayAndEnd(const std::string& text) {
    std::fprintf(stderr, "OmnarControl: %s\n", text.c_str());
    MessageBox(nullptr, text.c_str(), "OmnarControl", MB_OK);
}

// Empty once a line listens; else the first line's cause, for the user.
std::string ListenForLaterStarts(const Place& place) {
    std::string unheard;
    for (const std::string* line : {&place.line, &place.spareLine}) {
        if (line->empty())
            continue;
        g_listener = sys::ListenForCalls(*line, &BringMainWindowForward);
        if (g_listener)
            return {};
        const int error = errno;
        std::string cause;
        if (error == EEXIST) {
            std::fprintf(stderr, "OmnarControl: %s is no socket of this program's: left as it is\n",
                         line->c_str());
            cause = "a file of another kind, or of another user's, stands there";
        } else if (error == EADDRINUSE) {
            std::fprintf(stderr, "OmnarControl: %s is another program's socket: left as it is\n",
                         line->c_str());
            cause = "another program's socket stands there";
        } else {
            cause = std::strerror(error);
            std::fprintf(stderr, "OmnarControl: a later start cannot call this one at %s: %s\n",
                         line->c_str(), cause.c_str());
        }
        if (unheard.empty())
            unheard = *line + " (" + cause + ")";
    }
    return unheard;
}

} // namespace

std::optional<int> TakeTheOnlyEditorsPlace(std::string& doubt) {
    const Place place = FindPlace();
    // settings.ini.lock is held only across one write of the file, by every
    // writer of it: the editor's own place is a file of its own.
    g_lock = sys::LockForProcessLife(place.lock);
    std::string held = place.lock;
    sys::ProcessLock* waitedFor = &g_lock;
    if (g_lock.result == sys::ProcessLockResult::Failed) {
        const std::string cause = std::strerror(g_lock.error);
        std::fprintf(stderr, "OmnarControl: cannot take %s: %s\n", place.lock.c_str(),
                     cause.c_str());
        if (!place.spareLock.empty()) {
            g_lock = sys::LockForProcessLife(place.spareLock);
            held = place.spareLock;
        }
        doubt = "OmnarControl cannot take " + place.lock + " (" + cause + "), ";
        doubt += g_lock.result == sys::ProcessLockResult::Failed
                     ? "so it cannot make sure it is the only editor with these settings."
                     : "so it makes sure it is the only editor with these settings through " +
                           place.spareLock + " instead.";
    } else if (g_lock.result == sys::ProcessLockResult::Taken && !place.spareLock.empty()) {
        g_spareLock = sys::LockForProcessLife(place.spareLock);
        if (g_spareLock.result == sys::ProcessLockResult::HeldElsewhere) {
            held = place.spareLock;
            waitedFor = &g_spareLock;
        }
    }
    // A start holding the place calls nobody, whatever stands at the lines.
    // With no lock taken in either place nothing tells whether an editor
    // runs: its line is called, and one of this user's answering is it.
    Holder holder = Holder::Left;
    if (waitedFor->result == sys::ProcessLockResult::HeldElsewhere)
        holder = AwaitTheHolder(place, held, *waitedFor);
    else if (g_lock.result == sys::ProcessLockResult::Failed)
        holder = Heard(place).value_or(Holder::Left);
    switch (holder) {
    case Holder::Answered:
        std::fprintf(stderr,
                     "OmnarControl: already running with the settings in %s; its window is "
                     "brought to the front\n",
                     place.folder.c_str());
        return 0;
    case Holder::Silent:
        SayAndEnd("Another OmnarControl is running with these settings but does not answer.");
        return 1;
    case Holder::Stays:
        // It no longer listens: it is in its quit, or runs where no line
        // could be made or its line was taken away; a start cannot tell which.
        SayAndEnd("Another OmnarControl with these settings is ending and has not let go of them "
                  "yet, or runs without taking later starts' calls (the settings in " +
                  place.folder +
                  "). Only one program at a time should talk to the pedal: this one ends without "
                  "opening a port. Start OmnarControl again once the other has ended.");
        return 1;
    case Holder::Left:
        break;
    }
    // A later start then finds the place held and nobody to call: it waits
    // and says this one runs, but cannot bring this window forward.
    if (const std::string unheard = ListenForLaterStarts(place); !unheard.empty()) {
        const std::string text = "OmnarControl cannot take later starts' calls at " + unheard +
                                 ": a later start with these settings cannot bring this window "
                                 "forward.";
        doubt = doubt.empty() ? text : doubt + "\n\n" + text;
    }
    return std::nullopt;
}

void AnswerCallsOnceForward() {
    if (g_listener)
        g_listener->AnswerOnceForward();
}

void StopTakingCalls() {
    g_listener.reset();
}

void LetTheEditorsPlaceGo() {
    StopTakingCalls();
    sys::LetGo(g_lock);
    sys::LetGo(g_spareLock);
}

} // namespace shell
