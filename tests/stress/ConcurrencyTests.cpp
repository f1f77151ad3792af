// The plug-in's threads at once: an audio thread, host threads saving, restoring and automating,
// and the message thread opening, resizing, refreshing and closing the editor.

#include "AllocationGuard.h"
#include "../editor/EditorAccess.h"
#include "LockCounter.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

using namespace testing_helpers;

namespace
{
    // True when a parameter's real value is inside its range and on its step.
    bool isLegal (const juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        // Written as a negated in-range test so that NaN, which fails both comparisons, counts as
        // illegal.
        if (! (value >= range.start && value <= range.end))
            return false;
        // Needs a nonzero interval: with 0 the quotient is infinite or NaN, and the comparison
        // below rejects every value.
        const float steps = (value - range.start) / range.interval;
        // The tolerance is a thousandth of a step, not of the parameter's unit. With a start of
        // -24 and an interval of 0.1, -23.75 lies at 2.5 steps, half a step from the nearest, and
        // is rejected.
        return std::abs (steps - std::round (steps)) < 1.0e-3f;
    }

    // Borrowed pointers into the processor, which has to outlive the watch.
    struct ParameterWatch
    {
        const juce::RangedAudioParameter* parameter;
        const std::atomic<float>* value;
    };

    // Resolves the parameter IDs once, before the threads start, so the guarded audio loop only
    // loads atomics.
    std::vector<ParameterWatch> watchAll (TamskZunbelProcessor& processor)
    {
        std::vector<ParameterWatch> watches;
        for (auto* p : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
            watches.push_back ({ ranged, processor.apvts.getRawParameterValue (ranged->getParameterID()) });
        }
        return watches;
    }
}

// A count of zero in the next test means something only if the guards do count, so each is shown
// exactly one event here. A guard that is inactive in this build is passed over.
TEST (Concurrency, TheGuardsSeeWhatTheyGuard)
{
    if (AllocationGuard::isActive())
    {
        AllocationGuard allocations;
        void* memory = ::operator new (16);   // a direct call, which the compiler may not drop
        ::operator delete (memory);
        EXPECT_EQ (allocations.allocations(), 1);
    }

    if (LockCounter::isActive())
    {
        LockCounter locks;
        std::mutex m;
        m.lock();
        m.unlock();
        EXPECT_EQ (locks.locks(), 1);
    }
}

TEST (Concurrency, AudioRunsCleanlyWhileHostAndEditorWork)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 4096);
    const auto watches = watchAll (processor);

    std::atomic<bool> stop { false };
    // The audio thread overwrites the two -1s when its loop ends; one left in place would fail the
    // comparison with 0.
    std::atomic<long> blocks { 0 }, illegal { 0 }, audioAllocations { -1 }, audioLocks { -1 }, nonFinite { 0 };

    std::thread audio ([&]
    {
        juce::Random random (1);
        juce::AudioBuffer<float> source = noise (2, 4096, 2);
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;

        // The guards start after the buffers above are made, so the count covers the processing
        // loop and not its set-up.
        AllocationGuard allocations;
        LockCounter locks;
        while (! stop.load())
        {
            // Gives 1 to 4096 samples: never an empty block, never more than prepareToPlay
            // announced.
            const int n = 1 + random.nextInt (4096);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::copy (buffer.getWritePointer (c), source.getReadPointer (c), n);
            // Refers to the channels of buffer instead of owning samples, so changing the length
            // takes no memory.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
            processor.processBlock (block, midi);

            for (const auto& watch : watches)
                if (! isLegal (*watch.parameter, watch.value->load()))
                    ++illegal;
            bool finite = std::isfinite (processor.correlation.load()) && std::isfinite (processor.peakLeftDb.load())
                       && std::isfinite (processor.peakRightDb.load());
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    finite = finite && std::isfinite (block.getSample (c, i));
            if (! finite)
                ++nonFinite;
            ++blocks;
        }
        audioAllocations = allocations.allocations();
        audioLocks = locks.locks();
    });

    std::thread automation ([&]
    {
        juce::Random random (3);
        const auto& parameters = processor.getParameters();
        while (! stop.load())
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }
    });

    std::thread state ([&]
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        while (! stop.load())
        {
            juce::MemoryBlock current;
            processor.getStateInformation (current);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            // Each round restores the state saved one round earlier: the first puts back the
            // initial save, the second what the first round read. The restores thus keep pulling
            // parameters back against the automation.
            saved = current;
        }
    });

    for (int cycle = 0; cycle < 40; ++cycle)
    {
        auto editor = std::make_unique<TamskZunbelEditor> (processor);
        TamskZunbelEditorInspector inspect (*editor);
        editor->setSize (720 + cycle * 17, 380 + cycle * 10);
        for (int tick = 0; tick < 5; ++tick)
            inspect.tick();
        (void) inspect.render();
        editor.reset();
    }

    // The editor cycles set how long the other threads run. The joins come before the checks
    // because the audio thread stores its guard counts only after leaving its loop.
    stop = true;
    audio.join();
    automation.join();
    state.join();

    // Without a processed block the zero counts below would prove nothing.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (illegal.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (audioAllocations.load(), 0);
    if (LockCounter::isActive())
        EXPECT_EQ (audioLocks.load(), 0);
    std::cout << "audio blocks processed: " << blocks.load() << "\n";
}

// Gives each instance its own gain, from -24 dB to +7.5 dB in half-decibel steps, and inverts the
// right channel of the odd ones, so state shared between instances would show up in the meters.
TEST (Concurrency, ManyInstancesOnTwoThreadsStayApart)
{
    constexpr int count = 64;
    std::vector<std::unique_ptr<TamskZunbelProcessor>> instances;
    // Declared after the processors, so that if the test is left early the editors are still
    // destroyed first.
    std::vector<std::unique_ptr<TamskZunbelEditor>> editors (count);
    for (int i = 0; i < count; ++i)
    {
        instances.push_back (std::make_unique<TamskZunbelProcessor>());
        auto& p = *instances.back();
        p.prepareToPlay (44100.0, 256);
        setParameter (p.apvts, ParamIDs::gain, -24.0f + 0.5f * (float) i);
        setParameter (p.apvts, ParamIDs::invertR, (float) (i % 2));
        if (i % 3 == 0)
            editors[(size_t) i] = std::make_unique<TamskZunbelEditor> (p);
    }

    // Steps by two from first, so the threads take the even and the odd instances and never touch
    // the same one.
    auto work = [&] (int first)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int round = 0; round < 20; ++round)
            for (int i = first; i < count; i += 2)
            {
                // Refilled for each call because processing is in place; otherwise the gain would
                // be applied again to its own output.
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 256);
                instances[(size_t) i]->processBlock (buffer, midi);
            }
    };
    std::thread even (work, 0), odd (work, 1);
    even.join();
    odd.join();

    for (int i = 0; i < count; ++i)
    {
        auto& p = *instances[(size_t) i];
        // Instance 0 turns 0.5 into about 0.0315, or -30.02 dB; instance 48, at 0 dB, should read
        // -6.02 dB.
        const float expectedDb = juce::Decibels::gainToDecibels (0.5f * std::pow (10.0f, (-24.0f + 0.5f * (float) i) / 20.0f));
        EXPECT_NEAR (p.peakLeftDb.load(), expectedDb, 1e-3f) << i;
        EXPECT_NEAR (p.peakRightDb.load(), expectedDb, 1e-3f) << i;
        // Equal channels correlate at +1, and inverting one gives -1 while leaving both peaks
        // alone.
        EXPECT_NEAR (p.correlation.load(), i % 2 == 0 ? 1.0f : -1.0f, 1e-5f) << i;
        if (editors[(size_t) i] != nullptr)
            TamskZunbelEditorInspector (*editors[(size_t) i]).tick();
    }

    // Destroy in a shuffled order, each editor before its processor.
    std::vector<int> order (count);
    std::iota (order.begin(), order.end(), 0);
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle (order.begin(), order.end(), std::mt19937 (5));
    for (int i : order)
    {
        editors[(size_t) i].reset();
        instances[(size_t) i].reset();
    }
}
