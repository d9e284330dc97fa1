#pragma once

// What a running program holds, read from /proc: its own memory (not shared
// with any other process), the /dev/shm memory it maps, and the /dev/shm
// segments it keeps mapped after their files were removed (a gone JACK
// server's). With the use of the whole /dev/shm beside it.

#include <sys/statvfs.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

struct ProcessMemory {
    long privateKb = -1; // Private_Clean + Private_Dirty
    long rssAnonKb = -1;
    long threads = -1;
    long shmMappedKb = 0;   // resident in mappings of /dev/shm files
    long deletedShared = 0; // mappings of /dev/shm files that are gone
    long devShmUsedKb = -1; // all of /dev/shm (a JACK test has its own)
};

inline long KilobytesAfter(const std::string& line, const std::string& key) {
    return line.starts_with(key) ? std::stol(line.substr(key.size())) : 0;
}

inline ProcessMemory ReadProcessMemory(pid_t pid) {
    ProcessMemory memory;
    const std::string proc = "/proc/" + std::to_string(pid);
    {
        std::ifstream rollup(proc + "/smaps_rollup");
        long sum = 0;
        bool read = false;
        for (std::string line; std::getline(rollup, line);) {
            for (const char* key : {"Private_Clean:", "Private_Dirty:"}) {
                if (line.starts_with(key)) {
                    sum += KilobytesAfter(line, key);
                    read = true;
                }
            }
        }
        if (read)
            memory.privateKb = sum;
    }
    {
        std::ifstream status(proc + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("RssAnon:"))
                memory.rssAnonKb = KilobytesAfter(line, "RssAnon:");
            else if (line.starts_with("Threads:"))
                memory.threads = KilobytesAfter(line, "Threads:");
        }
    }
    {
        // A mapping's header line: "start-end perms offset dev inode path".
        std::ifstream smaps(proc + "/smaps");
        bool inShm = false;
        for (std::string line; std::getline(smaps, line);) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            fields >> range >> perms;
            if (range.find('-') != std::string::npos && perms.size() == 4) {
                fields >> offset >> device >> inode;
                std::getline(fields >> std::ws, path);
                inShm = path.starts_with("/dev/shm/");
                if (inShm && perms[3] == 's' && path.ends_with("(deleted)"))
                    ++memory.deletedShared;
            } else if (inShm && line.starts_with("Rss:")) {
                memory.shmMappedKb += KilobytesAfter(line, "Rss:");
            }
        }
    }
    struct statvfs shm {};
    if (statvfs("/dev/shm", &shm) == 0)
        memory.devShmUsedKb = long((shm.f_blocks - shm.f_bfree) * shm.f_frsize / 1024);
    return memory;
}

} // namespace e2e
