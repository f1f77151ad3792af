#pragma once

#include "ChainCoefficients.h"
#include "StereoChainParams.h"

// The audio path: DC blocker, polarity, swap, mid/side width with mono and bass mono,
// balance and smoothed gain, plus the running sums the correlation meter reads.
// Works in place on two float channels; everything between input and output is double,
// except the gain and balance factors, which are single precision.
struct StereoChain
{
    double sampleRate = 48000.0;

    double dcPrevInL = 0.0;
    double dcPrevOutL = 0.0;
    double dcPrevInR = 0.0;
    double dcPrevOutR = 0.0;

    double bassPrevIn1 = 0.0;
    double bassPrevOut1 = 0.0;
    double bassPrevIn2 = 0.0;
    double bassPrevOut2 = 0.0;

    double sumLR = 0.0;
    double sumLL = 0.0;
    double sumRR = 0.0;

    // Negative means "not set yet": the next block starts at its target without a ramp.
    float smoothedGain = -1.0f;

    // The largest magnitude among the last block's float outputs of each channel: the value a
    // separate scan of the block would find. NaN when an output was NaN, which has no place in
    // that order; the caller then scans the block itself.
    float blockPeakLeft = 0.0f;
    float blockPeakRight = 0.0f;

    void prepare (double newSampleRate) noexcept;
    void process (float* left, float* right, int numSamples, const StereoChainParams& params) noexcept;

private:
    ChainCoefficients coefficients;

    // A NaN or infinity that reached a filter memory or running sum would stay there for good;
    // such a memory starts again from zero after the block.
    void clearNonFiniteMemories() noexcept;
};
