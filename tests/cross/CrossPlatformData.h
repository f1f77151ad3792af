#pragma once

// What the Linux and the Windows module exchange to show they are the same plug-in: one input
// signal, a table of settings as states saved by one platform's module, the output each setting
// gives, and the states the other platform's module saves after restoring them. All of it lives
// in one folder, written by the Linux side and read by the Windows side, and back.

#include "Vst3Plugin.h"

namespace cross_platform
{
    // The blocks the input is processed in, repeated until it ends: a host's usual size, odd sizes
    // and a single sample, so that smoothing and filter state cross every kind of block boundary.
    const std::vector<int>& blockSizes();

    // The sample rate each setting is compared at: the filter and gain coefficients come from
    // exp, pow and tan of the rate, which each platform's C library computes for itself.
    double sampleRateFor (int caseIndex);

    struct Signal
    {
        std::vector<float> left, right;
    };

    // Stereo noise whose level and correlation keep moving, with silence, a DC offset, full-scale
    // and beyond-full-scale stretches, and values near the smallest normal float.
    Signal makeInput();

    // The signal through the plug-in as it stands, in the block pattern above.
    Signal render (vst3_host::Plugin&, const Signal& input);

    // Files in the exchange folder.
    bool writeBytes (const juce::File&, const vst3_host::Bytes&);
    vst3_host::Bytes readBytes (const juce::File&);
    bool writeSignal (const juce::File&, const Signal&);
    Signal readSignal (const juce::File&);

    juce::File inputFile (const juce::File& folder);
    juce::File parametersFile (const juce::File& folder);
    juce::File linuxState (const juce::File& folder, int caseIndex);
    juce::File linuxOutput (const juce::File& folder, int caseIndex);
    juce::File windowsState (const juce::File& folder, int caseIndex);
    int countCases (const juce::File& folder);

    // A VST3 string (UTF-16) as text.
    juce::String text (const Steinberg::Vst::TChar*);

    // The controller's parameter list as one line per parameter (ID, title, units, step count,
    // default and flags), for comparing the two modules' lists.
    juce::StringArray describeParameters (vst3_host::Plugin&);

    // Where two renders first differ, bit for bit; empty when they are identical.
    std::string firstDifference (const Signal& expected, const Signal& actual);
}
