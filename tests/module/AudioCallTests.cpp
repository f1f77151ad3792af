// The built module's audio call, made through the VST3 interfaces as a host's audio thread makes it.

#include "../core/AllocationGuard.h"
#include "ProcessorHelpers.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

TEST (HostedModule, ProcessTakesNoMemoryFromTheHeap)
{
    // From the very first block (a host's audio thread calls it so) and for any size up to the
    // one set up: nothing in the call, the framework's VST3 wrapper included, allocates.
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    vst3_host::Plugin plugin (module);
    ASSERT_TRUE (plugin.isValid());
    auto audio = testing_helpers::noise (2, 512, 21);

    bool processed = true;
    AllocationGuard guard;
    for (int blockSize : { 512, 1, 32, 512, 100 })
        processed = plugin.process (audio.getWritePointer (0), audio.getWritePointer (1), blockSize) && processed;
    const long allocations = guard.allocations();

    EXPECT_TRUE (processed);
    EXPECT_EQ (allocations, 0);
}
