/*
 * Turns command-line texts into values for the parameters of a hosted plug-in. A text is split
 * into ID, value and, for timed changes, seconds; the ID is looked up in the given instance, the
 * value is checked as a switch word or a number, and the parameter's own conversion gives the
 * normalised value. Text that cannot be read ends in a usage error. The result points into the
 * instance it was parsed against, so on() has to come before apply() when another instance is
 * meant.
 */
#include "plugin/ParameterSettings.h"

#include "shared/ToolError.h"

namespace
{
    bool isSwitch (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getNumSteps() == 2;
    }

    // The number in "VALUE" or "VALUE UNIT", or an empty string when the text is anything else.
    juce::String numberIn (const juce::String& text, const juce::String& unit)
    {
        // With the unit "Hz", both "90Hz" and "90 hz" become "90"; text without the unit passes
        // unchanged.
        auto number = text.trim();
        if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
            number = number.dropLastCharacters (unit.length()).trimEnd();

        // The end pointer refers into the text of number, so number must not change until the test
        // below is done.
        const auto* start = number.toRawUTF8();
        char* end = nullptr;
        const double value = std::strtod (start, &end);

        // strtod alone would also take "inf", "nan" and hexadecimal, which the character list
        // keeps out. The end test refuses leftovers such as "1-2", and "1e999" overflows to
        // infinity and is refused as not finite.
        if (number.isEmpty() || ! number.containsOnly ("0123456789+-.eE") || end == start || *end != 0
            || ! std::isfinite (value))
            return {};
        return number;
    }

    juce::String switchWordIn (const juce::String& text)
    {
        static const juce::StringArray words { "on", "off", "1", "0", "true", "false" };
        const auto word = text.trim().toLowerCase();
        return words.contains (word) ? word : juce::String();
    }

    juce::String describeValues (const juce::AudioProcessorParameter& parameter)
    {
        if (isSwitch (parameter))
            return "on or off";

        // The limits are the parameter's own texts for the normalised values 0 and 1, so the
        // message follows the real range.
        const auto unit = parameter.getLabel();
        return "a number from " + parameter.getText (0.0f, 32) + " to " + parameter.getText (1.0f, 32)
               + (unit.isNotEmpty() ? " (" + unit + ")" : juce::String());
    }

    double parseSeconds (const juce::String& text, const juce::String& setting)
    {
        // The "s" may be left out: "@1.5" and "@1.5s" both give 1.5. Zero is allowed, negative
        // times are not.
        const auto number = numberIn (text, "s");
        if (number.isEmpty() || number.getDoubleValue() < 0.0)
            fail (ExitCode::usage, "cannot read the time in '" + setting + "': use ID=VALUE@SECONDS");
        return number.getDoubleValue();
    }
}

ParameterSetting ParameterSetting::parse (const juce::String& text, const HostedPlugin& plugin, bool withTime)
{
    const auto form = juce::String (withTime ? "ID=VALUE@SECONDS" : "ID=VALUE");

    if (! text.containsChar ('='))
        fail (ExitCode::usage, "cannot read '" + text + "': use " + form);

    ParameterSetting setting;
    // The ID ends at the first '=', while the time below starts after the last '@'; "width=50@2"
    // gives "width", "50" and 2 seconds.
    setting.id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    auto value = text.fromFirstOccurrenceOf ("=", false, false);

    if (withTime)
    {
        if (! value.containsChar ('@'))
            fail (ExitCode::usage, "cannot read '" + text + "': use " + form);
        setting.seconds = parseSeconds (value.fromLastOccurrenceOf ("@", false, false), text);
        value = value.upToLastOccurrenceOf ("@", false, false);
    }

    setting.parameter = plugin.findParameter (setting.id);
    if (setting.parameter == nullptr)
        fail (ExitCode::usage, "unknown parameter '" + setting.id + "'; valid IDs: "
                                   + HostedPlugin::parameterIds().joinIntoString (", "));

    // The parameter has to be known by now, since its step count picks the reader and its label is
    // the unit that may follow the number.
    const auto typed = isSwitch (*setting.parameter) ? switchWordIn (value)
                                                     : numberIn (value, setting.parameter->getLabel());
    if (typed.isEmpty())
        fail (ExitCode::usage, "cannot read '" + value + "' as a value of " + setting.id + ": use "
                                   + describeValues (*setting.parameter));

    setting.normalisedValue = setting.parameter->getValueForText (typed);
    return setting;
}

ParameterSetting ParameterSetting::on (const HostedPlugin& plugin) const
{
    // The normalised value and the time carry over unconverted; just the pointer is looked up
    // again by ID.
    auto setting = *this;
    setting.parameter = plugin.findParameter (id);
    return setting;
}

std::vector<ParameterSetting> parseSettings (const juce::StringArray& texts, const HostedPlugin& plugin, bool withTime)
{
    std::vector<ParameterSetting> settings;
    for (const auto& text : texts)
        settings.push_back (ParameterSetting::parse (text, plugin, withTime));
    return settings;
}
