// The exact maths against results worked out with 300-bit arithmetic (ExpectedBits.h, written by
// make_expected_bits.py), and the chain's maths against the values released so far.

#include "ExpectedBits.h"

#include "ChainMaths.h"
#include "maths/ExactDecibels.h"
#include "maths/ExactExp.h"
#include "maths/ExactLog10.h"
#include "maths/ExactPowerOfTen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace
{
    // memcpy reads the bit pattern without the undefined behaviour of a pointer cast. Comparing
    // bits instead of values also tells -0 from 0, which == does not.
    std::uint64_t bitsOf (double x) { std::uint64_t b; std::memcpy (&b, &x, sizeof (b)); return b; }
    std::uint32_t bitsOf (float x)  { std::uint32_t b; std::memcpy (&b, &x, sizeof (b)); return b; }
    double doubleOf (std::uint64_t b) { double x; std::memcpy (&x, &b, sizeof (x)); return x; }
    float floatOf (std::uint32_t b)   { float x; std::memcpy (&x, &b, sizeof (x)); return x; }

    // Hexadecimal output is exact, so two numbers that differ in the last bit look different in a
    // message. Floats widen to double without change, so this serves them too.
    std::string hex (double x) { std::ostringstream s; s << std::hexfloat << x; return s.str(); }

    // Counts the mismatches of a whole table and names the first few, so one failure shows how
    // widespread it is.
    struct Mismatches
    {
        int count = 0;
        std::string first;

        void add (const std::string& what)
        {
            // The count runs on after the text stops growing: 20 mismatches give a count of 20 and
            // five lines.
            if (count++ < 5)
                first += "\n  " + what;
        }
    };

    // The exponent of the bass-mono coefficient exactly as the chain forms it.
    double bassArgument (int hz, double rate)
    {
        // The clamp, the constant as written and the order of multiplying before dividing all
        // belong to the expected values, because another order can change the last bit of the
        // argument. For 100 Hz at 48000 the result is about -0.01309.
        return std::clamp ((double) (float) hz, 20.0, 1000.0) * -6.28318530717958 / rate;
    }

    // A gain step as the parameter snaps it: start plus interval times a whole number, in float.
    float gainStep (int n) { return -24.0f + 0.1f * (float) n; }

    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr float inff = std::numeric_limits<float>::infinity();
}

TEST (ExactMaths, ExpOfEveryBassCornerAndAveragingTimeAtTheUsualRatesIsCorrectlyRounded)
{
    Mismatches wrong;
    for (size_t r = 0; r < std::size (expected_bits::usualRates); ++r)
    {
        const double rate = expected_bits::usualRates[r];
        for (int hz = 20; hz <= 1000; ++hz)
        {
            const auto result = ExactMaths::expChecked (bassArgument (hz, rate));
            // Rows follow usualRates and columns start at 20 Hz, so 20 Hz reads column 0 and 1000
            // Hz column 980.
            const auto expected = expected_bits::bassCoefficient[r][hz - 20];
            // The right bits are not enough: a result that comes back without the certain flag
            // counts as a mismatch too.
            if (bitsOf (result.value) != expected || ! result.certain)
                wrong.add (std::to_string (hz) + " Hz at " + std::to_string ((int) rate) + " Hz: " + hex (result.value)
                           + " (expected " + hex (doubleOf (expected)) + ")" + (result.certain ? "" : ", uncertain"));
        }
    }
    for (const auto& c : expected_bits::averaging)
    {
        // The argument is -1 divided by the number of samples in 0.3 seconds, which is 14400 at
        // 48000 Hz.
        const auto result = ExactMaths::expChecked (-1.0 / (c.rate * 0.3));
        if (bitsOf (result.value) != c.bits || ! result.certain)
            wrong.add ("averaging at " + std::to_string (c.rate) + " Hz: " + hex (result.value));
    }
    EXPECT_EQ (wrong.count, 0) << wrong.first;
}

TEST (ExactMaths, ExpIsCorrectlyRoundedOverItsWholeRange)
{
    Mismatches wrong;
    for (const auto& c : expected_bits::exps)
    {
        // Arguments are stored as bit patterns as well, so no decimal text gets rounded on its way
        // into the function.
        const auto result = ExactMaths::expChecked (doubleOf (c.argument));
        if (bitsOf (result.value) != c.bits || ! result.certain)
            wrong.add ("e^" + hex (doubleOf (c.argument)) + " = " + hex (result.value) + ", expected " + hex (doubleOf (c.bits)));
    }
    EXPECT_EQ (wrong.count, 0) << wrong.first;
}

TEST (ExactMaths, ExpAtTheEdgesOfItsRange)
{
    // The last arguments whose results are still finite and still normal. The nextafter rows below
    // go one double further and expect infinity and 0.
    const double largestFinite = 0x1.62e42fefa39efp+9, smallestNormal = -0x1.6232bdd7abcd2p+9;
    // Doubles just below 1 lie 2^-53 apart, half the spacing just above it. That is why -0x1p-53
    // reaches the next lower double while -0x1p-54 falls back to 1.
    const struct { double x, expected; } cases[] {
        { 0.0, 1.0 },
        { -0.0, 1.0 },
        { 0x1p-53, 1.0 + 0x1p-52 },     // just above halfway between 1 and the next double: up
        { -0x1p-54, 1.0 },              // just above halfway below 1: stays 1
        { -0x1p-53, 1.0 - 0x1p-53 },
        { 1e-300, 1.0 },
        { 1.0, 0x1.5bf0a8b145769p+1 },
        { std::nextafter (largestFinite, inf), inf },
        { inf, inf },
        { std::nextafter (smallestNormal, -inf), 0.0 },   // would be subnormal: flushed, as on the audio thread
        { -inf, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (ExactMaths::exp (c.x)), bitsOf (c.expected)) << hex (c.x) << " gave " << hex (ExactMaths::exp (c.x));

    // At the two limits the results are only bracketed: finite and within a few hundred steps of
    // the largest double, then normal and equally close to the smallest normal one.
    EXPECT_LE (ExactMaths::exp (largestFinite), std::numeric_limits<double>::max());
    EXPECT_GT (ExactMaths::exp (largestFinite), 0x1.fffffffffff00p+1023);
    EXPECT_GE (ExactMaths::exp (smallestNormal), std::numeric_limits<double>::min());
    EXPECT_LT (ExactMaths::exp (smallestNormal), 0x1.0000000000100p-1022);
    EXPECT_TRUE (std::isnan (ExactMaths::exp (std::numeric_limits<double>::quiet_NaN())));
}

TEST (ExactMaths, GainOfEveryStepAndPowerOfTenOverItsWholeRangeAreCorrectlyRounded)
{
    Mismatches wrong;
    // Step 0 is -24 dB, step 240 is 0 dB and step 480 is +24 dB. The same n indexes the table of
    // expected gains.
    for (int n = 0; n <= 480; ++n)
    {
        const float gain = ExactDecibels::toGain (gainStep (n));
        if (bitsOf (gain) != expected_bits::gainStep[n])
            wrong.add (hex (gainStep (n)) + " dB gave " + hex (gain) + ", expected " + hex (floatOf (expected_bits::gainStep[n])));
    }
    // Here the function gets the exponent itself and not decibels: a gain of -20 dB corresponds to
    // 10^-1.
    for (const auto& c : expected_bits::powersOfTen)
    {
        const auto result = ExactMaths::powerOfTenChecked (floatOf (c.argument));
        if (bitsOf (result.value) != c.bits || ! result.certain)
            wrong.add ("10^" + hex (floatOf (c.argument)) + " = " + hex (result.value) + ", expected " + hex (floatOf (c.bits)));
    }
    EXPECT_EQ (wrong.count, 0) << wrong.first;
}

TEST (ExactMaths, PowerOfTenAtTheEdgesOfItsRange)
{
    // The limits come as pairs one float apart. At about 38.53 the result is still finite and the
    // next float up gives infinity; at about -37.93 it is still normal and the next float down
    // gives 0.
    const struct { float y, expected; } cases[] {
        { 0.0f, 1.0f }, { -0.0f, 1.0f }, { 1.0f, 10.0f }, { 2.0f, 100.0f }, { 10.0f, 1e10f }, { -1.0f, 0.1f },
        { 0x1.344134p+5f, 0x1.ffff66p+127f }, { 0x1.344136p+5f, inff }, { inff, inff },
        { -0x1.2f7030p+5f, 0x1.00001p-126f }, { -0x1.2f7032p+5f, 0.0f },   // below the smallest normal float: flushed
        { -inff, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (ExactMaths::powerOfTen (c.y)), bitsOf (c.expected)) << hex (c.y) << " gave " << hex (ExactMaths::powerOfTen (c.y));
    EXPECT_TRUE (std::isnan (ExactMaths::powerOfTen (std::numeric_limits<float>::quiet_NaN())));
}

TEST (ExactMaths, Log10IsCorrectlyRoundedOverItsWholeRange)
{
    Mismatches wrong;
    for (const auto& c : expected_bits::logarithms)
    {
        const auto result = ExactMaths::log10Checked (floatOf (c.argument));
        if (bitsOf (result.value) != c.bits || ! result.certain)
            wrong.add ("log10 " + hex (floatOf (c.argument)) + " = " + hex (result.value) + ", expected " + hex (floatOf (c.bits)));
    }
    EXPECT_EQ (wrong.count, 0) << wrong.first;
}

TEST (ExactMaths, Log10AtTheEdgesOfItsRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Subnormal arguments are not flushed here, unlike subnormal results of exp and powerOfTen:
    // denorm_min gives about -44.85. Zero of either sign gives minus infinity.
    const struct { float x, expected; } cases[] {
        { 1.0f, 0.0f }, { 10.0f, 1.0f }, { 1e10f, 10.0f }, { 0.1f, -1.0f },
        { std::numeric_limits<float>::max(), 38.5318413f },
        { std::numeric_limits<float>::min(), -37.9297791f },
        { std::numeric_limits<float>::denorm_min(), -44.8534698f },
        { 0.0f, -inff }, { -0.0f, -inff }, { inff, inff },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (ExactMaths::log10 (c.x)), bitsOf (c.expected)) << hex (c.x) << " gave " << hex (ExactMaths::log10 (c.x));
    // NaN has many bit patterns and is not equal to itself, so these cases are tested with isnan
    // and kept out of the table.
    for (float x : { -1.0f, -inff, nan })
        EXPECT_TRUE (std::isnan (ExactMaths::log10 (x))) << x;
}

TEST (ExactDecibels, PeakLevelIsTheFloatLogarithmTimesTwentyWithTheSilenceFloor)
{
    Mismatches wrong;
    for (const auto& c : expected_bits::decibels)
    {
        const float level = ExactDecibels::fromGain (floatOf (c.argument));
        if (bitsOf (level) != c.bits)
            wrong.add (hex (floatOf (c.argument)) + " gave " + hex (level) + " dB, expected " + hex (floatOf (c.bits)));
    }
    EXPECT_EQ (wrong.count, 0) << wrong.first;

    // The floor takes in more than zero. The smallest subnormal would come to 20 * -44.85, about
    // -897 dB, and negative or NaN input has no level at all; each of them reads -100.
    for (float silent : { 0.0f, -0.0f, -0.5f, -inff, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() })
        EXPECT_EQ (ExactDecibels::fromGain (silent), -100.0f) << silent;
    EXPECT_EQ (ExactDecibels::fromGain (inff), inff);
    EXPECT_EQ (ExactDecibels::fromGain (1.0f), 0.0f);
}

// Everything a host can set, at the usual sample rates, gives the coefficient the plug-in has
// always computed: the correctly rounded one, except at four settings where the C library of the
// Linux releases so far (glibc 2.36 on x86-64) rounded the other way.
TEST (ChainMaths, GivesTheReleasedCoefficientForEverySettingAHostCanReach)
{
    // These entries replace the correctly rounded value for the same rate and corner in the loop
    // below. They must not be aligned with the table, since the difference is what they record.
    const struct { double rate; int hz; std::uint64_t bits; } releasedBass[] {
        { 11025.0, 326, 0x3fea930a343224a8ULL },
        { 22050.0, 311, 0x3fed494373a257f5ULL },
        { 48000.0, 229, 0x3fef0e14934edf4fULL },
    };
    // Step 217 is -24 + 21.7 dB.
    const struct { int step; std::uint32_t bits; } releasedGain[] { { 217, 0x3f4471cfu } };   // -2.3 dB

    Mismatches wrong;
    for (size_t r = 0; r < std::size (expected_bits::usualRates); ++r)
    {
        const double rate = expected_bits::usualRates[r];
        for (int hz = 40; hz <= 400; ++hz)
        {
            // The table starts at 20 Hz although this loop starts at 40, so the first corner reads
            // column 20.
            auto expected = expected_bits::bassCoefficient[r][hz - 20];
            for (const auto& released : releasedBass)
                if (released.rate == rate && released.hz == hz)
                    expected = released.bits;
            const double value = ChainMaths::exp (bassArgument (hz, rate));
            if (bitsOf (value) != expected)
                wrong.add (std::to_string (hz) + " Hz at " + std::to_string ((int) rate) + " Hz: " + hex (value) + ", released " + hex (doubleOf (expected)));
        }
        const double k = ChainMaths::exp (-1.0 / (rate * 0.3));
        // Relies on averaging beginning with the usual rates in the same order as usualRates. The
        // earlier test does not, as it takes the rate from the entry itself.
        if (bitsOf (k) != expected_bits::averaging[r].bits)
            wrong.add ("averaging at " + std::to_string ((int) rate) + " Hz: " + hex (k));
    }
    for (int n = 0; n <= 480; ++n)
    {
        auto expected = expected_bits::gainStep[n];
        for (const auto& released : releasedGain)
            if (released.step == n)
                expected = released.bits;
        // Goes through ChainMaths and expects the released bits at step 217, whereas
        // ExactDecibels::toGain is held to the correctly rounded value at that same step. The two
        // functions therefore cannot simply be swapped for one another.
        const float gain = ChainMaths::gainFromDecibels (gainStep (n));
        if (bitsOf (gain) != expected)
            wrong.add (hex (gainStep (n)) + " dB: " + hex (gain) + ", released " + hex (floatOf (expected)));
    }
    EXPECT_EQ (wrong.count, 0) << wrong.first;
}
