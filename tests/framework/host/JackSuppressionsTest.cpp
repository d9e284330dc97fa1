// What cmake/jack-threads.supp hides under ThreadSanitizer, probe by probe.
// Each probe races on a libjack ring in a child of its own, run twice: without
// the file, where the sanitizer must report it (else the probe shows
// nothing), and with it, where the verdict must be the one recorded here.
// The file is for libjack's reader/writer hand-over, ordered by barriers the
// sanitizer cannot see; what else its lines are known to hide is recorded as
// hidden. A wider line turns a row that must be reported hidden; a narrower
// one turns a known-hidden row reported: either way the record is looked at
// again.
#include "tests/support/RunTests.h"

#include <gtest/gtest.h>

#include <jack/ringbuffer.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// gcc names the sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_THREAD__)
#define OMNAR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OMNAR_THREAD_SANITIZER 1
#endif
#endif

namespace {

[[maybe_unused]] constexpr int kReported = 66;
constexpr char kMessage[16] = {1, 2, 3};

// The probes hand over with a relaxed flag: it orders nothing for the
// sanitizer, only the run.
void WaitFor(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_relaxed)) {
    }
}

// One thread writes, another reads what it wrote: the MIDI library's main
// thread sending and its JACK process thread taking, ordered by libjack alone.
int ReaderAfterWriter(size_t (*take)(const jack_ringbuffer_t*, char*, size_t)) {
    jack_ringbuffer_t* ring = jack_ringbuffer_create(64);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        jack_ringbuffer_write(ring, kMessage, sizeof kMessage);
        written.store(true, std::memory_order_relaxed);
    });
    std::thread reader([&] {
        WaitFor(written);
        char taken[sizeof kMessage];
        take(ring, taken, sizeof taken);
    });
    writer.join();
    reader.join();
    jack_ringbuffer_free(ring);
    return 0;
}

size_t Read(const jack_ringbuffer_t* ring, char* out, size_t count) {
    return jack_ringbuffer_read(const_cast<jack_ringbuffer_t*>(ring), out, count);
}

size_t Peek(const jack_ringbuffer_t* ring, char* out, size_t count) {
    return jack_ringbuffer_peek(const_cast<jack_ringbuffer_t*>(ring), out, count);
}

// Two threads send on one ring with nothing ordering them: the second
// starts over at the ring's start (as a sender that read the same write
// position would) and writes the bytes the first wrote.
int TwoSendersOnOneRing() {
    jack_ringbuffer_t* ring = jack_ringbuffer_create(64);
    std::atomic<bool> firstSent{false};
    std::thread first([&] {
        jack_ringbuffer_write(ring, kMessage, sizeof kMessage);
        firstSent.store(true, std::memory_order_relaxed);
    });
    std::thread second([&] {
        WaitFor(firstSent);
        jack_ringbuffer_reset(ring);
        jack_ringbuffer_write(ring, kMessage, sizeof kMessage);
    });
    first.join();
    second.join();
    jack_ringbuffer_free(ring);
    return 0;
}

// The ring freed by one thread after another used it, nothing ordering the
// two: a port closed while its process thread still sends or takes.
int RingFreedAfterUse(bool reading) {
    jack_ringbuffer_t* ring = jack_ringbuffer_create(64);
    jack_ringbuffer_write(ring, kMessage, sizeof kMessage);
    std::atomic<bool> used{false};
    std::thread user([&] {
        char taken[sizeof kMessage];
        if (reading)
            jack_ringbuffer_read(ring, taken, sizeof taken);
        else
            jack_ringbuffer_write(ring, kMessage, sizeof kMessage);
        used.store(true, std::memory_order_relaxed);
    });
    WaitFor(used);
    jack_ringbuffer_free(ring);
    user.join();
    return 0;
}

struct Probe {
    const char* flag;
    int (*run)();
    bool hiddenByTheFile;
};

const Probe kProbes[] = {
    // What the file is for.
    {"--read-after-write", [] { return ReaderAfterWriter(&Read); }, true},
    {"--peek-after-write", [] { return ReaderAfterWriter(&Peek); }, true},
    // The program's own faults, reported.
    {"--two-senders", &TwoSendersOnOneRing, false},
    {"--freed-while-written", [] { return RingFreedAfterUse(false); }, false},
    // Known hidden: a line naming the reader hides whatever races with it.
    {"--freed-while-read", [] { return RingFreedAfterUse(true); }, true},
};

#if defined(OMNAR_THREAD_SANITIZER)
// Runs this program's probe in a child with the sanitizer's options and
// answers whether it reported a race.
bool Reported(const Probe& probe, const std::string& suppressions) {
    std::string options = "TSAN_OPTIONS=exitcode=" + std::to_string(kReported) + ":halt_on_error=1";
    if (!suppressions.empty())
        options += ":suppressions=" + suppressions;
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    EXPECT_GT(length, 0);
    self.resize(static_cast<size_t>(std::max<ssize_t>(length, 0)));
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TSAN_OPTIONS=", 13) != 0)
            env.push_back(*e);
    env.push_back(options.data());
    env.push_back(nullptr);
    char* argv[] = {self.data(), const_cast<char*>(probe.flag), nullptr};
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kReported))
        << "the probe ended with status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == kReported;
}
#endif

} // namespace

TEST(JackSuppressions, HideTheRingHandOverAndWhatIsRecordedNoMore) {
#if !defined(OMNAR_THREAD_SANITIZER)
    GTEST_SKIP() << "only the ThreadSanitizer build can tell";
#else
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(probe.flag);
        ASSERT_TRUE(Reported(probe, "")) << "the probe races on nothing the sanitizer sees";
        EXPECT_EQ(Reported(probe, JACK_THREADS_SUPP), !probe.hiddenByTheFile)
            << (probe.hiddenByTheFile ? "no longer hidden by the file: a narrower line? say so"
                                      : "hidden by the file: a line wider than the hand-over");
    }
#endif
}

int main(int argc, char** argv) {
    for (const Probe& probe : kProbes)
        if (argc == 2 && std::strcmp(argv[1], probe.flag) == 0)
            return probe.run();
    return omnar::test::RunTests(argc, argv);
}
