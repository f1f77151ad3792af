// The processor of the probe modules: the plug-in's buses and parameters (as the benchmarks' floor
// module has them), and a processBlock that records each block it is given (its length, the gain's
// value, the play head's position) into a log made before any block runs, so the audio thread
// takes no memory.

#include "EmptyProcessor.h"
#include "ProbeLog.h"
#include "TamskZunbelProcessor.h"

#include <vector>

namespace
{
    std::vector<wrapper_probe::Block>& blockLog()
    {
        static std::vector<wrapper_probe::Block> log = []
        {
            std::vector<wrapper_probe::Block> made;
            made.reserve (1 << 20);
            return made;
        }();
        return log;
    }

    struct ProbeProcessor final : EmptyProcessor
    {
        ProbeProcessor() { blockLog(); }

        const juce::String getName() const override { return "Probe"; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            wrapper_probe::Block block {};
            block.numSamples = buffer.getNumSamples();
            block.gain = apvts.getParameter ("gain")->getValue();
            if (auto* head = getPlayHead())
                if (const auto position = head->getPosition())
                {
                    block.hasPosition = true;
                    block.isPlaying = position->getIsPlaying();
                    if (const auto time = position->getTimeInSamples())
                    {
                        block.hasTime = true;
                        block.timeInSamples = *time;
                    }
                    if (const auto ppq = position->getPpqPosition())
                    {
                        block.hasPpq = true;
                        block.ppqPosition = *ppq;
                    }
                }
            auto& log = blockLog();
            if (log.size() < log.capacity())
                log.push_back (block);
        }

        juce::AudioProcessorValueTreeState apvts { *this, nullptr, "PARAMETERS", TamskZunbelProcessor::createParameterLayout() };
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ProbeProcessor();
}

extern "C" __attribute__ ((visibility ("default"))) const wrapper_probe::Block* zunbel_probe_recorded_blocks (std::size_t* count)
{
    *count = blockLog().size();
    return blockLog().data();
}

extern "C" __attribute__ ((visibility ("default"))) void zunbel_probe_clear_blocks()
{
    blockLog().clear();
}
