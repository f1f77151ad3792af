/*
 * Builds state blocks for the plug-in and judges what the plug-in makes of them. A map of values
 * becomes XML, the XML becomes a block, and Plugin::restore hands that block to component and
 * controller. The checks then read back host values, saved values and one block of audio, and
 * gather every finding as text, so an empty result means that nothing was found. The value and
 * audio checks take plain data or a callback and need no VST3 instance.
 */
#include "StateChecks.h"

#include "Noise.h"

#include <cmath>

using namespace Steinberg;

namespace state_checks
{
    namespace
    {
        // Both ends are allowed values; steps are counted from start, not from zero.
        struct Range { double start, end, step; };

        const std::map<juce::String, Range>& ranges()
        {
            static const std::map<juce::String, Range> r {
                { "gain", { -24, 24, 0.1 } }, { "pan", { -100, 100, 1 } }, { "width", { 0, 200, 1 } },
                { "invertL", { 0, 1, 1 } }, { "invertR", { 0, 1, 1 } }, { "swap", { 0, 1, 1 } },
                { "mono", { 0, 1, 1 } }, { "bassMono", { 0, 1, 1 } }, { "bassHz", { 40, 400, 1 } },
                { "dc", { 0, 1, 1 } },
            };
            return r;
        }
    }

    const std::map<juce::String, double>& movedValues()
    {
        static const std::map<juce::String, double> values {
            { "gain", -7.3 }, { "pan", 41 }, { "width", 155 }, { "invertL", 1 }, { "invertR", 0 },
            { "swap", 1 }, { "mono", 0 }, { "bassMono", 1 }, { "bassHz", 93 }, { "dc", 1 },
        };
        return values;
    }

    // The length counts the UTF-8 bytes of the text without the closing zero byte: "<PARAMETERS/>"
    // has 13 bytes, so the field says 13 and the block is 4 + 4 + 13 + 1 = 22 bytes long. Another
    // declared length changes the field alone, never the text.
    vst3_host::Bytes pluginBlock (const juce::String& xml, std::optional<juce::uint32> declaredLength)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) declaredLength.value_or ((juce::uint32) xml.getNumBytesAsUTF8()));
        out << xml;
        out.writeByte (0);
        const auto* data = static_cast<const juce::uint8*> (out.getData());
        return { data, data + out.getDataSize() };
    }

    juce::String parametersXml (const std::map<juce::String, double>& values)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>");
        for (const auto& [id, value] : values)
            xml << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
        return xml + "</PARAMETERS>";
    }

    juce::String movedXml()
    {
        return parametersXml (movedValues());
    }

    Vst::ParamID bypassId (vst3_host::Plugin& plugin)
    {
        for (const auto& info : plugin.parameterInfos())
            if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
                return info.id;
        return Vst::kNoParamId;
    }

    vst3_host::Bytes savedMovedState (vst3_host::Plugin& plugin)
    {
        const auto block = pluginBlock (movedXml());
        plugin.restore (block.data(), block.size());
        // The block has no entry for the host's bypass, so that is switched on through the
        // controller.
        plugin.controller->setParamNormalized (bypassId (plugin), 1.0);
        // Read before the reset, which would otherwise overwrite the moved values.
        auto state = plugin.componentState();
        resetToDefaults (plugin);
        return state;
    }

    void resetToDefaults (vst3_host::Plugin& plugin)
    {
        const auto block = pluginBlock ("<PARAMETERS/>");
        plugin.restore (block.data(), block.size());
        // Covers the parameters the XML block does not name, the host's bypass among them.
        for (const auto& info : plugin.parameterInfos())
            plugin.controller->setParamNormalized (info.id, info.defaultNormalizedValue);
    }

    bool sameValues (const std::map<juce::String, double>& a, const std::map<juce::String, double>& b)
    {
        // With equal sizes, finding each ID of a in b is enough to prove that both hold the same
        // IDs.
        if (a.size() != b.size())
            return false;
        for (const auto& [id, value] : a)
            if (b.count (id) == 0 || std::abs (b.at (id) - value) > 1.0e-4)
                return false;
        return true;
    }

    std::string problems (vst3_host::Plugin& plugin)
    {
        juce::String found;
        for (const auto& info : plugin.parameterInfos())
        {
            const auto v = plugin.normalisedValue (info.id);
            if (! (std::isfinite (v) && v >= 0.0 && v <= 1.0))
                found << "host value of parameter " << (int) info.id << " is " << v << "; ";
        }

        found << savedValueProblems (vst3_host::savedValues (plugin.componentState()));
        // Runs last because it processes audio in the instance; the values above are read before
        // that block.
        found << audioProblems ([&] (float* left, float* right, int numSamples) { return plugin.process (left, right, numSamples); });
        return found.toStdString();
    }

    juce::String savedValueProblems (const std::map<juce::String, double>& saved)
    {
        juce::String found;
        for (const auto& [id, r] : ranges())
        {
            if (saved.count (id) == 0)
            {
                found << id << " is not saved; ";
                continue;
            }
            const auto value = saved.at (id);
            // The distance from start in steps must be close to whole: a gain of -7.3 gives (-7.3
            // + 24) / 0.1 = 167, while -7.25 gives 167.5 and is reported. The tolerance absorbs
            // rounding, since 0.1 has no exact binary form.
            const auto steps = (value - r.start) / r.step;
            if (! (std::isfinite (value) && value >= r.start && value <= r.end) || std::abs (steps - std::round (steps)) > 1.0e-3)
                found << id << " is saved as " << value << "; ";
        }
        return found;
    }

    juce::String audioProblems (const std::function<bool (float*, float*, int)>& process)
    {
        juce::String found;
        std::vector<float> left (256), right (256);
        testing_helpers::NoiseSource noise (7);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = noise.next (1.0f), right[i] = noise.next (1.0f);
        if (! process (left.data(), right.data(), (int) left.size()))
            found << "the block did not process; ";
        for (size_t i = 0; i < left.size(); ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            {
                // The first bad sample is enough; one bad value in a filter's memory could
                // otherwise fill the report with the rest of the block.
                found << "output sample " << (int) i << " is not finite; ";
                break;
            }
        return found;
    }
}
