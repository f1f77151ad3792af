#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

class FlatTops;

// What `zunbel check --plot` draws for a file, gathered during its one pass in a fixed amount of
// memory: the file is cut into as many stretches as the picture has columns, each keeping its
// peaks, the sums its correlation and its bass correlation come from, and whether a flat top or
// a true peak above the limit fell in it; every sample pair lands in a grid for the goniometer.
class CheckPicture
{
public:
    static constexpr int width = 1200, height = 600, columns = 800;

    CheckPicture (juce::int64 frames, double sampleRate, double truePeakLimitDb);

    juce::int64 framesPerColumn() const noexcept { return framesPerStretch; }

    // A block of the file's first two channels, their bass (below the check's split), and each
    // channel's true peak over the block (linear).
    void add (const juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& bass, int numSamples,
              std::array<double, 2> truePeaks);

    // Once the file is read: where a channel's flat tops lie.
    void markFlatTops (const FlatTops& flatTops);

    // The picture, in the editor's palette: levels of both channels over time (dB scale) above,
    // the correlation over time (scale -1 to +1) below them with its negative stretches in the
    // warning colour, a time axis in seconds under both with the stretches where something is
    // wrong marked on it, and on the right a goniometer the usual way round: mid up, left up and
    // to the left, right up and to the right, with its L, R, M and S guides.
    juce::Image draw (const juce::String& title) const;

    // Where the panels lie, for whoever reads the picture's pixels.
    static juce::Rectangle<int> levelsArea();
    static juce::Rectangle<int> correlationArea();
    static juce::Rectangle<int> marksArea();         // three rows: flat tops, true peak, bass out of phase
    static juce::Rectangle<int> goniometerArea();
    static constexpr int markRowHeight = 14;

    // Where a sample pair lands in the goniometer's area: x from right minus left, y from their sum.
    static juce::Point<float> goniometerPoint (float left, float right);

private:
    static constexpr int gridSize = 256;

    struct Column
    {
        float peak[2] {};
        double lr = 0.0, ll = 0.0, rr = 0.0;
        double bassLr = 0.0, bassLl = 0.0, bassRr = 0.0;
        juce::int64 frames = 0;
        bool over = false, flatTop = false;
    };

    Column& columnAt (juce::int64 frame);

    juce::int64 framesPerStretch;
    double rate, truePeakLimit;
    juce::int64 position = 0, totalFrames;
    std::vector<Column> stretches;
    std::vector<std::uint32_t> grid;   // gridSize x gridSize, right minus left across, mid upwards
};
