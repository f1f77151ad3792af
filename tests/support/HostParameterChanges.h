#pragma once

// A block's parameter changes as a VST3 host hands them to a plug-in: one queue of points per
// parameter, each point a sample offset in the block and a normalised value.

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <memory>
#include <vector>

namespace vst3_host
{
    class HostParameterChanges final : public Steinberg::Vst::IParameterChanges
    {
    public:
        // Adds a point to the parameter's queue (made on its first point). A queue keeps its
        // points in the order they were added: a host should add them in the order of their
        // offsets, and a careless one does not.
        void add (Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);

        void clear() { queues.clear(); }

        Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                       Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }   // owned by the test
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        class Queue final : public Steinberg::Vst::IParamValueQueue
        {
        public:
            explicit Queue (Steinberg::Vst::ParamID idIn) : id (idIn) {}

            Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
            Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                                    Steinberg::Vst::ParamValue& value) override;
            Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                                    Steinberg::int32& index) override;

            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
            Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
            Steinberg::uint32 PLUGIN_API release() override { return 1; }

        private:
            Steinberg::Vst::ParamID id;
            std::vector<std::pair<Steinberg::int32, double>> points;
        };

        std::vector<std::unique_ptr<Queue>> queues;
    };
}
