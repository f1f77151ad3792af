#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// What `zunbel check --plot` draws for a file, gathered during its one pass in a fixed amount of
// memory: the file is cut into as many stretches as the picture has columns, each keeping its
// peaks and the sums its correlation comes from, and every sample pair lands in a grid for the
// goniometer.
class CheckPicture
{
public:
    static constexpr int width = 1200, height = 600;

    explicit CheckPicture (juce::int64 frames);

    void add (const juce::AudioBuffer<float>& audio, int numSamples);

    // The picture, in the editor's palette: levels of both channels over time above, the
    // correlation over time below them with its negative stretches in the warning colour, and
    // the goniometer's density on the right.
    juce::Image draw (const juce::String& title) const;

    // Where the panels lie, for whoever reads the picture's pixels.
    static juce::Rectangle<int> levelsArea();
    static juce::Rectangle<int> correlationArea();
    static juce::Rectangle<int> goniometerArea();

private:
    static constexpr int columns = 800, gridSize = 256;

    struct Column
    {
        float peak[2] {};
        double lr = 0.0, ll = 0.0, rr = 0.0;
        bool used = false;
    };

    juce::int64 framesPerColumn;
    juce::int64 position = 0;
    std::vector<Column> stretches;
    std::vector<std::uint32_t> grid;   // gridSize x gridSize, side across, mid upwards
};
