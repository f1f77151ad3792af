#pragma once

// Counts heap allocations made by the current thread while a guard is alive.
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    long allocations() const;

private:
    long startCount;
};
