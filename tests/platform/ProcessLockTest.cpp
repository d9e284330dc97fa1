#include "platform/sys/ProcessLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A process that takes the lock, tells its verdict through a pipe and then
// waits to be killed.
struct Holder {
    pid_t pid = -1;
    char verdict = '?';
};

Holder StartHolder(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const sys::ProcessLock lock = sys::LockForProcessLife(path);
        const char verdict = lock.result == sys::ProcessLockResult::Taken ? 'T' : 'N';
        if (write(pipeFds[1], &verdict, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    close(pipeFds[1]);
    Holder holder{pid, '?'};
    if (pid > 0 && read(pipeFds[0], &holder.verdict, 1) != 1)
        holder.verdict = '?';
    close(pipeFds[0]);
    return holder;
}

void Kill(const Holder& holder) {
    // A holder never started has pid -1, which kill takes for every process.
    if (holder.pid <= 0)
        return;
    kill(holder.pid, SIGKILL);
    int status = 0;
    waitpid(holder.pid, &status, 0);
}

// One process at a time; a holder killed outright, or one that lets it go,
// leaves nothing behind: the next one takes the lock at once, the file still
// there.
TEST(ProcessLock, OneProcessHoldsItAndItsEndLetsItGoEvenKilled) {
    const fs::path folder =
        fs::temp_directory_path() / ("omnar-process-lock-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "editor.lock").string();

    const Holder first = StartHolder(path);
    ASSERT_GT(first.pid, 0);
    EXPECT_EQ(first.verdict, 'T') << "the first process did not take the lock";
    EXPECT_EQ(sys::LockForProcessLife(path).result, sys::ProcessLockResult::HeldElsewhere);
    const Holder second = StartHolder(path);
    EXPECT_EQ(second.verdict, 'N') << "a second process took a held lock";
    Kill(second);
    Kill(first);

    EXPECT_TRUE(fs::exists(path));
    sys::ProcessLock mine = sys::LockForProcessLife(path);
    EXPECT_EQ(mine.result, sys::ProcessLockResult::Taken);
    const Holder after = StartHolder(path);
    EXPECT_EQ(after.verdict, 'N') << "taken from this process, which still holds it";
    Kill(after);
    // Let go before the process ends: the next process takes it.
    sys::LetGo(mine);
    const Holder next = StartHolder(path);
    EXPECT_EQ(next.verdict, 'T') << "still held after it was let go";
    Kill(next);

    const sys::ProcessLock unmade = sys::LockForProcessLife((folder / "none" / "x.lock").string());
    EXPECT_EQ(unmade.result, sys::ProcessLockResult::Failed);
    EXPECT_EQ(unmade.error, ENOENT);
    fs::remove_all(folder);
}

} // namespace
