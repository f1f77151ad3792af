/*
 * Reads an audio file block by block and gathers, in one pass, levels, loudness, true peak, stereo
 * correlation, bands, flat tops and silent edges. measure feeds each block to accumulators that
 * carry their state along, and asks them for results after the last block. Order matters twice:
 * the picture needs what the loudness meter and the stereo sums hold for the current block, and
 * the stereo result needs the finished channel figures. measureTruePeakWithoutOffset is a second
 * pass over the same reader that adds one figure to a finished measurement.
 */
#include "check/CheckMeasurement.h"

#include "ChainCoefficients.h"
#include "Metering.h"
#include "StereoChain.h"
#include "check/CheckPicture.h"
#include "check/FlatTops.h"
#include "check/LoudnessMeter.h"
#include "maths/ExactLog10.h"
#include "shared/SampleDataLayout.h"
#include "shared/ToolError.h"

#include <cmath>

namespace
{
    // A level in dB with the check's one floor; empty for nothing at all.
    std::optional<double> decibels (double gain)
    {
        // Written as a negated comparison so that NaN gives an empty result too. A gain of 0.5
        // gives -6.02 dB.
        if (! (gain > 0.0))
            return std::nullopt;
        return std::max (Measurement::floorDb, 20.0 * std::log10 (gain));
    }

    // A ratio of two energies in dB, limited to the floor either way; empty when both are nothing.
    std::optional<double> energyRatioDb (double numerator, double denominator)
    {
        // These tests keep zero out of the division and the logarithm: nothing against nothing has
        // no ratio, and one empty side gives the floor or its positive counterpart. Energies take
        // 10 log10, so 1 against 2 is -3.01 dB.
        if (numerator <= 0.0 && denominator <= 0.0)
            return std::nullopt;
        if (denominator <= 0.0)
            return -Measurement::floorDb;
        if (numerator <= 0.0)
            return Measurement::floorDb;
        return juce::jlimit (Measurement::floorDb, -Measurement::floorDb, 10.0 * std::log10 (numerator / denominator));
    }

    // Sums of products of two channels, and the correlation the plug-in's meter takes from them.
    struct PairSums
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;

        void add (double l, double r) { lr += l * r; ll += l * l; rr += r * r; }
        // The product is tested, so one silent channel is enough to make the pair silent.
        bool silent() const { return std::sqrt (ll * rr) <= 1e-12; }

        // Empty without energy on both sides, where a correlation means nothing.
        std::optional<double> correlation() const
        {
            return silent() ? std::nullopt : std::optional<double> (Metering::correlation (lr, ll, rr));
        }

        // How much louder the pair folds to mono with one side inverted: (l - r) against (l + r).
        std::optional<double> inversionGainDb() const
        {
            // The two arguments are the sums of (l - r)^2 and (l + r)^2, multiplied out. For l =
            // -r, lr equals -ll, so the first is 4 ll and the second 0, which gives the positive
            // limit.
            return energyRatioDb (ll + rr - 2.0 * lr, ll + rr + 2.0 * lr);
        }
    };

    struct ChannelSums
    {
        ChannelSums (double sampleRate, double step) : flatTops (sampleRate, step) {}

        double sum = 0.0, squares = 0.0;
        float peak = 0.0f;
        juce::int64 fullScale = 0, overs = 0;
        FlatTops flatTops;

        void add (float sample)
        {
            sum += sample;
            squares += (double) sample * sample;

            const auto magnitude = std::abs (sample);
            peak = std::max (peak, magnitude);
            if (magnitude > 1.0f)
                ++overs;
            if (magnitude >= Measurement::clipLevel)
                ++fullScale;
            flatTops.add (sample);
        }

        ChannelFigures finish (juce::int64 frames) const
        {
            ChannelFigures figures;
            // An empty file divides by 1 and gets a mean and an RMS of 0, which decibels turns
            // into empty figures. The DC keeps its sign; its level is taken from the magnitude.
            const auto count = (double) std::max<juce::int64> (1, frames);
            figures.dc = sum / count;
            figures.dcDb = decibels (std::abs (figures.dc));
            figures.rmsDb = decibels (std::sqrt (squares / count));
            // The peak is a sample's own magnitude: its level on the plug-in's exact logarithm,
            // the same bits on every system.
            if (peak > 0.0f)
                figures.samplePeakDb = std::max (Measurement::floorDb, 20.0 * (double) ExactMaths::log10 (peak));
            figures.fullScaleSamples = fullScale;
            figures.overs = overs;
            figures.clippedRuns = flatTops.count();
            figures.flatTopRun = flatTops.shortestRun();
            return figures;
        }
    };

    // A second-order section of Butterworth shape.
    struct LowPassSection
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        // alpha is sin w / 2Q with Q = 1 / sqrt 2. The gain at 0 Hz is 1: the b terms add up to 2
        // (1 - c) / a0, and so does 1 + a1 + a2.
        LowPassSection (double hz, double sampleRate)
        {
            const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
            const auto alpha = std::sin (w) / std::sqrt (2.0), c = std::cos (w), a0 = 1.0 + alpha;
            b0 = b2 = (1.0 - c) * 0.5 / a0;
            b1 = (1.0 - c) / a0;
            a1 = -2.0 * c / a0;
            a2 = (1.0 - alpha) / a0;
        }

        // Works from the last two inputs and outputs, so samples must come in order, each once,
        // and each channel and stage needs a section of its own.
        double process (double x)
        {
            const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Each channel's bass and treble, after the plug-in's DC filter (an offset would otherwise
    // pass for bass): below the bass split through a fourth-order low-pass of Linkwitz-Riley
    // shape (24 dB an octave, so the bass is told from the low mids), and above the treble split
    // what a second such low-pass leaves (the voices, guitars and cymbals of a mix, where a kick
    // and a bass have little left).
    struct BandSplit
    {
        BandSplit (double sampleRate, double dcPole)
            : pole (dcPole),
              bass { LowPassSection (Measurement::bassSplitHz, sampleRate), LowPassSection (Measurement::bassSplitHz, sampleRate) },
              belowTreble { LowPassSection (Measurement::trebleSplitHz, sampleRate), LowPassSection (Measurement::trebleSplitHz, sampleRate) } {}

        // The bass and the treble of the next sample.
        std::pair<double, double> split (double x)
        {
            // A constant input cancels in x - dcIn, and what remains of it in dcOut shrinks with a
            // pole below 1. The treble is the signal minus its low-passed part, not a separate
            // high-pass, so below its split it fades more gently than the bass does above its own.
            const auto clean = x - dcIn + pole * dcOut;
            dcIn = x;
            dcOut = clean;
            return { bass[1].process (bass[0].process (clean)), clean - belowTreble[1].process (belowTreble[0].process (clean)) };
        }

        double pole, dcIn = 0.0, dcOut = 0.0;
        LowPassSection bass[2], belowTreble[2];
    };

    // The plug-in's chain with its neutral settings, run over a copy of each block: its meters
    // are then the plug-in's own for this audio.
    struct PluginMeters
    {
        explicit PluginMeters (double sampleRate, int blockSize) : block (2, blockSize)
        {
            chain.prepare (sampleRate);
        }

        // The chain writes into the buffer it is given, hence the copy: the caller goes on to use
        // the original samples.
        void add (const juce::AudioBuffer<float>& audio, int numSamples, StereoFigures& figures)
        {
            block.setSize (2, numSamples, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, audio, channel, 0, numSamples);

            chain.process (block.getWritePointer (0), block.getWritePointer (1), numSamples, {});

            // Read after each process call. meterCorrelation ends up with the last block's value,
            // while the lowest correlation and the peaks are kept over all the blocks.
            figures.meterCorrelation = Metering::correlation (chain.sumLR, chain.sumLL, chain.sumRR);
            figures.meterLowestCorrelation = std::min (figures.meterLowestCorrelation, figures.meterCorrelation);
            const float magnitudes[] { Metering::peakMagnitude (chain.blockPeakLeft, block, 0),
                                       Metering::peakMagnitude (chain.blockPeakRight, block, 1) };
            for (int channel = 0; channel < 2; ++channel)
                figures.meterPeakDb[(size_t) channel] = std::max (figures.meterPeakDb[(size_t) channel],
                                                                  levels[channel].fromMagnitude (magnitudes[channel]));
        }

        StereoChain chain;
        juce::AudioBuffer<float> block;
        Metering::PeakDecibels levels[2];
    };

    // Gathers what needs both channels together: sums over the whole file and over each window for
    // the full band and the bass, and over the whole file for the treble. finish comes once, after
    // the last add, and takes the channels' finished figures.
    struct StereoSums
    {
        // A window is a whole number of frames and at least 1; 0.4 s at 44.1 kHz would be 17640.
        // The bass threshold is turned from dB into a mean square, as -50 dB would be 0.00001, so
        // that closeWindow needs no logarithm.
        StereoSums (double sampleRate, int blockSize)
            : meters (sampleRate, blockSize),
              splitLeft (sampleRate, dcPoleAt (sampleRate)),
              splitRight (sampleRate, dcPoleAt (sampleRate)),
              bass (2, blockSize),
              windowFrames (std::max<juce::int64> (1, (juce::int64) std::llround (sampleRate * Measurement::windowSeconds))),
              bassPresentEnergy (std::pow (10.0, Measurement::bassPresentDb / 10.0))
        {
        }

        static double dcPoleAt (double sampleRate)
        {
            // The pole comes from the plug-in's own coefficients, so an offset is taken out of the
            // bands just as the plug-in's filter does it at this rate.
            ChainCoefficients coefficients;
            coefficients.update (sampleRate, 0.0f, (float) Measurement::bassSplitHz);
            return coefficients.dcPole();
        }

        // Leaves the block's bass (below the split) in 'bass' when keepBass is set (for a picture).
        void add (const juce::AudioBuffer<float>& audio, int numSamples)
        {
            meters.add (audio, numSamples, figures);

            const auto* left = audio.getReadPointer (0);
            const auto* right = audio.getReadPointer (1);
            bass.setSize (2, numSamples, false, false, true);
            for (int i = 0; i < numSamples; ++i)
            {
                const double l = left[i], r = right[i];
                whole.add (l, r);
                window.add (l, r);

                const auto [lowL, highL] = splitLeft.split (l);
                const auto [lowR, highR] = splitRight.split (r);
                treble.add (highL, highR);
                low.add (lowL, lowR);
                windowLow.add (lowL, lowR);
                if (keepBass)
                {
                    bass.setSample (0, i, (float) lowL);
                    bass.setSample (1, i, (float) lowR);
                }

                ++frames;
                // Windows are counted by frames and not by blocks, so one can span several blocks
                // and the shares do not depend on the block size.
                if (++windowFill == windowFrames)
                    closeWindow();
            }
        }

        // With windows of 19200 frames, a rest of 4800 or more counts. While no window has been
        // counted, the rest is closed whatever its length, so that a very short file still gets a
        // share; an empty rest has no correlation and adds nothing.
        StereoFigures finish (const std::vector<ChannelFigures>& channels)
        {
            // A last window shorter than a quarter of the others says too little to count.
            if (windowFill * 4 >= windowFrames || windows == 0)
                closeWindow();

            figures.correlation = whole.correlation();
            // Windows without a correlation are not counted, so this is a share of the windows
            // with signal on both sides, not of the file's length.
            figures.shareBelowZero = windows > 0 ? std::optional<double> ((double) windowsBelowZero / (double) windows) : std::nullopt;
            // Left minus right, positive when the left is louder: -14 and -17 dB give 3.
            if (channels[0].rmsDb && channels[1].rmsDb)
                figures.balanceDb = *channels[0].rmsDb - *channels[1].rmsDb;
            // Side over mid: ((l - r) / 2)^2 against ((l + r) / 2)^2, from the same sums.
            figures.widthDb = energyRatioDb (whole.ll + whole.rr - 2.0 * whole.lr, whole.ll + whole.rr + 2.0 * whole.lr);
            figures.bassCorrelation = low.correlation();
            figures.bassRmsDb = decibels (std::sqrt ((low.ll + low.rr) * 0.5 / (double) std::max<juce::int64> (1, frames)));
            figures.trebleCorrelation = treble.correlation();
            figures.bassInversionGainDb = low.inversionGainDb();
            figures.trebleInversionGainDb = treble.inversionGainDb();
            figures.bassShareBelowZero = bassWindows > 0 ? std::optional<double> ((double) bassWindowsBelowZero / (double) bassWindows)
                                                         : std::nullopt;
            return figures;
        }

        // Judges the current window, then clears its sums and its frame count. The band filters
        // keep their state across the border; restarting them would put a transient into each
        // window.
        void closeWindow()
        {
            if (const auto c = window.correlation())
            {
                figures.lowestWindowCorrelation = figures.lowestWindowCorrelation ? std::min (*figures.lowestWindowCorrelation, *c) : *c;
                windowsBelowZero += *c < 0.0 ? 1 : 0;
                ++windows;
            }

            const auto fill = (double) std::max<juce::int64> (1, windowFill);
            // A window with weak bass is left out of both counts. If 4 of 10 windows carry bass
            // and 3 of these lie below zero, the share is 0.75, not 0.3.
            if (const auto c = windowLow.correlation(); c && (windowLow.ll + windowLow.rr) * 0.5 / fill >= bassPresentEnergy)
            {
                bassWindowsBelowZero += *c < 0.0 ? 1 : 0;
                ++bassWindows;
            }

            window = {};
            windowLow = {};
            windowFill = 0;
        }

        PluginMeters meters;
        StereoFigures figures;
        PairSums whole, window, low, windowLow, treble;
        BandSplit splitLeft, splitRight;
        juce::AudioBuffer<float> bass;
        bool keepBass = false;
        const juce::int64 windowFrames;
        const double bassPresentEnergy;
        juce::int64 frames = 0, windowFill = 0, windows = 0, windowsBelowZero = 0, bassWindows = 0, bassWindowsBelowZero = 0;
    };

    // Where the signal starts and stops rising above the silence level.
    struct SilentEdges
    {
        const float level = (float) std::pow (10.0, Measurement::silenceDb / 20.0);
        juce::int64 first = -1, last = -1;

        void add (const juce::AudioBuffer<float>& audio, int numSamples, juce::int64 position)
        {
            // One channel above the level is enough, and the break leaves just the channel loop.
            // first is set once, last by every hit, both as frames from the start of the file; -1
            // means that nothing was found.
            for (int i = 0; i < numSamples; ++i)
                for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                    if (std::abs (audio.getSample (channel, i)) > level)
                    {
                        if (first < 0)
                            first = position + i;
                        last = position + i;
                        break;
                    }
        }
    };

    // The fold to mono, (l + sign r) / 2, as the plug-in's mono switch makes it: one channel,
    // which the loudness meter hears on two loudspeakers, as both channels of the fold are.
    void fold (const juce::AudioBuffer<float>& audio, juce::AudioBuffer<float>& folded, int numSamples, float sign)
    {
        const auto* left = audio.getReadPointer (0);
        const auto* right = audio.getReadPointer (1);
        auto* mid = folded.getWritePointer (0);
        // The half keeps a signal that is equal on both sides at its level: 0.6 and 0.6 give 0.6
        // with sign 1, and 0 with sign -1.
        for (int i = 0; i < numSamples; ++i)
            mid[i] = (left[i] + sign * right[i]) * 0.5f;
    }

    juce::String secondsText (juce::int64 frames, double rate)
    {
        return juce::String ((double) frames / rate, 2) + " s";
    }

    // How many frames the file holds of those its header announces; fails on a file cut short
    // unless asked to read it.
    juce::int64 framesPresent (const juce::AudioFormatReader& reader, const juce::File& file, bool readTruncated)
    {
        const auto declared = std::max<juce::int64> (0, reader.lengthInSamples);
        const auto layout = SampleDataLayout::read (file);
        if (! layout || ! layout->isCutShort() || layout->bytesPerFrame() <= 0)
            return declared;

        // The integer division drops an incomplete last frame: 1003 bytes of 4-byte frames are 250
        // frames. The header's count stays the upper bound.
        const auto present = std::min (declared, layout->presentBytes / layout->bytesPerFrame());
        if (! readTruncated)
            fail (ExitCode::badInput, "damaged: its audio data stops after " + secondsText (present, reader.sampleRate) + " of the "
                                          + secondsText (declared, reader.sampleRate)
                                          + " its header announces (the file was cut short); --read-truncated checks what is there");
        return present;
    }

    // The step between two sample values of an integer file; 0 for floating point.
    double stepOf (const juce::AudioFormatReader& reader)
    {
        // Samples run from -1 to 1, so 16 bits have a step of 2^-15, or 1/32768.
        return reader.usesFloatingPointData || reader.bitsPerSample < 2 ? 0.0 : std::ldexp (1.0, 1 - (int) reader.bitsPerSample);
    }
}

juce::String undefinedFigure()
{
    return juce::String::fromUTF8 ("\xe2\x80\x93");
}

juce::String figureText (double value, int decimals, bool isSigned)
{
    const auto scale = std::pow (10.0, decimals);
    const auto rounded = std::round (value * scale) / scale;
    // A value that rounds to zero is replaced by a plain 0, since -0.04 with one decimal could
    // otherwise print a minus sign; with isSigned it reads +0.0.
    const auto text = juce::String (std::abs (rounded) < 0.5 / scale ? 0.0 : rounded, decimals);
    return isSigned && ! text.startsWithChar ('-') ? "+" + text : text;
}

// Positive when the fold is quieter: -14 LUFS against -17 gives 3 LU. If either loudness is
// missing the result is empty, not 0.
std::optional<double> Measurement::monoLossLu() const
{
    return integratedLufs && monoFoldLufs ? std::optional<double> (*integratedLufs - *monoFoldLufs) : std::nullopt;
}

std::optional<double> Measurement::invertedLossLu() const
{
    return integratedLufs && invertedFoldLufs ? std::optional<double> (*integratedLufs - *invertedFoldLufs) : std::nullopt;
}

// The higher channel's figure, where either has it.
static std::optional<double> highest (const std::vector<ChannelFigures>& channels, std::optional<double> ChannelFigures::* figure)
{
    // Starts empty and not at some low number, so it stays empty when no channel has the figure;
    // the first value found is compared with itself.
    std::optional<double> result;
    for (const auto& channel : channels)
        if (const auto& value = channel.*figure)
            result = std::max (result.value_or (*value), *value);
    return result;
}

std::optional<double> Measurement::truePeakDb() const   { return highest (channels, &ChannelFigures::truePeakDb); }
std::optional<double> Measurement::samplePeakDb() const { return highest (channels, &ChannelFigures::samplePeakDb); }

// The reader and the file must stand for the same audio: samples come from the reader, while the
// file serves to find out whether its data is complete. options.blockSize must be above 0, as the
// loop advances by it.
Measurement measure (juce::AudioFormatReader& reader, const juce::File& file, const MeasureOptions& options)
{
    Measurement result;
    result.sampleRate = reader.sampleRate;
    result.fileChannels = (int) reader.numChannels;
    result.bitsPerSample = (int) reader.bitsPerSample;
    result.floatingPoint = reader.usesFloatingPointData;
    result.formatName = reader.getFormatName();

    if (result.sampleRate <= 0.0 || result.fileChannels < 1)
        fail (ExitCode::badInput, "the file has no audio channels or no sample rate");

    result.declaredFrames = std::max<juce::int64> (0, reader.lengthInSamples);
    result.frames = framesPresent (reader, file, options.readTruncated);

    const auto blockSize = options.blockSize;
    // Of a file with more than two channels the first two are measured; fileChannels keeps the
    // full count.
    const auto channels = std::min (2, result.fileChannels);
    const bool stereo = channels == 2;
    LoudnessMeter loudness (channels, result.sampleRate, true);
    std::optional<LoudnessMeter> monoFold, invertedFold;
    std::optional<StereoSums> stereoSums;
    if (stereo)
    {
        monoFold.emplace (1, result.sampleRate, false);
        invertedFold.emplace (1, result.sampleRate, false);
        stereoSums.emplace (result.sampleRate, blockSize);
    }
    std::optional<OctaveBands> bands;
    if (options.bands)
        bands.emplace (result.sampleRate);

    std::vector<ChannelSums> sums ((size_t) channels, ChannelSums (result.sampleRate, stepOf (reader)));
    SilentEdges edges;
    juce::AudioBuffer<float> audio (channels, blockSize), folded (1, blockSize);
    auto* picture = stereo ? options.picture : nullptr;
    if (picture != nullptr)
    {
        // Set before the first block, so that the bass and the flat-top stretches cover the file
        // from its start.
        stereoSums->keepBass = true;
        for (auto& channelSums : sums)
            channelSums.flatTops.trackStretches (picture->framesPerColumn(), CheckPicture::columns);
    }

    // Bounded by the frames that are present, not by those the header announces, so that audio
    // which is not there is not measured as silence.
    for (juce::int64 position = 0; position < result.frames; position += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, result.frames - position);
        if (! reader.read (&audio, 0, numSamples, position, true, true))
            fail (ExitCode::badInput, "the audio could not be read past " + juce::String (position / result.sampleRate, 1) + " s");

        for (int channel = 0; channel < channels; ++channel)
        {
            auto& channelSums = sums[(size_t) channel];
            const auto* samples = audio.getReadPointer (channel);
            for (int i = 0; i < numSamples; ++i)
                channelSums.add (samples[i]);
        }

        loudness.add (audio, numSamples);
        edges.add (audio, numSamples, position);
        if (bands)
            bands->add (audio, numSamples);

        if (stereo)
        {
            stereoSums->add (audio, numSamples);
            // One buffer serves both folds, so each must reach its meter before the next
            // overwrites it.
            fold (audio, folded, numSamples, 1.0f);
            monoFold->add (folded, numSamples);
            fold (audio, folded, numSamples, -1.0f);
            invertedFold->add (folded, numSamples);
        }

        // Has to follow the calls above: it takes the bass and the true peaks that stereoSums and
        // loudness hold for this block.
        if (picture != nullptr)
            picture->add (audio, stereoSums->bass, numSamples,
                          { loudness.latestTruePeak (0), loudness.latestTruePeak (1) });
    }

    for (int channel = 0; channel < channels; ++channel)
    {
        auto figures = sums[(size_t) channel].finish (result.frames);
        // A silent channel keeps an empty true peak, and highest then passes over it.
        if (! figures.isSilent())
            figures.truePeakDb = decibels (loudness.truePeak (channel));
        result.channels.push_back (figures);
        if (picture != nullptr)
            picture->markFlatTops (sums[(size_t) channel].flatTops);
    }

    result.integratedLufs = loudness.integrated();
    if (result.seconds() >= Measurement::loudnessRangeSeconds)
        result.loudnessRangeLu = loudness.range();
    if (stereo)
    {
        result.monoFoldLufs = monoFold->integrated();
        result.invertedFoldLufs = invertedFold->integrated();
        // Must come after the channel loop, because the balance is taken from the two finished RMS
        // levels.
        result.stereo = stereoSums->finish (result.channels);
    }
    if (bands)
        result.bands = bands->finish();

    // In 1000 frames with sound from frame 100 to frame 899, both edges are 100 long. Without any
    // sound above the level, each edge is the whole file.
    result.leadingSilentFrames = edges.first < 0 ? result.frames : edges.first;
    result.trailingSilentFrames = edges.last < 0 ? result.frames : result.frames - 1 - edges.last;
    return result;
}

// Needs a measurement that measure has finished on the same reader, and reads the audio again from
// frame 0. It must run before findingsFor for its figure to count. A mono file is left without the
// figure, and the true peak rule then goes by the measured peak.
void measureTruePeakWithoutOffset (juce::AudioFormatReader& reader, Measurement& m, int blockSize)
{
    if (! m.stereo)
        return;

    // The chain and the meter live outside the loop because the filter's state must carry from
    // block to block; a fresh start would put a step at each border.
    StereoChain chain;
    chain.prepare (m.sampleRate);
    StereoChainParams dcFilterOnly;
    dcFilterOnly.dc = true;
    LoudnessMeter loudness (2, m.sampleRate, true);
    juce::AudioBuffer<float> audio (2, blockSize);
    for (juce::int64 position = 0; position < m.frames; position += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, m.frames - position);
        if (! reader.read (&audio, 0, numSamples, position, true, true))
            fail (ExitCode::badInput, "the audio could not be read past " + juce::String (position / m.sampleRate, 1) + " s");
        chain.process (audio.getWritePointer (0), audio.getWritePointer (1), numSamples, dcFilterOnly);
        loudness.add (audio, numSamples);
    }
    // One figure for both channels, since the gain suggested from it acts on both.
    m.truePeakWithoutOffsetDb = decibels (std::max (loudness.truePeak (0), loudness.truePeak (1)));
}
