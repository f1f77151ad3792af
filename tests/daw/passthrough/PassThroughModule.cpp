// "Zunbel Control": a stereo VST3 effect that passes its input through unchanged, written against
// the VST3 interfaces alone (no framework). Run in Ardour in place of the plug-in, it shows which
// crashes and damaged samples are Ardour's own.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
    // The factory lists these two ids in getClassInfo2 and matches them in createInstance, so they
    // must differ. The component also reports controllerId as its controller, which lets the host
    // pair the two objects.
    constexpr TUID componentId = INLINE_UID (0x5A43544C, 0x1F2E4B07, 0x9C61A3D8, 0x40E2B915);
    constexpr TUID controllerId = INLINE_UID (0x5A435443, 0x6B8D4E21, 0xA0F4573C, 0x19D7E06A);

    // The component's whole state: four fixed bytes.
    constexpr char stateMarker[4] = { 'Z', 'C', 't', 'l' };

    // Compares the sixteen raw bytes. Class and interface ids arrive at createInstance typed as
    // character pointers, but they are binary ids there too, not text.
    bool sameId (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

    // What queryInterface answers: the object as the interface asked for, referenced, or nothing.
    template <typename Interface>
    tresult offer (Interface* object, void** result)
    {
        *result = object;
        // The result is stored before this test, so a refused query still leaves a null pointer in
        // the caller's variable rather than an old value.
        if (object == nullptr)
            return kNoInterface;
        // The caller owns the pointer it receives and will release it, so the reference has to be
        // taken here.
        object->addRef();
        return kResultOk;
    }

    // Every object of the module counts its references and deletes itself on its last release.
    class References
    {
    public:
        uint32 add() { return ++count; }

        template <typename Object>
        uint32 release (Object* object)
        {
            // The decision rests on the value this atomic decrement returns. Two threads releasing
            // at once get different results, so just one of them sees zero and deletes.
            const auto left = --count;
            if (left == 0)
                delete object;
            // The local copy is returned because the count is a member of the object and is gone
            // once that has been deleted.
            return left;
        }

    private:
        // Starts at one: a new object already belongs to whoever created it, and createInstance
        // gives that reference back after its query.
        std::atomic<uint32> count { 1 };
    };

    void copyName (Vst::String128 target, const char16_t* name)
    {
        // String128 holds 128 units, so at most 127 are copied and one stays free for the closing
        // zero. "Stereo In" copies 9 units and puts the zero at index 9.
        const auto length = std::min<size_t> (std::char_traits<char16_t>::length (name), 127);
        std::memcpy (target, name, length * sizeof (char16_t));
        target[length] = 0;
    }

    // Each output channel gets the same channel of the same input bus, or silence where that
    // input does not exist. Host buffers may be the same (in place) or missing altogether.
    void passThrough (const Vst::ProcessData& data)
    {
        // Returning on a count of zero or less also protects the conversion below, where a
        // negative count would become a huge size.
        if (data.outputs == nullptr || data.numSamples <= 0)
            return;

        // The size is in bytes: 512 samples make 2048. It assumes 32-bit samples, which process
        // checks before calling.
        const auto bytes = size_t (data.numSamples) * sizeof (float);
        for (int32 bus = 0; bus < data.numOutputs; ++bus)
        {
            auto& out = data.outputs[bus];
            if (out.channelBuffers32 == nullptr)
                continue;

            // Buses are paired by index. An output bus beyond the host's inputs gets a null input
            // and is filled with silence below.
            const auto* in = data.inputs != nullptr && bus < data.numInputs ? &data.inputs[bus] : nullptr;
            // One bit for each channel, bit 0 being channel 0. The mask is built afresh, so flags
            // left in the output by the host do not survive.
            uint64 silence = 0;
            for (int32 channel = 0; channel < out.numChannels; ++channel)
            {
                auto* target = out.channelBuffers32[channel];
                const float* source = in != nullptr && in->channelBuffers32 != nullptr && channel < in->numChannels
                                    ? in->channelBuffers32[channel] : nullptr;
                // A channel is silent if it has no source or if the host flagged its input as
                // silent. With one unflagged input channel and two outputs, channel 0 is copied,
                // channel 1 is zeroed and the mask ends as 2. The limit of 64 matters because
                // shifting a 64-bit value by 64 or more is undefined.
                const bool silent = source == nullptr || (channel < 64 && ((in->silenceFlags >> channel) & 1) != 0);
                if (channel < 64 && silent)
                    silence |= uint64 (1) << channel;

                // This comes after the flag is set, so a channel without a buffer still reports
                // its silence.
                if (target == nullptr)
                    continue;
                // No source means zeros, and all-zero bytes are 0.0f. A source equal to the target
                // needs no work, and memmove rather than memcpy keeps partly overlapping buffers
                // correct.
                if (source == nullptr)
                    std::memset (target, 0, bytes);
                else if (source != target)
                    std::memmove (target, source, bytes);
            }
            // Written once every channel of the bus has read its input flag, so it holds even if
            // the host shares one bus structure between input and output.
            out.silenceFlags = silence;
        }
    }

    // Both interfaces derive from FUnknown, so the object holds two FUnknown bases and conversions
    // must name the one they go through. No audio or settings are kept between calls; the
    // reference count is the one member.
    class PassThroughComponent final : public Vst::IComponent, public Vst::IAudioProcessor
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            if (object == nullptr)
                return kInvalidArgument;
            // The audio processor interface lies at a different address within the object, so it
            // needs its own cast; the component pointer would not do for it.
            if (sameId (iid, Vst::IAudioProcessor_iid))
                return offer (static_cast<Vst::IAudioProcessor*> (this), object);
            const bool known = sameId (iid, FUnknown_iid)
                            || sameId (iid, IPluginBase_iid) || sameId (iid, Vst::IComponent_iid);
            // FUnknown is always answered through IComponent, since hosts compare that pointer to
            // tell whether two interfaces belong to one object.
            return offer (known ? static_cast<Vst::IComponent*> (this) : nullptr, object);
        }

        // One override serves both bases, so references taken through either interface reach the
        // same count.
        uint32 PLUGIN_API addRef() override  { return references.add(); }
        uint32 PLUGIN_API release() override { return references.release (this); }

        tresult PLUGIN_API initialize (FUnknown*) override { return kResultOk; }
        tresult PLUGIN_API terminate() override            { return kResultOk; }

        tresult PLUGIN_API getControllerClassId (TUID classId) override
        {
            // sizeof names the type on purpose: classId is a parameter and so a mere pointer,
            // whose own size would be too small.
            std::memcpy (classId, controllerId, sizeof (TUID));
            return kResultOk;
        }

        tresult PLUGIN_API setIoMode (Vst::IoMode) override { return kResultOk; }

        int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection) override
        {
            // One audio bus in each direction and no event buses. getBusInfo and activateBus
            // therefore accept index 0 of the audio type and nothing else.
            return type == Vst::kAudio ? 1 : 0;
        }

        tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection direction, int32 index,
                                       Vst::BusInfo& info) override
        {
            if (type != Vst::kAudio || index != 0)
                return kInvalidArgument;
            info.mediaType = type;
            info.direction = direction;
            info.channelCount = 2;
            copyName (info.name, direction == Vst::kInput ? u"Stereo In" : u"Stereo Out");
            info.busType = Vst::kMain;
            info.flags = Vst::BusInfo::kDefaultActive;
            return kResultOk;
        }

        tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo&, Vst::RoutingInfo&) override { return kNotImplemented; }

        tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection, int32 index, TBool) override
        {
            // The choice is not stored; process goes by the buffers it is given, not by which
            // buses are active.
            return type == Vst::kAudio && index == 0 ? kResultOk : kInvalidArgument;
        }

        tresult PLUGIN_API setActive (TBool) override { return kResultOk; }

        tresult PLUGIN_API setState (IBStream* state) override
        {
            if (state == nullptr)
                return kInvalidArgument;
            char bytes[sizeof (stateMarker)] {};
            int32 read = 0;
            // The tests run in order, so the bytes are compared only after a full read. A stream
            // with two bytes left gives a count of 2 and is refused. Nothing is stored on success,
            // since the marker carries no settings.
            if (state->read (bytes, sizeof (bytes), &read) != kResultOk || read != int32 (sizeof (bytes))
                || std::memcmp (bytes, stateMarker, sizeof (bytes)) != 0)
                return kResultFalse;
            return kResultOk;
        }

        tresult PLUGIN_API getState (IBStream* state) override
        {
            if (state == nullptr)
                return kInvalidArgument;
            int32 written = 0;
            // The stream's write takes a non-const pointer, hence the cast. A short write counts
            // as failure, because setState would refuse the result.
            return state->write (const_cast<char*> (stateMarker), sizeof (stateMarker), &written) == kResultOk
                        && written == int32 (sizeof (stateMarker))
                     ? kResultOk : kResultFalse;
        }

        tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                               Vst::SpeakerArrangement* outputs, int32 numOuts) override
        {
            // The counts and pointers are tested before the arrays are indexed. A request for mono
            // in and stereo out gets kResultFalse, and getBusArrangement goes on reporting stereo.
            const bool stereo = numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr
                             && inputs[0] == Vst::SpeakerArr::kStereo && outputs[0] == Vst::SpeakerArr::kStereo;
            return stereo ? kResultOk : kResultFalse;
        }

        tresult PLUGIN_API getBusArrangement (Vst::BusDirection, int32 index,
                                              Vst::SpeakerArrangement& arrangement) override
        {
            if (index != 0)
                return kInvalidArgument;
            arrangement = Vst::SpeakerArr::kStereo;
            return kResultOk;
        }

        tresult PLUGIN_API canProcessSampleSize (int32 size) override
        {
            return size == Vst::kSample32 ? kResultTrue : kResultFalse;
        }

        // Each output sample comes from the same position of the same block, so there is no delay
        // to report.
        uint32 PLUGIN_API getLatencySamples() override { return 0; }

        tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
        {
            // Sample rate and block size are not kept, because process takes its length from each
            // block.
            return setup.symbolicSampleSize == Vst::kSample32 ? kResultOk : kResultFalse;
        }

        tresult PLUGIN_API setProcessing (TBool) override { return kResultOk; }

        tresult PLUGIN_API process (Vst::ProcessData& data) override
        {
            // The 32-bit and 64-bit channel pointers share a union in the bus structure, so a
            // 64-bit block must be refused before its buffers are read as floats.
            if (data.symbolicSampleSize != Vst::kSample32)
                return kInvalidArgument;
            passThrough (data);
            return kResultOk;
        }

        uint32 PLUGIN_API getTailSamples() override { return Vst::kNoTail; }

    private:
        References references;
    };

    // No parameters and no editor.
    class PassThroughController final : public Vst::IEditController
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            if (object == nullptr)
                return kInvalidArgument;
            const bool known = sameId (iid, FUnknown_iid)
                            || sameId (iid, IPluginBase_iid) || sameId (iid, Vst::IEditController_iid);
            // A single line of inheritance, so one cast serves every accepted interface, unlike in
            // the component.
            return offer (known ? static_cast<Vst::IEditController*> (this) : nullptr, object);
        }

        uint32 PLUGIN_API addRef() override  { return references.add(); }
        uint32 PLUGIN_API release() override { return references.release (this); }

        tresult PLUGIN_API initialize (FUnknown*) override { return kResultOk; }
        tresult PLUGIN_API terminate() override            { return kResultOk; }

        // The three state calls succeed without touching the stream, since there are no parameters
        // to fill or save.
        tresult PLUGIN_API setComponentState (IBStream*) override { return kResultOk; }
        tresult PLUGIN_API setState (IBStream*) override          { return kResultOk; }
        tresult PLUGIN_API getState (IBStream*) override          { return kResultOk; }

        int32 PLUGIN_API getParameterCount() override { return 0; }
        tresult PLUGIN_API getParameterInfo (int32, Vst::ParameterInfo&) override { return kInvalidArgument; }
        tresult PLUGIN_API getParamStringByValue (Vst::ParamID, Vst::ParamValue, Vst::String128) override
        {
            return kInvalidArgument;
        }
        tresult PLUGIN_API getParamValueByString (Vst::ParamID, Vst::TChar*, Vst::ParamValue&) override
        {
            return kInvalidArgument;
        }
        // With a parameter count of zero, no id is valid: calls that can fail refuse it, while the
        // conversions return their value unchanged.
        Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID, Vst::ParamValue value) override { return value; }
        Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID, Vst::ParamValue value) override { return value; }
        Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID) override { return 0.0; }
        tresult PLUGIN_API setParamNormalized (Vst::ParamID, Vst::ParamValue) override { return kInvalidArgument; }

        // The handler is neither kept nor referenced, because the controller has no edits to
        // report to the host.
        tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler*) override { return kResultOk; }
        IPlugView* PLUGIN_API createView (FIDString) override { return nullptr; }

    private:
        References references;
    };

    // One factory for the module's lifetime: hosts' references are counted, but it is never deleted.
    class PassThroughFactory final : public IPluginFactory2
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            if (object == nullptr)
                return kInvalidArgument;
            const bool known = sameId (iid, FUnknown_iid)
                            || sameId (iid, IPluginFactory_iid) || sameId (iid, IPluginFactory2_iid);
            return offer (known ? static_cast<IPluginFactory2*> (this) : nullptr, object);
        }

        // The count starts at zero here, and reaching zero again deletes nothing, because the
        // factory is a static object.
        uint32 PLUGIN_API addRef() override  { return ++count; }
        uint32 PLUGIN_API release() override { return --count; }

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
        {
            if (info == nullptr)
                return kInvalidArgument;
            *info = PFactoryInfo ("Kestrune Test", "", "", PFactoryInfo::kNoFlags);
            return kResultOk;
        }

        int32 PLUGIN_API countClasses() override { return 2; }

        tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
        {
            PClassInfo2 full;
            // Filled through getClassInfo2, which also checks the index, so the short and the full
            // description cannot drift apart.
            if (info == nullptr || getClassInfo2 (index, &full) != kResultOk)
                return kInvalidArgument;
            *info = PClassInfo (full.cid, full.cardinality, full.category, full.name);
            return kResultOk;
        }

        tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
        {
            if (info == nullptr || index < 0 || index > 1)
                return kInvalidArgument;
            // Index 0 is the component and 1 the controller. The range test above must stay in
            // step with countClasses.
            const bool component = index == 0;
            *info = PClassInfo2 (component ? componentId : controllerId, PClassInfo::kManyInstances,
                                 component ? kVstAudioEffectClass : kVstComponentControllerClass, "Zunbel Control",
                                 0, component ? "Fx" : "", "Kestrune Test", "1.0.0", kVstVersionString);
            return kResultOk;
        }

        tresult PLUGIN_API createInstance (FIDString classId, FIDString iid, void** object) override
        {
            if (classId == nullptr || iid == nullptr || object == nullptr)
                return kInvalidArgument;
            *object = nullptr;

            FUnknown* instance = nullptr;
            // The component must be converted through IComponent, as a direct conversion to
            // FUnknown would be ambiguous between its two bases.
            if (sameId (classId, componentId))
                instance = static_cast<Vst::IComponent*> (new PassThroughComponent());
            else if (sameId (classId, controllerId))
                instance = new PassThroughController();
            else
                return kInvalidArgument;

            // A new object has one reference; a successful query makes two and the release leaves
            // one, owned by the host. If the interface is unknown, the release drops the count
            // from one to zero and deletes the object, and the caller gets the error with a null
            // pointer.
            const auto result = instance->queryInterface (iid, object);
            instance->release();
            return result;
        }

    private:
        std::atomic<uint32> count { 0 };
    };

    PassThroughFactory factory;
}

// C linkage keeps the exported names unmangled, so a host can look them up in the loaded module.
extern "C"
{
    SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
    {
        // The host receives a counted reference and is expected to release it.
        factory.addRef();
        return &factory;
    }

    SMTG_EXPORT_SYMBOL bool ModuleEntry (void*) { return true; }
    SMTG_EXPORT_SYMBOL bool ModuleExit()        { return true; }
}
