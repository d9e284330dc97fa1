#include "platform/sys/InstanceCall.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

// What the running program says to each call once it has come forward.
constexpr char kAnswer[] = "forward\n";
constexpr size_t kAnswerSize = sizeof kAnswer - 1;
constexpr int kRetryAfterRefusalMs = 100;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int Connect(int fd, const sockaddr_un& address) {
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// A program holds the socket open: its connect is taken, or waits in a full
// queue (a program that serves nothing, stopped say).
bool Served(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool served = Connect(fd, address) == 0 || errno == EAGAIN;
    close(fd);
    return served;
}

// Another user's socket file is theirs, served or not: even a look at
// whether it is served would be a call to their program.
bool IsThisUsersSocket(const struct stat& file) {
    return S_ISSOCK(file.st_mode) && file.st_uid == geteuid();
}

// The other end of a connected socket is a process of this user's: a socket
// of another's, or its call, is nobody's to take.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Calls are taken on a thread of the listener's own. During the program's
// start each is answered at once, as its main loop may be held a while (the
// audio opening, say) and its coming forward waits for the loop; once the
// program has started, a call is answered only when the main loop has brought
// it forward, so a program whose loop hangs answers nothing. A stopped
// program answers nothing, its thread stopped with it.
class SocketListener final : public CallListener {
public:
    // Takes the socket and the two pipes; a thread that cannot start throws
    // and leaves them to the caller.
    SocketListener(int fd, std::string path, const struct stat& file, const int (&stop)[2],
                   const int (&came)[2], std::function<void()> onCall)
        : mFd(fd), mPath(std::move(path)), mDevice(file.st_dev), mInode(file.st_ino),
          mOnCall(std::move(onCall)), mStop{stop[0], stop[1]}, mCame{came[0], came[1]} {
        mTaker = std::thread([this] { TakeCalls(); });
    }

    ~SocketListener() override {
        close(mStop[1]);
        mTaker.join();
        close(mStop[0]);
        // The thread is gone: a coming forward it asked for is the only
        // thing left to take back.
        if (mComeForward)
            g_source_remove(mComeForward);
        for (const int caller : mWaiting)
            close(caller);
        close(mCame[0]);
        close(mCame[1]);
        close(mFd);
        // Another file put at the path since is not ours to remove.
        struct stat file {};
        if (lstat(mPath.c_str(), &file) == 0 && file.st_dev == mDevice && file.st_ino == mInode)
            unlink(mPath.c_str());
    }

    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    void AnswerOnceForward() override { mStarted = mOnCall != nullptr; }

private:
    void TakeCalls() {
        std::vector<pollfd> waits;
        for (;;) {
            // A full list of callers takes no more until one gives up (its
            // end closes) or all are answered: a later call waits unanswered.
            const bool taking = mWaiting.size() < kMostWaiting;
            waits = {{mStop[0], POLLIN, 0}, {mCame[0], POLLIN, 0}, {taking ? mFd : -1, POLLIN, 0}};
            for (const int caller : mWaiting)
                waits.push_back({caller, POLLRDHUP, 0});
            if (poll(waits.data(), nfds_t(waits.size()), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waits[0].revents != 0)
                return;
            if (waits[1].revents != 0)
                AnswerTheWaiting();
            else
                DropTheGivenUp(waits);
            if (waits[2].revents != 0 && !TakeWaitingCalls())
                return;
        }
    }

    // Callers that gave up have closed their ends: they wait no longer.
    void DropTheGivenUp(const std::vector<pollfd>& waits) {
        std::erase_if(mWaiting, [&](int caller) {
            const auto wait = std::find_if(waits.begin() + 3, waits.end(),
                                           [&](const pollfd& p) { return p.fd == caller; });
            if (wait == waits.end() || wait->revents == 0)
                return false;
            close(caller);
            return true;
        });
    }

    // Every call waiting is taken; they all ask the same, so one coming
    // forward answers them all. False when the listener is to end.
    bool TakeWaitingCalls() {
        bool called = false;
        for (int caller;
             mWaiting.size() < kMostWaiting &&
             (caller = accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
            if (!PeerIsThisUser(caller)) {
                close(caller);
                continue;
            }
            called = true;
            if (mStarted)
                mWaiting.push_back(caller);
            else
                Answer(caller);
        }
        const int refused = mWaiting.size() < kMostWaiting ? errno : EAGAIN;
        if (called && mOnCall)
            AskToComeForward();
        // Out of descriptors, say: the call stays queued and would wake the
        // poll at once, so it is tried again a moment later, not spun on.
        if (refused != EAGAIN && refused != EWOULDBLOCK && refused != EINTR &&
            refused != ECONNABORTED) {
            pollfd stop{mStop[0], POLLIN, 0};
            if (poll(&stop, 1, kRetryAfterRefusalMs) > 0)
                return false;
        }
        return true;
    }

    void AnswerTheWaiting() {
        char drained[64];
        while (read(mCame[0], drained, sizeof drained) > 0) {
        }
        for (const int caller : std::exchange(mWaiting, {}))
            Answer(caller);
    }

    static void Answer(int caller) {
        // A caller that gave up has closed its end: no signal for that.
        if (send(caller, kAnswer, kAnswerSize, MSG_NOSIGNAL) < 0) {
        }
        close(caller);
    }

    void AskToComeForward() {
        const std::lock_guard hold(mLock);
        if (mComeForward == 0)
            mComeForward =
                g_idle_add_full(G_PRIORITY_DEFAULT, &SocketListener::ComeForward, this, nullptr);
    }

    static gboolean ComeForward(gpointer data) {
        auto* listener = static_cast<SocketListener*>(data);
        {
            const std::lock_guard hold(listener->mLock);
            listener->mComeForward = 0;
        }
        // Told before the coming forward, which may end the listener. The
        // pipe is non-blocking: a full one already wakes the thread.
        if (write(listener->mCame[1], "c", 1) < 0) {
        }
        listener->mOnCall();
        return G_SOURCE_REMOVE;
    }

    static constexpr size_t kMostWaiting = 16;

    int mFd;
    std::string mPath;
    dev_t mDevice;
    ino_t mInode;
    std::function<void()> mOnCall;
    int mStop[2];
    int mCame[2]; // the main loop tells the thread it brought the program forward
    std::atomic<bool> mStarted{false};
    std::vector<int> mWaiting; // calls to answer once forward; the thread's own
    std::mutex mLock;
    guint mComeForward = 0; // the main loop's pending coming forward, under mLock
    std::thread mTaker;
};

} // namespace

std::unique_ptr<CallListener> ListenForCalls(const std::string& path,
                                             std::function<void()> onCall) {
    sockaddr_un address;
    if (!SocketAddress(path, address))
        return nullptr;
    struct stat standing {};
    if (lstat(path.c_str(), &standing) == 0) {
        if (!IsThisUsersSocket(standing)) {
            errno = EEXIST;
            return nullptr;
        }
        if (Served(address)) {
            errno = EADDRINUSE;
            return nullptr;
        }
        // A socket of an earlier run that ended without removing it.
        unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return nullptr;
    struct stat made {};
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        lstat(path.c_str(), &made) != 0 || listen(fd, 4) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    int stop[2];
    int came[2];
    if (pipe2(stop, O_CLOEXEC) == 0) {
        if (pipe2(came, O_CLOEXEC | O_NONBLOCK) == 0) {
            try {
                return std::make_unique<SocketListener>(fd, path, made, stop, came,
                                                        std::move(onCall));
            } catch (const std::system_error& failed) {
                close(came[0]);
                close(came[1]);
                errno = failed.code().value();
            }
        }
        const int error = errno;
        close(stop[0]);
        close(stop[1]);
        errno = error;
    }
    const int error = errno;
    close(fd);
    unlink(path.c_str());
    errno = error;
    return nullptr;
}

CallAnswer CallRunningInstance(const std::string& path, std::chrono::milliseconds patience) {
    sockaddr_un address;
    if (!SocketAddress(path, address))
        return CallAnswer::NobodyListens;
    // Only this user's socket standing at the path itself: a link may lead
    // anywhere.
    struct stat standing {};
    if (lstat(path.c_str(), &standing) != 0 || !IsThisUsersSocket(standing))
        return CallAnswer::NobodyListens;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return CallAnswer::NobodyListens;
    const auto deadline = Clock::now() + patience;
    const auto left = [&] {
        return std::max<long long>(
            0,
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };
    CallAnswer answer = CallAnswer::NoAnswer;
    // A full queue of calls refuses for now: the program takes none.
    while (Connect(fd, address) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            answer = CallAnswer::NobodyListens;
            break;
        }
        if (left() == 0)
            break;
        std::this_thread::sleep_for(
            std::min(std::chrono::milliseconds(20), std::chrono::milliseconds(left())));
    }
    if (answer == CallAnswer::NobodyListens || left() == 0) {
        close(fd);
        return answer;
    }
    // Taken by another user's program: not the editor of this one's.
    if (!PeerIsThisUser(fd)) {
        close(fd);
        return CallAnswer::NobodyListens;
    }
    std::string said;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, int(left()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char bytes[16];
        const ssize_t got = read(fd, bytes, sizeof bytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            // Closed unanswered: the program stopped listening, at its end.
            answer = CallAnswer::NobodyListens;
            break;
        }
        said.append(bytes, size_t(got));
        if (said.size() >= kAnswerSize) {
            answer = said.compare(0, kAnswerSize, kAnswer) == 0 ? CallAnswer::Answered
                                                                : CallAnswer::NobodyListens;
            break;
        }
    }
    close(fd);
    return answer;
}

} // namespace sys
