/*
 * Synthesises repeatable test audio from oscillators, noise and delay lines. makeMix builds six
 * stereo stems, lets the caller's function alter them, then sums them with a gain each and scales
 * the result to a chosen peak. The kick, the hats and the two guitars draw in that order from one
 * seeded generator, so an added, dropped or moved draw changes the parts after it. Separate from
 * that path are a filter that takes the low part of a channel without shifting its phase, and a
 * square-wave voice whose right side runs a few samples late.
 */
#include "MixFixtures.h"

#include <cmath>

namespace mix_fixtures
{
    namespace
    {
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        constexpr double beatSeconds = 0.5;   // 120 beats a minute

        // Rounds to the nearest sample instead of cutting off: 0.008 s would be 384 samples at 48
        // kHz.
        int samplesOf (double seconds) { return (int) std::lround (seconds * rate); }

        // A mono source placed in the image with a gain for each side.
        void place (juce::AudioBuffer<float>& stereo, const std::vector<float>& mono, float leftGain, float rightGain)
        {
            // Adds to what the buffer holds, which lets two guitars share a stem. The buffer must
            // therefore be cleared first, and mono must be at least as long.
            for (int i = 0; i < stereo.getNumSamples(); ++i)
            {
                stereo.addSample (0, i, mono[(size_t) i] * leftGain);
                stereo.addSample (1, i, mono[(size_t) i] * rightGain);
            }
        }

        std::vector<float> kickTrack (int length, juce::Random& random)
        {
            std::vector<float> out ((size_t) length, 0.0f);
            // One hit a beat. A hit lasts 0.4 s of the 0.5 s beat, so hits do not overlap, and the
            // inner loop's second condition cuts off a hit that would run past the end.
            for (int start = 0; start < length; start += samplesOf (beatSeconds))
            {
                // Starting from zero at each hit makes every sweep begin at the same point of the
                // wave.
                double phase = 0.0;
                for (int i = 0; i < samplesOf (0.4) && start + i < length; ++i)
                {
                    const auto t = i / rate;
                    // The pitch drops from 48 + 110 = 158 Hz towards 48 Hz with a time constant of
                    // 30 ms. Adding up the phase step by step keeps the wave continuous while the
                    // frequency changes.
                    phase += twoPi * (48.0 + 110.0 * std::exp (-t / 0.03)) / rate;
                    // Noise within 0.15 either way, for the first 2 ms only. The generator is not
                    // drawn from after that.
                    const auto click = t < 0.002 ? (random.nextFloat() - 0.5f) * 0.3f : 0.0f;
                    out[(size_t) (start + i)] += (float) (std::sin (phase) * std::exp (-t / 0.3)) + click;
                }
            }
            return out;
        }

        std::vector<float> bassTrack (int length)
        {
            // One note a beat, so the line repeats every four beats, or two seconds.
            const double notes[] { 55.0, 55.0, 41.2, 49.0 };
            std::vector<float> out ((size_t) length, 0.0f);
            // The coefficient of a one-pole low-pass at 400 Hz, about 0.051 at 48 kHz; it dulls
            // the upper harmonics.
            const auto smoothing = 1.0 - std::exp (-twoPi * 400.0 / rate);
            double phase = 0.0, smoothed = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const auto beat = (int) (i / rate / beatSeconds);
                const auto inNote = std::fmod (i / rate, beatSeconds);
                const auto hz = notes[beat % 4];
                phase += twoPi * hz / rate;
                double saw = 0.0;
                // Six harmonics at 1/h approximate a sawtooth without aliasing: for the 55 Hz note
                // the highest is 330 Hz.
                for (int h = 1; h <= 6; ++h)
                    saw += std::sin (phase * h) / h;
                // A 5 ms rise, a decay towards 0.7 and a fall to zero over the last 10 ms. The
                // note is silent where the pitch changes, so the change makes no click.
                const auto envelope = std::min (1.0, inNote / 0.005) * (0.7 + 0.3 * std::exp (-inNote / 0.1))
                                    * std::min (1.0, (beatSeconds - inNote) / 0.01);
                smoothed += smoothing * (saw * envelope - smoothed);
                out[(size_t) i] = (float) smoothed;
            }
            return out;
        }

        // A two-pole resonator, the way a vocal tract's formants colour a voice.
        struct Resonator
        {
            double a1 = 0.0, a2 = 0.0, gain = 0.0, y1 = 0.0, y2 = 0.0;

            // Sets the coefficients and leaves y1 and y2 alone, so a resonator can be retuned
            // while it sounds.
            void tune (double hz, double bandwidth)
            {
                // The pole radius: a positive bandwidth keeps it below 1, which makes the ringing
                // die away, and a narrower band brings it closer to 1.
                const auto r = std::exp (-juce::MathConstants<double>::pi * bandwidth / rate);
                a1 = 2.0 * r * std::cos (twoPi * hz / rate);
                a2 = r * r;
                // Lowers the input as the resonance gets narrower, which offsets its stronger
                // build-up.
                gain = 1.0 - r;
            }

            double process (double x)
            {
                const auto y = gain * x + a1 * y1 - a2 * y2;
                // y2 has to take the old y1 before y1 is overwritten.
                y2 = y1;
                y1 = y;
                return y;
            }
        };

        std::vector<float> vocalTrack (int length)
        {
            struct Vowel { double f1, f2, f3, pitch; };
            // Three formant frequencies and a pitch per entry. Each entry lasts two seconds, so
            // the phrase repeats after eight.
            const Vowel phrase[] { { 730, 1090, 2440, 220 }, { 530, 1840, 2480, 247 }, { 570, 840, 2410, 196 }, { 730, 1090, 2440, 262 } };
            std::vector<float> out ((size_t) length, 0.0f);
            Resonator formants[3];
            double phase = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const auto t = i / rate;
                const auto index = (int) (t / 2.0) % 4;
                const auto inPhrase = std::fmod (t, 2.0);
                const auto& vowel = phrase[index];
                // Retunes once in 256 samples to save work. A new vowel can be picked up as much
                // as 255 samples late, which falls where the envelope is only starting to rise
                // from zero.
                if (i % 256 == 0)
                {
                    formants[0].tune (vowel.f1, 80.0);
                    formants[1].tune (vowel.f2, 90.0);
                    formants[2].tune (vowel.f3, 120.0);
                }
                // Vibrato of 1.5 % at 5.5 Hz: a pitch of 220 Hz moves between 216.7 and 223.3 Hz.
                const auto pitch = vowel.pitch * (1.0 + 0.015 * std::sin (twoPi * 5.5 * t));
                // Here the phase counts cycles, not radians, and is wrapped to 0..1 so that the
                // sawtooth can be read straight from it.
                phase += pitch / rate;
                phase -= std::floor (phase);
                const auto pulse = 1.0 - 2.0 * phase;   // a sawtooth glottal source
                // The voice sounds for 1.5 s of every two, with a 50 ms fade in and an 80 ms fade
                // out, and rests for the remaining half second.
                const auto envelope = inPhrase < 1.5 ? std::min (1.0, inPhrase / 0.05) * std::min (1.0, (1.5 - inPhrase) / 0.08) : 0.0;
                double voice = 0.0;
                // The formants run side by side on the same source and are summed. They go on
                // being processed during the rests, so their ringing fades out naturally.
                for (auto& formant : formants)
                    voice += formant.process (pulse * envelope);
                out[(size_t) i] = (float) (voice * 3.0);
            }
            return out;
        }

        std::vector<float> hatsTrack (int length, juce::Random& random)
        {
            std::vector<float> out ((size_t) length, 0.0f);
            const auto a = std::exp (-twoPi * 7000.0 / rate);
            double low1 = 0.0, low2 = 0.0;
            for (int i = 0; i < length; ++i)
            {
                // Time since the last half-beat step, 0.25 s long. Every fourth step is an open
                // hat, whose decay constant is 150 ms instead of 35 ms.
                const auto inStep = std::fmod (i / rate, beatSeconds / 2.0);
                const auto open = ((int) (i / rate / (beatSeconds / 2.0))) % 4 == 3;
                const auto envelope = std::exp (-inStep / (open ? 0.15 : 0.035));
                const auto noise = (double) random.nextFloat() - 0.5;
                // A one-pole low-pass whose output is subtracted from its input leaves the highs.
                // Doing it twice makes the cut below 7 kHz steeper.
                low1 = a * low1 + (1.0 - a) * noise;
                const auto high1 = noise - low1;
                low2 = a * low2 + (1.0 - a) * high1;
                out[(size_t) i] = (float) ((high1 - low2) * envelope * 2.0);
            }
            return out;
        }

        // Plucked strings (Karplus-Strong), a chord strummed every second.
        std::vector<float> guitarTrack (int length, juce::Random& random, double lateness)
        {
            const double chord[] { 82.41, 123.47, 164.81, 196.0, 246.94, 329.63 };
            std::vector<float> out ((size_t) length, 0.0f);
            for (int string = 0; string < 6; ++string)
            {
                // The length of the delay line sets the pitch, and whole samples shift it
                // slightly: at 48 kHz, 82.41 Hz needs 582.45, rounded to 582, which gives 82.47
                // Hz. The minimum of 2 keeps two distinct neighbours to average.
                const auto period = std::max (2, (int) std::lround (rate / chord[string]));
                std::vector<double> line ((size_t) period, 0.0);
                size_t at = 0;
                for (int i = 0; i < length; ++i)
                {
                    // Zero at the sample where this string is plucked, once a second. The strings
                    // follow one another by 8 ms, so the sixth starts 40 ms after the first.
                    const auto strum = (i - samplesOf (lateness + 0.008 * string)) % samplesOf (1.0);
                    // A pluck replaces the whole delay line with fresh noise. Until the string's
                    // first pluck the line holds zeros and is silent.
                    if (i >= samplesOf (lateness + 0.008 * string) && strum == 0)
                        for (auto& value : line)
                            value = (double) random.nextFloat() - 0.5;
                    const auto next = (at + 1) % line.size();
                    const auto value = line[at];
                    // Averages two neighbours and loses 0.3 % a pass (2 * 0.4985 = 0.997). The
                    // averaging takes the high harmonics away first, as on a real string.
                    line[at] = 0.4985 * (value + line[next]);
                    at = next;
                    out[(size_t) i] += (float) value;
                }
            }
            return out;
        }

        // Two one-pole high-pass sections, as a mix takes the rumble out of guitars and sends.
        void highPass (std::vector<float>& samples, double hz)
        {
            const auto a = std::exp (-twoPi * hz / rate);
            // The second pass filters the result of the first in place, and its low-pass state
            // starts again from zero.
            for (int pass = 0; pass < 2; ++pass)
            {
                double low = 0.0;
                for (auto& sample : samples)
                {
                    low = a * low + (1.0 - a) * sample;
                    sample = (float) (sample - low);
                }
            }
        }

        // Subtracts each channel's own mean. The max keeps an empty stem from dividing by zero.
        void removeOffset (juce::AudioBuffer<float>& stem)
        {
            for (int channel = 0; channel < stem.getNumChannels(); ++channel)
            {
                double sum = 0.0;
                for (int i = 0; i < stem.getNumSamples(); ++i)
                    sum += stem.getSample (channel, i);
                const auto mean = (float) (sum / std::max (1, stem.getNumSamples()));
                for (int i = 0; i < stem.getNumSamples(); ++i)
                    stem.addSample (channel, i, -mean);
            }
        }

        // A Schroeder reverb: four feedback combs and two all-passes a side, with other delays
        // on each side, so the two sides are alike in colour and unlike in detail.
        std::vector<float> reverbSide (const std::vector<float>& send, const int (&combs)[4], const int (&allPasses)[2])
        {
            std::vector<float> out (send.size(), 0.0f);
            // The combs run in parallel: each one reads the same send and adds a quarter of its
            // output.
            for (const auto delay : combs)
            {
                std::vector<double> line ((size_t) delay, 0.0);
                size_t at = 0;
                for (size_t i = 0; i < send.size(); ++i)
                {
                    // Reading before writing at the same place makes the delay exactly the line's
                    // length. With 0.82 fed back, an echo is about 60 dB down after 35 rounds. No
                    // direct sound goes through, only echoes.
                    const auto y = line[at];
                    line[at] = send[i] + 0.82 * y;
                    at = (at + 1) % line.size();
                    out[i] += (float) (y * 0.25);
                }
            }
            for (const auto delay : allPasses)
            {
                std::vector<double> line ((size_t) delay, 0.0);
                size_t at = 0;
                for (auto& sample : out)
                {
                    const auto delayed = line[at];
                    const auto input = (double) sample;
                    line[at] = input + 0.5 * delayed;
                    sample = (float) (delayed - 0.5 * input);
                    at = (at + 1) % line.size();
                }
            }
            return out;
        }

        struct Biquad
        {
            // The coefficients are already divided by a0. Those set by lowPass fill the first five
            // members, and the four history values keep their zero defaults.
            double b0, b1, b2, a1, a2, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

            static Biquad lowPass (double hz)
            {
                // The divisor uses a Q of sqrt (0.5), the Butterworth response: flat below the
                // corner and 3 dB down at it.
                const auto w = twoPi * hz / rate, alpha = std::sin (w) / (2.0 * std::sqrt (0.5)), c = std::cos (w);
                const auto a0 = 1.0 + alpha;
                return { (1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
            }

            double process (double x)
            {
                const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1; x1 = x; y2 = y1; y1 = y;
                return y;
            }
        };
    }

    Stems makeStems (double seconds, unsigned seed, float guitarSpread)
    {
        const auto length = samplesOf (seconds);
        juce::Random random ((juce::int64) seed);
        Stems stems;
        for (auto* stem : { &stems.kick, &stems.bass, &stems.vocal, &stems.hats, &stems.guitars, &stems.reverb })
        {
            // The cleared buffer matters because place adds to its contents.
            stem->setSize (2, length);
            stem->clear();
        }

        const auto kick = kickTrack (length, random), bass = bassTrack (length), vocal = vocalTrack (length);
        // Drawn after the kick's noise and before the guitars'. Moving this line changes the audio
        // that a given seed produces.
        const auto hats = hatsTrack (length, random);
        // Two separate performances, the right one 13 ms late and with its own noise, so the sides
        // differ even though the chord is the same.
        auto guitarLeft = guitarTrack (length, random, 0.0), guitarRight = guitarTrack (length, random, 0.013);
        highPass (guitarLeft, 110.0);
        highPass (guitarRight, 110.0);
        place (stems.kick, kick, 1.0f, 1.0f);
        place (stems.bass, bass, 1.0f, 1.0f);
        place (stems.vocal, vocal, 1.0f, 1.0f);
        // Slightly right of centre: 0.8 puts the left side about 1.9 dB lower.
        place (stems.hats, hats, 0.8f, 1.0f);
        // The spread sets how much of each guitar reaches the other side: at 0 both are in the
        // centre, at 1 each is on its own side only, and at 0.25 the far side gets 0.75.
        place (stems.guitars, guitarLeft, 1.0f, 1.0f - guitarSpread);
        place (stems.guitars, guitarRight, 1.0f - guitarSpread, 1.0f);

        // The reverb is fed from the vocal, guitars and hats; kick and bass stay dry. The send is
        // mono, so the stereo difference comes from the delay lengths alone.
        std::vector<float> send ((size_t) length);
        for (int i = 0; i < length; ++i)
            send[(size_t) i] = vocal[(size_t) i] * 0.5f + (guitarLeft[(size_t) i] + guitarRight[(size_t) i]) * 0.15f + hats[(size_t) i] * 0.2f;
        highPass (send, 150.0);
        const int combsLeft[] { 1697, 1763, 1625, 1550 }, combsRight[] { 1392, 1478, 1295, 1217 };
        const int allPassesLeft[] { 245, 606 }, allPassesRight[] { 372, 481 };
        const auto left = reverbSide (send, combsLeft, allPassesLeft), right = reverbSide (send, combsRight, allPassesRight);
        for (int i = 0; i < length; ++i)
        {
            stems.reverb.setSample (0, i, left[(size_t) i]);
            stems.reverb.setSample (1, i, right[(size_t) i]);
        }
        // Last, so that it covers the finished stems. An offset that a caller's fault adds later
        // is not removed.
        for (auto* stem : { &stems.kick, &stems.bass, &stems.vocal, &stems.hats, &stems.guitars, &stems.reverb })
            removeOffset (*stem);
        return stems;
    }

    juce::AudioBuffer<float> mix (const Stems& stems, const Balance& balance, double peakDbfs)
    {
        // The kick sets the length for all, so a fault that resizes stems must leave none of the
        // others shorter than the kick, and each needs two channels.
        juce::AudioBuffer<float> out (2, stems.kick.getNumSamples());
        out.clear();
        for (const auto& [stem, gain] : { std::pair { &stems.kick, balance.kick }, { &stems.bass, balance.bass },
                                          { &stems.vocal, balance.vocal }, { &stems.hats, balance.hats },
                                          { &stems.guitars, balance.guitars }, { &stems.reverb, balance.reverb } })
            for (int channel = 0; channel < 2; ++channel)
                out.addFrom (channel, 0, *stem, channel, 0, out.getNumSamples(), gain);

        // The highest magnitude over both channels. One gain is then applied to both, which keeps
        // their balance; a target of -6 dBFS, for example, is a peak of about 0.501.
        const auto peak = out.getMagnitude (0, out.getNumSamples());
        // Silence has no peak to scale by, so it is returned as it is instead of being divided by
        // zero.
        if (peak > 0.0f)
            out.applyGain ((float) (std::pow (10.0, peakDbfs / 20.0) / peak));
        return out;
    }

    juce::AudioBuffer<float> makeMix (double seconds, unsigned seed, const Balance& balance,
                                      const std::function<void (Stems&)>& fault, double peakDbfs)
    {
        auto stems = makeStems (seconds, seed, balance.guitarSpread);
        // An empty function means no fault. The spread has already gone into the stems by now,
        // while the gains and the peak scaling come afterwards, so a fault also affects the final
        // level.
        if (fault)
            fault (stems);
        return mix (stems, balance, peakDbfs);
    }

    juce::AudioBuffer<float> lowPart (const juce::AudioBuffer<float>& audio, int channel, double hz)
    {
        // Forwards and then backwards, so the part keeps the phase of the channel.
        const auto n = audio.getNumSamples();
        std::vector<double> low ((size_t) n);
        // Two filters, so the backward pass starts with a clean history. The response counts
        // twice, which puts the part 6 dB down at hz instead of 3.
        auto forwards = Biquad::lowPass (hz), backwards = Biquad::lowPass (hz);
        for (int i = 0; i < n; ++i)
            low[(size_t) i] = forwards.process (audio.getSample (channel, i));
        // Works in place: each value is read before it is replaced, and those still to come are
        // untouched forward results.
        for (int i = n - 1; i >= 0; --i)
            low[(size_t) i] = backwards.process (low[(size_t) i]);

        juce::AudioBuffer<float> part (1, n);
        for (int i = 0; i < n; ++i)
            part.setSample (0, i, (float) low[(size_t) i]);
        return part;
    }

    juce::AudioBuffer<float> squareSynth (double seconds, double peakDbfs, bool smoothedEdges)
    {
        const double notes[] { 110.0, 146.83, 130.81, 98.0 };
        const auto length = samplesOf (seconds);
        const auto amplitude = (float) std::pow (10.0, peakDbfs / 20.0);
        std::vector<float> voice ((size_t) length, 0.0f);
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / rate;
            const auto inNote = std::fmod (t, beatSeconds);
            // Each half-second note sounds for 0.4 s. During the gap the voice keeps its initial
            // zeros, and the reset phase makes the next note start at the beginning of a cycle.
            if (inNote > 0.4)
            {
                phase = 0.0;
                continue;   // the gate closed between notes
            }
            // Cycles per sample, which is also the width of the zone around each edge that the
            // smoothing corrects.
            const auto step = notes[(int) (t / beatSeconds) % 4] / rate;
            auto value = phase < 0.5 ? 1.0 : -1.0;
            if (smoothedEdges)
            {
                // The polynomial correction around each jump of band-limited step oscillators.
                const auto blep = [step] (double p)
                {
                    // Just after the wrap the correction runs from -1 up to 0, and just before it
                    // from 0 up to 1. At phase 0 the value becomes 1 - 1 = 0, halfway up the jump.
                    if (p < step)        { p /= step;  return p + p - p * p - 1.0; }
                    if (p > 1.0 - step)  { p = (p - 1.0) / step; return p * p + p + p + 1.0; }
                    return 0.0;
                };
                // The rising edge is at phase 0 and the falling one at 0.5, so the second
                // correction is shifted by half a cycle and has the opposite sign.
                value += blep (phase) - blep (std::fmod (phase + 0.5, 1.0));
            }
            voice[(size_t) i] = (float) value * amplitude;
            phase += step;
            phase -= std::floor (phase);
        }

        juce::AudioBuffer<float> out (2, length);
        out.clear();
        // The right side is the left one delayed by three samples, with zeros until the delayed
        // voice begins.
        const int late = 3;
        for (int i = 0; i < length; ++i)
        {
            out.setSample (0, i, voice[(size_t) i]);
            out.setSample (1, i, i >= late ? voice[(size_t) (i - late)] : 0.0f);
        }
        return out;
    }
}
