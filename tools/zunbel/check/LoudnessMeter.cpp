/*
 * Measures loudness and true peak with libebur128, which takes its samples interleaved, so add()
 * reorders each block before passing it on. The library's handle lives from constructor to
 * destructor and gathers all blocks, and the figures can be read in between.
 */
#include "check/LoudnessMeter.h"

#include "shared/ToolError.h"

#include <ebur128.h>

#include <cmath>

struct LoudnessMeter::State
{
    ebur128_state* handle = nullptr;
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate, bool withRangeAndTruePeak) : channels (numChannels)
{
    // The histogram keeps the gating blocks in a fixed number of bins (0.1 LU apart) instead
    // of a list that grows with the file.
    const int mode = EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM
                   | (withRangeAndTruePeak ? (EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK) : 0);
    state = std::make_unique<State>();
    state->handle = ebur128_init ((unsigned) numChannels, (unsigned long) std::lround (sampleRate), mode);
    if (state->handle == nullptr)
        fail (ExitCode::badInput, "the loudness of " + juce::String (sampleRate) + " Hz audio cannot be measured");
    // Counts a mono file as if played from both speakers, which reads about 3 LU higher than one
    // channel alone.
    if (numChannels == 1)
        ebur128_set_channel (state->handle, 0, EBUR128_DUAL_MONO);
}

LoudnessMeter::~LoudnessMeter()
{
    if (state->handle != nullptr)
        ebur128_destroy (&state->handle);
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    // The buffer only grows, so blocks of equal size allocate once.
    if (numSamples > capacity)
    {
        interleaved.realloc ((size_t) (numSamples * channels));
        capacity = numSamples;
    }

    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < channels; ++channel)
            interleaved[i * channels + channel] = audio.getSample (channel, i);

    ebur128_add_frames_float (state->handle, interleaved.get(), (size_t) numSamples);
}

std::optional<double> LoudnessMeter::integrated() const
{
    double lufs = 0.0;
    // Silence gives minus infinity, which is passed on as no value.
    if (ebur128_loudness_global (state->handle, &lufs) != EBUR128_SUCCESS || ! std::isfinite (lufs))
        return std::nullopt;
    return lufs;
}

std::optional<double> LoudnessMeter::range() const
{
    double lu = 0.0;
    if (ebur128_loudness_range (state->handle, &lu) != EBUR128_SUCCESS || ! std::isfinite (lu))
        return std::nullopt;
    return lu;
}

double LoudnessMeter::truePeak (int channel) const
{
    double peak = 0.0;
    // A meter built without true peak gives 0 here, not an error.
    return ebur128_true_peak (state->handle, (unsigned) channel, &peak) == EBUR128_SUCCESS ? peak : 0.0;
}

// Covers just the latest add(), where truePeak() covers everything so far.
double LoudnessMeter::latestTruePeak (int channel) const
{
    double peak = 0.0;
    return ebur128_prev_true_peak (state->handle, (unsigned) channel, &peak) == EBUR128_SUCCESS ? peak : 0.0;
}
