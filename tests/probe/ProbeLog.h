#pragma once

// What a probe module's processor was given, block by block: read by the tests through the
// module's exported functions, so they can see how a wrapper cut a host's block into pieces and
// what the play head said for each.

#include <cstddef>
#include <cstdint>

namespace wrapper_probe
{
    struct Block
    {
        int numSamples;
        float gain;              // the normalised value of the "gain" parameter during the block
        bool hasPosition;        // the play head gave a position
        bool hasTime;            // ... with a time in samples
        bool hasPpq;             // ... with a position in quarter notes
        bool isPlaying;
        std::int64_t timeInSamples;
        double ppqPosition;
    };

    // The exported functions: the blocks recorded since the log was last cleared, and clearing it.
    using RecordedBlocks = const Block* (*) (std::size_t* count);
    using ClearBlocks = void (*)();
    constexpr const char* recordedBlocksName = "zunbel_probe_recorded_blocks";
    constexpr const char* clearBlocksName = "zunbel_probe_clear_blocks";
}
