#pragma once

#include "ChainMaths.h"
#include "StereoChain.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

// The audio path written out plainly, straight from its arithmetic: the tests hold the real chain
// to it sample for sample, and the benchmarks measure the real chain against it. Its exponentials
// and gain come from the same ChainMaths as the chain's (tested on their own against 300-bit
// arithmetic), as the C library's differ between systems.
struct ReferenceChain
{
    double fs = 48000.0;
    double dcInL = 0, dcOutL = 0, dcInR = 0, dcOutR = 0;
    double in1 = 0, out1 = 0, in2 = 0, out2 = 0;
    double sumLR = 0, sumLL = 0, sumRR = 0;
    float smoothed = -1.0f;

    void process (float* left, float* right, int n, const StereoChainParams& p)
    {
        const float target = ChainMaths::gainFromDecibels (p.gainDb);
        if (smoothed < 0.0f)
            smoothed = target;
        const double balL = (double) (p.pan > 0.0f ? 1.0f - p.pan : 1.0f);
        const double balR = (double) (p.pan < 0.0f ? 1.0f + p.pan : 1.0f);
        const double R = 1.0 - 62.8318530717958 / fs;
        const double a = ChainMaths::exp (std::clamp ((double) p.bassHz, 20.0, 1000.0) * -6.28318530717958 / fs);
        const double k = ChainMaths::exp (-1.0 / (fs * 0.3));

        for (int i = 0; i < n; ++i)
        {
            smoothed = smoothed + (target - smoothed) * 0.001f;
            double l = left[i], r = right[i];
            if (p.dc)
            {
                const double yL = l - dcInL + R * dcOutL; dcInL = l; dcOutL = yL; l = yL;
                const double yR = r - dcInR + R * dcOutR; dcInR = r; dcOutR = yR; r = yR;
            }
            if (p.invertL) l = -l;
            if (p.invertR) r = -r;
            if (p.swap) std::swap (l, r);
            const double mid = (r + l) * 0.5;
            double side = (l - r) * 0.5 * (p.mono ? 0.0 : (double) p.width);
            if (p.bassMono && ! p.mono)
            {
                const double s1 = (side + out1 - in1) * a; in1 = side; out1 = s1;
                const double s2 = (s1 + out2 - in2) * a; in2 = s1; out2 = s2;
                side = s2;
            }
            double oL = mid + side, oR = mid - side;
            oL = oL * balL * (double) smoothed;
            oR = oR * balR * (double) smoothed;
            sumLR = ((1 - k) * oL) * oR + k * sumLR;
            sumLL = ((1 - k) * oL) * oL + k * sumLL;
            sumRR = ((1 - k) * oR) * oR + k * sumRR;
            left[i] = (float) oL;
            right[i] = (float) oR;
        }
    }

    // A memory that a NaN or infinity reached starts again from zero after the block.
    void clearNonFiniteMemories()
    {
        for (double* memory : { &dcInL, &dcOutL, &dcInR, &dcOutR, &in1, &out1, &in2, &out2, &sumLR, &sumLL, &sumRR })
            if (! std::isfinite (*memory))
                *memory = 0.0;
    }
};
