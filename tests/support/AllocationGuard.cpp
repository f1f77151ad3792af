#include "AllocationGuard.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>

// Every allocation passes through the C allocator: the framework's HeapBlock calls malloc,
// calloc and realloc directly, and every form of operator new (aligned ones through
// aligned_alloc) ends there too. So that is where allocations are counted.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define ZUNBEL_SANITIZER_ALLOCATOR 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZUNBEL_SANITIZER_ALLOCATOR 1
#endif

namespace
{
    thread_local long allocationCount = 0;
}

#if ZUNBEL_SANITIZER_ALLOCATOR
 #include <sanitizer/allocator_interface.h>

// A sanitizer's runtime owns the allocation functions and would lose sight of memory that
// bypassed them; it calls these hooks on the allocating thread after every allocation instead.
namespace
{
    void countAllocation (const volatile void*, std::size_t) { ++allocationCount; }
    void ignoreFree (const volatile void*) {}

    // Installed before main, while the process has one thread, as the runtime asks.
    const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreFree) != 0;
}

bool AllocationGuard::isActive() { return hooksInstalled; }
#else
// The C library's own allocator under its internal names: these definitions stand in front of
// the public ones for the whole process (the module and the framework included), count, and
// hand on.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    void* malloc (std::size_t size) noexcept { ++allocationCount; return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size) noexcept { ++allocationCount; return __libc_calloc (count, size); }
    void* realloc (void* memory, std::size_t size) noexcept { ++allocationCount; return __libc_realloc (memory, size); }
    void* memalign (std::size_t alignment, std::size_t size) noexcept { ++allocationCount; return __libc_memalign (alignment, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { ++allocationCount; return __libc_memalign (alignment, size); }
    void* valloc (std::size_t size) noexcept { ++allocationCount; return __libc_valloc (size); }
    void* pvalloc (std::size_t size) noexcept { ++allocationCount; return __libc_pvalloc (size); }

    void* reallocarray (void* memory, std::size_t count, std::size_t size) noexcept
    {
        std::size_t total = 0;
        if (__builtin_mul_overflow (count, size, &total))
        {
            errno = ENOMEM;
            return nullptr;
        }
        return realloc (memory, total);
    }

    int posix_memalign (void** memory, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
            return EINVAL;
        ++allocationCount;
        void* block = __libc_memalign (alignment, size);
        if (block == nullptr)
            return ENOMEM;
        *memory = block;
        return 0;
    }
}

bool AllocationGuard::isActive() { return true; }
#endif

AllocationGuard::AllocationGuard() : startCount (allocationCount) {}
AllocationGuard::~AllocationGuard() = default;
long AllocationGuard::allocations() const { return allocationCount - startCount; }
