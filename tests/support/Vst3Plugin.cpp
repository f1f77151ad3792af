/*
 * Opens a VST3 module, builds one instance from its factory and drives it with states and audio
 * blocks. LoadedModule holds the library and the factory; Plugin takes its component and
 * controller from that factory but keeps no hold on the module, so each Plugin must be gone before
 * its LoadedModule. State bytes travel through memory streams in both directions, and the process
 * calls narrow down to processBusArrays, which fills the ProcessData. Setting up an instance stops
 * at the first refusal and leaves the processor null, so isValid() has to be asked before the
 * other calls, which use the pointers unchecked.
 */
#include "Vst3Plugin.h"

#include "plugin/ModuleBinary.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

using namespace Steinberg;

namespace vst3_host
{
    // The module file and its entry points as each platform's VST3 hosts find them: on Windows
    // a DLL with InitDll and ExitDll, elsewhere a shared object with ModuleEntry and ModuleExit.
    namespace
    {
       #if JUCE_WINDOWS
        // LoadLibraryW expects backslashes in a path, so forward slashes are turned round first.
        void* openModule (const juce::String& path)  { return (void*) LoadLibraryW (path.replaceCharacter ('/', '\\').toWideCharPointer()); }
        void* findSymbol (void* handle, const char* name) { return (void*) GetProcAddress ((HMODULE) handle, name); }
        void closeModule (void* handle)               { FreeLibrary ((HMODULE) handle); }
        // A module without the entry function counts as one that refused to start.
        bool enterModule (void* handle)
        {
            using InitDll = bool (PLUGIN_API*) ();
            auto init = reinterpret_cast<InitDll> (findSymbol (handle, "InitDll"));
            return init != nullptr && init();
        }
        void exitModule (void* handle)
        {
            using ExitDll = bool (PLUGIN_API*) ();
            if (auto exit = reinterpret_cast<ExitDll> (findSymbol (handle, "ExitDll")))
                exit();
        }
       #else
        // RTLD_NOW resolves the symbols at once, so an undefined function fails the opening and
        // not a later call; RTLD_LOCAL keeps the module's symbols from serving libraries loaded
        // after it.
        void* openModule (const juce::String& path)  { return dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL); }
        void* findSymbol (void* handle, const char* name) { return dlsym (handle, name); }
        void closeModule (void* handle)               { dlclose (handle); }
        bool enterModule (void* handle)
        {
            using Entry = bool (*) (void*);
            auto entry = reinterpret_cast<Entry> (findSymbol (handle, "ModuleEntry"));
            return entry != nullptr && entry (handle);
        }
        void exitModule (void* handle)
        {
            using Exit = bool (*)();
            if (auto exit = reinterpret_cast<Exit> (findSymbol (handle, "ModuleExit")))
                exit();
        }
       #endif
    }

    juce::String bundleBinary()
    {
        // The build's bundle, or an installed one named in ZUNBEL_TEST_BUNDLE.
        const auto bundle = juce::SystemStats::getEnvironmentVariable ("ZUNBEL_TEST_BUNDLE", ZUNBEL_TEST_BUNDLE);
        return vst3ModuleBinary (juce::File (bundle)).getFullPathName();
    }

    // Ask right after the failure: dlerror() clears its message when read, so a second call gives
    // an empty string, and on Windows a later system call on the same thread may replace the error
    // code.
    juce::String loadError()
    {
       #if JUCE_WINDOWS
        return "Windows error " + juce::String ((int) GetLastError()) + " loading " + bundleBinary();
       #else
        const auto* message = dlerror();
        return message != nullptr ? juce::String (message) : juce::String();
       #endif
    }

    void* LoadedModule::symbol (const char* name) const
    {
        return handle != nullptr ? findSymbol (handle, name) : nullptr;
    }

    LoadedModule::LoadedModule() : LoadedModule (bundleBinary()) {}

    LoadedModule::LoadedModule (const juce::String& binary)
    {
        handle = openModule (binary);
        if (handle == nullptr)
            return;
        using GetFactory = IPluginFactory* (PLUGIN_API*) ();
        // The export is looked up before the module is entered, but called only after the entry
        // function agreed. If either step fails, factory stays null while handle is set, and
        // Plugin's constructor gives up on the null factory.
        auto getFactory = reinterpret_cast<GetFactory> (symbol ("GetPluginFactory"));
        if (getFactory != nullptr && enterModule (handle))
            factory = getFactory();
    }

    LoadedModule::~LoadedModule()
    {
        // The factory's code lives in the module, so it is released while the library is still
        // loaded; the exit function likewise has to run before the unloading.
        if (factory != nullptr)
            factory->release();
        if (handle != nullptr)
        {
            exitModule (handle);
            closeModule (handle);
        }
    }

    namespace
    {
        // The framework's controller keeps a reference to the host context it was given beyond
        // its own release, so the context lives as long as the program, as a host's would.
        Vst::HostApplication& hostContext()
        {
            static auto* host = new Vst::HostApplication();
            return *host;
        }

        // Runs one call on a stream holding a copy of the bytes. With size 0 nothing is written,
        // so data may be null and the callee sees an empty stream.
        tresult withStream (const void* data, size_t size, const std::function<tresult (IBStream*)>& use)
        {
            auto* stream = new MemoryStream();
            int32 written = 0;
            if (size > 0)
                stream->write (const_cast<void*> (data), (int32) size, &written);
            // Writing leaves the position at the end; without going back to the start the reader
            // would find no bytes.
            stream->seek (0, IBStream::kIBSeekSet, nullptr);
            const auto result = use (stream);
            // Drops this function's own reference; a callee that took one of its own keeps the
            // stream alive.
            stream->release();
            return result;
        }
    }

    // Every early return leaves the pointers obtained so far in the members, where close() finds
    // and releases them.
    Plugin::Plugin (LoadedModule& module, double sampleRate, int maxBlockSize)
    {
        if (module.factory == nullptr)
            return;

        // The factory's first class is taken to be the audio component; the component itself then
        // names the class of its controller.
        PClassInfo componentInfo;
        if (module.factory->getClassInfo (0, &componentInfo) != kResultOk
            || module.factory->createInstance (componentInfo.cid, Vst::IComponent::iid, (void**) &component) != kResultOk
            || component->initialize (&hostContext()) != kResultOk)
            return;

        TUID controllerCid;
        if (component->getControllerClassId (controllerCid) != kResultOk
            || module.factory->createInstance (controllerCid, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (&hostContext()) != kResultOk)
            return;

        if (component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint) != kResultOk
            || controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint) != kResultOk)
            return;
        // Each side is told of the other, since a connection works in one direction only.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        // Held in a local until activation has succeeded, so a non-null processor means a fully
        // activated instance; close() relies on that when it stops processing. The failure path
        // must release it here, as no member knows it.
        Vst::IAudioProcessor* audio = nullptr;
        if (component->queryInterface (Vst::IAudioProcessor::iid, (void**) &audio) != kResultOk)
            return;

        // A bus takes part in processing only once the host has activated it; hosts activate
        // the main buses before they activate the component.
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        // The rate and the largest block size have to be set while the component is inactive,
        // hence before setActive.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
        if (audio->setBusArrangements (&stereo, 1, &stereo, 1) != kResultOk
            || component->activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk
            || component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk
            || audio->setupProcessing (setup) != kResultOk
            || component->setActive (true) != kResultOk)
        {
            audio->release();
            return;
        }
        // The answer is not looked at, so it does not decide whether the instance is valid.
        audio->setProcessing (true);
        processor = audio;
    }

    Plugin::~Plugin()
    {
        close();
    }

    // Undoes the constructor in reverse. The interfaces got by queryInterface each hold a
    // reference, so they are released first; otherwise the final counts could not reach zero.
    bool Plugin::close()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        // release() returns the references that remain, so 0 means the object is gone.
        bool released = true;
        if (controller != nullptr)
        {
            controller->terminate();
            released = controller->release() == 0 && released;
        }
        if (component != nullptr)
        {
            component->terminate();
            // The release stands left of && on purpose: with the operands swapped, a controller
            // that was still referenced would keep the component from being released at all.
            released = component->release() == 0 && released;
        }
        // With the pointers cleared, a second close(), such as the destructor's after an explicit
        // one, does nothing and returns true.
        processor = nullptr;
        componentPoint = controllerPoint = nullptr;
        controller = nullptr;
        component = nullptr;
        return released;
    }

    // Each side gets a fresh stream, as reading moves the position. The result is the component's;
    // the controller's is dropped.
    tresult Plugin::restore (const void* data, size_t size)
    {
        const auto result = setComponentState (data, size);
        setControllerComponentState (data, size);
        return result;
    }

    tresult Plugin::setComponentState (const void* data, size_t size)
    {
        return withStream (data, size, [this] (IBStream* s) { return component->setState (s); });
    }

    tresult Plugin::setControllerComponentState (const void* data, size_t size)
    {
        return withStream (data, size, [this] (IBStream* s) { return controller->setComponentState (s); });
    }

    tresult Plugin::setControllerState (const void* data, size_t size)
    {
        return withStream (data, size, [this] (IBStream* s) { return controller->setState (s); });
    }

    // An empty result means that the component refused to save or saved nothing.
    Bytes Plugin::componentState()
    {
        auto* stream = new MemoryStream();
        Bytes bytes;
        if (component->getState (stream) == kResultOk)
        {
            const auto* data = reinterpret_cast<const juce::uint8*> (stream->getData());
            // Copied before the release below, because the stream owns the memory.
            bytes.assign (data, data + stream->getSize());
        }
        stream->release();
        return bytes;
    }

    std::vector<Vst::ParameterInfo> Plugin::parameterInfos()
    {
        std::vector<Vst::ParameterInfo> infos ((size_t) controller->getParameterCount());
        for (size_t i = 0; i < infos.size(); ++i)
            controller->getParameterInfo ((int32) i, infos[i]);
        return infos;
    }

    Vst::ParamID Plugin::parameterTitled (const juce::String& title)
    {
        // Titles are UTF-16 text and are compared whole; when two parameters share a title, the
        // lower index wins.
        for (const auto& info : parameterInfos())
            if (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                return info.id;
        return Vst::kNoParamId;
    }

    // Input and output get the same channel pointers, so the result replaces the samples passed
    // in.
    bool Plugin::process (float* left, float* right, int numSamples, Vst::IParameterChanges* changes)
    {
        float* channels[] { left, right };
        return processBuses (numSamples, channels, 2, channels, 2, changes) == kResultOk;
    }

    tresult Plugin::processBuses (int numSamples, float** inputs, int numInputChannels, float** outputs, int numOutputChannels,
                                  Vst::IParameterChanges* changes)
    {
        Vst::AudioBusBuffers in, out;
        in.numChannels = numInputChannels;
        // The 32-bit and 64-bit buffer pointers share one union, so this also sets what a plug-in
        // reads when symbolicSampleSize says 64 bits.
        in.channelBuffers32 = inputs;
        out.numChannels = numOutputChannels;
        out.channelBuffers32 = outputs;
        return processBusArrays (numSamples, &in, 1, &out, 1, changes);
    }

    // Switches off from processing to active and on again the other way round, as VST3 wants buses
    // switched on an inactive component.
    void Plugin::setBusesActive (bool inputActive, bool outputActive)
    {
        processor->setProcessing (false);
        component->setActive (false);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, inputActive);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, outputActive);
        component->setActive (true);
        processor->setProcessing (true);
    }

    tresult Plugin::processBusArrays (int numSamples, Vst::AudioBusBuffers* inputs, int numInputs,
                                      Vst::AudioBusBuffers* outputs, int numOutputs, Vst::IParameterChanges* changes)
    {
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = symbolicSampleSize;
        data.numSamples = numSamples;
        data.numInputs = numInputs;
        data.numOutputs = numOutputs;
        data.inputs = inputs;
        data.outputs = outputs;
        // The lists, the buffers and the context are passed as pointers, not copied, so the caller
        // keeps them alive for the call. The members are read anew for each block and may be
        // changed between blocks.
        data.inputParameterChanges = changes;
        data.outputParameterChanges = outputChanges;
        data.processContext = processContext;
        return processor->process (data);
    }

    std::map<juce::String, double> savedValues (const Bytes& state)
    {
        std::map<juce::String, double> values;
        // Nine bytes are the least that can hold text: four of marker, four of length and one
        // more.
        if (state.size() < 9 || std::memcmp (state.data(), "VC2!", 4) != 0)
            return values;

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (state.data() + 4);
        // The declared length is capped at the bytes really there, so a damaged field cannot lead
        // past the end. A 22-byte block declaring 13 gives min (13, 22 - 8) = 13, which leaves out
        // the closing zero; one declaring 1000 gives 14.
        const auto available = juce::jmin (length, state.size() - 8);
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (state.data() + 8), (int) available);
        // Text that does not parse yields null and so an empty map. Children lacking either
        // attribute are skipped, and for a repeated ID the last value stays.
        if (const auto xml = juce::parseXML (text))
            for (const auto* child : xml->getChildIterator())
                if (child->hasAttribute ("id") && child->hasAttribute ("value"))
                    values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        return values;
    }
}
