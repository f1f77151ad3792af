/*
 * Replaces the global unaligned operator new forms so that each call adds one to a per-thread
 * counter, and a guard reports how far the counter has moved since its construction. Frees do not
 * lower the count.
 */
#include "AllocationGuard.h"
#include "ThreadSanitizer.h"

#include <cstdlib>
#include <new>


namespace
{
    thread_local long allocationCount = 0;
}

#if ! ZUNBEL_TSAN
namespace
{

    void* countedAllocation (std::size_t size)
    {
        ++allocationCount;
        // malloc may return null for 0 bytes, but a throwing operator new must return a real
        // pointer, so one byte is requested instead.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { ++allocationCount; return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { ++allocationCount; return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

bool AllocationGuard::isActive() { return true; }
#else
// The thread sanitizer's runtime owns the allocation functions.
bool AllocationGuard::isActive() { return false; }
#endif

AllocationGuard::AllocationGuard() : startCount (allocationCount) {}
AllocationGuard::~AllocationGuard() = default;
// Reading does not reset anything, so nested guards both see an allocation made inside the inner
// one.
long AllocationGuard::allocations() const { return allocationCount - startCount; }
