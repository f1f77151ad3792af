#pragma once

#include "shared/CommandLine.h"

// Writes the factory presets where hosts list them: a .vstpreset for each into a folder, and,
// given the LV2 bundle, their states into its presets.ttl and their entries into its manifest
// (replacing those an earlier run added). Fails with ExitCode::badOutput where a file cannot be written.
void writeFactoryPresets (const CommandLine& line, const juce::File& folder, const juce::File& lv2Bundle, bool force);
