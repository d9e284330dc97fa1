#pragma once

// Counts what is allocated through operator new on the threads that ask for
// it, such as a real-time callback that must never allocate. A program that
// links this file has the global operator new and delete replaced.

#include <cstddef>

namespace omnar::test {

// From now on, this thread's allocations are counted.
void CountThisThreadsAllocations();
std::size_t CountedAllocations();

// The caller's own allocations on a counted thread (a test's inbox) are
// not counted while one of these lives.
class UncountedAllocations {
public:
    UncountedAllocations();
    ~UncountedAllocations();
    UncountedAllocations(const UncountedAllocations&) = delete;
    UncountedAllocations& operator=(const UncountedAllocations&) = delete;

private:
    bool mWasCounting;
};

} // namespace omnar::test
