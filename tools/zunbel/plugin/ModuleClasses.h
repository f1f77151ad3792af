#pragma once

#include <juce_core/juce_core.h>

// The classes a VST3 module's factory declares, read the way a host scanning it reads them.
struct ModuleClass
{
    juce::String category, name, classId;
};

// The module must be loaded already (a hosted instance of it alive), so that opening it
// again only takes another reference. Returns nothing if the factory cannot be reached.
std::vector<ModuleClass> readModuleClasses (const juce::File& bundle);
