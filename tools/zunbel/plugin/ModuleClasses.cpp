#include "plugin/ModuleClasses.h"

#include "plugin/Vst3Sdk.h"

namespace
{
    // The module binary inside a bundle: Contents/<arch>-linux/*.so, Contents/<arch>-win/*.vst3
    // or Contents/MacOS/<name>.
    juce::File moduleBinary (const juce::File& bundle)
    {
        for (const auto& folder : bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false))
        {
            const auto name = folder.getFileName();
            const auto pattern = name.endsWith ("-linux") ? "*.so"
                               : name.endsWith ("-win")   ? "*.vst3"
                               : name == "MacOS"          ? "*"
                                                          : "";
            if (*pattern != 0)
                for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
                    return file;
        }
        return {};
    }
}

std::vector<ModuleClass> readModuleClasses (const juce::File& bundle)
{
    std::vector<ModuleClass> classes;

    juce::DynamicLibrary library;
    if (! library.open (moduleBinary (bundle).getFullPathName()))
        return classes;

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        return classes;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
            continue;

        char id[64] {};
        Steinberg::FUID::fromTUID (info.cid).toString (id);
        classes.push_back ({ juce::String (info.category), juce::String (info.name), juce::String (id) });
    }

    factory->release();
    return classes;
}
