/*
 * Replaces the global operator new and delete with malloc and free. Each allocation made while the
 * calling thread's flag is set is counted into one process-wide atomic. The flag is thread_local,
 * so other threads allocate uncounted. UncountedAllocations clears the flag for its lifetime and
 * then restores whatever it was before.
 */
#include "tests/support/ThreadAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
std::atomic<std::size_t> gCounted{0};

void* Allocate(std::size_t size) noexcept {
    // The count comes before malloc, so an allocation that then fails is still counted.
    if (tCounting)
        ++gCounted;
    // malloc(0) may return null, which AllocateOrThrow would take for failure; asking for one byte
    // keeps new of size zero returning a real block.
    return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* block = Allocate(size))
        return block;
    // Only the throwing forms throw; the nothrow forms hand the null straight back.
    throw std::bad_alloc();
}

} // namespace

namespace omnar::test {

void CountThisThreadsAllocations() {
    tCounting = true;
}

std::size_t CountedAllocations() {
    return gCounted.load();
}

UncountedAllocations::UncountedAllocations() : mWasCounting(tCounting) {
    tCounting = false;
}

UncountedAllocations::~UncountedAllocations() {
    tCounting = mWasCounting;
}

} // namespace omnar::test

// Every plain form, each freeing with free what malloc gave: under the address
// sanitizer a block must be freed by the family that allocated it.
void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
