/*
 * Keeps running weighted averages of L·R, L² and R² over the samples and turns them into a
 * correlation at the end of each call. The constructor fixes the averaging coefficient, addBlock()
 * carries the averages on from one block to the next, and the getters read what the latest call
 * left, so blocks have to arrive in playing order.
 */
#include "render/OutputMeters.h"

#include "ChainCoefficients.h"
#include "Metering.h"
#include "StereoChain.h"

OutputMeters::OutputMeters (double sampleRate)
{
    // The averaging coefficient the plug-in's chain takes, from its own code: the rate its
    // prepare() settles on, and the coefficient worked out for that rate.
    StereoChain chain;
    chain.prepare (sampleRate);
    ChainCoefficients coefficients;
    coefficients.update (chain.sampleRate, 0.0f, 120.0f);
    k = coefficients.k();
}

void OutputMeters::addBlock (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const float* left = block.getReadPointer (0);
    const float* right = block.getReadPointer (1);
    const double oneMinusK = 1.0 - k;

    for (int i = 0; i < numSamples; ++i)
    {
        const double l = left[i];
        const double r = right[i];
        // The old average weighs k and the new product 1 - k: with k = 0.75, an average of 0.4 and
        // a product of 0.8 give 0.5.
        sumLR = (oneMinusK * l) * r + k * sumLR;
        sumLL = (oneMinusK * l) * l + k * sumLL;
        sumRR = (oneMinusK * r) * r + k * sumRR;
    }

    latestCorrelation = Metering::correlation (sumLR, sumLL, sumRR);
    // Taken once per call, so a dip that recovers within a block does not count.
    lowestCorrelation = std::min (lowestCorrelation, latestCorrelation);

    for (int channel = 0; channel < 2; ++channel)
        peaks[channel] = std::max (peaks[channel], block.getMagnitude (channel, 0, numSamples));
}

float OutputMeters::peakDb (int channel) const noexcept
{
    return ExactDecibels::fromGain (peaks[channel]);
}

juce::String OutputMeters::describe() const
{
    return "  peak         L " + juce::String (peakDb (0), 2) + " dB   R " + juce::String (peakDb (1), 2) + " dB\n"
         + "  correlation  final " + juce::String (finalCorrelation(), 3)
         + "   minimum " + juce::String (minimumCorrelation(), 3) + "\n";
}
