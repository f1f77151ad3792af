#pragma once

#include <juce_core/juce_core.h>

// The folder of a VST3 bundle that holds the module binary for the processor this program runs
// on, named as the bundle layout names them: a bundle may hold several (x86_64-linux and
// aarch64-linux side by side), and only this program's own kind can be loaded into it.
inline juce::String vst3ArchitectureFolder()
{
   #if JUCE_MAC
    return "MacOS";
   #elif JUCE_WINDOWS
    #if defined (_M_ARM64) || defined (__aarch64__)
     return "arm64-win";
    #else
     return "x86_64-win";
    #endif
   #elif defined (__aarch64__)
    return "aarch64-linux";
   #elif defined (__x86_64__)
    return "x86_64-linux";
   #else
    #error "No VST3 bundle folder is named for this processor"
   #endif
}

// The module binary for this processor inside a bundle, by the extension its platform gives it
// (the file's name is the bundle's, as a rule, but any name is taken).
inline juce::File vst3ModuleBinary (const juce::File& bundle)
{
   #if JUCE_MAC
    const auto* pattern = "*";
   #elif JUCE_WINDOWS
    const auto* pattern = "*.vst3";
   #else
    const auto* pattern = "*.so";
   #endif
    const auto folder = bundle.getChildFile ("Contents").getChildFile (vst3ArchitectureFolder());
    const auto named = folder.getChildFile (bundle.getFileNameWithoutExtension() + juce::String (pattern).fromLastOccurrenceOf ("*", false, false));
    if (named.existsAsFile())
        return named;
    const auto files = folder.findChildFiles (juce::File::findFiles, false, pattern);
    return files.isEmpty() ? named : files.getFirst();
}
