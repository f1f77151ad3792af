/*
 * Samples gather in one frame buffer; when it is full, analyseFrame transforms it in place and
 * adds each bin's power to its band's running sum. The constructor builds the tables this needs
 * once: bin to band, window, twiddle factors and bit-reversed indices. finish comes last and
 * scales the sums to mean squares, averaged over the frames analysed. The transform overwrites the
 * samples, so nothing of a frame can be read again afterwards.
 */
#include "check/OctaveBands.h"

#include <cmath>

namespace
{
    constexpr double pi = 3.141592653589793238;

    // Band 5 is the 1000 Hz reference, so band 0 gives 1000 / 32 = 31.25 Hz, not the nominal 31.5.
    double centreHz (int band)
    {
        return 1000.0 * std::pow (2.0, band - 5);
    }
}

double OctaveBands::nominalHz (int band)
{
    static const double nominal[numBands] { 31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };
    return nominal[band];
}

juce::String OctaveBands::name (int band)
{
    static const char* const names[numBands] { "31.5 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "16 kHz" };
    return names[band];
}

OctaveBands::OctaveBands (double sampleRate)
    : bandOfBin (frameSize / 2 + 1, -1),
      window (frameSize),
      frame (frameSize),
      twiddles (frameSize / 2),
      reversed (frameSize),
      skip ((juce::int64) std::llround (sampleRate * 0.1))
{
    for (int k = 1; k <= frameSize / 2; ++k)
    {
        // At 48 kHz the bins lie about 5.86 Hz apart; band 0 runs from 22.1 to 44.2 Hz and so gets
        // bins 4 to 7. The lower edge is included and the upper is not, which keeps a bin on an
        // edge from matching two bands.
        const auto hz = k * sampleRate / frameSize;
        for (int band = 0; band < numBands; ++band)
            if (hz >= centreHz (band) / std::sqrt (2.0) && hz < centreHz (band) * std::sqrt (2.0))
                bandOfBin[(size_t) k] = band;
    }

    for (int n = 0; n < frameSize; ++n)
        window[(size_t) n] = 0.5 - 0.5 * std::cos (2.0 * pi * n / frameSize);
    for (int k = 0; k < frameSize / 2; ++k)
        twiddles[(size_t) k] = std::polar (1.0, -2.0 * pi * k / frameSize);

    int bits = 0;
    while ((1 << bits) < frameSize)
        ++bits;
    for (int n = 0; n < frameSize; ++n)
    {
        // Mirrors the index's 13 bits, so 1 becomes 4096. The transform needs its input in this
        // order to leave its output in natural order.
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((n >> b) & 1) << (bits - 1 - b);
        reversed[(size_t) n] = r;
    }
}

void OctaveBands::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getNumChannels() > 1 ? audio.getReadPointer (1) : nullptr;
    for (int i = 0; i < numSamples; ++i)
    {
        if (skip > 0)
        {
            --skip;
            continue;
        }
        frame[(size_t) fill] = { (double) left[i], right != nullptr ? (double) right[i] : 0.0 };
        if (++fill == frameSize)
            analyseFrame();
    }
}

OctaveBands::Result OctaveBands::finish()
{
    // Runs for input too short to fill one frame. If even the skipped start was not filled, fill
    // is 0 and the levels stay at zero.
    if (fill > 0 && frames == 0)
        analyseFrame();

    double windowPower = 0.0;
    for (const auto w : window)
        windowPower += w * w;

    Result result;
    // Only half the spectrum was summed, hence the 2; dividing by the frame size and the window's
    // power undoes the transform's and the window's gain. A sine of amplitude 1 inside a band
    // comes out near 0.5.
    for (int channel = 0; channel < 2; ++channel)
        for (int band = 0; band < numBands; ++band)
            result.channel[channel][(size_t) band] = frames > 0 ? sums[channel][(size_t) band] * 2.0 / frameSize / windowPower / (double) frames : 0.0;
    return result;
}

void OctaveBands::analyseFrame()
{
    std::vector<std::complex<double>>& x = frame;
    // One complex mean holds both channels' offsets, left in the real part and right in the
    // imaginary.
    std::complex<double> mean;
    for (int n = 0; n < fill; ++n)
        mean += x[(size_t) n];
    mean /= (double) std::max (1, fill);
    for (int n = 0; n < frameSize; ++n)
        x[(size_t) n] = n < fill ? (x[(size_t) n] - mean) * window[(size_t) n] : std::complex<double>();

    // Swapping only when r > n moves each pair once; a second swap would put it back.
    for (int n = 0; n < frameSize; ++n)
        if (const auto r = reversed[(size_t) n]; r > n)
            std::swap (x[(size_t) n], x[(size_t) r]);

    for (int length = 2; length <= frameSize; length *= 2)
    {
        // One table serves every stage: length 2 uses only entry 0, while length 8192 steps
        // through it one by one.
        const auto stride = frameSize / length;
        for (int start = 0; start < frameSize; start += length)
            for (int k = 0; k < length / 2; ++k)
            {
                const auto odd = x[(size_t) (start + k + length / 2)] * twiddles[(size_t) (k * stride)];
                const auto even = x[(size_t) (start + k)];
                x[(size_t) (start + k)] = even + odd;
                x[(size_t) (start + k + length / 2)] = even - odd;
            }
    }

    // The two real channels' spectra, taken apart: L = (Z[k] + conj Z[N-k]) / 2, R = (Z[k] - conj Z[N-k]) / 2i.
    for (int k = 1; k <= frameSize / 2; ++k)
    {
        const auto band = bandOfBin[(size_t) k];
        if (band < 0)
            continue;
        const auto z = x[(size_t) k], mirror = std::conj (x[(size_t) ((frameSize - k) % frameSize)]);
        // The bin at half the sample rate has no mirror image, so its half weight cancels the
        // doubling in finish.
        const auto weight = k == frameSize / 2 ? 0.5 : 1.0;
        sums[0][(size_t) band] += weight * std::norm ((z + mirror) * 0.5);
        // The division by i is left out because it turns the phase and leaves the power alone.
        sums[1][(size_t) band] += weight * std::norm ((z - mirror) * 0.5);
    }

    ++frames;
    fill = 0;
}
