#pragma once

// The built module driven through the VST3 interfaces alone, the way a host drives it: the
// module opened as the platform's hosts open it, its factory, an audio component and an edit
// controller, connected.

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <map>
#include <vector>

namespace vst3_host
{
    using Bytes = std::vector<juce::uint8>;

    juce::String bundleBinary();

    // Why the module did not open, as the platform's loader says it.
    juce::String loadError();

    // The module opened as a host opens it: dlopen, ModuleEntry, GetPluginFactory (on Windows
    // LoadLibrary, InitDll, GetPluginFactory); closed again (ModuleExit or ExitDll, then the
    // module unloaded) when this goes.
    struct LoadedModule
    {
        LoadedModule();
        explicit LoadedModule (const juce::String& binary);   // another module than the plug-in's
        ~LoadedModule();

        // An exported function of the module, or null.
        void* symbol (const char* name) const;

        void* handle = nullptr;
        Steinberg::IPluginFactory* factory = nullptr;

        JUCE_DECLARE_NON_COPYABLE (LoadedModule)
    };

    // One instance: component and controller created from the factory, initialised, connected,
    // bus arrangement and processing set up for stereo at the given rate.
    class Plugin
    {
    public:
        explicit Plugin (LoadedModule&, double sampleRate = 48000.0, int maxBlockSize = 512);
        ~Plugin();

        // Ends the instance as a host does; true when the component and the controller were
        // then released for good (no reference left behind). The destructor closes it too.
        bool close();

        bool isValid() const { return component != nullptr && controller != nullptr && processor != nullptr; }

        // A project's state restored as a host restores it: the component takes it, then the
        // controller is told (IEditController::setComponentState) and takes over the values.
        Steinberg::tresult restore (const void* data, size_t size);

        // The three state entry points a host calls, each given the bytes as a memory stream.
        Steinberg::tresult setComponentState (const void* data, size_t size);
        Steinberg::tresult setControllerComponentState (const void* data, size_t size);
        Steinberg::tresult setControllerState (const void* data, size_t size);

        Bytes componentState();

        // The controller's parameters: their IDs, flags and normalised values.
        std::vector<Steinberg::Vst::ParameterInfo> parameterInfos();
        double normalisedValue (Steinberg::Vst::ParamID id) { return controller->getParamNormalized (id); }

        // The ID of the parameter with this title (the name a host shows), or kNoParamId.
        Steinberg::Vst::ParamID parameterTitled (const juce::String& title);

        // Processes one block in place, with the parameter changes given, if any.
        bool process (float* left, float* right, int numSamples, Steinberg::Vst::IParameterChanges* changes = nullptr);

        // One block with the channel pointers as given for the input and the output bus (either
        // may be null, or hold fewer or more channels than the buses have).
        Steinberg::tresult processBuses (int numSamples, float** inputs, int numInputChannels,
                                         float** outputs, int numOutputChannels,
                                         Steinberg::Vst::IParameterChanges* changes = nullptr);

        // The host's switches of the audio buses, set as a host sets them: processing stopped
        // and the instance deactivated around the change.
        void setBusesActive (bool inputActive, bool outputActive);

        // One block with the host's arrays of buses as given: either may be null whatever its
        // count says, as a careless host passes them.
        Steinberg::tresult processBusArrays (int numSamples, Steinberg::Vst::AudioBusBuffers* inputs, int numInputs,
                                             Steinberg::Vst::AudioBusBuffers* outputs, int numOutputs,
                                             Steinberg::Vst::IParameterChanges* changes = nullptr);

        // What a DAW passes with every block besides the audio: its timeline, and a list for the
        // parameter changes the plug-in reports back (emptied before each block). Null by default.
        Steinberg::Vst::ProcessContext* processContext = nullptr;
        Steinberg::Vst::IParameterChanges* outputChanges = nullptr;

        // The sample size each block says its buffers hold (the buffers given are taken as
        // channelBuffers64 when it says 64 bits).
        Steinberg::int32 symbolicSampleSize = Steinberg::Vst::kSample32;

        // The host's side of the controller's calls: edits and restart requests.
        void setComponentHandler (Steinberg::Vst::IComponentHandler* handler) { controller->setComponentHandler (handler); }

        Steinberg::Vst::IComponent* component = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        Steinberg::Vst::IAudioProcessor* processor = nullptr;

    private:
        Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
        Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Plugin)
    };

    // The ten values a saved state holds, read from the plug-in's own block inside it (the text
    // after "VC2!" and its length), by parameter ID. Empty when the block holds no such XML.
    std::map<juce::String, double> savedValues (const Bytes& state);
}
