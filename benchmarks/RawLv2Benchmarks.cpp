// LV2 plug-ins in a raw loop through lilv: the peer, the balance LV2 of Debian's x42-plugins
// (RawPeer), and this build's LV2 plug-in (RawLv2), each instantiated with the features a DAW
// gives (URID mapping, options with the block lengths, bounded block length; the peer needs only
// the first), its controls at their defaults, its atom ports given an empty sequence in and a
// fresh capacity out before each block, as a DAW does, and run in place. The peer is left out
// when it is not installed.

#include "BenchmarkSignals.h"
#include "Lv2Uri.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>

namespace
{
    using bench::peerBundle, bench::peerUri;

    struct UridMap
    {
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = static_cast<UridMap*> (handle)->ids;
            // emplace keeps an entry that is already there, so a URI gets the same id each time it
            // is asked for. The first URI gets 1, the next new one 2; 0 is not handed out, as LV2
            // reserves it for "no URID".
            return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
        }

        std::map<std::string, LV2_URID> ids;
        // The handle is this object's own address, so a UridMap must stay where it was made: a
        // copy would still map into the original's table.
        LV2_URID_Map feature { this, map };
    };

    struct AtomBuffer
    {
        static constexpr uint32_t capacity = 16384;   // above what each plug-in asks for (rsz:minimumSize)
        // LV2 atoms need 64-bit alignment, which a plain byte array would not promise.
        alignas (8) unsigned char bytes[capacity];
        LV2_Atom* atom() { return reinterpret_cast<LV2_Atom*> (bytes); }
    };

    // Each call builds its own lilv world and takes it down again. Failures set an error on the
    // state and fall through instead of returning early, so the frees at the end run on each path.
    void timeRawLv2 (benchmark::State& state, const char* bundle, const char* pluginUri)
    {
        const auto blockSize = (int) state.range (0);

        auto* world = lilv_world_new();
        // lilv expects a bundle URI to end in a slash, as it names a directory.
        auto* bundleUri = lilv_new_file_uri (world, nullptr, (std::string (bundle) + "/").c_str());
        lilv_world_load_bundle (world, bundleUri);
        auto* uri = lilv_new_uri (world, pluginUri);
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);

        UridMap urids;
        const int32_t blockLengths[] { 1, blockSize };
        // The options hold pointers into blockLengths, so both arrays have to outlive the
        // instance. The zeroed entry ends the list.
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
              UridMap::map (&urids, LV2_ATOM__Int), &blockLengths[0] },
            { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
              UridMap::map (&urids, LV2_ATOM__Int), &blockLengths[1] },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
        // A plug-in that was not found gives a null instance too, so one check below covers both
        // failures.
        auto* instance = plugin != nullptr ? lilv_plugin_instantiate (plugin, bench::sampleRate, features) : nullptr;

        if (instance == nullptr)
        {
            state.SkipWithError ("cannot instantiate the plug-in");
        }
        else
        {
            const auto numPorts = lilv_plugin_get_num_ports (plugin);
            std::vector<float> controls (numPorts), minimum (numPorts), maximum (numPorts);
            // The last argument receives the defaults, so controls starts out with the values to
            // run at; minimum and maximum are only there to satisfy the call.
            lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), controls.data());

            auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
            auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
            auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
            const LV2_URID sequenceType = UridMap::map (&urids, LV2_ATOM__Sequence);
            const LV2_URID chunkType = UridMap::map (&urids, LV2_ATOM__Chunk);

            // Indexed by port number, so the entries of other ports stay unused. Ports keep
            // pointers into this vector and into controls, so neither may be resized from here on.
            std::vector<AtomBuffer> atoms (numPorts);
            std::vector<uint32_t> audioIns, audioOuts, atomIns, atomOuts;
            for (uint32_t p = 0; p < numPorts; ++p)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, p);
                const bool isInput = lilv_port_is_a (plugin, port, inputClass);
                // Whatever is neither control nor atom is counted as audio, and is connected in
                // the loop rather than here.
                if (lilv_port_is_a (plugin, port, controlClass))
                    lilv_instance_connect_port (instance, p, &controls[p]);
                else if (lilv_port_is_a (plugin, port, atomClass))
                {
                    (isInput ? atomIns : atomOuts).push_back (p);
                    lilv_instance_connect_port (instance, p, atoms[p].bytes);
                }
                else
                    (isInput ? audioIns : audioOuts).push_back (p);
            }

            lilv_node_free (controlClass);
            lilv_node_free (atomClass);
            lilv_node_free (inputClass);

            // The loop below indexes exactly two ports each way, so any other layout stops here,
            // before activation.
            if (audioIns.size() != 2 || audioOuts.size() != 2)
            {
                state.SkipWithError ("the plug-in is not stereo in and out");
            }
            else
            {
                lilv_instance_activate (instance);
                bench::repeatBlocksOf (state, blockSize, [&] (juce::AudioBuffer<float>& work, long)
                {
                    for (auto p : atomIns)
                    {
                        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atoms[p].bytes);
                        // An atom's size leaves out its own header, so an empty sequence has the
                        // size of its body alone, 8 bytes.
                        sequence->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
                        sequence->body = { 0, 0 };
                    }
                    // The plug-in replaces this size with that of what it wrote, so the capacity
                    // is set again before each run: 16384 - 8 = 16376 bytes after the header.
                    for (auto p : atomOuts)
                        *atoms[p].atom() = { AtomBuffer::capacity - sizeof (LV2_Atom), chunkType };

                    for (int c = 0; c < 2; ++c)
                    {
                        // The buffer arrives with each call, so the audio ports are connected
                        // anew. Input and output share one pointer per channel, which makes the
                        // run in place.
                        lilv_instance_connect_port (instance, audioIns[(size_t) c], work.getWritePointer (c));
                        lilv_instance_connect_port (instance, audioOuts[(size_t) c], work.getWritePointer (c));
                    }
                    lilv_instance_run (instance, (uint32_t) blockSize);
                }, bench::changingBlocks);
                lilv_instance_deactivate (instance);
            }
            // The instance goes before the world it came from, and before the map and options it
            // was given.
            lilv_instance_free (instance);
        }

        lilv_node_free (uri);
        lilv_node_free (bundleUri);
        lilv_world_free (world);
    }

    void RawPeer (benchmark::State& state) { timeRawLv2 (state, peerBundle, peerUri); }
    void RawLv2 (benchmark::State& state) { timeRawLv2 (state, ZUNBEL_LV2_BUNDLE, lv2_identity::pluginUri); }

    // Registration happens during static initialisation, ahead of main; the bool exists only to
    // run it.
    const bool registered = []
    {
        // Without RawPeer its time is missing, and the ratio table skips the rows that use it as
        // baseline.
        if (juce::File (peerBundle).isDirectory())
            benchmark::RegisterBenchmark ("RawPeer", RawPeer)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
        benchmark::RegisterBenchmark ("RawLv2", RawLv2)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
        return true;
    }();
}
