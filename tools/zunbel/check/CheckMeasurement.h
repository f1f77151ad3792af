#pragma once

#include "check/OctaveBands.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <optional>

// What `zunbel check` measures in one streaming pass over a file. Levels in dB are floored at
// `floorDb`; figures that do not exist for a file are empty: the levels of a channel of digital
// silence, the loudness of silence, a correlation without energy on both sides, the loudness
// range of a file shorter than its three-second window, the stereo figures of a mono file.
struct ChannelFigures
{
    std::optional<double> samplePeakDb;   // dBFS, the largest sample magnitude
    std::optional<double> truePeakDb;     // dBTP, from the loudness library's oversampled peak
    double dc = 0.0;                      // the mean sample value
    std::optional<double> dcDb;           // dBFS of its magnitude
    std::optional<double> rmsDb;          // dBFS (a full-scale sine reads -3.01)
    juce::int64 fullScaleSamples = 0;     // within one 16-bit step of full scale
    juce::int64 clippedRuns = 0;          // flat tops at the channel's own peak (FlatTops.h)
    int flatTopRun = 3;                   // the length a run needed to count as one here
    juce::int64 overs = 0;                // samples above 1.0 (float files)

    bool isSilent() const { return ! samplePeakDb.has_value(); }
};

struct StereoFigures
{
    std::optional<double> correlation;              // over the whole file
    std::optional<double> lowestWindowCorrelation;  // over windows of windowSeconds with signal on both sides
    std::optional<double> shareBelowZero;           // of those windows, 0 to 1
    std::optional<double> balanceDb;                // left RMS minus right RMS
    std::optional<double> widthDb;                  // side energy over mid energy
    std::optional<double> bassCorrelation;          // below the bass split
    std::optional<double> bassRmsDb;               // of both channels below the split
    std::optional<double> bassShareBelowZero;       // of the windows whose bass reaches bassPresentDb
    std::optional<double> trebleCorrelation;        // above the treble split

    // How much more of each band survives a fold to mono with one channel inverted than without,
    // in dB (positive: inverting one channel folds louder); empty for a band without energy.
    std::optional<double> bassInversionGainDb, trebleInversionGainDb;

    // What the plug-in's correlation meter and peak meters show for this audio with its neutral
    // settings, in blocks of the check's block size: the last and the lowest correlation, and
    // each channel's highest peak. These keep the plug-in's own conventions (a correlation of 1.0
    // without signal, peaks floored at -100 dB) and are bit for bit what it publishes.
    float meterCorrelation = 1.0f, meterLowestCorrelation = 1.0f;
    std::array<float, 2> meterPeakDb { -100.0f, -100.0f };
};

class CheckPicture;

// How a file is measured.
struct MeasureOptions
{
    int blockSize = 512;
    CheckPicture* picture = nullptr;   // handed the first two channels of every block (a mono file gives none)
    bool bands = false;                // octave bands too, for proving a fix on the file
    bool readTruncated = false;        // a file cut short is measured on what it holds, not refused
};

struct Measurement
{
    static constexpr double floorDb = -120.0;
    static constexpr double windowSeconds = 0.4;
    static constexpr double bassSplitHz = 120.0;
    static constexpr double trebleSplitHz = 1000.0;
    static constexpr double clipLevel = 32766.0 / 32768.0;   // within one step of 16-bit full scale
    static constexpr double silenceDb = -60.0;               // below this at the edges is silence
    static constexpr double bassPresentDb = -50.0;           // a window's bass RMS that counts as bass
    static constexpr double loudnessRangeSeconds = 4.0;      // two of the range's 3-second windows, a second apart

    double sampleRate = 0.0;
    int fileChannels = 0;          // as stored; more than two are measured as their first two
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String formatName;       // as the framework names it: "WAV file"
    juce::int64 frames = 0;        // measured
    juce::int64 declaredFrames = 0;   // what the header announces: more than frames when the file is cut short
    std::vector<ChannelFigures> channels;   // one or two

    std::optional<double> integratedLufs, loudnessRangeLu;
    std::optional<double> monoFoldLufs, invertedFoldLufs;   // folded to mono as it is, and with the right channel inverted
    std::optional<StereoFigures> stereo;                    // for two or more channels
    std::optional<OctaveBands::Result> bands;               // with MeasureOptions::bands

    juce::int64 leadingSilentFrames = 0, trailingSilentFrames = 0;   // all of it when silent

    // The true peak once the plug-in's DC filter has taken the offset out (which can raise it):
    // measured in a second pass, for a file whose offset the check takes out together with a
    // gain for its true peak (measureTruePeakWithoutOffset).
    std::optional<double> truePeakWithoutOffsetDb;

    double seconds() const { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
    bool isSilent() const { return frames == 0 || leadingSilentFrames >= frames; }
    bool isCutShort() const { return declaredFrames > frames; }
    std::optional<double> truePeakDb() const;    // the higher channel's
    std::optional<double> samplePeakDb() const;

    // The loudness lost when folded to mono, as it is and with one channel inverted; empty when
    // either loudness is missing, and monoFoldSilent() then tells whether the fold cancels out.
    std::optional<double> monoLossLu() const;
    std::optional<double> invertedLossLu() const;
    bool monoFoldSilent() const { return integratedLufs.has_value() && ! monoFoldLufs.has_value(); }
    bool invertedFoldSilent() const { return integratedLufs.has_value() && ! invertedFoldLufs.has_value(); }
};

// How the check writes a figure that does not exist: an en dash.
juce::String undefinedFigure();

// How it writes one that does: so many decimals, without a minus sign on a value that rounds to
// zero; signed puts a plus sign on the others.
juce::String figureText (double value, int decimals, bool isSigned = false);

// Reads the whole file once, in blocks: memory does not depend on its length. Fails with
// ExitCode::badInput when the file cannot be read, or is cut short (its data ends before its
// header says) without options.readTruncated.
Measurement measure (juce::AudioFormatReader& reader, const juce::File& file, const MeasureOptions& options);

// The second pass: the file's first two channels through the plug-in's own chain with its DC
// filter on, and their true peak. Sets measurement.truePeakWithoutOffsetDb.
void measureTruePeakWithoutOffset (juce::AudioFormatReader& reader, Measurement& measurement, int blockSize);
