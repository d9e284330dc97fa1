/*
 * Reads a regular file through one of three paths chosen at open. Files below the load limit are
 * memory-mapped or copied whole, and reads just copy from memory. Larger files are read with
 * pread, either straight into the caller's buffer or through one aligned window block. mPosition
 * is the caller's position. On the pread path, mFileOffset is the file offset just past the data
 * already fetched, and the window holds the mWindowLength bytes before it. ReadWholeFile opens,
 * checks the size against a limit, and reads everything, reporting why it failed.
 */
#include "device/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Window sizes are rounded up to multiples of this, and the window's storage starts on such a
// boundary.
constexpr int64_t kBlockAlignment = 8192;
// Smaller blocks are not worth a window: reads go straight to the caller.
constexpr int32_t kSmallestWindow = 16383;

} // namespace

void FileReader::Open(const char* path, int, int blockSize, int blockCount, int64_t smallestToMap,
                      int64_t largestToLoad) {
    // Reopening first releases the old descriptor, mapping, copy and lock.
    Close();
    // These defaults stand for a null path: it is reported as CannotOpen with EINVAL.
    mProblem = FileProblem::CannotOpen;
    mOpenError = EINVAL;
    if (!path)
        return;
    // Non-blocking, so that a FIFO put where a file belongs cannot stop the
    // open; only regular files go on (a FIFO, folder or device never ends well).
    mFd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (mFd < 0) {
        mOpenError = errno;
        // A socket never opens; it is no file, like a FIFO.
        struct stat status {};
        if (mOpenError == ENXIO && stat(path, &status) == 0 && S_ISSOCK(status.st_mode))
            mProblem = FileProblem::NotRegular;
        return;
    }
    mOpenError = 0;
    struct stat status {};
    if (fstat(mFd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(mFd);
        mFd = -1;
        mProblem = FileProblem::NotRegular;
        return;
    }
    mProblem = FileProblem::None;
    // The shared lock is only tried, never waited for; when another process holds the file
    // exclusively, the size is re-read at each read, seek and size query, because the file may
    // still change.
    mLockHeld = flock(mFd, LOCK_SH | LOCK_NB) == 0;
    mRecheckSize = !mLockHeld;
    mSize = std::max<int64_t>(0, status.st_size);

    // Below the load limit the file lives in memory. For example, with a mapping threshold of 64
    // KiB, a 100 KiB file is mapped and a 2 KiB file is copied; a failed mmap falls back to the
    // copy.
    if (mSize < largestToLoad) {
        if (mSize >= smallestToMap && mSize > 0) {
            void* mapped = mmap(nullptr, std::size_t(mSize), PROT_READ, MAP_PRIVATE, mFd, 0);
            mMapping = mapped == MAP_FAILED ? nullptr : mapped;
        }
        if (!mMapping) {
            mCopy.resize(std::size_t(mSize));
            // A short read shrinks the copy, and the size follows it, so later reads never pass
            // the bytes actually held.
            const ssize_t got = mSize > 0 ? pread(mFd, mCopy.data(), mCopy.size(), 0) : 0;
            mCopy.resize(std::size_t(std::max<ssize_t>(0, got)));
            mSize = int64_t(mCopy.size());
            mHasCopy = true;
        }
        return;
    }
    // The block size is rounded up to the alignment: 10000 becomes 16384, and 0 becomes 8192;
    // times a block count of 2, the window is 32768 bytes.
    const int64_t rounded =
        (std::max(blockSize, 1) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    mBlockSize = int32_t(rounded * std::max(blockCount, 0));
}

uint8_t* FileReader::Block() {
    // Made at the first block read and never cleared, as pread fills what is
    // used: the library's 128 slot files are opened at every start and most
    // are read with one small read.
    if (!mBlockStorage) {
        // Allocating alignment-1 extra bytes leaves room to slide the start forward: an address
        // 100 bytes past a boundary gets an offset of 8092, and an aligned address gets 0.
        mBlockStorage = std::make_unique_for_overwrite<uint8_t[]>(
            std::size_t(mBlockSize + kBlockAlignment - 1));
        const auto address = reinterpret_cast<std::uintptr_t>(mBlockStorage.get());
        mBlockAlign =
            std::size_t((kBlockAlignment - int64_t(address % kBlockAlignment)) % kBlockAlignment);
    }
    return mBlockStorage.get() + mBlockAlign;
}

void FileReader::RefreshSize() {
    struct stat status {};
    if (mFd >= 0 && fstat(mFd, &status) == 0)
        mSize = status.st_size;
}

int64_t FileReader::GetSize() {
    if (mRecheckSize)
        RefreshSize();
    return mSize;
}

int32_t FileReader::ReadFromBlock(uint8_t* out, int32_t count) {
    int32_t copied = 0;
    while (copied < count) {
        if (mWindowPosition >= mWindowLength) {
            if (mFileOffset >= mSize)
                break;
            // A read that takes a whole block, or the rest of the file, needs no window.
            const int32_t wanted = count - copied;
            // Reading directly empties the window, so the next small read fetches a fresh block at
            // the new offset instead of reusing stale bytes.
            if (wanted >= mBlockSize || wanted >= mSize - mFileOffset) {
                const ssize_t got = pread(mFd, out + copied, std::size_t(wanted), mFileOffset);
                if (got <= 0)
                    break;
                mWindowLength = mWindowPosition = 0;
                mFileOffset += got;
                copied += int32_t(got);
                continue;
            }
            const ssize_t got = pread(mFd, Block(), std::size_t(mBlockSize), mFileOffset);
            if (got <= 0)
                break;
            mWindowLength = int32_t(got);
            mWindowPosition = 0;
            mFileOffset += got;
        }
        // The copy takes whichever is smaller, what the caller still wants or what is left in the
        // window, then loops to refill.
        const int32_t chunk = std::min(count - copied, mWindowLength - mWindowPosition);
        std::memcpy(out + copied, Block() + mWindowPosition, std::size_t(chunk));
        mWindowPosition += chunk;
        copied += chunk;
    }
    return copied;
}

int32_t FileReader::Read(void* bytes, int32_t count) {
    if (!bytes || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(bytes);
    if (mMapping || mHasCopy) {
        // Memory-held files copy only up to the end: at position 90 of a 100-byte file, a request
        // for 50 returns 10.
        const int32_t n = int32_t(std::min<int64_t>(count, mSize - mPosition));
        if (n <= 0)
            return 0;
        const uint8_t* base = mMapping ? static_cast<const uint8_t*>(mMapping) : mCopy.data();
        std::memcpy(out, base + mPosition, std::size_t(n));
        mPosition += n;
        return n;
    }
    if (mFd < 0)
        return 0;
    if (mRecheckSize)
        RefreshSize();
    int32_t copied = 0;
    // Windows smaller than this, including the zero size of a reader that was never given blocks,
    // read straight into the caller's buffer.
    if (mBlockSize >= kSmallestWindow) {
        copied = ReadFromBlock(out, count);
    } else {
        const ssize_t got = pread(mFd, out, std::size_t(count), mFileOffset);
        copied = int32_t(std::max<ssize_t>(0, got));
        mFileOffset += copied;
    }
    mPosition += copied;
    return copied;
}

int FileReader::SetPosition(int64_t position) {
    if (!mHasCopy) {
        if (mFd < 0)
            return 1;
        if (mRecheckSize)
            RefreshSize();
    }
    // Positions are clamped into the file, so seeking past the end lands at the end and still
    // returns 0.
    position = std::clamp<int64_t>(position, 0, mSize);
    if (position == mPosition)
        return 0;
    mPosition = position;
    if (mMapping || mHasCopy)
        return 0;
    // Keep the block when the new position lies inside it.
    const int64_t windowStart = mFileOffset - mWindowLength;
    if (mBlockSize >= kSmallestWindow && position >= windowStart && position < mFileOffset) {
        mWindowPosition = int32_t(position - windowStart);
        return 0;
    }
    // Outside the window, the block is dropped and the next pread starts at the new position.
    mWindowLength = mWindowPosition = 0;
    mFileOffset = position;
    return 0;
}

void FileReader::Close() {
    mCopy = {};
    mHasCopy = false;
    // The mapping is released while mSize still holds its length; it is zeroed below.
    if (mMapping)
        munmap(mMapping, std::size_t(mSize));
    mMapping = nullptr;
    if (mFd >= 0) {
        if (mLockHeld)
            flock(mFd, LOCK_UN);
        close(mFd);
    }
    mFd = -1;
    mLockHeld = mRecheckSize = false;
    mBlockStorage.reset();
    mBlockAlign = 0;
    mBlockSize = mWindowLength = mWindowPosition = 0;
    mPosition = mSize = mFileOffset = 0;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const char* path, int64_t maxSize,
                                                  FileFault* fault) {
    FileFault ignored;
    FileFault& why = fault ? *fault : ignored;
    // No path: nothing was tried, and there is nothing to say.
    why = {FileProblem::CannotOpen, 0};
    if (!path || !*path)
        return std::nullopt;
    FileReader reader;
    reader.Open(path);
    // The reader's own problem and errno describe any failure to open.
    why = {reader.Problem(), reader.OpenError()};
    if (reader.Descriptor() < 0)
        return std::nullopt;
    const int64_t size = reader.GetSize();
    // A file over the limit is refused before any buffer is allocated.
    if (size < 0 || size > maxSize) {
        why.problem = FileProblem::TooLarge;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(std::size_t(size), 0);
    // A short read, for instance from a file shrinking after its size was taken, is reported as
    // ReadFailed rather than returned truncated.
    if (reader.Read(bytes.data(), int32_t(size)) != size) {
        why.problem = FileProblem::ReadFailed;
        return std::nullopt;
    }
    return bytes;
}
