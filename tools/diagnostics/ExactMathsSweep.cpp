// Runs the exact maths over every input of the domains the plug-in uses and reports, for each:
// how many results were not proven correctly rounded (the functions' own rounding check; none
// should be), and how many differ from this system's C library, by how many ulps at most.
//   zunbel_maths_sweep [log10|decibels|power|bass|averaging]...   (none: all of them)
// The whole run takes a few minutes on one core; the C library's results are what the plug-in
// computed before the exact maths.

#include "ChainMaths.h"
#include "maths/ExactDecibels.h"
#include "maths/ExactExp.h"
#include "maths/ExactLog10.h"
#include "maths/ExactPowerOfTen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    std::int64_t orderedBits (double x)
    {
        std::int64_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b < 0 ? std::numeric_limits<std::int64_t>::min() - b : b;
    }

    std::int64_t orderedBits (float x)
    {
        std::int32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b < 0 ? (std::int64_t) std::numeric_limits<std::int32_t>::min() - b : b;
    }

    bool same (double a, double b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }
    bool same (float a, float b)   { return std::memcmp (&a, &b, sizeof (a)) == 0; }

    struct Tally
    {
        std::uint64_t inputs = 0, uncertain = 0, differ = 0;
        std::int64_t largestUlps = 0;
        double firstDifferent = 0.0;

        template <typename Number>
        void add (double input, Number exact, Number library, bool certain)
        {
            ++inputs;
            uncertain += certain ? 0 : 1;
            if (! same (exact, library) && ! (std::isnan (exact) && std::isnan (library)))
            {
                if (differ++ == 0)
                    firstDifferent = input;
                const std::int64_t ulps = orderedBits (exact) - orderedBits (library);
                largestUlps = std::max (largestUlps, ulps < 0 ? -ulps : ulps);
            }
        }

        void print (const char* what, double seconds) const
        {
            std::printf ("%s: %llu inputs, %llu not proven, %llu differ from the C library (%.3g %%, largest %lld ulp%s%a); %.0f s\n",
                         what, (unsigned long long) inputs, (unsigned long long) uncertain, (unsigned long long) differ,
                         100.0 * (double) differ / (double) std::max<std::uint64_t> (1, inputs), (long long) largestUlps,
                         differ > 0 ? ", first at " : "", differ > 0 ? firstDifferent : 0.0, seconds);
            std::fflush (stdout);
        }
    };

    float nextUp (float x) { return std::nextafter (x, std::numeric_limits<float>::infinity()); }

    // Every float from first to last.
    template <typename Visit>
    void everyFloat (float first, float last, Visit&& visit)
    {
        for (float x = first;; x = nextUp (x))
        {
            visit (x);
            if (! (x < last))
                break;
        }
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    const double usualRates[] { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };

    // log10 over every positive finite float.
    void log10Sweep()
    {
        const auto start = std::chrono::steady_clock::now();
        Tally all;
        everyFloat (std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), [&] (float x)
        {
            const auto exact = ExactMaths::log10Checked (x);
            all.add (x, exact.value, std::log10 (x), exact.certain);
        });
        all.print ("log10, every positive float", secondsSince (start));
    }

    // The published peak level over every float magnitude above the floor's reach (below 1e-5
    // every level is the -100 dB floor), against the framework's formula on the C library.
    void decibelsSweep()
    {
        const auto start = std::chrono::steady_clock::now();
        Tally levels;
        everyFloat (9.0e-6f, std::numeric_limits<float>::max(), [&] (float x)
        {
            const float library = std::max (-100.0f, std::log10 (x) * 20.0f);
            levels.add (x, ExactDecibels::fromGain (x), library, true);
        });
        levels.print ("peak level in dB, every float from 9e-6 up", secondsSince (start));
    }

    // 10^y over every float whose power is a normal float, and the gain over every float in dB
    // from -24 to +24.
    void powerSweep()
    {
        auto start = std::chrono::steady_clock::now();
        Tally all;
        everyFloat (-37.9297791f, 38.5318394f, [&] (float y)
        {
            const auto exact = ExactMaths::powerOfTenChecked (y);
            all.add (y, exact.value, std::pow (10.0f, y), exact.certain);
        });
        all.print ("10^y, every float y with a normal result", secondsSince (start));

        start = std::chrono::steady_clock::now();
        Tally gains;
        everyFloat (-24.0f, 24.0f, [&] (float db)
        {
            gains.add (db, ChainMaths::gainFromDecibels (db), std::pow (10.0f, db / 20.0f), true);
        });
        gains.print ("gain, every float from -24 to +24 dB", secondsSince (start));
    }

    // The bass-mono coefficient over every float corner from 20 to 1000 Hz at the usual rates.
    void bassSweep()
    {
        const auto start = std::chrono::steady_clock::now();
        Tally all;
        for (double rate : usualRates)
            everyFloat (20.0f, 1000.0f, [&] (float hz)
            {
                const double x = (double) hz * -6.28318530717958 / rate;
                const auto exact = ExactMaths::expChecked (x);
                all.add (x, exact.value, std::exp (x), exact.certain);
            });
        all.print ("bass-mono coefficient, every float corner from 20 to 1000 Hz at 13 rates", secondsSince (start));
    }

    // The averaging constant at every whole rate from 1001 Hz to 1 MHz.
    void averagingSweep()
    {
        const auto start = std::chrono::steady_clock::now();
        Tally all;
        for (int rate = 1001; rate <= 1000000; ++rate)
        {
            const double x = -1.0 / ((double) rate * 0.3);
            const auto exact = ExactMaths::expChecked (x);
            all.add (x, exact.value, std::exp (x), exact.certain);
        }
        all.print ("averaging constant, every whole rate from 1001 Hz to 1 MHz", secondsSince (start));
    }
}

int main (int argc, char** argv)
{
    std::vector<std::string> wanted (argv + 1, argv + argc);
    const auto wants = [&] (const char* name)
    {
        return wanted.empty() || std::find (wanted.begin(), wanted.end(), name) != wanted.end();
    };
    if (wants ("averaging")) averagingSweep();
    if (wants ("bass"))      bassSweep();
    if (wants ("power"))     powerSweep();
    if (wants ("log10"))     log10Sweep();
    if (wants ("decibels"))  decibelsSweep();
    return 0;
}
