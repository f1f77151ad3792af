#pragma once

// The built LV2 plug-in driven the way an LV2 host drives it, through Debian's lilv: the bundle
// discovered and read, the plug-in instantiated with the features hosts give (URID mapping,
// options with the block lengths, bounded block length), its ports connected, parameters sent
// as patch:Set messages at the frames asked for, its state saved and restored through the state
// interface.

#include "Lv2Uri.h"

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv2_host
{
    using lv2_identity::pluginUri;

    // The bundle this build made.
    juce::File bundle();

    // A parameter's URI: the plug-in's URI, a colon, the parameter's ID.
    std::string parameterUri (const juce::String& id);

    // URIs to numbers and back, as a host keeps them.
    class UridMap
    {
    public:
        UridMap();
        LV2_URID map (const char* uri);
        const char* unmap (LV2_URID urid) const;

        LV2_URID_Map mapFeature;
        LV2_URID_Unmap unmapFeature;

    private:
        std::map<std::string, LV2_URID> ids;
        std::deque<std::string> uris;   // unmap hands out pointers into these: they never move
    };

    // lilv's world with this build's bundle loaded, or the one given (and nothing else: the user's
    // LV2 folders are not read, so an installed copy cannot stand in for the one meant).
    class World
    {
    public:
        explicit World (const juce::File& bundleFolder = bundle());
        ~World();

        const LilvPlugin* plugin() const { return thePlugin; }
        LilvWorld* get() const { return world; }

        // A node for this URI, freed with the world.
        const LilvNode* uri (const std::string& text);

    private:
        LilvWorld* world = nullptr;
        const LilvPlugin* thePlugin = nullptr;
        std::vector<LilvNode*> nodes;

        JUCE_DECLARE_NON_COPYABLE (World)
    };

    // A property of a saved state, as the state interface hands it over.
    struct StateProperty
    {
        std::string key;      // URI
        std::string type;     // URI of the atom type
        std::vector<char> value;
        uint32_t flags = 0;
    };
    using State = std::vector<StateProperty>;

    class Plugin
    {
    public:
        Plugin (World&, double sampleRate = 48000.0, int maxBlockSize = 512);
        ~Plugin();

        bool isValid() const { return instance != nullptr; }

        // Switched off and on again (deactivate, activate), as a host does to start afresh.
        void restart();

        // What a UI with instance access is given: the plug-in's own handle.
        void* handle() const { return lilv_instance_get_handle (instance); }

        // A parameter change in the next block, by real value (as LV2 carries it), at this frame.
        void setParameter (const juce::String& id, float realValue, int frame = 0);

        // The host's transport in the next block, at its first frame (a time:Position): the
        // timeline's frame, its speed (1 playing, 0 stopped), the tempo and the beat.
        void setTransport (int64_t frame, float speed, float beatsPerMinute, double beat);

        // Runs one block in place (one buffer per channel), with the changes set since the last.
        void run (float* left, float* right, int numSamples);

        // Runs one block with separate input and output buffers. Any of them may be null, and the
        // block longer than the longest announced, as a careless host runs one.
        void run (const float* const* inputs, float* const* outputs, int numSamples);

        // The enabled port (1: processing, 0: bypassed), as hosts with a bypass button set it.
        float enabled = 1.0f;

        // The values the plug-in reported on its output port (patch:Set), by parameter ID, since
        // this was last cleared.
        std::map<juce::String, float> reported;

        // Called with true just before each call of the plug-in's run(), or of its deactivate()
        // and activate() in restart(), and with false just after: what the host's audio thread
        // does inside the plug-in can be told from what the host itself does around it.
        std::function<void (bool entering)> aroundAudioCalls;

        LV2_State_Status save (State& into);
        LV2_State_Status restore (const State& from);

        // Loads a preset the bundle lists, as a host does when one is picked from its list;
        // false when lilv cannot make a state of it.
        bool restorePreset (const LilvNode* preset);

        UridMap urids;

    private:
        struct InsidePlugin
        {
            explicit InsidePlugin (Plugin& p) : plugin (p) { if (plugin.aroundAudioCalls) plugin.aroundAudioCalls (true); }
            ~InsidePlugin() { if (plugin.aroundAudioCalls) plugin.aroundAudioCalls (false); }
            Plugin& plugin;
        };

        void connectAudio (const float* const* inputs, float* const* outputs);
        void readReports();

        World& world;
        LilvInstance* instance = nullptr;
        const LV2_State_Interface* stateInterface = nullptr;

        struct Event
        {
            int frame;
            juce::String id;
            float value;
        };
        std::vector<Event> pending;

        struct Transport
        {
            int64_t frame;
            float speed, beatsPerMinute;
            double beat;
        };
        std::optional<Transport> transport;

        static constexpr uint32_t atomCapacity = 16384;
        struct alignas (8) AtomBuffer { unsigned char bytes[atomCapacity]; };
        std::unique_ptr<AtomBuffer> control, notify;
        float latency = 0.0f, freeWheeling = 0.0f;

        // What the plug-in is instantiated with; it may keep pointers to any of it.
        int32_t blockLengths[2];
        float rateOption;
        LV2_Options_Option options[4] {};
        LV2_Feature featureData[4] {};
        const LV2_Feature* features[5] {};

        uint32_t audioIn[2] {}, audioOut[2] {};
        uint32_t controlPort = 0, notifyPort = 0;

        JUCE_DECLARE_NON_COPYABLE (Plugin)
    };
}
