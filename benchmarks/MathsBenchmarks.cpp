// The exact maths against the C library's functions they replaced: the peak level, converted twice
// per processed block (left and right), and the coefficients, worked out when a parameter or the
// sample rate changes.

#include "ChainMaths.h"
#include "maths/ExactDecibels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // Block peaks as real audio gives them: every one different, from -100 dB to just above full scale.
    const std::vector<float>& peaks()
    {
        static const auto values = []
        {
            std::mt19937 generator (11);
            std::uniform_real_distribution<float> db (-100.0f, 3.0f);
            std::vector<float> v (1024);
            for (auto& x : v)
                x = std::pow (10.0f, db (generator) / 20.0f);
            return v;
        }();
        return values;
    }

    template <typename Convert>
    void peakLevels (benchmark::State& state, Convert&& convert)
    {
        const auto& values = peaks();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (convert (values[i]));
            i = (i + 1) & (values.size() - 1);
        }
    }

    void PeakLevelExact (benchmark::State& state)
    {
        peakLevels (state, [] (float x) { return ExactDecibels::fromGain (x); });
    }

    void PeakLevelLibrary (benchmark::State& state)
    {
        peakLevels (state, [] (float x) { return juce::Decibels::gainToDecibels (x); });
    }

    // A bass-mono corner and a gain that change on every call, as under automation.
    template <typename Exp, typename Gain>
    void coefficients (benchmark::State& state, Exp&& exp, Gain&& gain)
    {
        int step = 0;
        for (auto _ : state)
        {
            const double corner = 40.0 + (step % 361);
            benchmark::DoNotOptimize (exp (corner * -6.28318530717958 / 48000.0));
            benchmark::DoNotOptimize (gain (-24.0f + 0.1f * (float) (step % 481)));
            ++step;
        }
    }

    void CoefficientsExact (benchmark::State& state)
    {
        coefficients (state, [] (double x) { return ChainMaths::exp (x); },
                      [] (float db) { return ChainMaths::gainFromDecibels (db); });
    }

    void CoefficientsLibrary (benchmark::State& state)
    {
        coefficients (state, [] (double x) { return std::exp (x); },
                      [] (float db) { return std::pow (10.0f, db / 20.0f); });
    }
}

BENCHMARK (PeakLevelExact);
BENCHMARK (PeakLevelLibrary);
BENCHMARK (CoefficientsExact);
BENCHMARK (CoefficientsLibrary);
