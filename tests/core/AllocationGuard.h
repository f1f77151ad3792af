#pragma once

// Counts heap allocations made by the current thread while a guard is alive. Inactive (always
// zero, and says so) in thread-sanitizer builds.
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
