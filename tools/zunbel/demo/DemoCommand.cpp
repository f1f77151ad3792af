/*
 * Writes a test tone with two faults to a WAV file, renders that file through the plug-in with the
 * two matching corrections on, and prints the meters of both sides. The input's readings come from
 * the buffer in memory, the output's from the render result. The steps depend on their order: the
 * input is committed before it is opened for reading, and the parameters are set before rendering
 * starts.
 */
#include "render/Render.h"
#include "shared/AudioFiles.h"
#include "shared/Commands.h"
#include "shared/ToolError.h"

#include <iostream>

namespace
{
    constexpr double demoRate = 48000.0;
    constexpr int blockSize = 512;

    // Two seconds of a 220 Hz tone riding on a DC offset, with the right channel phase-inverted:
    // the two faults the plug-in's DC filter and polarity switch are for.
    juce::AudioBuffer<float> faultyTone()
    {
        const int length = (int) (2.0 * demoRate);
        juce::AudioBuffer<float> buffer (2, length);
        for (int i = 0; i < length; ++i)
        {
            const auto tone = 0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / demoRate);
            // The left channel swings between -0.1 and 0.7. The right is its exact negative,
            // offset included, so inverting it makes the two equal.
            const auto left = (float) (tone + 0.3);
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, -left);
        }
        return buffer;
    }

    OutputMeters meter (juce::AudioBuffer<float>& buffer)
    {
        OutputMeters meters (demoRate);
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The 96000 samples make 187 full blocks and a last one of 256.
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            // This buffer only points into the caller's samples; nothing is copied.
            const juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            meters.addBlock (block, n);
        }
        return meters;
    }
}

int runDemo (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "--dir", "--plugin" }, {});
    line.expectPositional (0, "zunbel demo [--dir DIR] [--plugin PATH]");

    const auto dirPath = line.lastValueOf ("--dir");
    const auto dir = dirPath.isNotEmpty() ? fileFromArgument (dirPath)
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zunbel-demo");
    // A folder that already exists counts as success, so the demo can be run again in the same
    // place.
    if (! dir.createDirectory())
        fail (ExitCode::badOutput, "cannot create " + dir.getFullPathName());

    const auto inputFile = dir.getChildFile ("demo-input.wav");
    const auto outputFile = dir.getChildFile ("demo-output.wav");

    auto tone = faultyTone();
    {
        OutputFile input (inputFile, demoRate, 2);
        if (! input.write (tone, tone.getNumSamples()))
            fail (ExitCode::badOutput, "cannot write " + inputFile.getFullPathName());
        input.commit();
    }

    std::cout << "Demo input " << inputFile.getFullPathName()
              << "\n  a 220 Hz tone with a DC offset of 0.3 and the right channel phase-inverted\n"
              << meter (tone).describe() << "\n";

    const auto reader = AudioFiles::openReader (inputFile);
    auto plugin = loadPlugin (line, demoRate, blockSize);
    // Each setting is parsed against the loaded plug-in, so loading has to come first.
    for (const auto* setting : { "dc=on", "invertR=on" })
        ParameterSetting::parse (setting, plugin, false).apply();

    OutputFile output (outputFile, demoRate, 2);
    RenderJob job (*reader, plugin.instance());
    // The job keeps a plain pointer, so the output must outlive the render. It is committed only
    // after render returns.
    job.output = &output;
    const auto result = render (std::move (job));
    output.commit();

    // This text is fixed, not worked out from the result: it has to be kept in step with the tone
    // and the settings above.
    std::cout << "Rendered with dc=on invertR=on into " << outputFile.getFullPathName() << "\n"
              << "  the channels now agree; the offset dies away within the first 50 ms, where the peak is\n"
              << result.describe (demoRate)
              << "\nThe same from a shell:\n  zunbel render " << inputFile.getFullPathName().quoted() << " out.wav"
              << " --set dc=on --set invertR=on\n";
    return 0;
}
