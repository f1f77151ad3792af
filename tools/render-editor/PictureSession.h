#pragma once

#include "ParamIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>

// The session in progress that the editor's picture (docs/editor.png) shows: these settings, and
// the meters after two seconds of a wide, partly correlated stereo programme. render-editor draws
// it in-process; the portable stage's test host brings a hosted module to it and reads the screen.
namespace picture_session
{
    inline const std::pair<juce::String, float> settings[] {
        { ParamIDs::gain, -3.5f }, { ParamIDs::pan, 12.0f }, { ParamIDs::width, 135.0f },
        { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 110.0f }, { ParamIDs::dc, 1.0f } };

    inline void playSomething (juce::AudioProcessor& processor)
    {
        const double rate = 48000.0;
        const int block = 512;
        processor.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (7);
        double phase = 0.0;
        for (int start = 0; start < (int) rate * 2; start += block)
        {
            for (int i = 0; i < block; ++i)
            {
                phase += juce::MathConstants<double>::twoPi * 110.0 / rate;
                const auto tone = (float) (0.35 * std::sin (phase));
                buffer.setSample (0, i, tone + 0.12f * (random.nextFloat() - 0.5f));
                buffer.setSample (1, i, 0.8f * tone + 0.12f * (random.nextFloat() - 0.5f));
            }
            processor.processBlock (buffer, midi);
        }
    }
}
