#pragma once

#include <random>

// The tests' and benchmarks' noise: a Mersenne Twister from a seed, so a seed gives the same
// samples on every run and on both platforms.
namespace testing_helpers
{
    class NoiseSource
    {
    public:
        explicit NoiseSource (unsigned seed) : generator (seed) {}

        // Uniform between -level and level.
        float next (float level)
        {
            return std::uniform_real_distribution<float> (-level, level) (generator);
        }

        // Uniform on the grid of a signed integer of the given width, from -1 up to 1 less a step:
        // values that any sample format of that width holds exactly.
        float nextOnGrid (int bits)
        {
            const int steps = 1 << (bits - 1);
            return (float) std::uniform_int_distribution<int> (-steps, steps - 1) (generator) / (float) steps;
        }

    private:
        std::mt19937 generator;
    };
}
