// The allocation guard sees every way the audio path could take memory from the heap.

#include "AllocationGuard.h"
#include "ThreadSanitizer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

namespace
{
    // Results kept where the compiler must assume they are read, so no allocation is dropped.
    void* volatile kept = nullptr;

    struct AllocationForm
    {
        const char* name;
        long allocations;
        void (*run)();
    };

    constexpr std::align_val_t cacheLine { 64 };

    // The thread sanitizer's runtime (LLVM 14) runs its allocation hooks for malloc, calloc,
    // realloc and every operator new, but not for posix_memalign, aligned_alloc and memalign, and
    // owns those functions: under it the guard cannot see these three. The other builds' runs of
    // the same tests do.
    constexpr long alignedCAllocation = ZUNBEL_TSAN ? 0 : 1;

    const AllocationForm allocationForms[] = {
        { "malloc", 1, [] { kept = std::malloc (64); std::free (kept); } },
        { "calloc", 1, [] { kept = std::calloc (8, 8); std::free (kept); } },
        { "realloc of nothing", 1, [] { kept = std::realloc (nullptr, 64); std::free (kept); } },
        { "malloc, then realloc", 2, [] { kept = std::malloc (16); kept = std::realloc (kept, 1 << 16); std::free (kept); } },
        { "posix_memalign", alignedCAllocation, [] { void* p = nullptr; if (posix_memalign (&p, 64, 256) == 0) kept = p; std::free (p); } },
        { "aligned_alloc", alignedCAllocation, [] { kept = aligned_alloc (64, 256); std::free (kept); } },
        { "memalign", alignedCAllocation, [] { kept = memalign (64, 256); std::free (kept); } },
        { "operator new", 1, [] { kept = ::operator new (16); ::operator delete (kept); } },
        { "operator new[]", 1, [] { kept = ::operator new[] (16); ::operator delete[] (kept); } },
        { "nothrow operator new", 1, [] { kept = ::operator new (16, std::nothrow); ::operator delete (kept); } },
        { "aligned operator new", 1, [] { kept = ::operator new (256, cacheLine); ::operator delete (kept, cacheLine); } },
        { "aligned operator new[]", 1, [] { kept = ::operator new[] (256, cacheLine); ::operator delete[] (kept, cacheLine); } },
        { "aligned nothrow operator new", 1,
          [] { kept = ::operator new (256, cacheLine, std::nothrow); ::operator delete (kept, cacheLine); } },
        { "AudioBuffer::setSize", 1, [] { juce::AudioBuffer<float> buffer; buffer.setSize (2, 512); kept = buffer.getWritePointer (1); } },
        { "HeapBlock::realloc", 2, [] { juce::HeapBlock<char> block (16); block.realloc (1 << 16); kept = block.get(); } },
        { "std::vector growing", 1, [] { std::vector<float> samples; samples.resize (512); kept = samples.data(); } },
    };
}

TEST (AllocationGuard, CountsEveryWayOfAllocating)
{
    ASSERT_TRUE (AllocationGuard::isActive());
    for (const auto& form : allocationForms)
    {
        AllocationGuard guard;
        form.run();
        EXPECT_EQ (guard.allocations(), form.allocations) << form.name;
    }
}

TEST (AllocationGuard, CountsOnlyItsOwnThread)
{
    // The other thread allocates while this one only waits on an atomic, which takes no memory.
    std::atomic<int> step { 0 };
    std::thread other ([&step]
    {
        while (step.load() != 1)
            std::this_thread::yield();
        kept = std::malloc (64);
        std::free (kept);
        step = 2;
    });

    AllocationGuard guard;
    step = 1;
    while (step.load() != 2)
        std::this_thread::yield();
    EXPECT_EQ (guard.allocations(), 0);
    other.join();
}
