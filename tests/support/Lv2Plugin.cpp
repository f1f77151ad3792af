/*
 * Builds a minimal host around one plug-in: World loads a single bundle into lilv, Plugin
 * instantiates what it finds there and runs it block by block. setParameter and setTransport only
 * queue; run() turns the queue into an atom sequence in the control buffer, calls the plug-in,
 * then reads its notify buffer into reported. One UridMap serves the features, the forge and the
 * state callbacks, so the numbers agree everywhere within a Plugin. The World must outlive the
 * Plugin, which keeps a reference to it. After construction, check isValid() before running,
 * restarting or saving, since those use the instance directly.
 */
#include "Lv2Plugin.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstring>

namespace lv2_host
{
    juce::File bundle() { return juce::File (ZUNBEL_TEST_LV2_BUNDLE); }

    std::string parameterUri (const juce::String& id)
    {
        return std::string (pluginUri) + ":" + id.toStdString();
    }

    //==============================================================================
    UridMap::UridMap()
    {
        // The C callbacks cannot capture, so the handle carries this. The object must therefore
        // stay at its address for as long as a plug-in holds either feature.
        mapFeature.handle = this;
        mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
        unmapFeature.handle = this;
        unmapFeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); };
    }

    // Numbers are given in order of first sight, starting at 1, and a URI seen before gets its old
    // number back. Zero is never handed out, as LV2 reserves it for "no URID".
    LV2_URID UridMap::map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        uris.emplace_back (uri);
        // The URI is already appended, so the new size is its one-based number: with two URIs
        // stored, the third sits at index 2 and gets 3. unmap relies on this by looking at urid -
        // 1.
        return ids[uri] = (LV2_URID) uris.size();
    }

    const char* UridMap::unmap (LV2_URID urid) const
    {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    //==============================================================================
    World::World (const juce::File& bundleFolder)
    {
        world = lilv_world_new();
        // lilv expects a bundle's URI to end in a slash, since the paths inside the bundle are
        // resolved against it.
        const auto path = bundleFolder.getFullPathName().toStdString() + "/";
        auto* bundleNode = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundleNode);
        lilv_node_free (bundleNode);
        // Null when the bundle has no plug-in with this URI; Plugin's constructor then stops early
        // and isValid() is false.
        thePlugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (pluginUri));
    }

    World::~World()
    {
        // Nodes belong to the world they were made in, so they go first.
        for (auto* n : nodes)
            lilv_node_free (n);
        lilv_world_free (world);
    }

    const LilvNode* World::uri (const std::string& text)
    {
        nodes.push_back (lilv_new_uri (world, text.c_str()));
        return nodes.back();
    }

    //==============================================================================
    Plugin::Plugin (World& w, double sampleRate, int maxBlockSize)
        : world (w), control (std::make_unique<AtomBuffer>()), notify (std::make_unique<AtomBuffer>()),
          blockLengths { 1, maxBlockSize }, rateOption ((float) sampleRate)
    {
        // Both early returns leave instance null, which is what isValid() and the destructor look
        // at.
        if (world.plugin() == nullptr)
            return;

        // Each option points at a member rather than a local, so the values live as long as the
        // plug-in may read them. Only three of the four entries are filled: the zeroed last one
        // ends the array.
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &blockLengths[0] };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &blockLengths[1] };
        options[2] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float),
                       urids.map (LV2_ATOM__Float), &rateOption };
        featureData[0] = { LV2_URID__map, &urids.mapFeature };
        featureData[1] = { LV2_URID__unmap, &urids.unmapFeature };
        featureData[2] = { LV2_OPTIONS__options, options };
        featureData[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // Four pointers go into five slots; the last stays null and ends the list, as LV2
        // requires.
        for (size_t i = 0; i < std::size (featureData); ++i)
            features[i] = &featureData[i];

        instance = lilv_plugin_instantiate (world.plugin(), sampleRate, features);
        if (instance == nullptr)
            return;

        // Ports are found by symbol because their indices may change between builds. A symbol the
        // plug-in lacks gives UINT32_MAX.
        const auto portIndex = [&] (const char* symbol)
        {
            auto* node = lilv_new_string (world.get(), symbol);
            const auto* port = lilv_plugin_get_port_by_symbol (world.plugin(), node);
            lilv_node_free (node);
            return port != nullptr ? lilv_port_get_index (world.plugin(), port) : UINT32_MAX;
        };
        audioIn[0] = portIndex ("audio_in_1");
        audioIn[1] = portIndex ("audio_in_2");
        audioOut[0] = portIndex ("audio_out_1");
        audioOut[1] = portIndex ("audio_out_2");
        controlPort = portIndex ("in");
        notifyPort = portIndex ("out");

        // These buffers and floats keep their addresses for the Plugin's lifetime, so connecting
        // them once is enough. The audio ports are connected anew in every run().
        lilv_instance_connect_port (instance, controlPort, control->bytes);
        lilv_instance_connect_port (instance, notifyPort, notify->bytes);
        lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
        lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);
        lilv_instance_connect_port (instance, portIndex ("enabled"), &enabled);

        // Null when the plug-in offers no state interface; save() and restore() test for that.
        stateInterface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        lilv_instance_activate (instance);
    }

    Plugin::~Plugin()
    {
        // LV2 wants an activated instance deactivated before it is freed.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    void Plugin::restart()
    {
        const InsidePlugin inside (*this);
        lilv_instance_deactivate (instance);
        lilv_instance_activate (instance);
    }

    void Plugin::setParameter (const juce::String& id, float realValue, int frame)
    {
        pending.push_back ({ frame, id, realValue });
    }

    void Plugin::setTransport (int64_t frame, float speed, float beatsPerMinute, double beat)
    {
        // A second call before the next run() replaces the first: only one position is sent per
        // block.
        transport = Transport { frame, speed, beatsPerMinute, beat };
    }

    void Plugin::run (float* left, float* right, int numSamples)
    {
        // The same array serves as inputs and outputs, so each channel is read and written in one
        // buffer.
        float* channels[] { left, right };
        run (channels, channels, numSamples);
    }

    void Plugin::run (const float* const* inputs, float* const* outputs, int numSamples)
    {
        // A sequence must run in time order. The sort is stable, so changes at one frame keep the
        // order they were set in: frames 64 (a), 0 (b), 64 (c) go out as b, a, c, and c has the
        // last word.
        std::stable_sort (pending.begin(), pending.end(), [] (auto& a, auto& b) { return a.frame < b.frame; });

        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        // Writing starts again at the top of the buffer the control port is connected to, so the
        // last block's events are replaced.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (control->bytes), atomCapacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        // The position is written at frame 0 ahead of the parameter changes, so the plug-in meets
        // it before a change at the same frame.
        if (transport)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, transport->frame);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, transport->speed);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, transport->beatsPerMinute);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, transport->beat);
            lv2_atom_forge_pop (&forge, &object);
            // Sent once: later blocks carry no position until setTransport is called again.
            transport.reset();
        }
        for (const auto& e : pending)
        {
            lv2_atom_forge_frame_time (&forge, e.frame);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (parameterUri (e.id).c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, e.value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();

        // An output atom port is handed over with the room after its header as size, here 16384 -
        // 8 = 16376, and type Chunk. The plug-in overwrites both when it writes a sequence. Doing
        // this before each run also keeps the last block's reports from being read twice.
        auto* out = reinterpret_cast<LV2_Atom*> (notify->bytes);
        out->size = atomCapacity - sizeof (LV2_Atom);
        out->type = urids.map (LV2_ATOM__Chunk);

        connectAudio (inputs, outputs);
        {
            // The inner scope ends the guard right after the plug-in's run, so reading the reports
            // counts as the host's own work.
            const InsidePlugin inside (*this);
            lilv_instance_run (instance, (uint32_t) numSamples);
        }
        readReports();
    }

    void Plugin::connectAudio (const float* const* inputs, float* const* outputs)
    {
        for (int c = 0; c < 2; ++c)
        {
            lilv_instance_connect_port (instance, audioIn[c], const_cast<float*> (inputs[c]));
            lilv_instance_connect_port (instance, audioOut[c], outputs[c]);
        }
    }

    // Keeps only patch:Set objects with a URID property and a float value, and skips other events.
    // A later event for the same parameter overwrites an earlier one, so reported ends with the
    // newest value.
    void Plugin::readReports()
    {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (notify->bytes);
        // Still a Chunk when the plug-in wrote no sequence in this block.
        if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
            return;

        const auto prefix = juce::String (pluginUri) + ":";
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            // A key the object lacks leaves its pointer null, and the final 0 ends the argument
            // list. The types are checked next, before the atoms are cast.
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property,
                                 urids.map (LV2_PATCH__value), &value, 0);
            if (property == nullptr || value == nullptr || property->type != urids.map (LV2_ATOM__URID)
                || value->type != urids.map (LV2_ATOM__Float))
                continue;
            const juce::String uri (urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body));
            // Undoes parameterUri: the plug-in's URI followed by ":gain" is stored under "gain".
            // Properties outside the prefix are ignored.
            if (uri.startsWith (prefix))
                reported[uri.fromFirstOccurrenceOf (prefix, false, false)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    //==============================================================================
    namespace
    {
        struct SaveContext
        {
            UridMap& urids;
            State& state;
        };

        struct RestoreContext
        {
            UridMap& urids;
            const State& state;
        };
    }

    // Appends to the given state without clearing it, so pass an empty one for a fresh snapshot.
    // The plug-in calls store once for each property it saves.
    LV2_State_Status Plugin::save (State& into)
    {
        if (stateInterface == nullptr || stateInterface->save == nullptr)
            return LV2_STATE_ERR_UNKNOWN;

        SaveContext context { urids, into };
        const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                               uint32_t type, uint32_t flags) -> LV2_State_Status
        {
            auto& c = *static_cast<SaveContext*> (handle);
            const auto* bytes = static_cast<const char*> (value);
            // The bytes are copied, as the plug-in's pointer need only last for this call. Key and
            // type are kept as URIs because another Plugin's map may number them differently.
            c.state.push_back ({ c.urids.unmap (key), c.urids.unmap (type), std::vector<char> (bytes, bytes + size), flags });
            return LV2_STATE_SUCCESS;
        };
        const LV2_Feature* none[] { nullptr };
        return stateInterface->save (lilv_instance_get_handle (instance), store, &context,
                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
    }

    LV2_State_Status Plugin::restore (const State& from)
    {
        if (stateInterface == nullptr || stateInterface->restore == nullptr)
            return LV2_STATE_ERR_UNKNOWN;

        RestoreContext context { urids, from };
        const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags) -> const void*
        {
            auto& c = *static_cast<RestoreContext*> (handle);
            // Keys are mapped through this Plugin's own numbers, so a state saved by another
            // instance still matches. With duplicate keys the first wins.
            for (const auto& p : c.state)
                if (c.urids.map (p.key.c_str()) == key)
                {
                    *size = p.value.size();
                    *type = c.urids.map (p.type.c_str());
                    *flags = p.flags;
                    // Points into the caller's state, which outlives the plug-in's restore call.
                    return p.value.data();
                }
            return nullptr;
        };
        const LV2_Feature* none[] { nullptr };
        return stateInterface->restore (lilv_instance_get_handle (instance), retrieve, &context,
                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
    }

    bool Plugin::restorePreset (const LilvNode* preset)
    {
        // The preset's own data has to be in the world before a state can be built from it.
        lilv_world_load_resource (world.get(), preset);
        auto* state = lilv_state_new_from_world (world.get(), &urids.mapFeature, preset);
        if (state == nullptr)
            return false;
        // With no callback for port values, only the preset's state properties reach the plug-in;
        // port values stored in it are not applied.
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
        lilv_state_free (state);
        return true;
    }
}
