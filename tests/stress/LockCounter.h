#pragma once

// Counts mutex locks taken by the current thread while a counter is alive. Inactive (always zero,
// and says so) in thread-sanitizer builds, whose runtime owns the mutex functions.
class LockCounter
{
public:
    LockCounter();
    long locks() const;
    static bool isActive();

private:
    long startCount;
};
