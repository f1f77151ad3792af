#include "check/CheckMeasurement.h"

#include "check/CheckPicture.h"

#include "Metering.h"
#include "StereoChain.h"
#include "check/LoudnessMeter.h"
#include "shared/ToolError.h"

#include <cmath>

namespace
{
    double decibels (double gain)
    {
        return gain > 0.0 ? std::max (Measurement::floorDb, 20.0 * std::log10 (gain)) : Measurement::floorDb;
    }

    // Sums of products of two channels, and the correlation the plug-in's meter takes from them.
    struct PairSums
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;

        void add (double l, double r) { lr += l * r; ll += l * l; rr += r * r; }
        double correlation() const { return Metering::correlation (lr, ll, rr); }
        bool silent() const { return std::sqrt (ll * rr) <= 1e-12; }
    };

    struct ChannelSums
    {
        double sum = 0.0, squares = 0.0;
        float peak = 0.0f;
        juce::int64 run = 0;
        ChannelFigures figures;

        void add (float sample)
        {
            sum += sample;
            squares += (double) sample * sample;

            const auto magnitude = std::abs (sample);
            peak = std::max (peak, magnitude);
            if (magnitude > 1.0f)
                ++figures.overs;
            if (magnitude >= Measurement::clipLevel)
            {
                ++figures.fullScaleSamples;
                if (++run == Measurement::clippedRunLength)
                    ++figures.clippedRuns;
            }
            else
            {
                run = 0;
            }
        }

        void finish (juce::int64 frames)
        {
            const auto count = (double) std::max<juce::int64> (1, frames);
            figures.dc = sum / count;
            figures.dcDb = decibels (std::abs (figures.dc));
            figures.rmsDb = decibels (std::sqrt (squares / count));
            figures.samplePeakDb = ExactDecibels::fromGain (peak);
        }
    };

    // The split of each channel at the bass-mono corner, after the plug-in's DC filter (an offset
    // would otherwise pass for bass): the high part through the two high-pass sections the
    // bass-mono stage runs on the side signal, the low part what they take away.
    struct BassSplit
    {
        double pole = 0.0, a = 0.0;
        double dcIn = 0.0, dcOut = 0.0, in1 = 0.0, out1 = 0.0, in2 = 0.0, out2 = 0.0;

        // The low and the high part of the next sample.
        std::pair<double, double> split (double x)
        {
            const auto clean = x - dcIn + pole * dcOut;
            dcIn = x;
            dcOut = clean;

            const auto s1 = (clean + out1 - in1) * a;
            in1 = clean;
            out1 = s1;
            const auto s2 = (s1 + out2 - in2) * a;
            in2 = s1;
            out2 = s2;
            return { clean - s2, s2 };
        }
    };

    // The plug-in's chain with its neutral settings, run over a copy of each block: its meters
    // are then the plug-in's own for this audio.
    struct PluginMeters
    {
        explicit PluginMeters (double sampleRate, int blockSize) : block (2, blockSize)
        {
            chain.prepare (sampleRate);
        }

        void add (const juce::AudioBuffer<float>& audio, int numSamples, StereoFigures& figures)
        {
            block.setSize (2, numSamples, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, audio, channel, 0, numSamples);

            chain.process (block.getWritePointer (0), block.getWritePointer (1), numSamples, {});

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

    struct StereoSums
    {
        StereoSums (double sampleRate, int blockSize)
            : meters (sampleRate, blockSize),
              windowFrames (std::max<juce::int64> (1, (juce::int64) std::llround (sampleRate * Measurement::windowSeconds)))
        {
            ChainCoefficients coefficients;
            coefficients.update (sampleRate, 0.0f, (float) Measurement::bassSplitHz);
            splitLeft.a = splitRight.a = coefficients.bassCoeff();
            splitLeft.pole = splitRight.pole = coefficients.dcPole();
        }

        void add (const juce::AudioBuffer<float>& audio, int numSamples)
        {
            meters.add (audio, numSamples, figures);

            const auto* left = audio.getReadPointer (0);
            const auto* right = audio.getReadPointer (1);
            for (int i = 0; i < numSamples; ++i)
            {
                const double l = left[i], r = right[i];
                whole.add (l, r);
                window.add (l, r);
                midSide.add ((l + r) * 0.5, (l - r) * 0.5);

                const auto [lowL, highL] = splitLeft.split (l);
                const auto [lowR, highR] = splitRight.split (r);
                treble.add (highL, highR);
                bass.add (lowL, lowR);

                if (++windowFill == windowFrames)
                    closeWindow();
            }
        }

        StereoFigures finish (const std::vector<ChannelFigures>& channels)
        {
            // A last window shorter than a quarter of the others says too little to count.
            if (windowFill * 4 >= windowFrames || windows == 0)
                closeWindow();

            figures.correlation = whole.correlation();
            figures.shareBelowZero = windows > 0 ? (double) windowsBelowZero / (double) windows : 0.0;
            figures.balanceDb = channels[0].rmsDb - channels[1].rmsDb;
            figures.widthDb = midSide.ll > 0.0 ? decibels (std::sqrt (midSide.rr / midSide.ll))
                                               : (midSide.rr > 0.0 ? -Measurement::floorDb : Measurement::floorDb);
            figures.bassCorrelation = bass.correlation();
            figures.trebleCorrelation = treble.correlation();
            figures.bassSilent = bass.silent();
            figures.trebleSilent = treble.silent();
            return figures;
        }

        void closeWindow()
        {
            const auto c = window.correlation();
            figures.lowestWindowCorrelation = windows == 0 ? c : std::min (figures.lowestWindowCorrelation, c);
            windowsBelowZero += c < 0.0 ? 1 : 0;
            ++windows;
            window = {};
            windowFill = 0;
        }

        PluginMeters meters;
        StereoFigures figures;
        PairSums whole, window, midSide, bass, treble;
        BassSplit splitLeft, splitRight;
        const juce::int64 windowFrames;
        juce::int64 windowFill = 0, windows = 0, windowsBelowZero = 0;
    };

    // Where the signal starts and stops rising above the silence level.
    struct SilentEdges
    {
        const float level = (float) std::pow (10.0, Measurement::silenceDb / 20.0);
        juce::int64 first = -1, last = -1;

        void add (const juce::AudioBuffer<float>& audio, int numSamples, juce::int64 position)
        {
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
}

std::optional<double> Measurement::monoLossLu() const
{
    if (! integratedLufs || ! monoFoldLufs)
        return std::nullopt;
    return *integratedLufs - *monoFoldLufs;
}

Measurement measure (juce::AudioFormatReader& reader, int blockSize, CheckPicture* picture)
{
    Measurement result;
    result.sampleRate = reader.sampleRate;
    result.fileChannels = (int) reader.numChannels;
    result.frames = std::max<juce::int64> (0, reader.lengthInSamples);

    if (result.sampleRate <= 0.0 || result.fileChannels < 1)
        fail (ExitCode::badInput, "the file has no audio channels or no sample rate");

    const auto channels = std::min (2, result.fileChannels);
    const bool stereo = channels == 2;
    LoudnessMeter loudness (channels, result.sampleRate, true);
    std::optional<LoudnessMeter> monoFold;
    std::optional<StereoSums> stereoSums;
    if (stereo)
    {
        monoFold.emplace (2, result.sampleRate, false);
        stereoSums.emplace (result.sampleRate, blockSize);
    }

    std::vector<ChannelSums> sums ((size_t) channels);
    SilentEdges edges;
    juce::AudioBuffer<float> audio (channels, blockSize), folded (2, blockSize);

    for (juce::int64 position = 0; position < result.frames; position += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, result.frames - position);
        if (! reader.read (&audio, 0, numSamples, position, true, true))
            fail (ExitCode::badInput, "the audio could not be read past " + juce::String (position / result.sampleRate, 1) + " s");

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                sums[(size_t) channel].add (audio.getSample (channel, i));

        loudness.add (audio, numSamples);
        edges.add (audio, numSamples, position);

        if (stereo)
        {
            stereoSums->add (audio, numSamples);
            if (picture != nullptr)
                picture->add (audio, numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto mid = (audio.getSample (0, i) + audio.getSample (1, i)) * 0.5f;
                folded.setSample (0, i, mid);
                folded.setSample (1, i, mid);
            }
            monoFold->add (folded, numSamples);
        }
    }

    for (int channel = 0; channel < channels; ++channel)
    {
        auto& channelSums = sums[(size_t) channel];
        channelSums.finish (result.frames);
        channelSums.figures.truePeakDb = decibels (loudness.truePeak (channel));
        result.channels.push_back (channelSums.figures);
    }

    result.integratedLufs = loudness.integrated();
    result.loudnessRangeLu = loudness.range();
    if (stereo)
    {
        result.monoFoldLufs = monoFold->integrated();
        result.stereo = stereoSums->finish (result.channels);
    }

    result.leadingSilentFrames = edges.first < 0 ? result.frames : edges.first;
    result.trailingSilentFrames = edges.last < 0 ? result.frames : result.frames - 1 - edges.last;
    return result;
}
