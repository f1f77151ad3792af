// The built LV2 plug-in, read and run by lilv the way LV2 hosts read and run it: what its Turtle
// files tell a host, the audio it gives (bit for bit the VST3 module's and the processor's), and
// its state through the LV2 state interface, intact and damaged.

#include "AllocationGuard.h"
#include "Lv2Plugin.h"
#include "ProcessorHelpers.h"
#include "ParamIDs.h"
#include "PiecewiseReference.h"
#include "StateChecks.h"
#include "TamskZunbelProcessor.h"
#include "Vst3Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace lv2_host;

namespace
{
    const std::string lv2Core = "http://lv2plug.in/ns/lv2core#";
    const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
    const std::string patch = "http://lv2plug.in/ns/ext/patch#";

    // The property under which the plug-in keeps its state block.
    const std::string stateKey = std::string (pluginUri) + ":StateString";

    // The single value of subject's predicate, as text (a URI's URI, a literal's text); empty
    // when there is none.
    std::string valueOf (World& world, const LilvNode* subject, const std::string& predicate)
    {
        auto* node = lilv_world_get (world.get(), subject, world.uri (predicate), nullptr);
        std::string text;
        if (node != nullptr)
            text = lilv_node_is_uri (node) ? lilv_node_as_uri (node) : lilv_node_as_string (node);
        lilv_node_free (node);
        return text;
    }

    std::set<std::string> valuesOf (World& world, const LilvNode* subject, const std::string& predicate)
    {
        std::set<std::string> found;
        auto* nodes = lilv_world_find_nodes (world.get(), subject, world.uri (predicate), nullptr);
        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* n = lilv_nodes_get (nodes, i);
            found.insert (lilv_node_is_uri (n) ? lilv_node_as_uri (n) : lilv_node_as_string (n));
        }
        lilv_nodes_free (nodes);
        return found;
    }

    juce::String unitFor (const juce::String& label)
    {
        if (label == "dB") return LV2_UNITS__db;
        if (label == "%")  return LV2_UNITS__pc;
        if (label == "Hz") return LV2_UNITS__hz;
        return {};
    }

    // The plug-in's state block, as the LV2 state holds it (its text, base64).
    State stateHolding (const std::string& text, const std::string& type = LV2_ATOM__String)
    {
        StateProperty p { stateKey, type, std::vector<char> (text.begin(), text.end()),
                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE };
        p.value.push_back (0);
        return { p };
    }

    State stateOf (const vst3_host::Bytes& block)
    {
        return stateHolding (juce::MemoryBlock (block.data(), block.size()).toBase64Encoding().toStdString());
    }

    // The plug-in's block inside an LV2 state.
    vst3_host::Bytes blockIn (const State& state)
    {
        for (const auto& p : state)
            if (p.key == stateKey)
            {
                juce::MemoryBlock block;
                block.fromBase64Encoding (juce::String (p.value.data(), p.value.size()));
                const auto* d = static_cast<const juce::uint8*> (block.getData());
                return { d, d + block.getSize() };
            }
        return {};
    }

    std::map<juce::String, double> savedValues (Plugin& plugin)
    {
        State state;
        EXPECT_EQ (plugin.save (state), LV2_STATE_SUCCESS);
        return vst3_host::savedValues (blockIn (state));
    }
}

TEST (Lv2Bundle, TellsHostsTheIdentityPortsParametersAndEditor)
{
    World world;
    const auto* plugin = world.plugin();
    ASSERT_NE (plugin, nullptr) << "no plug-in " << pluginUri << " in " << bundle().getFullPathName();

    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Kestrune Zunbel");
    lilv_node_free (name);
    auto* author = lilv_plugin_get_author_name (plugin);
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), "Kestrune");
    lilv_node_free (author);
    EXPECT_TRUE (lilv_plugin_verify (plugin));

    // What a host must offer, and nothing more.
    std::set<std::string> required;
    auto* features = lilv_plugin_get_required_features (plugin);
    LILV_FOREACH (nodes, i, features)
        required.insert (lilv_node_as_uri (lilv_nodes_get (features, i)));
    lilv_nodes_free (features);
    EXPECT_EQ (required, (std::set<std::string> { LV2_URID__map, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength }));

    // Two audio inputs and two outputs (left, right), the message ports, the host's ports.
    const std::pair<const char*, std::string> ports[] {
        { "audio_in_1", LV2_CORE__AudioPort }, { "audio_in_2", LV2_CORE__AudioPort },
        { "audio_out_1", LV2_CORE__AudioPort }, { "audio_out_2", LV2_CORE__AudioPort },
        { "in", LV2_ATOM__AtomPort }, { "out", LV2_ATOM__AtomPort },
        { "latency", LV2_CORE__ControlPort }, { "freeWheeling", LV2_CORE__ControlPort }, { "enabled", LV2_CORE__ControlPort },
    };
    EXPECT_EQ (lilv_plugin_get_num_ports (plugin), std::size (ports));
    for (const auto& [symbol, kind] : ports)
    {
        auto* s = lilv_new_string (world.get(), symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, s);
        lilv_node_free (s);
        ASSERT_NE (port, nullptr) << symbol;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, world.uri (kind))) << symbol;
    }
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, world.uri (LV2_CORE__AudioPort), world.uri (LV2_CORE__InputPort), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, world.uri (LV2_CORE__AudioPort), world.uri (LV2_CORE__OutputPort), nullptr), 2u);
    EXPECT_NE (lilv_plugin_get_port_by_designation (plugin, world.uri (LV2_CORE__InputPort), world.uri (lv2Core + "enabled")), nullptr);

    // The ten parameters, as the processor has them: label, range, default, unit, switches.
    const auto* subject = lilv_plugin_get_uri (plugin);
    const auto writable = valuesOf (world, subject, patch + "writable");
    TamskZunbelProcessor processor;
    std::set<std::string> expectedUris;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto uri = parameterUri (ranged->getParameterID());
        expectedUris.insert (uri);
        const auto* node = world.uri (uri);
        SCOPED_TRACE (uri);

        EXPECT_EQ (valueOf (world, node, rdfs + "label"), p->getName (100).toStdString());
        EXPECT_TRUE (valuesOf (world, node, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type").count (lv2Core + "Parameter"));
        EXPECT_EQ (valueOf (world, node, rdfs + "range"), LV2_ATOM__Float);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (std::stof (valueOf (world, node, LV2_CORE__minimum)), range.start);
        EXPECT_FLOAT_EQ (std::stof (valueOf (world, node, LV2_CORE__maximum)), range.end);
        EXPECT_FLOAT_EQ (std::stof (valueOf (world, node, LV2_CORE__default)), ranged->convertFrom0to1 (p->getDefaultValue()));

        const auto properties = valuesOf (world, node, LV2_CORE__portProperty);
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        EXPECT_EQ (properties.count (LV2_CORE__toggled) == 1, isSwitch);
        EXPECT_EQ (valueOf (world, node, LV2_UNITS__unit), unitFor (p->getLabel()).toStdString()) << p->getLabel();
    }
    EXPECT_EQ (writable, expectedUris);

    // The editor: one X11 UI in the same bundle.
    auto* uis = lilv_plugin_get_uis (plugin);
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    EXPECT_TRUE (lilv_ui_is_a (ui, world.uri (LV2_UI__X11UI)));
    auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
    EXPECT_EQ (juce::File (path).getParentDirectory(), bundle());
    lilv_free (path);
    lilv_uis_free (uis);
}

namespace
{
    struct Setting
    {
        const char* name;
        std::map<juce::String, float> values;   // real values; the rest keep their defaults
    };

    const Setting settings[] {
        { "Defaults", {} },
        { "GainPanWidth", { { ParamIDs::gain, -7.3f }, { ParamIDs::pan, 41.0f }, { ParamIDs::width, 155.0f } } },
        { "EverySwitch", { { ParamIDs::invertL, 1.0f }, { ParamIDs::invertR, 1.0f }, { ParamIDs::swap, 1.0f },
                           { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 93.0f }, { ParamIDs::dc, 1.0f } } },
        { "MonoNarrowLoud", { { ParamIDs::mono, 1.0f }, { ParamIDs::width, 0.0f }, { ParamIDs::gain, 24.0f }, { ParamIDs::pan, -100.0f } } },
    };

    void PrintTo (const Setting& s, std::ostream* os) { *os << s.name; }

    const int blockSizes[] { 512, 37, 1, 256, 500, 64, 3, 511 };
    constexpr double rate = 44100.0;

    juce::AudioBuffer<float> testInput()
    {
        auto input = testing_helpers::noise (2, 20000, 23);
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.getWritePointer (0)[i] += 0.1f;
        return input;
    }

    template <typename Process>
    void inBlocks (juce::AudioBuffer<float>& audio, Process&& process)
    {
        for (int start = 0, b = 0; start < audio.getNumSamples(); ++b)
        {
            const auto n = std::min (blockSizes[(size_t) b % std::size (blockSizes)], audio.getNumSamples() - start);
            process (audio.getWritePointer (0, start), audio.getWritePointer (1, start), n);
            start += n;
        }
    }

    class Lv2Render : public ::testing::TestWithParam<Setting> {};
}

TEST_P (Lv2Render, GivesTheSameBitsAsTheVst3ModuleAndTheProcessor)
{
    const auto& setting = GetParam();
    const auto input = testInput();

    World world;
    Plugin lv2 (world, rate, 512);
    ASSERT_TRUE (lv2.isValid());
    for (const auto& [id, value] : setting.values)
        lv2.setParameter (id, value);
    auto throughLv2 = input;
    inBlocks (throughLv2, [&] (float* l, float* r, int n) { lv2.run (l, r, n); });

    TamskZunbelProcessor processor;
    for (const auto& [id, value] : setting.values)
        testing_helpers::setParameter (processor.apvts, id, value);
    processor.prepareToPlay (rate, 512);
    auto inProcess = input;
    juce::MidiBuffer midi;
    inBlocks (inProcess, [&] (float* l, float* r, int n)
    {
        float* channels[] { l, r };
        juce::AudioBuffer<float> block (channels, 2, n);
        processor.processBlock (block, midi);
    });

    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    vst3_host::Plugin vst3 (module, rate, 512);
    const auto block = state_checks::pluginBlock (state_checks::parametersXml ({ setting.values.begin(), setting.values.end() }));
    ASSERT_EQ (vst3.restore (block.data(), block.size()), Steinberg::kResultOk);
    auto throughVst3 = input;
    inBlocks (throughVst3, [&] (float* l, float* r, int n) { vst3.process (l, r, n); });

    EXPECT_EQ (testing_helpers::firstDifference (throughLv2, inProcess), -1) << "LV2 against the processor";
    EXPECT_EQ (testing_helpers::firstDifference (throughLv2, throughVst3), -1) << "LV2 against VST3";
    if (! setting.values.empty())
        EXPECT_NE (testing_helpers::firstDifference (throughLv2, input), -1) << "the setting changes nothing";
}

INSTANTIATE_TEST_SUITE_P (Settings, Lv2Render, ::testing::ValuesIn (settings),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Lv2State, SavedStateRestoresIntoAnotherInstanceExactly)
{
    World world;
    Plugin first (world, rate, 512), second (world, rate, 512);
    ASSERT_TRUE (first.isValid() && second.isValid());

    for (const auto& [id, value] : state_checks::movedValues())
        first.setParameter (id, (float) value);
    std::vector<float> left (64, 0.25f), right (64, -0.25f);
    first.run (left.data(), right.data(), 64);

    State saved;
    ASSERT_EQ (first.save (saved), LV2_STATE_SUCCESS);
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].type, LV2_ATOM__String);
    EXPECT_NE (saved[0].flags & LV2_STATE_IS_PORTABLE, 0u);
    EXPECT_TRUE (state_checks::sameValues (vst3_host::savedValues (blockIn (saved)), state_checks::movedValues()));

    ASSERT_EQ (second.restore (saved), LV2_STATE_SUCCESS);
    EXPECT_TRUE (state_checks::sameValues (savedValues (second), state_checks::movedValues()));

    // With its next block the restored instance tells the host every value it took, so the
    // host's controls and automation lanes follow the state.
    std::vector<float> silence (16);
    second.run (silence.data(), silence.data(), 16);
    for (const auto& [id, value] : state_checks::movedValues())
        EXPECT_NEAR (second.reported[id], value, 1.0e-4) << id;

    // The restored instance gives the audio of one that was sent the same values.
    Plugin sent (world, rate, 512);
    for (const auto& [id, value] : state_checks::movedValues())
        sent.setParameter (id, (float) value);
    auto a = testing_helpers::noise (2, 4096, 5), b = a;
    inBlocks (a, [&] (float* l, float* r, int n) { sent.run (l, r, n); });
    inBlocks (b, [&] (float* l, float* r, int n) { second.run (l, r, n); });
    EXPECT_EQ (testing_helpers::firstDifference (a, b), -1);

    // A state the VST3 module saved (its plug-in block) restores the same values in the LV2.
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr);
    vst3_host::Plugin vst3 (module);
    const auto vst3Block = state_checks::pluginBlock (state_checks::movedXml());
    vst3.restore (vst3Block.data(), vst3Block.size());
    Plugin third (world, rate, 512);
    ASSERT_EQ (third.restore (stateOf (vst3Block)), LV2_STATE_SUCCESS);
    EXPECT_TRUE (state_checks::sameValues (savedValues (third), vst3_host::savedValues (vst3.componentState())));
}

// The factory presets, as an LV2 host lists them from the bundle and loads the one picked: each
// moves exactly its own parameters from their defaults.
TEST (Lv2State, FactoryPresetsAreListedAndSetTheirParameters)
{
    const std::map<std::string, std::map<juce::String, double>> expected {
        { "Polarity R", { { "invertR", 1.0 } } },
        { "Swap", { { "swap", 1.0 } } },
        { "Mono check", { { "mono", 1.0 } } },
        { "Bass mono 120 Hz", { { "bassMono", 1.0 }, { "bassHz", 120.0 } } },
        { "DC clean-up", { { "dc", 1.0 } } },
        { "Narrower", { { "width", 50.0 } } },
        { "Wider", { { "width", 150.0 } } },
    };

    World world;
    Plugin untouched (world, rate, 512);
    const auto defaults = savedValues (untouched);

    std::set<std::string> listed;
    auto* presets = lilv_plugin_get_related (world.plugin(), world.uri ("http://lv2plug.in/ns/ext/presets#Preset"));
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world.get(), preset);
        const auto label = valueOf (world, preset, rdfs + "label");
        const auto found = expected.find (label);
        if (found == expected.end())
            continue;   // the framework's own "Default" program
        SCOPED_TRACE (label);
        listed.insert (label);

        Plugin plugin (world, rate, 512);
        ASSERT_TRUE (plugin.restorePreset (preset));
        auto values = defaults;
        for (const auto& [id, value] : found->second)
            values[id] = value;
        EXPECT_TRUE (state_checks::sameValues (savedValues (plugin), values));
    }
    lilv_nodes_free (presets);
    EXPECT_EQ (listed.size(), expected.size());
}

TEST (Lv2State, DamagedStatesLeaveEveryValueInRangeAndTheAudioFinite)
{
    World world;
    Plugin plugin (world, rate, 512);
    ASSERT_TRUE (plugin.isValid());

    const auto block = state_checks::pluginBlock (state_checks::movedXml());
    const auto base64 = juce::MemoryBlock (block.data(), block.size()).toBase64Encoding().toStdString();

    std::vector<std::pair<std::string, State>> cases {
        { "no properties", {} },
        { "not base64", stateHolding ("#### not base64 at all ~~~~") },
        { "an integer where the text belongs", stateHolding (base64, LV2_ATOM__Int) },
        { "empty text", stateHolding ("") },
        { "foreign bytes", stateHolding (juce::Base64::toBase64 ("Ogg\0\1\2\3 foreign data", 20).toStdString()) },
        { "the XML with no block around it", stateHolding (juce::Base64::toBase64 (state_checks::movedXml()).toStdString()) },
    };
    for (size_t cut = 0; cut < base64.size(); cut += 3)
        cases.push_back ({ "cut at " + std::to_string (cut), stateHolding (base64.substr (0, cut)) });
    for (size_t at = 0; at < block.size(); at += 7)
    {
        auto damaged = block;
        damaged[at] ^= 0x5a;
        cases.push_back ({ "byte " + std::to_string (at) + " changed", stateOf (damaged) });
    }
    auto unterminated = stateOf (block);
    unterminated[0].value.pop_back();
    cases.push_back ({ "text without its terminating zero", unterminated });

    for (const auto& [what, state] : cases)
    {
        plugin.restore (stateOf (state_checks::pluginBlock ("<PARAMETERS/>")));
        plugin.restore (state);
        const auto problems = state_checks::savedValueProblems (savedValues (plugin))
                            + state_checks::audioProblems ([&] (float* l, float* r, int n) { plugin.run (l, r, n); return true; });
        EXPECT_EQ (problems, "") << what;
    }

    // And the intact state still restores exactly afterwards.
    ASSERT_EQ (plugin.restore (stateOf (block)), LV2_STATE_SUCCESS);
    EXPECT_TRUE (state_checks::sameValues (savedValues (plugin), state_checks::movedValues()));
}

TEST (Lv2Instance, ActivatedAgainStartsAfreshAsANewInstance)
{
    // A host switches a plug-in off and on to start afresh: nothing of the blocks before (the DC
    // filter's memory, the gain gliding to a new value) may carry over.
    World world;
    Plugin used (world, rate, 512), fresh (world, rate, 512);
    ASSERT_TRUE (used.isValid() && fresh.isValid());

    auto before = testing_helpers::noise (2, 2048, 3);
    for (int i = 0; i < before.getNumSamples(); ++i)
        before.getWritePointer (0)[i] += 0.3f;
    used.setParameter (ParamIDs::dc, 1.0f);
    inBlocks (before, [&] (float* l, float* r, int n) { used.run (l, r, n); });
    used.setParameter (ParamIDs::gain, -12.0f);   // gliding there when switched off
    std::vector<float> left (64, 0.5f), right (64, 0.5f);
    used.run (left.data(), right.data(), 64);
    used.restart();

    fresh.setParameter (ParamIDs::dc, 1.0f);
    fresh.setParameter (ParamIDs::gain, -12.0f);
    auto a = testing_helpers::noise (2, 4096, 4);
    auto b = a;
    inBlocks (a, [&] (float* l, float* r, int n) { used.run (l, r, n); });
    inBlocks (b, [&] (float* l, float* r, int n) { fresh.run (l, r, n); });
    EXPECT_EQ (testing_helpers::firstDifference (a, b), -1);
}

TEST (Lv2Instance, EveryBufferArrangementGivesTheSameSamples)
{
    // Hosts run LV2 plug-ins in place, with separate output buffers, or with an output in another
    // channel's input buffer; outputs start as whatever memory was there. Every arrangement must
    // give the in-place samples, every output sample written.
    const auto input = testInput();
    const auto render = [&] (int arrangement)
    {
        World world;
        Plugin plugin (world, rate, 512);
        plugin.setParameter (ParamIDs::width, 140.0f);
        plugin.setParameter (ParamIDs::invertR, 1.0f);
        juce::AudioBuffer<float> result (2, input.getNumSamples());
        std::vector<float> a (512), b (512), c (512), d (512);
        for (int start = 0, block = 0; start < input.getNumSamples(); ++block)
        {
            const auto n = std::min (blockSizes[(size_t) block % std::size (blockSizes)], input.getNumSamples() - start);
            std::fill (c.begin(), c.end(), std::numeric_limits<float>::quiet_NaN());
            std::fill (d.begin(), d.end(), std::numeric_limits<float>::quiet_NaN());
            std::copy_n (input.getReadPointer (0, start), n, a.data());
            std::copy_n (input.getReadPointer (1, start), n, b.data());
            const float* ins[] { a.data(), b.data() };
            float* inPlace[] { a.data(), b.data() };
            float* separate[] { c.data(), d.data() };
            float* crossed[] { b.data(), a.data() };   // left out into the right input, and back
            float* const* outs = arrangement == 0 ? inPlace : arrangement == 1 ? separate : crossed;
            plugin.run (ins, outs, n);
            result.copyFrom (0, start, outs[0], n);
            result.copyFrom (1, start, outs[1], n);
            start += n;
        }
        return result;
    };

    const auto inPlace = render (0);
    EXPECT_NE (testing_helpers::firstDifference (inPlace, input), -1);
    for (int arrangement : { 1, 2 })
        EXPECT_EQ (testing_helpers::firstDifference (render (arrangement), inPlace), -1)
            << (arrangement == 1 ? "separate outputs" : "outputs in the other channel's input");
}

namespace
{
    // The heap allocations made inside the plug-in's audio calls (run, and activate and
    // deactivate in restart), not by the host around them, while this lives.
    class AllocationsInsideAudioCalls
    {
    public:
        explicit AllocationsInsideAudioCalls (Plugin& p) : plugin (p)
        {
            plugin.aroundAudioCalls = [this] (bool entering)
            {
                if (entering)
                    atEntry = guard.allocations();
                else
                    inside += guard.allocations() - atEntry;
                calls += entering ? 1 : 0;
            };
        }

        ~AllocationsInsideAudioCalls() { plugin.aroundAudioCalls = nullptr; }

        long inside = 0, calls = 0;

    private:
        Plugin& plugin;
        AllocationGuard guard;
        long atEntry = 0;
    };
}

TEST (Lv2Instance, ManyRunsOnEveryPathAndActivationsTakeNoMemory)
{
    // The host's audio thread calls run(), and (Ardour, on some locates and when an export ends)
    // deactivate() and activate(): nothing the plug-in does inside them may take memory from the
    // heap, on any of the wrapper's paths. Every buffer arrangement, block lengths changing,
    // parameter changes at their frames, the enabled port switched, and the instance switched
    // off and on after blocks on the copying path.
    ASSERT_TRUE (AllocationGuard::isActive());
    World world;
    Plugin plugin (world, rate, 512);
    ASSERT_TRUE (plugin.isValid());

    std::vector<float> a (512, 0.25f), b (512, -0.5f), c (512), d (512);
    AllocationsInsideAudioCalls allocations (plugin);

    const int lengths[] { 512, 1, 64, 333, 500, 32, 7 };
    for (int block = 0; block < 1200; ++block)
    {
        const auto n = lengths[(size_t) block % std::size (lengths)];
        if (block % 5 == 0)
            plugin.setParameter (block % 10 == 0 ? ParamIDs::width : ParamIDs::gain, (float) (block % 150), n / 2);
        if (block % 70 == 0)
            plugin.enabled = plugin.enabled > 0.5f ? 0.0f : 1.0f;

        const float* ins[] { a.data(), b.data() };
        float* inPlace[] { a.data(), b.data() };
        float* separate[] { c.data(), d.data() };
        float* crossed[] { b.data(), a.data() };
        const auto arrangement = (block / 3) % 3;
        plugin.run (ins, arrangement == 0 ? inPlace : arrangement == 1 ? separate : crossed, n);
        for (auto* channel : { &a, &b })
            for (auto& sample : *channel)
                sample = std::isfinite (sample) ? sample * 0.5f + 0.1f : 0.1f;

        if (block % 40 == 39)
            plugin.restart();
    }
    EXPECT_EQ (allocations.calls, 1200 + 1200 / 40);
    EXPECT_EQ (allocations.inside, 0);
}

namespace
{
    // The arrangements of buffers hosts use: in place, separate outputs, and each output in the
    // other channel's input buffer.
    enum class Buffers { inPlace, separate, crossed };
    const std::pair<Buffers, const char*> bufferArrangements[] { { Buffers::inPlace, "in place" }, { Buffers::separate, "separate" },
                                                                 { Buffers::crossed, "crossed" } };

    // One run of a block: copies 'block' of 'input' (both channels) into the host's buffers as the
    // arrangement has them, runs it, and writes the outputs into 'output'. Nulls in 'leaveOut'
    // ("in L", "in R", "out L", "out R") connect that port to null; a null output is not written.
    void runArranged (Plugin& plugin, Buffers arrangement, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                      int start, int n, std::vector<float> (&scratch)[4], const std::set<std::string>& leaveOut = {})
    {
        for (auto& s : scratch)
            std::fill (s.begin(), s.end(), std::numeric_limits<float>::quiet_NaN());
        std::copy_n (input.getReadPointer (0, start), n, scratch[0].data());
        std::copy_n (input.getReadPointer (1, start), n, scratch[1].data());
        float* outs[2] {};
        if (arrangement == Buffers::inPlace)   { outs[0] = scratch[0].data(); outs[1] = scratch[1].data(); }
        if (arrangement == Buffers::separate)  { outs[0] = scratch[2].data(); outs[1] = scratch[3].data(); }
        if (arrangement == Buffers::crossed)   { outs[0] = scratch[1].data(); outs[1] = scratch[0].data(); }
        const float* ins[] { leaveOut.count ("in L") ? nullptr : scratch[0].data(), leaveOut.count ("in R") ? nullptr : scratch[1].data() };
        float* connected[] { leaveOut.count ("out L") ? nullptr : outs[0], leaveOut.count ("out R") ? nullptr : outs[1] };
        plugin.run (ins, connected, n);
        for (int c = 0; c < 2; ++c)
            if (connected[c] != nullptr)
                output.copyFrom (c, start, connected[c], n);
    }
}

TEST (Lv2Instance, ALongerRunThanAnnouncedMatchesTheProcessorInSpans)
{
    // A host announces 256 frames at most and runs 1000, with parameter changes inside: the
    // processor gets no more than 256 at a time, every change on its frame, on every arrangement
    // of buffers.
    constexpr int announced = 256, run = 1000, blocks = 3;
    const std::vector<std::pair<int, std::pair<juce::String, float>>> changes {
        { 100, { ParamIDs::gain, -9.0f } }, { 300, { ParamIDs::width, 40.0f } }, { 520, { ParamIDs::invertL, 1.0f } },
        { 530, { ParamIDs::pan, 30.0f } }, { 999, { ParamIDs::mono, 1.0f } } };
    const auto input = testing_helpers::noise (2, run * blocks, 17);

    TamskZunbelProcessor processor;
    std::vector<std::vector<piecewise_reference::Change>> referenceBlocks (blocks);
    for (const auto& [frame, change] : changes)
        referenceBlocks[1].push_back ({ change.first, frame, processor.apvts.getParameter (change.first)->convertTo0to1 (change.second) });
    const auto expected = piecewise_reference::renderLv2 (input, rate, run, announced, referenceBlocks);
    const auto unchanged = piecewise_reference::renderLv2 (input, rate, run, announced, { {}, {}, {} });
    EXPECT_EQ (testing_helpers::firstDifference (expected, unchanged), run + 100) << "the changes change the audio";

    for (const auto& [arrangement, name] : bufferArrangements)
    {
        SCOPED_TRACE (name);
        World world;
        Plugin plugin (world, rate, announced);
        ASSERT_TRUE (plugin.isValid());
        juce::AudioBuffer<float> output (2, run * blocks);
        std::vector<float> scratch[4] { std::vector<float> (run), std::vector<float> (run), std::vector<float> (run), std::vector<float> (run) };
        for (int block = 0; block < blocks; ++block)
        {
            if (block == 1)
                for (const auto& [frame, change] : changes)
                    plugin.setParameter (change.first, change.second, frame);
            runArranged (plugin, arrangement, input, output, block * run, run, scratch);
        }
        EXPECT_EQ (testing_helpers::firstDifference (output, expected), -1);
    }
}

TEST (Lv2Instance, CarelessRunsReturnWithFiniteOutputsAndTakeNoMemory)
{
    // Audio ports left unconnected (null), runs longer than announced and of no frames at all, on
    // every arrangement of buffers: the run returns having taken no memory from the heap, an
    // unconnected input counts as silence (the output is that of a silent buffer connected in its
    // place), and every connected output is written with the processor's samples.
    ASSERT_TRUE (AllocationGuard::isActive());
    constexpr int announced = 256;
    struct Case
    {
        const char* name;
        std::set<std::string> leaveOut;
        int frames;
    };
    const Case cases[] {
        { "left input null", { "in L" }, 200 },
        { "right input null", { "in R" }, 200 },
        { "both inputs null", { "in L", "in R" }, 200 },
        { "left output null", { "out L" }, 200 },
        { "both outputs null", { "out L", "out R" }, 200 },
        { "longer than announced", {}, 3 * announced + 17 },
        { "longer than announced, an input null", { "in R" }, 2 * announced + 1 },
        { "no frames", {}, 0 },
    };
    const auto input = testing_helpers::noise (2, 4 * announced, 19);

    for (const auto& c : cases)
        for (const auto& [arrangement, name] : bufferArrangements)
        {
            SCOPED_TRACE (std::string (c.name) + ", " + name);
            World world;
            Plugin plugin (world, rate, announced), reference (world, rate, announced);
            ASSERT_TRUE (plugin.isValid() && reference.isValid());
            AllocationsInsideAudioCalls allocations (plugin);

            // The reference: every port connected, an input left out given silence, run in place
            // in blocks no longer than announced.
            auto silenced = input;
            for (int ch = 0; ch < 2; ++ch)
                if (c.leaveOut.count (ch == 0 ? "in L" : "in R"))
                    silenced.clear (ch, 0, silenced.getNumSamples());
            auto expected = silenced;
            reference.setParameter (ParamIDs::width, 150.0f, 0);
            for (int start = 0; start < c.frames; start += announced)
                reference.run (expected.getWritePointer (0, start), expected.getWritePointer (1, start), std::min (announced, c.frames - start));

            juce::AudioBuffer<float> output (2, input.getNumSamples());
            output.clear();
            std::vector<float> scratch[4] { std::vector<float> (1024), std::vector<float> (1024), std::vector<float> (1024), std::vector<float> (1024) };
            plugin.setParameter (ParamIDs::width, 150.0f, 0);
            runArranged (plugin, arrangement, input, output, 0, c.frames, scratch, c.leaveOut);

            EXPECT_EQ (allocations.inside, 0);
            for (int ch = 0; ch < 2; ++ch)
            {
                if (c.leaveOut.count (ch == 0 ? "out L" : "out R"))
                    continue;
                for (int i = 0; i < c.frames; ++i)
                    ASSERT_TRUE (testing_helpers::sameBits (output.getSample (ch, i), expected.getSample (ch, i)))
                        << "channel " << ch << " sample " << i << ": " << output.getSample (ch, i) << ", expected " << expected.getSample (ch, i);
            }
        }
}
