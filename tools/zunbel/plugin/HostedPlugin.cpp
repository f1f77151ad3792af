/*
 * Loads the bundle in steps, each with its own failure message, and then checks that it is the
 * expected plug-in by looking for its gain parameter. The rest translates between the plug-in's
 * string IDs and the numbers a host sees. The numbers cannot be turned back into strings, so both
 * directions start from the fixed ID list.
 */
#include "plugin/HostedPlugin.h"

#include "ParamIDs.h"
#include "platform/Platform.h"
#include "shared/ToolError.h"

HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize)
    : bundleFile (bundle)
{
    if (! bundle.exists())
        fail (ExitCode::failed, "no plug-in bundle at " + bundle.getFullPathName());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        fail (ExitCode::failed, bundle.getFullPathName() + " holds no VST3 plug-in");

    juce::String error;
    // When the bundle describes several plug-ins, the first is loaded.
    plugin = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);

    if (plugin == nullptr)
        fail (ExitCode::failed, "could not load " + bundle.getFullPathName() + ": " + error);

    // Hosts may load any plug-in; this tool only knows how to drive this one.
    if (findParameter (ParamIDs::gain) == nullptr)
        fail (ExitCode::failed, bundle.getFullPathName() + " is not Kestrune Zunbel (\""
                                    + types.getFirst()->name + "\")");
}

juce::File HostedPlugin::defaultBundle()
{
    const auto places = Platform::bundlePlaces();
    for (const auto& place : places)
        if (place.isDirectory())
            return place;

    // Nothing was found, but the path still serves: the constructor's message can then name a
    // place that was tried.
    return places.getFirst();
}

const juce::StringArray& HostedPlugin::parameterIds()
{
    static const juce::StringArray ids { ParamIDs::gain, ParamIDs::pan, ParamIDs::width,
                                         ParamIDs::invertL, ParamIDs::invertR, ParamIDs::swap,
                                         ParamIDs::mono, ParamIDs::bassMono, ParamIDs::bassHz,
                                         ParamIDs::dc };
    return ids;
}

juce::String HostedPlugin::vst3Number (const juce::AudioProcessorParameter& parameter)
{
    // A parameter that did not come through the hosting code has no such number and gives an empty
    // string, which matches no ID.
    if (const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();
    return {};
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& id) const
{
    // Unknown IDs stop here, before the conversion, which would make a number out of any string.
    if (! parameterIds().contains (id))
        return nullptr;

    // Written as decimal text, because the hosted parameter's ID is compared as a string.
    const juce::String number (juce::VST3ClientExtensions::convertJuceParameterId (id));

    for (auto* parameter : plugin->getParameters())
        if (vst3Number (*parameter) == number)
            return parameter;

    return nullptr;
}

juce::String HostedPlugin::idOf (const juce::AudioProcessorParameter& parameter) const
{
    // Compares addresses, so the parameter must belong to this instance; one from another copy of
    // the plug-in gives an empty string.
    for (const auto& id : parameterIds())
        if (findParameter (id) == &parameter)
            return id;
    return {};
}
