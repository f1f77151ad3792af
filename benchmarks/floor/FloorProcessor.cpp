// The floor of the host-path benchmarks: a processor built like the plug-in, with its buses and
// its ten parameters in a parameter tree, that leaves every block alone. It is linked from the
// plug-in's own compiled library and VST3 wrapper, so the framework code a block passes through
// is the very code the plug-in runs; what the plug-in costs above this module is its own.

#include "EmptyProcessor.h"
#include "TamskZunbelProcessor.h"

namespace
{
    struct FloorProcessor : EmptyProcessor
    {
        const juce::String getName() const override { return "Zunbel Floor"; }

        juce::AudioProcessorValueTreeState apvts { *this, nullptr, "PARAMETERS", TamskZunbelProcessor::createParameterLayout() };
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FloorProcessor();
}
