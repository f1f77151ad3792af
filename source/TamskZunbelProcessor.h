/*
 * Runs the stereo chain as a JUCE audio processor. prepareToPlay gives the chain its sample rate;
 * processBlock then takes one parameter snapshot per block, runs the chain in place on the first
 * two channels and publishes correlation and peak levels through atomics. An empty block, or one
 * with fewer than two channels, returns early and leaves the meters at their last values.
 */
#pragma once

#include "Metering.h"
#include "ParameterSnapshot.h"
#include "StereoChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class TamskZunbelProcessor : public juce::AudioProcessor
{
public:
    TamskZunbelProcessor();
    ~TamskZunbelProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState apvts;

    // Written by the audio thread after every processed block, read by the editor.
    std::atomic<float> correlation { 1.0f };
    // Starts at the floor that ExactDecibels::fromGain returns for silence.
    std::atomic<float> peakLeftDb { -100.0f };
    std::atomic<float> peakRightDb { -100.0f };

    // Its sums and peaks are plain fields that change during process, so another thread should
    // read the atomics above instead.
    StereoChain chain;

private:
    // Initialised from apvts, so it must stay declared after it.
    ParameterSnapshot parameters { apvts };
    Metering::PeakDecibels leftLevel, rightLevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamskZunbelProcessor)
};
