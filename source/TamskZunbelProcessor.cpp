#include "TamskZunbelProcessor.h"

#include "ui/TamskZunbelEditor.h"

TamskZunbelProcessor::TamskZunbelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // The tree starts each value from its unsnapped normalised default, which for the skewed
    // bassHz lands a hair off 120 Hz (and is saved that way); put such a parameter, and its entry
    // in the tree, exactly on its default instead.
    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto& id = ranged->getParameterID();
        const float exactDefault = ranged->convertFrom0to1 (ranged->getDefaultValue());
        if (juce::exactlyEqual (apvts.getRawParameterValue (id)->load(), exactDefault))
            continue;

        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        apvts.state.getChildWithProperty ("id", id).setProperty ("value", exactDefault, nullptr);
    }
}

TamskZunbelProcessor::~TamskZunbelProcessor() = default;

const juce::String TamskZunbelProcessor::getName() const { return "Kestrune Zunbel"; }

void TamskZunbelProcessor::prepareToPlay (double sampleRate, int)
{
    chain.prepare (sampleRate);
}

void TamskZunbelProcessor::releaseResources() {}

void TamskZunbelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    const StereoChainParams params = parameters.read();
    chain.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, params);

    // Each value stands on its own and nothing else is handed over with them, so the stores need
    // no full fence; a sequentially consistent store would cost one per value on every block.
    constexpr auto publish = std::memory_order_release;
    correlation.store (Metering::correlation (chain.sumLR, chain.sumLL, chain.sumRR), publish);
    peakLeftDb.store (leftLevel.fromMagnitude (Metering::peakMagnitude (chain.blockPeakLeft, buffer, 0)), publish);
    peakRightDb.store (rightLevel.fromMagnitude (Metering::peakMagnitude (chain.blockPeakRight, buffer, 1)), publish);
}

double TamskZunbelProcessor::getTailLengthSeconds() const { return 0.0; }
bool TamskZunbelProcessor::acceptsMidi() const { return false; }
bool TamskZunbelProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* TamskZunbelProcessor::createEditor()
{
    return new TamskZunbelEditor (*this);
}

bool TamskZunbelProcessor::hasEditor() const { return true; }

// A single program. It carries a name because VST3 hosts reject unnamed entries in the
// program list that the wrapper publishes.
int TamskZunbelProcessor::getNumPrograms() { return 1; }
int TamskZunbelProcessor::getCurrentProgram() { return 0; }
void TamskZunbelProcessor::setCurrentProgram (int) {}
const juce::String TamskZunbelProcessor::getProgramName (int) { return "Default"; }
void TamskZunbelProcessor::changeProgramName (int, const juce::String&) {}

bool TamskZunbelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layouts.getMainOutputChannelSet() == stereo
        && layouts.getMainInputChannelSet() == stereo;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamskZunbelProcessor();
}
