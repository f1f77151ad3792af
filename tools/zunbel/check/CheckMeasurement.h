#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <optional>

// What `zunbel check` measures in one streaming pass over a file. Levels in dB are floored at
// `floorDb`, which stands for "nothing"; figures that do not exist for a file (the loudness of
// silence, the stereo figures of a mono file) are empty.
struct ChannelFigures
{
    double samplePeakDb = 0.0;     // dBFS, the largest sample magnitude (floored at -100, as the meter)
    double truePeakDb = 0.0;       // dBTP, from the loudness library's oversampled peak
    double dc = 0.0;               // the mean sample value
    double dcDb = 0.0;             // dBFS of its magnitude
    double rmsDb = 0.0;            // dBFS (a full-scale sine reads -3.01)
    juce::int64 fullScaleSamples = 0;   // at or above the clip level
    juce::int64 clippedRuns = 0;        // runs of at least clippedRunLength such samples
    juce::int64 overs = 0;              // samples above 1.0 (float files)
};

struct StereoFigures
{
    double correlation = 1.0;              // over the whole file
    double lowestWindowCorrelation = 1.0;  // over windows of windowSeconds
    double shareBelowZero = 0.0;           // of those windows, 0 to 1
    double balanceDb = 0.0;                // left RMS minus right RMS
    double widthDb = 0.0;                  // side energy over mid energy
    double bassCorrelation = 1.0;          // below the bass split
    double trebleCorrelation = 1.0;        // above it
    bool bassSilent = true, trebleSilent = true;

    // What the plug-in's correlation meter and peak meters show for this audio with its neutral
    // settings, in blocks of the check's block size: the last and the lowest correlation, and
    // each channel's highest peak.
    float meterCorrelation = 1.0f, meterLowestCorrelation = 1.0f;
    std::array<float, 2> meterPeakDb { -100.0f, -100.0f };
};

struct Measurement
{
    static constexpr double floorDb = -120.0;
    static constexpr double windowSeconds = 0.4;
    static constexpr double bassSplitHz = 120.0;
    static constexpr double clipLevel = 32766.0 / 32768.0;   // within one step of 16-bit full scale
    static constexpr int clippedRunLength = 3;
    static constexpr double silenceDb = -60.0;               // below this at the edges is silence

    double sampleRate = 0.0;
    int fileChannels = 0;          // as stored; more than two are measured as their first two
    juce::int64 frames = 0;
    std::vector<ChannelFigures> channels;   // one or two

    std::optional<double> integratedLufs, loudnessRangeLu, monoFoldLufs;
    std::optional<StereoFigures> stereo;    // for two or more channels

    juce::int64 leadingSilentFrames = 0, trailingSilentFrames = 0;   // all of it when silent

    double seconds() const { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
    bool isSilent() const { return frames == 0 || leadingSilentFrames >= frames; }

    // The loudness lost when folded to mono; empty when either loudness is missing, and
    // monoFoldSilent() then tells whether the fold cancels out.
    std::optional<double> monoLossLu() const;
    bool monoFoldSilent() const { return integratedLufs.has_value() && ! monoFoldLufs.has_value(); }
};

class CheckPicture;

// Reads the whole file once, in blocks of blockSize frames: memory does not depend on its length.
// A picture, if given, is handed the first two channels of every block (a mono file gives none).
// Fails with ExitCode::badInput when the file cannot be read.
Measurement measure (juce::AudioFormatReader& reader, int blockSize, CheckPicture* picture = nullptr);
