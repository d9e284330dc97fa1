// libjack speaks on whichever of its threads it likes, the real-time one
// too: the program's handler of its lines only copies each, allocating
// nothing and taking no lock, and the main loop writes them to the log.
#include "framework/host/JackMessages.h"
#include "platform/sys/Log.h"
#ifdef OMNAR_COUNTS_ALLOCATIONS
#include "tests/support/ThreadAllocations.h"
#endif

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace host;

namespace {

// The log's lines, taken on the thread that writes them out.
struct LogLines {
    LogLines() {
        sys::SetLogSink([this](const std::string& line) {
            lines.push_back(line);
            threads.push_back(std::this_thread::get_id());
        });
    }
    ~LogLines() { sys::SetLogSink(nullptr); }
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

} // namespace

// Several of libjack's threads speak at once, through both of its
// callbacks: none allocates, every line comes out once, each thread's in the
// order it spoke, and a burst past the ring's room is counted, not lost unsaid.
TEST(JackLines, LibjacksThreadsOnlyCopyAndTheMainLoopWritesEachLineOnce) {
    RouteJackMessages(); // as the JACK worker's start does
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 300;
    LogLines log;
    std::atomic<int> done{0};
    std::vector<std::thread> speakers;
    for (int t = 0; t < kThreads; ++t)
        speakers.emplace_back([t, &done] {
#ifdef OMNAR_COUNTS_ALLOCATIONS
            omnar::test::CountThisThreadsAllocations();
#endif
            char line[64];
            for (int i = 0; i < kLinesEach; ++i) {
                std::snprintf(line, sizeof line, "speaker %d line %d\n", t, i);
                (i % 2 ? jack_info_callback : jack_error_callback)(line);
            }
            ++done;
        });
    // The main loop's turns meanwhile, and one after the last line.
    while (done.load() < kThreads) {
        WriteJackLines();
        std::this_thread::yield();
    }
    for (auto& speaker : speakers)
        speaker.join();
    WriteJackLines();

#ifdef OMNAR_COUNTS_ALLOCATIONS
    EXPECT_EQ(omnar::test::CountedAllocations(), 0u) << "libjack's threads allocated";
#endif
    std::map<int, int> next; // each speaker's next line at least
    long dropped = 0;
    long droppedLines = 0; // the lines that counted them
    for (size_t i = 0; i < log.lines.size(); ++i) {
        const std::string& line = log.lines[i];
        EXPECT_EQ(log.threads[i], std::this_thread::get_id()) << "written elsewhere: " << line;
        int speaker = -1, number = -1;
        long more = 0;
        if (std::sscanf(line.c_str(), "JACK: speaker %d line %d", &speaker, &number) == 2) {
            EXPECT_GE(number, next[speaker]) << "out of order or twice: " << line;
            next[speaker] = number + 1;
        } else if (std::sscanf(line.c_str(), "JACK: %ld more lines", &more) == 1) {
            dropped += more;
            ++droppedLines;
        } else {
            ADD_FAILURE() << "a line not said: " << line;
        }
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    const long written = static_cast<long>(log.lines.size()) - droppedLines;
    EXPECT_EQ(written + dropped, long{kThreads} * kLinesEach) << "lines lost without a word";
}

// A line longer than the ring's room is cut, a message of several lines
// becomes one, and a quiet one is no line at all.
TEST(JackLines, EachMessageIsOneLineOfTheLog) {
    RouteJackMessages();
    LogLines log;
    const std::string longLine(1000, 'x');
    jack_error_callback(longLine.c_str());
    jack_info_callback("Cannot read socket\nfd = 12\n");
    {
        const JackQuiet quiet;
        jack_error_callback("Cannot connect to server socket");
    }
    WriteJackLines();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].starts_with("JACK: xxxx")) << log.lines[0];
    EXPECT_LT(log.lines[0].size(), longLine.size());
    EXPECT_EQ(log.lines[1], "JACK: Cannot read socket fd = 12");
}
