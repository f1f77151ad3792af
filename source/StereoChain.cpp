#include "StereoChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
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
    // A left and a right value side by side. Each operation works on the two lanes on their own,
    // with the same rounding as two separate operations; compilers that support it keep the pair
    // in one vector register, which halves the loop's register use for paired state.
   #if defined(__GNUC__)
    typedef double Pair __attribute__ ((vector_size (16)));
   #else
    struct Pair
    {
        double v[2];
        double operator[] (int i) const noexcept { return v[i]; }
        friend Pair operator+ (Pair a, Pair b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
        friend Pair operator- (Pair a, Pair b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
        friend Pair operator* (Pair a, Pair b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
    };
   #endif

    inline Pair pair (double left, double right) noexcept { return Pair { left, right }; }

    // The larger and the smaller of each lane, each one vector instruction where Pair is a vector.
   #if defined(__GNUC__)
    inline Pair highest (Pair a, Pair b) noexcept { return a < b ? b : a; }
    inline Pair lowest (Pair a, Pair b) noexcept { return b < a ? b : a; }
   #else
    inline Pair highest (Pair a, Pair b) noexcept { return { { a[0] < b[0] ? b[0] : a[0], a[1] < b[1] ? b[1] : a[1] } }; }
    inline Pair lowest (Pair a, Pair b) noexcept { return { { b[0] < a[0] ? b[0] : a[0], b[1] < a[1] ? b[1] : a[1] } }; }
   #endif

    // What one block needs, worked out once before its samples.
    struct BlockSettings
    {
        float targetGain;
        Pair balance;
        Pair dcPole;
        double bassCoeff;
        double k, oneMinusK;
        double sideScale;
        bool invertL, invertR, swap;
    };

    // The running state the sample loop carries, held in locals so it can live in registers.
    // The second bass section's previous input is always the first section's previous output,
    // so one value stands for both.
    struct LoopState
    {
        Pair dcIn, dcOut;
        double in1, out1, out2;
        double sumLR;
        Pair sumSquares;   // left times left, right times right
        float gain;
        Pair highestOut, lowestOut;   // of the block so far, from 0
    };

    // One pass over the block. The DC and bass-mono stages, and whether the gain still glides,
    // are chosen per block, so the loop carries only the dependency chains of what runs.
    template <bool dcOn, bool bassOn, bool gainMoves>
    KEEP_LOOP_WHOLE void runSamples (float* left, float* right, int numSamples, const BlockSettings& settings, LoopState& state) noexcept
    {
        // Local copies: the sample stores go through float pointers, which the compiler must
        // otherwise assume may overwrite the float gain values between samples.
        const BlockSettings b = settings;
        LoopState s = state;
        const Pair k = pair (b.k, b.k), oneMinusK = pair (b.oneMinusK, b.oneMinusK);

        for (int i = 0; i < numSamples; ++i)
        {
            if constexpr (gainMoves)
                s.gain = s.gain + (b.targetGain - s.gain) * 0.001f;

            Pair in = pair (left[i], right[i]);

            if constexpr (dcOn)
            {
                const Pair y = in - s.dcIn + b.dcPole * s.dcOut;
                s.dcIn = in;
                s.dcOut = y;
                in = y;
            }

            double l = in[0];
            double r = in[1];
            if (b.invertL) l = -l;
            if (b.invertR) r = -r;
            if (b.swap) std::swap (l, r);

            const double mid = (r + l) * 0.5;
            double side = (l - r) * 0.5 * b.sideScale;

            if constexpr (bassOn)
            {
                const double s1 = (side + s.out1 - s.in1) * b.bassCoeff;
                const double s2 = (s1 + s.out2 - s.out1) * b.bassCoeff;
                s.in1 = side;
                s.out1 = s1;
                s.out2 = s2;
                side = s2;
            }

            const double g = s.gain;
            const Pair out = pair (mid + side, mid - side) * b.balance * pair (g, g);

            const Pair weighted = oneMinusK * out;
            s.sumLR = weighted[0] * out[1] + b.k * s.sumLR;
            s.sumSquares = weighted * out + k * s.sumSquares;

            s.highestOut = highest (s.highestOut, out);
            s.lowestOut = lowest (s.lowestOut, out);

            left[i] = (float) out[0];
            right[i] = (float) out[1];
        }

        state = s;
    }

    // A gain that the smoothing step leaves on the same bits (the target itself, or a value so
    // close to it that the step rounds away) stays on them for every sample that follows, so its
    // block can skip the step: the gain's recurrence is the longest dependency chain of the loop.
    inline bool gainHasSettled (float target, float gain) noexcept
    {
        const float next = gain + (target - gain) * 0.001f;
        return std::memcmp (&next, &gain, sizeof (gain)) == 0;
    }

    template <bool dcOn, bool bassOn>
    void runStages (float* left, float* right, int numSamples, const BlockSettings& settings, LoopState& state) noexcept
    {
        if (gainHasSettled (settings.targetGain, state.gain))
            runSamples<dcOn, bassOn, false> (left, right, numSamples, settings, state);
        else
            runSamples<dcOn, bassOn, true> (left, right, numSamples, settings, state);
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
    blockPeakLeft = blockPeakRight = 0.0f;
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
    b.balance = pair (balanceL, balanceR);

    b.dcPole = pair (coefficients.dcPole(), coefficients.dcPole());
    b.bassCoeff = coefficients.bassCoeff();
    b.k = coefficients.k();
    b.oneMinusK = 1.0 - b.k;

    if (numSamples < 1)
        return;

    b.sideScale = params.mono ? 0.0 : (double) params.width;
    b.invertL = params.invertL;
    b.invertR = params.invertR;
    b.swap = params.swap;

    LoopState s { pair (dcPrevInL, dcPrevInR), pair (dcPrevOutL, dcPrevOutR),
                  bassPrevIn1, bassPrevOut1, bassPrevOut2,
                  sumLR, pair (sumLL, sumRR), smoothedGain, pair (0.0, 0.0), pair (0.0, 0.0) };

    const bool bassOn = params.bassMono && ! params.mono;
    if (params.dc)
        bassOn ? runStages<true, true> (left, right, numSamples, b, s) : runStages<true, false> (left, right, numSamples, b, s);
    else
        bassOn ? runStages<false, true> (left, right, numSamples, b, s) : runStages<false, false> (left, right, numSamples, b, s);

    dcPrevInL = s.dcIn[0];
    dcPrevInR = s.dcIn[1];
    dcPrevOutL = s.dcOut[0];
    dcPrevOutR = s.dcOut[1];
    bassPrevIn1 = s.in1;
    bassPrevOut1 = s.out1;
    bassPrevIn2 = s.out1;
    bassPrevOut2 = s.out2;
    sumLR = s.sumLR;
    sumLL = s.sumSquares[0];
    sumRR = s.sumSquares[1];
    smoothedGain = s.gain;

    // Rounding to float keeps the order of values, so the largest magnitude among the double
    // outputs, rounded, is the largest magnitude among the float samples. The running extremes
    // pass over NaN outputs; a NaN output also turns its channel's sum of squares into NaN for the
    // rest of the block, which is how such a block is recognised.
    const auto peakOf = [] (double highestOut, double lowestOut, double sumOfSquares)
    {
        if (std::isnan (sumOfSquares))
            return std::numeric_limits<float>::quiet_NaN();
        return std::abs ((float) std::max (highestOut, -lowestOut));
    };
    blockPeakLeft = peakOf (s.highestOut[0], s.lowestOut[0], sumLL);
    blockPeakRight = peakOf (s.highestOut[1], s.lowestOut[1], sumRR);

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
