// Feeds arbitrary bytes to the processor's state restore. Whatever arrives, every parameter must
// stay finite, inside its range and on its step, and a valid state restored afterwards must
// restore exactly.

#include "ParamIDs.h"
#include "TamskZunbelProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace
{
    // Aborts because libFuzzer takes a crash as the finding and keeps the input that led to it; a
    // plain return would let the run go on.
    void fail (const char* what, const juce::String& id, float value)
    {
        std::fprintf (stderr, "state fuzzer: %s: %s = %g\n", what, id.toRawUTF8(), (double) value);
        std::abort();
    }

    struct Fixture
    {
        Fixture()
        {
            for (auto* p : processor.getParameters())
                parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));

            const std::pair<const juce::String&, float> settings[] {
                { ParamIDs::gain, -7.3f }, { ParamIDs::pan, 41.0f }, { ParamIDs::width, 155.0f },
                { ParamIDs::swap, 1.0f }, { ParamIDs::bassHz, 93.0f }, { ParamIDs::dc, 1.0f },
            };
            for (auto [id, value] : settings)
            {
                auto* p = processor.apvts.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (value));
            }
            // Saved and read back after the same changes, so expected holds what each parameter
            // reports once its value is set, not the numbers in the table.
            processor.getStateInformation (validState);
            for (auto* p : parameters)
                expected.push_back (p->getValue());
        }

        // Members are built in this order, so JUCE is initialised before the processor is
        // constructed.
        juce::ScopedJuceInitialiser_GUI framework;
        TamskZunbelProcessor processor;
        std::vector<juce::RangedAudioParameter*> parameters;
        juce::MemoryBlock validState;
        std::vector<float> expected;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture();
    auto& processor = fixture->processor;

    // The cap of 16777216 bytes keeps the size within an int.
    processor.setStateInformation (data, (int) std::min<size_t> (size, 1 << 24));

    for (auto* p : fixture->parameters)
    {
        const auto& range = p->getNormalisableRange();
        const float value = processor.apvts.getRawParameterValue (p->getParameterID())->load();
        // NaN compares false with both bounds, so without isfinite it would pass as in range.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("out of range", p->getParameterID(), value);
        // Counts steps from the start of the range: with a start of -10 and an interval of 0.5,
        // -7.5 is 5 steps and passes, while -7.3 is 5.4 steps and fails. The small tolerance
        // allows for float rounding in the division.
        const float steps = (value - range.start) / range.interval;
        if (std::abs (steps - std::round (steps)) > 1.0e-3f)
            fail ("off its step", p->getParameterID(), value);
    }

    // Restored over whatever the input left, with no reset between, so damage that outlives a
    // later restore shows up here.
    processor.setStateInformation (fixture->validState.getData(), (int) fixture->validState.getSize());
    for (size_t i = 0; i < fixture->parameters.size(); ++i)
        if (fixture->parameters[i]->getValue() != fixture->expected[i])
            fail ("valid state not restored", fixture->parameters[i]->getParameterID(), fixture->parameters[i]->getValue());

    return 0;
}
