#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace omnar::test {

// What this process itself made, wrote, moved or removed in the given folders,
// as the kernel saw it (fanotify): the same change by any other process, the
// user's editor saving its settings say, is not among it. The kernel queues
// what happens in the folders until Read(), and drops past a bound, so a long
// run reads it often.
class OwnWrites {
public:
    explicit OwnWrites(const std::vector<std::string>& folders);
    ~OwnWrites();
    OwnWrites(const OwnWrites&) = delete;
    OwnWrites& operator=(const OwnWrites&) = delete;

    void Read();
    // Why the writer of a change cannot be told here; empty when it can.
    const std::string& Unknown() const { return mUnknown; }
    // Whether this process changed `path`, or made or changed what it lies in.
    bool Wrote(const std::string& path) const;

private:
    void Watch(const std::string& folder);
    // The folder and name of one event of this process's, from its records.
    void TakeNames(const char* info, const char* end);

    int mFd = -1;
    std::map<std::string, std::string> mFolderByHandle;
    std::set<std::string> mWritten;
    std::string mUnknown;
};

} // namespace omnar::test
