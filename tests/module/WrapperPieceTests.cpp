// What the framework's wrappers hand the processor, seen from inside it: the probe modules are
// built from the same VST3 and LV2 wrapper sources and settings as the plug-in's, with a
// processor that records each block it is given. A host's block reaches the processor in pieces
// (at parameter changes, and where the block is longer than the host set up for); here the pieces
// are counted and measured, and the play head each piece is told about is checked against the
// host's timeline at the piece's first sample.

#include "../probe/ProbeLog.h"
#include "CarelessQueueCases.h"
#include "HostParameterChanges.h"
#include "Lv2Plugin.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <numeric>

using namespace Steinberg;

namespace
{
    constexpr double rate = 48000.0;

    // The blocks the probe's processor recorded, read through the probe module's exports.
    class ProbeLog
    {
    public:
        explicit ProbeLog (void* moduleHandle)
            : recorded (reinterpret_cast<wrapper_probe::RecordedBlocks> (dlsym (moduleHandle, wrapper_probe::recordedBlocksName))),
              clearAll (reinterpret_cast<wrapper_probe::ClearBlocks> (dlsym (moduleHandle, wrapper_probe::clearBlocksName)))
        {
        }

        bool isValid() const { return recorded != nullptr && clearAll != nullptr; }
        void clear() { clearAll(); }

        std::vector<wrapper_probe::Block> blocks() const
        {
            std::size_t count = 0;
            const auto* first = recorded (&count);
            std::vector<wrapper_probe::Block> result (count);
            std::copy_n (first, count, result.data());
            return result;
        }

        std::vector<int> lengths() const
        {
            const auto all = blocks();
            std::vector<int> result (all.size());
            std::transform (all.begin(), all.end(), result.begin(), [] (const auto& b) { return b.numSamples; });
            return result;
        }

    private:
        wrapper_probe::RecordedBlocks recorded;
        wrapper_probe::ClearBlocks clearAll;
    };

    int total (const std::vector<int>& lengths) { return std::accumulate (lengths.begin(), lengths.end(), 0); }

    // The LV2 probe's library, already loaded by lilv: opened again for its exports.
    struct Lv2ProbeLibrary
    {
        Lv2ProbeLibrary() : handle (dlopen ((juce::String (ZUNBEL_PROBE_LV2_BUNDLE) + "/Kestrune Zunbel.so").toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) {}
        ~Lv2ProbeLibrary() { if (handle != nullptr) dlclose (handle); }
        void* handle;
    };
}

TEST (WrapperPieces, CarelessVst3QueuesCutABlockIntoABoundedNumberOfPiecesThatMakeItUp)
{
    // However a queue lies, every piece but the last is at least 32 samples long, none is empty,
    // and together they are the block: a 512-sample block comes in 16 pieces at most.
    vst3_host::LoadedModule probe (ZUNBEL_PROBE_VST3);
    ASSERT_NE (probe.factory, nullptr) << vst3_host::loadError();
    ProbeLog log (probe.handle);
    ASSERT_TRUE (log.isValid());
    constexpr int blockSize = careless_queues::blockSize;

    for (const auto& c : careless_queues::cases)
    {
        SCOPED_TRACE (c.name);
        vst3_host::Plugin plugin (probe, rate, blockSize);
        ASSERT_TRUE (plugin.isValid());
        const auto ids = careless_queues::moduleIds (plugin);
        auto audio = testing_helpers::noise (2, blockSize, 3);
        vst3_host::HostParameterChanges changes;
        c.queues (changes, ids);
        log.clear();
        ASSERT_TRUE (plugin.process (audio.getWritePointer (0), audio.getWritePointer (1), blockSize, &changes));

        const auto lengths = log.lengths();
        EXPECT_EQ (total (lengths), blockSize);
        EXPECT_LE (lengths.size(), (size_t) blockSize / piecewise_reference::minimumPieceLength);
        for (size_t i = 0; i < lengths.size(); ++i)
            EXPECT_GE (lengths[i], i + 1 < lengths.size() ? piecewise_reference::minimumPieceLength : 1) << "piece " << i;
    }
}

TEST (WrapperPieces, Vst3PiecesAreToldWhereTheTimelineStandsAtTheirFirstSample)
{
    // A block of 1000 samples after a set-up for 256, with a point at 700: the pieces start at 0,
    // 256, 512, 700 and 768... and each is told the project time and musical position of its
    // first sample while the transport plays; stopped, the project's position stays where it is.
    vst3_host::LoadedModule probe (ZUNBEL_PROBE_VST3);
    ASSERT_NE (probe.factory, nullptr) << vst3_host::loadError();
    ProbeLog log (probe.handle);
    ASSERT_TRUE (log.isValid());

    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        vst3_host::Plugin plugin (probe, rate, 256);
        ASSERT_TRUE (plugin.isValid());
        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kTempoValid
                      | (playing ? Vst::ProcessContext::kPlaying : 0);
        context.sampleRate = rate;
        context.projectTimeSamples = 96000;
        context.projectTimeMusic = 8.0;
        context.tempo = 120.0;
        plugin.processContext = &context;

        vst3_host::HostParameterChanges changes;
        changes.add (plugin.parameterTitled ("Gain"), 700, 0.25);
        auto audio = testing_helpers::noise (2, 1000, 5);
        log.clear();
        ASSERT_TRUE (plugin.process (audio.getWritePointer (0), audio.getWritePointer (1), 1000, &changes));

        const auto blocks = log.blocks();
        EXPECT_EQ (log.lengths(), (std::vector<int> { 256, 256, 188, 256, 44 }));
        int start = 0;
        for (const auto& b : blocks)
        {
            SCOPED_TRACE ("the piece at " + std::to_string (start));
            ASSERT_TRUE (b.hasPosition && b.hasTime && b.hasPpq);
            const auto moved = playing ? start : 0;
            EXPECT_EQ (b.timeInSamples, 96000 + moved);
            EXPECT_DOUBLE_EQ (b.ppqPosition, 8.0 + moved / rate * 2.0);
            EXPECT_EQ (std::abs (b.gain - 0.25f) < 1.0e-6f, start >= 700);
            start += b.numSamples;
        }
    }
}

TEST (WrapperPieces, Lv2RunsLongerThanAnnouncedComeInSpansWithTheTimelineAndChangesOnTheirFrames)
{
    // An LV2 host announces 256 frames and runs 1000, with its transport at the first frame and
    // gain changes at frames 100 and 700. The processor gets the pieces the changes make, each cut
    // into spans of 256 at most; each is told the timeline's position at its first frame, moved
    // on at the host's speed.
    Lv2ProbeLibrary library;
    ASSERT_NE (library.handle, nullptr) << dlerror();
    ProbeLog log (library.handle);
    ASSERT_TRUE (log.isValid());
    lv2_host::World world { juce::File (ZUNBEL_PROBE_LV2_BUNDLE) };

    for (const float speed : { 1.0f, 0.0f, 0.5f })
    {
        SCOPED_TRACE ("speed " + std::to_string (speed));
        lv2_host::Plugin plugin (world, rate, 256);
        ASSERT_TRUE (plugin.isValid());
        plugin.setTransport (96000, speed, 120.0f, 8.0);
        plugin.setParameter (ParamIDs::gain, -12.0f, 100);
        plugin.setParameter (ParamIDs::gain, 12.0f, 700);
        auto audio = testing_helpers::noise (2, 1000, 7);
        log.clear();
        plugin.run (audio.getWritePointer (0), audio.getWritePointer (1), 1000);

        const auto blocks = log.blocks();
        EXPECT_EQ (log.lengths(), (std::vector<int> { 100, 256, 256, 88, 256, 44 }));
        int start = 0;
        for (const auto& b : blocks)
        {
            SCOPED_TRACE ("the piece at " + std::to_string (start));
            ASSERT_TRUE (b.hasPosition && b.hasTime && b.hasPpq);
            const auto moved = start * (double) speed;
            EXPECT_EQ (b.timeInSamples, 96000 + (juce::int64) std::llround (moved));
            EXPECT_DOUBLE_EQ (b.ppqPosition, 8.0 + moved / rate * 2.0);
            EXPECT_EQ (b.isPlaying, speed != 0.0f);
            EXPECT_FLOAT_EQ (b.gain, start < 100 ? 0.5f : start < 700 ? 0.25f : 0.75f);
            start += b.numSamples;
        }
    }
}
