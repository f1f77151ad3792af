/*
 * Shared steps for tests of the processor: set and read parameters by ID, make repeatable signals,
 * run them through in blocks and compare the results. chainSettings turns the current parameters
 * into the struct that ReferenceChain::process takes, so both can run with the same settings. The
 * processor must be prepared by the caller before processInBlocks.
 */
#pragma once

#include "Noise.h"
#include "ParamIDs.h"
#include "SameSamples.h"
#include "StereoChainParams.h"
#include "TamskZunbelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace testing_helpers
{
    // Sets a parameter to a real value the way a host or a control does (limited and snapped).
    inline void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float realValue)
    {
        auto* parameter = state.getParameter (id);
        // The setter takes a normalised value from 0 to 1, so the real value is converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    // Reads the parameter's real value, not its normalised one.
    inline float realValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        return state.getRawParameterValue (id)->load();
    }

    // The chain's settings as the processor takes them from the parameters.
    inline StereoChainParams chainSettings (juce::AudioProcessorValueTreeState& s)
    {
        StereoChainParams p;
        p.gainDb = realValue (s, ParamIDs::gain);
        // Hundredths become fractions: a pan of 50 gives 0.5, with which ReferenceChain halves the
        // left channel.
        p.pan = realValue (s, ParamIDs::pan) * 0.01f;
        p.width = realValue (s, ParamIDs::width) * 0.01f;
        // Switches are stored as floats, so anything above a half counts as on.
        p.invertL = realValue (s, ParamIDs::invertL) > 0.5f;
        p.invertR = realValue (s, ParamIDs::invertR) > 0.5f;
        p.swap = realValue (s, ParamIDs::swap) > 0.5f;
        p.mono = realValue (s, ParamIDs::mono) > 0.5f;
        p.bassMono = realValue (s, ParamIDs::bassMono) > 0.5f;
        p.bassHz = realValue (s, ParamIDs::bassHz);
        p.dc = realValue (s, ParamIDs::dc) > 0.5f;
        return p;
    }

    // The first sample at which the two stereo buffers differ in either channel, bit for bit; -1
    // when they are the same.
    inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Samples form the outer loop so that the earliest difference in either channel wins: left
        // differing at 10 and right at 4 gives 4. Both buffers need two channels, and b at least
        // a's length.
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                if (! sameBits (a.getSample (c, i), b.getSample (c, i)))
                    return i;
        return -1;
    }

    // One generator fills the channels in turn, so they differ from each other, and a new length
    // changes what the second channel gets even with the same seed.
    inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, unsigned seed, float level = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        NoiseSource source (seed);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, source.next (level));
        return buffer;
    }

    // phaseRight is in radians and shifts the right channel only.
    inline juce::AudioBuffer<float> sines (int numSamples, double sampleRate, double hzLeft, double hzRight,
                                           float level = 0.5f, float phaseRight = 0.0f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            buffer.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hzLeft * t));
            buffer.setSample (1, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hzRight * t + phaseRight));
        }
        return buffer;
    }

    // Runs a whole buffer through the processor in blocks of the given size.
    inline void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block takes what is left: 1000 samples in blocks of 512 run as 512 and 488.
            // The block size must be above zero for the loop to advance.
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            // The block refers to the buffer's own memory, so the output replaces the input in
            // place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            processor.processBlock (block, midi);
        }
    }
}
