#pragma once

#include <juce_core/juce_core.h>

// A saved state arrives from outside: a project file, a preset, a host. Before the framework's
// XML reader sees it, a block is made safe to read or refused.
namespace StateBlockGuard
{
    // Elements nested deeper than this are refused; the plug-in itself writes two levels.
    constexpr int maximumNesting = 256;

    // The block to hand to the XML reader: unchanged when it is well formed; with each malformed
    // UTF-8 sequence replaced by U+FFFD; or empty (nothing to restore) when its text declares a
    // document type, holds a processing instruction after the XML declaration, or nests elements
    // too deeply: constructs the plug-in never writes and the reader cannot take safely.
    juce::MemoryBlock readable (const void* data, int sizeInBytes);
}
