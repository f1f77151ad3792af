#include "LockCounter.h"
#include "ThreadSanitizer.h"


namespace
{
    thread_local long lockCount = 0;
}

#if ! ZUNBEL_TSAN
 #include <dlfcn.h>
 #include <pthread.h>

namespace
{
    using Lock = int (*) (pthread_mutex_t*);
    // Plain global, looked up on first use: a guarded static would itself take a mutex.
    Lock nextLock = nullptr;
}

// Every pthread mutex lock in the process passes through here first.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (nextLock == nullptr)
        nextLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    ++lockCount;
    return nextLock (mutex);
}

bool LockCounter::isActive() { return true; }
#else
bool LockCounter::isActive() { return false; }
#endif

LockCounter::LockCounter() : startCount (lockCount) {}
long LockCounter::locks() const { return lockCount - startCount; }
