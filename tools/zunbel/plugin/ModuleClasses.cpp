/*
 * Opens the module binary directly and asks its factory for the classes it offers. Any failure on
 * the way gives an empty list instead of an error.
 */
#include "plugin/ModuleClasses.h"

#include "plugin/ModuleBinary.h"
#include "plugin/Vst3Sdk.h"

std::vector<ModuleClass> readModuleClasses (const juce::File& bundle)
{
    std::vector<ModuleClass> classes;

    juce::DynamicLibrary library;
    if (! library.open (vst3ModuleBinary (bundle).getFullPathName()))
        return classes;

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        return classes;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        // A class that cannot be described is left out, so the list may be shorter than the
        // factory's count.
        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
            continue;

        // The ID prints as 32 hexadecimal digits and a terminator, well within 64 characters.
        char id[64] {};
        Steinberg::FUID::fromTUID (info.cid).toString (id);
        classes.push_back ({ juce::String (info.category), juce::String (info.name), juce::String (id) });
    }

    // The factory's code lives in the library, so it is released before the library closes at the
    // end of the function.
    factory->release();
    return classes;
}
