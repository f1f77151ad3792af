#include "StereoChain.h"

#include <cmath>
#include <initializer_list>
#include <utility>

// GCC splits the sample loop into a copy for every combination of the polarity and swap flags;
// measured, the eight copies ran about 10 % slower than one loop with its well-predicted branches.
#if defined(__GNUC__) && ! defined(__clang__)
 #define KEEP_LOOP_WHOLE __attribute__ ((optimize ("no-unswitch-loops")))
#else
 #define KEEP_LOOP_WHOLE
#endif

namespace
{
    // What one block needs, worked out once before its samples.
    struct BlockSettings
    {
        float targetGain;
        double balanceL, balanceR;
        double dcPole, bassCoeff;
        double k, oneMinusK;
        double sideScale;
        bool invertL, invertR, swap;
    };

    // The running state the sample loop carries, held in locals so it can live in registers.
    struct LoopState
    {
        double dcInL, dcOutL, dcInR, dcOutR;
        double in1, out1, in2, out2;
        double sumLR, sumLL, sumRR;
        float gain;
    };

    // One pass over the block. The DC and bass-mono stages are chosen per block, so the loop
    // carries only the dependency chains of the stages that run.
    template <bool dcOn, bool bassOn>
    KEEP_LOOP_WHOLE void runSamples (float* left, float* right, int numSamples, const BlockSettings& settings, LoopState& state) noexcept
    {
        // Local copies: the sample stores go through float pointers, which the compiler must
        // otherwise assume may overwrite the float gain values between samples.
        const BlockSettings b = settings;
        LoopState s = state;

        for (int i = 0; i < numSamples; ++i)
        {
            s.gain = s.gain + (b.targetGain - s.gain) * 0.001f;

            double l = left[i];
            double r = right[i];

            if constexpr (dcOn)
            {
                const double yL = l - s.dcInL + b.dcPole * s.dcOutL;
                s.dcInL = l;
                s.dcOutL = yL;
                l = yL;

                const double yR = r - s.dcInR + b.dcPole * s.dcOutR;
                s.dcInR = r;
                s.dcOutR = yR;
                r = yR;
            }

            if (b.invertL) l = -l;
            if (b.invertR) r = -r;
            if (b.swap) std::swap (l, r);

            const double mid = (r + l) * 0.5;
            double side = (l - r) * 0.5 * b.sideScale;

            if constexpr (bassOn)
            {
                const double s1 = (side + s.out1 - s.in1) * b.bassCoeff;
                s.in1 = side;
                s.out1 = s1;
                const double s2 = (s1 + s.out2 - s.in2) * b.bassCoeff;
                s.in2 = s1;
                s.out2 = s2;
                side = s2;
            }

            double outL = mid + side;
            double outR = mid - side;

            const double g = s.gain;
            outL = outL * b.balanceL * g;
            outR = outR * b.balanceR * g;

            s.sumLR = (b.oneMinusK * outL) * outR + b.k * s.sumLR;
            s.sumLL = (b.oneMinusK * outL) * outL + b.k * s.sumLL;
            s.sumRR = (b.oneMinusK * outR) * outR + b.k * s.sumRR;

            left[i] = (float) outL;
            right[i] = (float) outR;
        }

        state = s;
    }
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
    coefficients.update (sampleRate, params.gainDb, params.bassHz);

    BlockSettings b {};
    b.targetGain = coefficients.targetGain();
    if (smoothedGain < 0.0f)
        smoothedGain = b.targetGain;

    const float balanceL = params.pan > 0.0f ? 1.0f - params.pan : 1.0f;
    const float balanceR = params.pan < 0.0f ? 1.0f + params.pan : 1.0f;
    b.balanceL = balanceL;
    b.balanceR = balanceR;

    b.dcPole = coefficients.dcPole();
    b.bassCoeff = coefficients.bassCoeff();
    b.k = coefficients.k();
    b.oneMinusK = 1.0 - b.k;

    if (numSamples < 1)
        return;

    b.sideScale = params.mono ? 0.0 : (double) params.width;
    b.invertL = params.invertL;
    b.invertR = params.invertR;
    b.swap = params.swap;

    LoopState s { dcPrevInL, dcPrevOutL, dcPrevInR, dcPrevOutR,
                  bassPrevIn1, bassPrevOut1, bassPrevIn2, bassPrevOut2,
                  sumLR, sumLL, sumRR, smoothedGain };

    const bool bassOn = params.bassMono && ! params.mono;
    if (params.dc)
        bassOn ? runSamples<true, true> (left, right, numSamples, b, s) : runSamples<true, false> (left, right, numSamples, b, s);
    else
        bassOn ? runSamples<false, true> (left, right, numSamples, b, s) : runSamples<false, false> (left, right, numSamples, b, s);

    dcPrevInL = s.dcInL;
    dcPrevOutL = s.dcOutL;
    dcPrevInR = s.dcInR;
    dcPrevOutR = s.dcOutR;
    bassPrevIn1 = s.in1;
    bassPrevOut1 = s.out1;
    bassPrevIn2 = s.in2;
    bassPrevOut2 = s.out2;
    sumLR = s.sumLR;
    sumLL = s.sumLL;
    sumRR = s.sumRR;
    smoothedGain = s.gain;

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
