#pragma once

// Counts heap allocations made by the current thread while a guard is alive: every call of
// malloc, calloc, realloc, the aligned allocation functions and every form of operator new.
// Under the thread sanitizer it cannot see posix_memalign, aligned_alloc and memalign (its
// runtime runs no hooks for them). Inactive (always zero, and says so) only where a sanitizer's
// runtime refuses its hooks.
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    long allocations() const;
    static bool isActive();

private:
    long startCount;
};
