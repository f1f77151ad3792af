#pragma once

// A block's parameter changes as a VST3 host hands them to a plug-in: one queue of points per
// parameter, each point a sample offset in the block and a normalised value. Also as a careless
// or hostile host hands them: queues that claim more points than they give, points that read
// differently each time they are asked for, more queues than there are parameters. Every call
// the plug-in makes is counted, so a test can bound the work a block causes by what it asked for
// rather than by how long it took.

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <functional>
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

        // What a scripted queue answers when asked for a point: given the index asked for and how
        // many times the queue has been asked before, it sets the offset and value and says
        // whether it gives the point.
        using PointScript = std::function<bool (Steinberg::int32 index, long timesAsked,
                                                Steinberg::int32& offset, double& value)>;

        // A queue of its own for the parameter, that claims this many points and answers as the
        // script says.
        void addScripted (Steinberg::Vst::ParamID id, Steinberg::int32 claimedPoints, PointScript script);

        // The host claims this many queues, handing out the ones added in turn (0: as many as
        // were added).
        Steinberg::int32 claimedQueues = 0;

        void clear() { queues.clear(); }

        // How often the plug-in asked for a point, and for a queue.
        long getPointCalls() const;
        long getParameterDataCalls = 0;

        Steinberg::int32 PLUGIN_API getParameterCount() override;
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
            Queue (Steinberg::Vst::ParamID idIn, Steinberg::int32 claimed = 0, PointScript scriptIn = {})
                : id (idIn), claimedPoints (claimed), script (std::move (scriptIn)) {}

            Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            Steinberg::int32 PLUGIN_API getPointCount() override;
            Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                                    Steinberg::Vst::ParamValue& value) override;
            Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                                    Steinberg::int32& index) override;

            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
            Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
            Steinberg::uint32 PLUGIN_API release() override { return 1; }

            bool isScripted() const { return script != nullptr; }
            long timesAsked = 0;

        private:
            Steinberg::Vst::ParamID id;
            std::vector<std::pair<Steinberg::int32, double>> points;
            Steinberg::int32 claimedPoints;
            PointScript script;
        };

        std::vector<std::unique_ptr<Queue>> queues;
    };
}
