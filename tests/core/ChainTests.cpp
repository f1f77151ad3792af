/*
 * Exercises the stereo processor block by block with noise, sines, constants and hand-picked
 * samples. Outputs are held against closed formulas, against levels in decibels, or bit for bit
 * against ReferenceChain, which is fed a copy of the same input. A chain carries its gain, filter
 * memories and correlation sums from one block to the next, so in many tests the order of the runs
 * is what is being tested. Calling prepare between runs clears that state.
 */
#include "Noise.h"
#include "ReferenceChain.h"
#include "StereoChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // Both vectors must have the same length: run takes the sample count from the left one alone.
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Both channels draw in turn from one source, so left and right differ and the signal has mid
    // as well as side content.
    Stereo randomStereo (int n, unsigned seed)
    {
        testing_helpers::NoiseSource source (seed);
        Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        for (int i = 0; i < n; ++i)
        {
            s.left[(size_t) i] = source.next (0.9f);
            s.right[(size_t) i] = source.next (0.9f);
        }
        return s;
    }

    // The signal is taken by value because process works in place: the caller's input stays intact
    // for comparison. The chain is taken by reference, so its state carries over to the next call.
    Stereo run (StereoChain& chain, Stereo s, const StereoChainParams& params)
    {
        chain.process (s.left.data(), s.right.data(), (int) s.left.size(), params);
        return s;
    }

    StereoChain preparedChain (double rate = 48000.0)
    {
        StereoChain chain;
        chain.prepare (rate);
        return chain;
    }

    // Amplitude of a steady sine in the second half of a signal.
    double steadyAmplitude (const std::vector<float>& x)
    {
        float peak = 0.0f;
        // The first half is left out so that the filters' start-up transient does not count
        // towards the peak.
        for (size_t i = x.size() / 2; i < x.size(); ++i)
            peak = std::max (peak, std::abs (x[i]));
        return peak;
    }

    // For amplitudes, not powers: a ratio of 0.5 gives about -6.02 dB.
    double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

    // A NaN sample is skipped here, since std::max keeps its first argument when the comparison
    // with NaN is false. A block holding NaN therefore has to be checked with isnan instead.
    float largestMagnitude (const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (float v : x)
            peak = std::max (peak, std::abs (v));
        return peak;
    }

    // Everything a block leaves behind besides its samples: the running sums the correlation is
    // read from and the peak of each channel, compared with the plain arithmetic bit for bit.
    void expectSameSumsAndPeaks (const StereoChain& chain, const ReferenceChain& reference, const Stereo& output)
    {
        // EXPECT rather than ASSERT, so all five values are reported. A failure does not stop the
        // calling test, which has to ask HasFailure if it wants to end there.
        EXPECT_EQ (chain.sumLR, reference.sumLR);
        EXPECT_EQ (chain.sumLL, reference.sumLL);
        EXPECT_EQ (chain.sumRR, reference.sumRR);
        EXPECT_EQ (chain.blockPeakLeft, largestMagnitude (output.left));
        EXPECT_EQ (chain.blockPeakRight, largestMagnitude (output.right));
    }
}

TEST (StereoChain, NeutralSettingsGiveTheInputBackExactly)
{
    auto chain = preparedChain();
    const auto input = randomStereo (4096, 1);
    const auto output = run (chain, input, {});
    // Compared exactly, so even a rounding error in the last bit fails: default settings must be
    // transparent, not merely close.
    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.right);
}

// Width, mono and routing: each case gives the expected outputs as a function of the inputs.
struct RoutingCase
{
    const char* name;
    // Applied to default parameters, so a case names only the settings it changes.
    std::function<void (StereoChainParams&)> set;
    std::function<double (double l, double r)> expectedLeft;
    std::function<double (double l, double r)> expectedRight;
};

// Found by GoogleTest through overload lookup. Without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo (const RoutingCase& c, std::ostream* os) { *os << c.name; }

class StereoChainRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P (StereoChainRouting, OutputsFollowTheFormula)
{
    const auto& c = GetParam();
    StereoChainParams params;
    c.set (params);
    auto chain = preparedChain();
    const auto input = randomStereo (512, 7);
    const auto output = run (chain, input, params);

    for (size_t i = 0; i < input.left.size(); ++i)
    {
        const double l = input.left[i], r = input.right[i];
        // The formulas are worked out in double while the outputs are floats, hence a tolerance.
        // ASSERT stops at the first wrong sample instead of reporting up to 512 of them.
        ASSERT_NEAR (output.left[i], c.expectedLeft (l, r), 1e-6) << c.name << " sample " << i;
        ASSERT_NEAR (output.right[i], c.expectedRight (l, r), 1e-6) << c.name << " sample " << i;
    }
}

// The formulas pin down the order of the stages: inversion, then swap, then width or mono. With l
// = 0.4 and r = 0.2, inverting left and swapping gives 0.2 and -0.4. Width scales the side (l - r)
// / 2 around the mid (l + r) / 2, so width 2 gives 0.3 + 2 * 0.1 = 0.5 on the left, which is 1.5 *
// l - 0.5 * r. Pan only turns down the channel it moves away from: 0.5 halves the left and leaves
// the right alone. The last argument turns each name into a test name, so names may not contain
// spaces.
INSTANTIATE_TEST_SUITE_P (Cases, StereoChainRouting, ::testing::Values (
    RoutingCase { "width0", [] (auto& p) { p.width = 0.0f; },
                  [] (double l, double r) { return (l + r) / 2; }, [] (double l, double r) { return (l + r) / 2; } },
    RoutingCase { "width100", [] (auto& p) { p.width = 1.0f; },
                  [] (double l, double) { return l; }, [] (double, double r) { return r; } },
    RoutingCase { "width200", [] (auto& p) { p.width = 2.0f; },
                  [] (double l, double r) { return 1.5 * l - 0.5 * r; }, [] (double l, double r) { return 1.5 * r - 0.5 * l; } },
    RoutingCase { "monoBeatsWidthAndBassMono", [] (auto& p) { p.mono = true; p.width = 2.0f; p.bassMono = true; },
                  [] (double l, double r) { return (l + r) / 2; }, [] (double l, double r) { return (l + r) / 2; } },
    RoutingCase { "monoAfterInversion", [] (auto& p) { p.mono = true; p.invertR = true; },
                  [] (double l, double r) { return (l - r) / 2; }, [] (double l, double r) { return (l - r) / 2; } },
    RoutingCase { "invertLThenSwap", [] (auto& p) { p.invertL = true; p.swap = true; },
                  [] (double, double r) { return r; }, [] (double l, double) { return -l; } },
    RoutingCase { "invertBoth", [] (auto& p) { p.invertL = true; p.invertR = true; },
                  [] (double l, double) { return -l; }, [] (double, double r) { return -r; } },
    RoutingCase { "panFullRight", [] (auto& p) { p.pan = 1.0f; },
                  [] (double, double) { return 0.0; }, [] (double, double r) { return r; } },
    RoutingCase { "panFullLeft", [] (auto& p) { p.pan = -1.0f; },
                  [] (double l, double) { return l; }, [] (double, double) { return 0.0; } },
    RoutingCase { "panHalfRight", [] (auto& p) { p.pan = 0.5f; },
                  [] (double l, double) { return 0.5 * l; }, [] (double, double r) { return r; } },
    RoutingCase { "panHalfLeft", [] (auto& p) { p.pan = -0.5f; },
                  [] (double l, double) { return l; }, [] (double, double r) { return 0.5 * r; } },
    RoutingCase { "widthAfterSwap", [] (auto& p) { p.swap = true; p.width = 2.0f; },
                  [] (double l, double r) { return 1.5 * r - 0.5 * l; }, [] (double l, double r) { return 1.5 * l - 0.5 * r; } }),
    [] (const auto& info) { return std::string (info.param.name); });

// While mono is on the bass mono sections must stand still, so their four memories have to come
// out of a further block with exactly the values they had before it.
TEST (StereoChain, MonoFreezesTheBassMonoMemories)
{
    auto chain = preparedChain();
    StereoChainParams params;
    params.bassMono = true;
    run (chain, randomStereo (256, 3), params);
    const double frozen[] = { chain.bassPrevIn1, chain.bassPrevOut1, chain.bassPrevIn2, chain.bassPrevOut2 };
    // Shows that the first block really moved the memories. If they were still at their cleared
    // value of zero, the comparisons below could pass without proving anything.
    ASSERT_NE (frozen[0], 0.0);

    params.mono = true;
    // Fresh noise from another seed, so that a section still running would be expected to change
    // its memories.
    run (chain, randomStereo (256, 4), params);
    EXPECT_EQ (chain.bassPrevIn1, frozen[0]);
    EXPECT_EQ (chain.bassPrevOut1, frozen[1]);
    EXPECT_EQ (chain.bassPrevIn2, frozen[2]);
    EXPECT_EQ (chain.bassPrevOut2, frozen[3]);
}

// Width 0 must not be taken as a shortcut to plain mono while bass mono is on: the filter still
// has stored signal to let out, and cutting it off would make the output jump.
TEST (StereoChain, ZeroWidthStillRunsAnEnabledBassMonoTail)
{
    auto chain = preparedChain();
    StereoChainParams params;
    params.bassMono = true;
    run (chain, randomStereo (256, 5), params);

    // Changed without calling prepare, so the next block starts from the memories the first one
    // left.
    params.width = 0.0f;
    const auto input = randomStereo (64, 6);
    const auto output = run (chain, input, params);
    // Side is zero now, but the sections still ring out from their memories.
    EXPECT_NE (output.left[0] - output.right[0], 0.0f);
    // Left minus right holds only the side signal, so it measures the tail alone. It must be
    // smaller after 64 samples than at the start.
    const float lastDiff = output.left.back() - output.right.back();
    EXPECT_LT (std::abs (lastDiff), std::abs (output.left[0] - output.right[0]));
}

// From cleared memories the first sample of a constant passes whole, and each later one is the
// previous output times the pole. At 48000 Hz the pole is about 0.998691, so the left output
// starts at 0.5, is about 0.4386 at sample 100 and about 0.00093 at sample 4800.
TEST (StereoChain, DcFilterDecaysAConstantAsItsPoleSays)
{
    auto chain = preparedChain (48000.0);
    StereoChainParams params;
    params.dc = true;
    Stereo constant { std::vector<float> (48000, 0.5f), std::vector<float> (48000, -0.25f) };
    const auto output = run (chain, constant, params);

    const double pole = 1.0 - 62.8318530717958 / 48000.0;
    for (int n : { 0, 1, 100, 4800, 47999 })
    {
        EXPECT_NEAR (output.left[(size_t) n], 0.5 * std::pow (pole, n), 1e-6) << n;
        EXPECT_NEAR (output.right[(size_t) n], -0.25 * std::pow (pole, n), 1e-6) << n;
    }
}

// A first-order high-pass loses about 3 dB at its corner and about 20 dB a decade below it, which
// is what the two expected levels describe.
TEST (StereoChain, DcFilterResponseAtTenAndOneHertz)
{
    for (auto [hz, expectedDb] : { std::pair { 10.0, -3.0 }, std::pair { 1.0, -20.0 } })
    {
        auto chain = preparedChain (48000.0);
        StereoChainParams params;
        params.dc = true;
        // Eight periods whatever the frequency: 38400 samples at 10 Hz and 384000 at 1 Hz. The
        // measured second half then spans four whole periods and is sure to contain the sine's
        // peaks.
        const int n = (int) (48000 * 8 / hz);
        Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        for (int i = 0; i < n; ++i)
            s.left[(size_t) i] = s.right[(size_t) i] = (float) std::sin (2 * M_PI * hz * i / 48000.0);
        const auto output = run (chain, s, params);
        EXPECT_NEAR (toDb (steadyAmplitude (output.left)), expectedDb, 0.1) << hz;
    }
}

// Two chains hear the same first and second blocks, but one also plays a block with the filter off
// in between. Equal outputs prove that the switched-off filter neither updates nor clears its
// memories; either would alter the start of the resumed block.
TEST (StereoChain, DcFilterResumesFromItsFrozenMemories)
{
    StereoChainParams on;
    on.dc = true;
    StereoChainParams off;

    const auto first = randomStereo (300, 11);
    const auto second = randomStereo (300, 12);

    auto reference = preparedChain();
    run (reference, first, on);
    const auto expected = run (reference, second, on);

    auto toggled = preparedChain();
    run (toggled, first, on);
    run (toggled, randomStereo (300, 13), off);
    const auto resumed = run (toggled, second, on);

    EXPECT_EQ (resumed.left, expected.left);
    EXPECT_EQ (resumed.right, expected.right);
}

// Opposite signs on the two channels make the mid zero, so the left output is the filtered side
// signal itself. The expected levels are close to two first-order high-pass sections in series:
// about 3 dB each at the 120 Hz corner, and about 12.3 dB each two octaves below it at 30 Hz.
TEST (StereoChain, BassMonoResponseOnTheSideSignal)
{
    struct Case { double hz; double expectedDb; };
    for (auto c : { Case { 30.0, -24.7 }, Case { 120.0, -6.2 }, Case { 1200.0, -0.2 } })
    {
        auto chain = preparedChain (48000.0);
        StereoChainParams params;
        params.bassMono = true;
        params.bassHz = 120.0f;
        const int n = 48000 * 2;
        Stereo sideOnly { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) (0.5 * std::sin (2 * M_PI * c.hz * i / 48000.0));
            sideOnly.left[(size_t) i] = x;
            sideOnly.right[(size_t) i] = -x;
        }
        const auto output = run (chain, sideOnly, params);
        // The input amplitude is 0.5, so the peak is divided by it to get the filter's own ratio.
        EXPECT_NEAR (toDb (steadyAmplitude (output.left) / 0.5), c.expectedDb, 0.1) << c.hz;
    }
}

// Equal channels leave a side of exactly zero, so the result can be compared exactly, even at a
// low frequency that the filter strongly reduces in the side signal.
TEST (StereoChain, BassMonoLeavesTheMidSignalAlone)
{
    auto chain = preparedChain (48000.0);
    StereoChainParams params;
    params.bassMono = true;
    Stereo midOnly { std::vector<float> (4800), std::vector<float> (4800) };
    for (size_t i = 0; i < 4800; ++i)
        midOnly.left[i] = midOnly.right[i] = (float) (0.5 * std::sin (2 * M_PI * 30.0 * (double) i / 48000.0));
    const auto output = run (chain, midOnly, params);
    EXPECT_EQ (output.left, midOnly.left);
    EXPECT_EQ (output.right, midOnly.right);
}

// A corner outside the range must behave exactly like the nearest limit: 5 Hz like 20 Hz, and 5000
// Hz like 1000 Hz. Each setting gets its own chain, because a shared one would carry memories from
// the first run into the second.
TEST (StereoChain, BassCornerIsLimitedTo20To1000Hz)
{
    const auto input = randomStereo (1024, 21);
    for (auto [asked, limited] : { std::pair { 5.0f, 20.0f }, std::pair { 5000.0f, 1000.0f } })
    {
        StereoChainParams a, b;
        a.bassMono = b.bassMono = true;
        a.bassHz = asked;
        b.bassHz = limited;
        auto chainA = preparedChain(), chainB = preparedChain();
        EXPECT_EQ (run (chainA, input, a).left, run (chainB, input, b).left) << asked;
    }
}

TEST (StereoChain, GainRampsByOneThousandthPerSampleAcrossBlocks)
{
    auto chain = preparedChain();
    StereoChainParams params;
    Stereo ones { std::vector<float> (64, 1.0f), std::vector<float> (64, 1.0f) };

    // First block after preparing starts exactly at its target.
    auto output = run (chain, ones, params);
    EXPECT_EQ (output.left.front(), 1.0f);
    EXPECT_EQ (chain.smoothedGain, 1.0f);

    params.gainDb = 6.0f;
    const float target = std::pow (10.0f, 6.0f / 20.0f);
    // Kept outside the block loop, because the glide must continue across block borders rather
    // than start over. The step comes before the sample is scaled: with a target of about 1.99526
    // the first output is about 1.000995, not 1.
    float expected = 1.0f;
    for (int block = 0; block < 3; ++block)
    {
        output = run (chain, ones, params);
        for (size_t i = 0; i < 64; ++i)
        {
            expected = expected + (target - expected) * 0.001f;
            ASSERT_EQ (output.left[i], expected) << "block " << block << " sample " << i;
            ASSERT_EQ (output.right[i], expected);
        }
    }
    // After 192 samples the gain has only reached about 1.174, so all three blocks were checked
    // while it was still moving.
    EXPECT_LT (expected, target);
}

TEST (StereoChain, AGainThatHasSettledKeepsThePlainArithmetic)
{
    // After a jump the gain glides until its step rounds away, on its target or an ulp or so off
    // it; from then on blocks leave out the step, and every sample must still match.
    for (float to : { 6.0f, -24.0f, 0.5f, 0.0f })
    {
        auto chain = preparedChain();
        ReferenceChain reference;
        StereoChainParams p;
        p.width = 1.5f;
        p.pan = 0.25f;
        float gainBefore = 0.0f;
        for (int block = 0; block < 1000; ++block)
        {
            // Block 0 starts directly on -3 dB, so the jump and its glide begin with block 1. That
            // leaves 999 blocks, or 63936 samples, for the gain to settle.
            p.gainDb = block == 0 ? -3.0f : to;
            auto a = randomStereo (64, (unsigned) block), b = a;
            // After the loop this holds the gain from before the last block. Finding it unchanged
            // shows that a whole block passed without the gain moving, so the settled state was
            // really reached.
            gainBefore = chain.smoothedGain;
            chain.process (a.left.data(), a.right.data(), 64, p);
            reference.process (b.left.data(), b.right.data(), 64, p);
            ASSERT_EQ (a.left, b.left) << to << " block " << block;
            ASSERT_EQ (a.right, b.right) << to << " block " << block;
            expectSameSumsAndPeaks (chain, reference, b);
            ASSERT_EQ (chain.smoothedGain, reference.smoothed) << to << " block " << block;
        }
        EXPECT_EQ (chain.smoothedGain, gainBefore) << to << ": the gain should have settled by now";
    }
}

// A chain that was never prepared must also start on its target instead of gliding to it;
// otherwise the first samples would come out at the wrong level.
TEST (StereoChain, FirstBlockStartsAtTargetAfterConstructionAndAfterPrepare)
{
    StereoChainParams params;
    params.gainDb = -12.0f;
    const float target = std::pow (10.0f, -12.0f / 20.0f);
    Stereo ones { std::vector<float> (8, 1.0f), std::vector<float> (8, 1.0f) };

    StereoChain constructed;
    EXPECT_EQ (run (constructed, ones, params).left.front(), target);

    params.gainDb = 0.0f;
    // Needed for the last check: without this block the gain would still sit at -12 dB, and the
    // check would pass even if prepare left the gain alone.
    run (constructed, ones, params); // gain now gliding away from -12 dB
    params.gainDb = -12.0f;
    constructed.prepare (48000.0);
    EXPECT_EQ (run (constructed, ones, params).left.front(), target);
}

TEST (StereoChain, PrepareFallsBackTo44100AndClearsEverything)
{
    // 1000 itself falls back while 1000.5, used below, is accepted, so a rate has to be strictly
    // above 1000. NaN compares false with everything and must end up at the fallback too.
    for (double rate : { 1000.0, 500.0, 0.0, -48000.0, std::nan ("") })
    {
        StereoChain chain;
        chain.prepare (rate);
        EXPECT_EQ (chain.sampleRate, 44100.0) << rate;
    }

    StereoChain chain;
    chain.prepare (96000.0);
    StereoChainParams params;
    params.dc = params.bassMono = true;
    params.width = 1.5f;
    // Runs both filters on noise so that there are memories and sums for the second prepare to
    // clear.
    run (chain, randomStereo (128, 2), params);
    chain.prepare (1000.5);
    EXPECT_EQ (chain.sampleRate, 1000.5);
    for (double memory : { chain.dcPrevInL, chain.dcPrevOutL, chain.dcPrevInR, chain.dcPrevOutR,
                           chain.bassPrevIn1, chain.bassPrevOut1, chain.bassPrevIn2, chain.bassPrevOut2,
                           chain.sumLR, chain.sumLL, chain.sumRR })
        EXPECT_EQ (memory, 0.0);
    // A gain computed from decibels is never negative, so -1 can mark that no block has run yet.
    // The next block then starts on its target.
    EXPECT_EQ (chain.smoothedGain, -1.0f);
}

// An empty block still counts as the first one: the gain lands on its target of about 1.99526, so
// a later block asking for another level glides from there.
TEST (StereoChain, ZeroSamplesStillSetsTheGainButTouchesNothingElse)
{
    StereoChain chain;
    StereoChainParams params;
    params.gainDb = 6.0f;
    float dummy = 0.25f;
    chain.process (&dummy, &dummy, 0, params);
    EXPECT_EQ (dummy, 0.25f);
    EXPECT_EQ (chain.sumLL, 0.0);
    EXPECT_EQ (chain.smoothedGain, std::pow (10.0f, 6.0f / 20.0f));
}

TEST (StereoChain, MatchesThePlainArithmeticForAnySettings)
{
    // Random settings, every stage switching on and off, at several rates. One chain is
    // prepared again for each rate, and each block redraws only some of the settings, so blocks
    // that keep their gain, corner or rate from the block before are covered as well.
    std::mt19937 generator (99);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // Each setting has about a 30% chance of being drawn again in a block, so most carry over from
    // the block before, also across a change of rate.
    const auto redraw = [&] { return unit (generator) < 0.3f; };

    StereoChain chain;
    StereoChainParams p;
    for (double rate : { 22050.0, 44100.0, 96000.0, 44100.0 })
    {
        chain.prepare (rate);
        // A new reference for each rate matches the cleared state that prepare gives the chain.
        ReferenceChain reference;
        reference.fs = rate;
        for (int block = 0; block < 80; ++block)
        {
            // The draws are rounded to fixed steps: gain from -24 to 24 dB in tenths, pan from -1
            // to 1 and width from 0 to 2 in hundredths, the corner from 40 to 400 Hz in whole
            // hertz. A draw of 0.75 gives a gain of round (360 - 240) / 10 = 12 dB.
            if (redraw()) p.gainDb = std::round (unit (generator) * 480.0f - 240.0f) / 10.0f;
            if (redraw()) p.pan = std::round (unit (generator) * 200.0f - 100.0f) * 0.01f;
            if (redraw()) p.width = std::round (unit (generator) * 200.0f) * 0.01f;
            if (redraw()) p.invertL = unit (generator) > 0.5f;
            if (redraw()) p.invertR = unit (generator) > 0.5f;
            if (redraw()) p.swap = unit (generator) > 0.5f;
            if (redraw()) p.mono = unit (generator) > 0.7f;
            if (redraw()) p.bassMono = unit (generator) > 0.4f;
            if (redraw()) p.bassHz = std::round (40.0f + unit (generator) * 360.0f);
            if (redraw()) p.dc = unit (generator) > 0.4f;

            // At least one sample, and lengths that follow no pattern, so blocks also end at odd
            // places.
            const int n = 1 + (int) (unit (generator) * 700.0f);
            auto a = randomStereo (n, (unsigned) block), b = a;
            chain.process (a.left.data(), a.right.data(), n, p);
            reference.process (b.left.data(), b.right.data(), n, p);
            ASSERT_EQ (a.left, b.left) << rate << " block " << block;
            ASSERT_EQ (a.right, b.right) << rate << " block " << block;
            expectSameSumsAndPeaks (chain, reference, b);
            // The sums and peaks are checked with EXPECT, which lets the test run on. Stopping
            // here names the first block that differs, before its state spreads into the following
            // ones.
            ASSERT_FALSE (HasFailure()) << rate << " block " << block;
        }
    }
}

TEST (StereoChain, GainCornerAndRateChangesTakeEffectInTheirBlock)
{
    // Every stage on; each step changes one of the inputs of the per-block coefficients (or
    // none), and the output must follow the plain arithmetic from that very block on.
    struct Step { double prepareRate; float gainDb; float bassHz; };
    // A prepareRate of 0 means that prepare is not called and the state carries on. The step with
    // -0.0f changes the sign bit but not the value: it compares equal to 0 and gives the same gain
    // of 1.
    const Step steps[] {
        { 44100.0, 0.0f, 120.0f },
        { 0.0, 0.0f, 120.0f },      // nothing changes
        { 96000.0, 0.0f, 120.0f },  // new rate, same corner
        { 0.0, 6.0f, 120.0f },
        { 0.0, 0.0f, 120.0f },      // back to an earlier gain
        { 0.0, 0.0f, 300.0f },
        { 0.0, 0.0f, 120.0f },
        { 44100.0, 0.0f, 120.0f },  // back to the first rate
        { 0.0, -0.0f, 120.0f },
        { 0.0, -24.0f, 40.0f },
    };

    StereoChain chain;
    ReferenceChain reference;
    StereoChainParams p;
    p.dc = p.bassMono = true;
    p.width = 1.5f;
    p.pan = -0.3f;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        if (steps[i].prepareRate > 0.0)
        {
            chain.prepare (steps[i].prepareRate);
            // Done together with prepare, which clears the chain; an old reference would keep its
            // memories and differ from the first sample. The first step has a rate, so both sides
            // are set up before anything is processed.
            reference = ReferenceChain {};
            reference.fs = steps[i].prepareRate;
        }
        p.gainDb = steps[i].gainDb;
        p.bassHz = steps[i].bassHz;

        auto a = randomStereo (256, (unsigned) i), b = a;
        chain.process (a.left.data(), a.right.data(), 256, p);
        reference.process (b.left.data(), b.right.data(), 256, p);
        ASSERT_EQ (a.left, b.left) << "step " << i;
        ASSERT_EQ (a.right, b.right) << "step " << i;
        expectSameSumsAndPeaks (chain, reference, b);
        ASSERT_FALSE (HasFailure()) << "step " << i;
    }
}

TEST (StereoChain, BlockPeaksAreTheLargestOutputMagnitudes)
{
    // Peaks from either sign, at the first and last sample, silence, -0, values beyond full
    // scale, a double output too large for a float; and a NaN, reported as unknown.
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; std::vector<float> left, right; float gainDb; float peakLeft, peakRight; };
    // Peaks are taken after the gain and as floats. In the last case 24 dB multiplies 3.0e38 by
    // about 15.85, giving about 4.75e39, which is beyond the largest float of about 3.4e38, so the
    // peak is infinity.
    const Case cases[] {
        { "signs", { 0.25f, -0.75f, 0.5f }, { -0.125f, 0.0f, 0.0625f }, 0.0f, 0.75f, 0.125f },
        { "ends", { 0.9f, 0.1f, 0.2f }, { 0.1f, 0.2f, -0.95f }, 0.0f, 0.9f, 0.95f },
        { "silence", { 0.0f, -0.0f }, { -0.0f, -0.0f }, 0.0f, 0.0f, 0.0f },
        { "overFullScale", { 3.0f, -2.0f }, { 0.5f, -1.5f }, 0.0f, 3.0f, 1.5f },
        { "overflowsFloat", { 3.0e38f, 0.0f }, { 0.0f, -3.0e38f }, 24.0f, inf, inf },
    };
    for (const auto& c : cases)
    {
        // A new chain for each case, so its gain starts on the target and the first sample already
        // has the full level.
        auto chain = preparedChain();
        StereoChainParams params;
        params.gainDb = c.gainDb;
        const auto output = run (chain, { c.left, c.right }, params);
        EXPECT_EQ (chain.blockPeakLeft, c.peakLeft) << c.name;
        EXPECT_EQ (chain.blockPeakRight, c.peakRight) << c.name;
        EXPECT_EQ (chain.blockPeakLeft, largestMagnitude (output.left)) << c.name;
    }

    auto chain = preparedChain();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN sits between ordinary samples on purpose: a plain running maximum would skip it and
    // report 0.5, hiding that the block's level is unknown.
    run (chain, { { 0.5f, nan, 0.25f }, { 0.5f, 0.25f, 0.125f } }, {});
    // The input NaN reaches both outputs through the mid signal.
    EXPECT_TRUE (std::isnan (chain.blockPeakLeft));
    EXPECT_TRUE (std::isnan (chain.blockPeakRight));

    // The next block, with the memories cleared again, has a known peak.
    run (chain, randomStereo (64, 8), {});
    // The peak belongs to one block only, so an unknown one must not stick to the blocks after it.
    EXPECT_FALSE (std::isnan (chain.blockPeakLeft));
}
