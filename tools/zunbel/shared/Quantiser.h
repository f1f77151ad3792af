#pragma once

#include <cstdint>
#include <vector>

// Float samples to a file's integer word length (8, 16 or 24 bits), the way the tool writes them:
// rounded to the nearest step, or with triangular (TPDF) dither of plus or minus one step drawn
// from a fixed seed, so that the same audio always gives the same bytes, on every platform.
// Values beyond full scale are limited to the largest and smallest the word holds. The results
// are left-justified 32-bit integers, the form the framework's writers take and shift down to
// the file's word length unchanged (their own float conversion scales by 2^31 - 1 and loses a
// step on half of the range).
class Quantiser
{
public:
    Quantiser (int bitsPerSample, bool dither, int numChannels);

    void convert (int channel, const float* samples, int* out, int numSamples) noexcept;

private:
    double scale;
    std::int64_t lowest, highest;
    int shift;
    bool dither;
    std::vector<std::uint32_t> noise;   // one generator a channel
};
