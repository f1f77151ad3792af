/*
 * Pins down the parameter set that hosts and saved sessions see: order, identifiers, ranges,
 * defaults, texts and the mapping between normalised and real values. A table holds the expected
 * properties and one test walks it in step with the processor's parameter list. The other tests
 * set values through the normalised or the real route and read them back in real units with
 * realValue, each on a fresh processor, so they start from the defaults.
 */
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
    // One row of the table below. Numbers are in real units, not normalised, and defaultText is
    // the value without its unit, which is held in label.
    struct Expected
    {
        juce::String id, name;
        bool isSwitch;
        float start, end, step, skew, defaultValue;
        juce::String label, defaultText;
    };

    // Row order is part of the check, since rows are matched to the processor's parameters by
    // index. A new, removed or moved parameter needs the same change here.
    const std::vector<Expected> expectedParameters {
        { ParamIDs::gain,     "Gain",           false, -24.0f,   24.0f, 0.1f, 1.0f,   0.0f, "dB", "0.0" },
        { ParamIDs::pan,      "Pan",            false, -100.0f, 100.0f, 1.0f, 1.0f,   0.0f, "",   "0" },
        { ParamIDs::width,    "Width",          false, 0.0f,    200.0f, 1.0f, 1.0f, 100.0f, "%",  "100" },
        { ParamIDs::invertL,  "Invert L",       true,  0.0f,      1.0f, 1.0f, 1.0f,   0.0f, "",   "Off" },
        { ParamIDs::invertR,  "Invert R",       true,  0.0f,      1.0f, 1.0f, 1.0f,   0.0f, "",   "Off" },
        { ParamIDs::swap,     "Swap L/R",       true,  0.0f,      1.0f, 1.0f, 1.0f,   0.0f, "",   "Off" },
        { ParamIDs::mono,     "Mono",           true,  0.0f,      1.0f, 1.0f, 1.0f,   0.0f, "",   "Off" },
        { ParamIDs::bassMono, "Bass Mono",      true,  0.0f,      1.0f, 1.0f, 1.0f,   0.0f, "",   "Off" },
        { ParamIDs::bassHz,   "Bass Mono Freq", false, 40.0f,   400.0f, 1.0f, 0.5f, 120.0f, "Hz", "120" },
        { ParamIDs::dc,       "DC Filter",      true,  0.0f,      1.0f, 1.0f, 1.0f,   0.0f, "",   "Off" },
    };
}

TEST (Parameters, TenInLayoutOrderWithTheirRangesDefaultsAndTexts)
{
    TamskZunbelProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test on a size mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ (parameters.size(), (int) expectedParameters.size());

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id.toStdString());

        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        // Nothing has been set on this processor, so the current value is the default and its text
        // must match the table.
        EXPECT_EQ (p->getText (p->getValue(), 100), e.defaultText);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (p->isBoolean(), e.isSwitch);
        // Switches report two steps; the others report the framework's default count, even though
        // their ranges snap to an interval.
        EXPECT_EQ (p->getNumSteps(), e.isSwitch ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_EQ (realValue (processor.apvts, e.id), e.defaultValue);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_EQ (range.interval, e.step);
        // Compared exactly. Only the bass frequency has a skew other than 1, and changing it would
        // move the real value behind every stored normalised one.
        EXPECT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterGroup*> (parameters[(int) i]), nullptr);
    }

    // No subgroups: the parameters form one flat list.
    EXPECT_EQ (processor.getParameterTree().getSubgroups (false).size(), 0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (Parameters, NormalisedValuesMapToRealValues)
{
    struct Case { juce::String id; float normalised; float real; };
    TamskZunbelProcessor processor;
    // With skew 0.5 the position is squared before scaling, so bassHz at 0.5 gives 40 + 0.25 * 360
    // = 130, not the midpoint 220. The unskewed ranges are linear: width at 0.755 gives 0.755 *
    // 200 = 151.
    for (const auto& c : { Case { ParamIDs::gain, 0.5f, 0.0f }, Case { ParamIDs::pan, 0.5f, 0.0f },
                           Case { ParamIDs::width, 0.5f, 100.0f }, Case { ParamIDs::bassHz, 0.5f, 130.0f },
                           Case { ParamIDs::bassHz, 1.0f, 400.0f }, Case { ParamIDs::bassHz, 0.0f, 40.0f },
                           Case { ParamIDs::gain, 0.0f, -24.0f }, Case { ParamIDs::gain, 1.0f, 24.0f },
                           Case { ParamIDs::width, 0.755f, 151.0f }, Case { ParamIDs::mono, 1.0f, 1.0f } })
    {
        processor.apvts.getParameter (c.id)->setValueNotifyingHost (c.normalised);
        EXPECT_FLOAT_EQ (realValue (processor.apvts, c.id), c.real) << c.id << " at " << c.normalised;
    }
}

TEST (Parameters, NormalisedDefaultsReportedToTheHost)
{
    TamskZunbelProcessor processor;
    EXPECT_FLOAT_EQ (processor.apvts.getParameter (ParamIDs::gain)->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter (ParamIDs::pan)->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter (ParamIDs::width)->getDefaultValue(), 0.5f);
    // The inverse of the skewed mapping for 120 Hz: (120 - 40) / 360 = 2/9, and its square root is
    // sqrt(2) / 3, about 0.471.
    EXPECT_FLOAT_EQ (processor.apvts.getParameter (ParamIDs::bassHz)->getDefaultValue(), std::sqrt (2.0f) / 3.0f);
    EXPECT_EQ (processor.apvts.getParameter (ParamIDs::dc)->getDefaultValue(), 0.0f);
}

TEST (Parameters, RealValuesAreLimitedAndSnappedToTheStep)
{
    // Both numbers are in real units: asked is what is requested, held is what the parameter must
    // keep after limiting and snapping.
    struct Case { juce::String id; float asked; float held; };
    TamskZunbelProcessor processor;
    // Gain snaps to tenths, so -6.04 becomes -6.0 and -6.06 becomes -6.1. Requests beyond an end
    // stop at that end, as 30 does at 24 and 10 Hz at 40.
    for (const auto& c : { Case { ParamIDs::gain, -6.04f, -6.0f }, Case { ParamIDs::gain, -6.06f, -6.1f },
                           Case { ParamIDs::gain, 30.0f, 24.0f }, Case { ParamIDs::gain, -99.0f, -24.0f },
                           Case { ParamIDs::bassHz, 119.6f, 120.0f }, Case { ParamIDs::bassHz, 10.0f, 40.0f },
                           Case { ParamIDs::pan, 33.4f, 33.0f }, Case { ParamIDs::width, 250.0f, 200.0f } })
    {
        setParameter (processor.apvts, c.id, c.asked);
        // A small tolerance is needed because steps of 0.1 have no exact float form.
        EXPECT_NEAR (realValue (processor.apvts, c.id), c.held, 1e-5f) << c.id << " asked " << c.asked;
    }
}

TEST (Parameters, ValueTextsBothWays)
{
    TamskZunbelProcessor processor;
    auto* gain = processor.apvts.getParameter (ParamIDs::gain);
    EXPECT_EQ (gain->getText (gain->convertTo0to1 (-6.5f), 100), "-6.5");
    // Text is parsed to a normalised value, so it has to be converted back before comparing it
    // with -6.5.
    EXPECT_FLOAT_EQ (gain->convertFrom0to1 (gain->getValueForText ("-6.5")), -6.5f);

    auto* width = processor.apvts.getParameter (ParamIDs::width);
    EXPECT_EQ (width->getText (width->convertTo0to1 (150.0f), 100), "150");

    auto* mono = processor.apvts.getParameter (ParamIDs::mono);
    EXPECT_EQ (mono->getText (1.0f, 100), "On");
    EXPECT_EQ (mono->getValueForText ("On"), 1.0f);
    // Lower case on purpose: parsing a switch's text must not depend on the capital used when
    // displaying it.
    EXPECT_EQ (mono->getValueForText ("off"), 0.0f);
}

TEST (Parameters, PrepareAndReleaseLeaveValuesAlone)
{
    TamskZunbelProcessor processor;
    // 4.2 already lies on the 0.1 step, so snapping does not move it and any later difference
    // would come from prepare or release.
    setParameter (processor.apvts, ParamIDs::gain, 4.2f);
    setParameter (processor.apvts, ParamIDs::swap, 1.0f);
    processor.prepareToPlay (48000.0, 512);
    processor.releaseResources();
    // The second prepare uses another rate and block size, so a change of audio setup must not
    // touch the values either.
    processor.prepareToPlay (44100.0, 64);
    EXPECT_NEAR (realValue (processor.apvts, ParamIDs::gain), 4.2f, 1e-5f);
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::swap), 1.0f);
}
