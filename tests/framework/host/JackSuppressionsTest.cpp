// What cmake/jack-threads.supp hides under ThreadSanitizer: libjack's
// reader/writer hand-over on a ring it locks with barriers the sanitizer
// cannot see, and no more. Two senders on one ring without a lock are the
// program's own fault and must still be reported.
#include "tests/support/RunTests.h"

#include <gtest/gtest.h>

#include <jack/ringbuffer.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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
constexpr const char* kProbeFlag = "--two-senders-probe";

// Two threads send on one ring with nothing ordering them: the second
// starts over at the ring's start (as a sender that read the same write
// position would) and writes the bytes the first wrote.
int TwoSendersOnOneRing() {
    jack_ringbuffer_t* ring = jack_ringbuffer_create(64);
    const char message[16] = {1, 2, 3};
    // Relaxed: the handover orders nothing for the sanitizer, only the run.
    std::atomic<bool> firstSent{false};
    std::thread first([&] {
        jack_ringbuffer_write(ring, message, sizeof message);
        firstSent.store(true, std::memory_order_relaxed);
    });
    std::thread second([&] {
        while (!firstSent.load(std::memory_order_relaxed)) {
        }
        jack_ringbuffer_reset(ring);
        jack_ringbuffer_write(ring, message, sizeof message);
    });
    first.join();
    second.join();
    jack_ringbuffer_free(ring);
    return 0;
}

} // namespace

TEST(JackSuppressions, TwoSendersOnOneRingAreStillReported) {
#if !defined(OMNAR_THREAD_SANITIZER)
    GTEST_SKIP() << "only the ThreadSanitizer build can tell";
#else
    const std::string options = std::string("TSAN_OPTIONS=suppressions=") + JACK_THREADS_SUPP +
                                ":exitcode=" + std::to_string(kReported) + ":halt_on_error=1";
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0);
    self.resize(static_cast<size_t>(length));
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TSAN_OPTIONS=", 13) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(options.c_str()));
    env.push_back(nullptr);
    char* argv[] = {self.data(), const_cast<char*>(kProbeFlag), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kReported)
        << "the suppression file hid a race between two senders on one ring";
#endif
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kProbeFlag) == 0)
        return TwoSendersOnOneRing();
    return omnar::test::RunTests(argc, argv);
}
