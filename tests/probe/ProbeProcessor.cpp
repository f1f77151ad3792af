// The processor of the probe modules: the plug-in's buses and parameters, and a processBlock
// that records each block it is given (its length, the gain's value, the play head's position)
// into a log made before any block runs, so the audio thread takes no memory.

#include "ProbeLog.h"
#include "TamskZunbelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

    class ProbeProcessor final : public juce::AudioProcessor
    {
    public:
        ProbeProcessor()
            : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                               .withOutput ("Output", juce::AudioChannelSet::stereo())),
              parameters (*this, nullptr, "PARAMETERS", TamskZunbelProcessor::createParameterLayout())
        {
            blockLog();
        }

        const juce::String getName() const override { return "Probe"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            wrapper_probe::Block block {};
            block.numSamples = buffer.getNumSamples();
            block.gain = parameters.getParameter ("gain")->getValue();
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

        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        bool isBusesLayoutSupported (const BusesLayout& layout) const override
        {
            return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
                && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
        }

    private:
        juce::AudioProcessorValueTreeState parameters;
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
