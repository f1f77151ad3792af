#pragma once

#include "StereoChainParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bench
{
    inline juce::AudioBuffer<float> noise (int numSamples, int seed = 1)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    inline StereoChainParams everyStageOn()
    {
        StereoChainParams p;
        p.dc = true;
        p.bassMono = true;
        p.width = 1.5f;
        p.pan = 0.3f;
        return p;
    }

    // Settings for the n-th block of a configuration; with every stage on the gain keeps moving.
    inline StereoChainParams settingsFor (bool allOn, long block)
    {
        auto p = allOn ? everyStageOn() : StereoChainParams {};
        if (allOn)
            p.gainDb = (block & 1) != 0 ? 6.0f : -6.0f;
        return p;
    }
}
