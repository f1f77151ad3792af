#include "StereoChain.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
    constexpr double twoPi = 6.28318530717958;
}

void StereoChain::prepare (double newSampleRate) noexcept
{
    // "> 1000" is false for NaN as well, so a NaN rate falls back too.
    sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;

    dcPrevInL = dcPrevOutL = dcPrevInR = dcPrevOutR = 0.0;
    bassPrevIn1 = bassPrevOut1 = bassPrevIn2 = bassPrevOut2 = 0.0;
    sumLR = sumLL = sumRR = 0.0;
    smoothedGain = -1.0f;
}

void StereoChain::process (float* left, float* right, int numSamples, const StereoChainParams& params) noexcept
{
    const double fs = sampleRate;

    const float targetGain = std::pow (10.0f, params.gainDb / 20.0f);
    if (smoothedGain < 0.0f)
        smoothedGain = targetGain;

    const float balanceLf = params.pan > 0.0f ? 1.0f - params.pan : 1.0f;
    const float balanceRf = params.pan < 0.0f ? 1.0f + params.pan : 1.0f;
    const double balanceL = balanceLf;
    const double balanceR = balanceRf;

    const double dcPole = 1.0 - 62.8318530717958 / fs;
    const double bassCorner = std::clamp ((double) params.bassHz, 20.0, 1000.0);
    const double bassCoeff = std::exp (bassCorner * -twoPi / fs);
    const double k = std::exp (-1.0 / (fs * 0.3));
    const double oneMinusK = 1.0 - k;

    if (numSamples < 1)
        return;

    const double sideScale = params.mono ? 0.0 : (double) params.width;
    const bool runBassMono = params.bassMono && ! params.mono;

    float gain = smoothedGain;

    for (int i = 0; i < numSamples; ++i)
    {
        gain = gain + (targetGain - gain) * 0.001f;

        double l = left[i];
        double r = right[i];

        if (params.dc)
        {
            const double yL = l - dcPrevInL + dcPole * dcPrevOutL;
            dcPrevInL = l;
            dcPrevOutL = yL;
            l = yL;

            const double yR = r - dcPrevInR + dcPole * dcPrevOutR;
            dcPrevInR = r;
            dcPrevOutR = yR;
            r = yR;
        }

        if (params.invertL) l = -l;
        if (params.invertR) r = -r;
        if (params.swap) std::swap (l, r);

        const double mid = (r + l) * 0.5;
        double side = (l - r) * 0.5 * sideScale;

        if (runBassMono)
        {
            const double s1 = (side + bassPrevOut1 - bassPrevIn1) * bassCoeff;
            bassPrevIn1 = side;
            bassPrevOut1 = s1;
            const double s2 = (s1 + bassPrevOut2 - bassPrevIn2) * bassCoeff;
            bassPrevIn2 = s1;
            bassPrevOut2 = s2;
            side = s2;
        }

        double outL = mid + side;
        double outR = mid - side;

        const double g = gain;
        outL = outL * balanceL * g;
        outR = outR * balanceR * g;

        sumLR = (oneMinusK * outL) * outR + k * sumLR;
        sumLL = (oneMinusK * outL) * outL + k * sumLL;
        sumRR = (oneMinusK * outR) * outR + k * sumRR;

        left[i] = (float) outL;
        right[i] = (float) outR;
    }

    smoothedGain = gain;
    clearNonFiniteMemories();
}

void StereoChain::clearNonFiniteMemories() noexcept
{
    for (double* memory : { &dcPrevInL, &dcPrevOutL, &dcPrevInR, &dcPrevOutR,
                            &bassPrevIn1, &bassPrevOut1, &bassPrevIn2, &bassPrevOut2,
                            &sumLR, &sumLL, &sumRR })
        if (! std::isfinite (*memory))
            *memory = 0.0;
}
