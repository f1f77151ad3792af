// What assistive technology finds in the editor, through the framework's accessibility handlers
// that the platform's screen-reader interfaces are built on (UI Automation on Windows): every
// control's role, title, description and value, what setting a value or pressing a switch does
// (the parameter moves and the host hears one gesture), the read-only displays, and the reading
// order. The editor is shown in a window of its own (needs a display).

#include "ParamIDs.h"
#include "ShownEditor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Decodes the literal's bytes as UTF-8. JUCE's plain constructor from const char* is meant for
    // ASCII only, so texts with accents or a plus-minus sign have to pass through here before they
    // are compared as strings.
    juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

    // Indexed by knob number, so the order has to match the knob column of the cases below: gain
    // in dB, pan without a unit, width in %, bass frequency in Hz. In each text the page step is
    // ten times the arrow step.
    const char* const knobHelp[] {
        "Flechas: pasos de 0.1 dB. Re P\xc3\xa1g y Av P\xc3\xa1g: pasos de 1 dB. Inicio y Fin: m\xc3\xadnimo y m\xc3\xa1ximo. Supr: valor por defecto.",
        "Flechas: pasos de 1. Re P\xc3\xa1g y Av P\xc3\xa1g: pasos de 10. Inicio y Fin: m\xc3\xadnimo y m\xc3\xa1ximo. Supr: valor por defecto.",
        "Flechas: pasos de 1 %. Re P\xc3\xa1g y Av P\xc3\xa1g: pasos de 10 %. Inicio y Fin: m\xc3\xadnimo y m\xc3\xa1ximo. Supr: valor por defecto.",
        "Flechas: pasos de 1 Hz. Re P\xc3\xa1g y Av P\xc3\xa1g: pasos de 10 Hz. Inicio y Fin: m\xc3\xadnimo y m\xc3\xa1ximo. Supr: valor por defecto.",
    };
}

TEST (EditorAccessibility, KnobsHaveTheirCaptionTooltipAndValueWithUnitAndAreSetAsOneGesture)
{
    // The handlers exist only while the editor is in a native window: JUCE returns null for a
    // component without one. One editor serves the whole loop, so each case must touch only its
    // own knob, or a later case would not find the default it expects.
    ShownEditor shown;

    // How assistive technology sets the value: as a number, or as text as a user types it.
    using Set = std::function<void (juce::AccessibilityValueInterface&)>;
    struct Case
    {
        // Picks both the slider and its entry in knobHelp.
        int knob;
        const char* id;
        const char* title;
        const char* tooltip;
        // The reading before anything is set, so it also pins the parameter's default.
        const char* valueText;
        double minimum, maximum, step;
        Set set;
        // The host's text has no unit, while the accessible value after the same change carries
        // one: "-3.5" against "-3.5 dB".
        const char* hostShows;
        const char* valueTextAfter;
    };
    // The four cases mix the ways of setting: text with its unit, a whole number, a number between
    // steps (135.2 lands on 135, as the interval is 1) and text without a unit. The gain tooltip's
    // literal is split after \xb1 because a hex escape takes in every hex digit that follows, and
    // would swallow the 24.
    const Case cases[] {
        { 0, "gain", "GAIN", "Ganancia de salida (\xc2\xb1" "24 dB).", "0.0 dB", -24.0, 24.0, 0.1,
          [] (auto& v) { v.setValueAsString ("-3.5 dB"); }, "-3.5", "-3.5 dB" },
        { 1, "pan", "PAN", "Balance izquierda/derecha.", "0", -100.0, 100.0, 1.0,
          [] (auto& v) { v.setValue (-30.0); }, "-30", "-30" },
        { 2, "width", "WIDTH", "Ancho est\xc3\xa9reo: 0 % mono, 100 % original, 200 % m\xc3\xa1s abierto.", "100 %", 0.0, 200.0, 1.0,
          [] (auto& v) { v.setValue (135.2); }, "135", "135 %" },
        { 3, "bassHz", "GRAVES MONO HASTA", "Con GRAVES MONO: todo lo que est\xc3\xa9 debajo de esta frecuencia suena en mono.",
          "120 Hz", 40.0, 400.0, 1.0, [] (auto& v) { v.setValueAsString ("110"); }, "110", "110 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* handler = shown.inspect.slider (c.knob).getAccessibilityHandler();
        // An ASSERT leaves the whole test, not just this case, which keeps the dereferences below
        // from running on null.
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getDescription(), text (c.tooltip));
        EXPECT_EQ (handler->getHelp(), text (knobHelp[c.knob]));

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_FALSE (value->isReadOnly());
        EXPECT_EQ (value->getCurrentValueAsString(), c.valueText);
        const auto range = value->getRange();
        ASSERT_TRUE (range.isValid());
        EXPECT_EQ (range.getMinimumValue(), c.minimum);
        EXPECT_EQ (range.getMaximumValue(), c.maximum);
        // Compared exactly as doubles, so a step of 0.1f widened to double (about 0.1000000015)
        // would not pass for gain.
        EXPECT_EQ (range.getInterval(), c.step);

        shown.ears.heard.clear();
        c.set (*value);
        // The whole list is compared, so a second gesture or a repeated value fails as well as a
        // missing one. There is no wait here: the host has to hear the change before the setter
        // returns.
        EXPECT_EQ (shown.ears.heard, gesture (c.id, c.hostShows)) << shown.ears.heard.joinIntoString ("; ");
        EXPECT_EQ (shown.processor.apvts.getParameter (c.id)->getCurrentValueAsText(), c.hostShows);
        EXPECT_EQ (value->getCurrentValueAsString(), c.valueTextAfter);

        // Setting what it already holds tells the host nothing.
        shown.ears.heard.clear();
        // For width this passes 135.2 again, which differs from the stored 135 until it is
        // snapped, so the comparison with the current value has to come after the snapping.
        c.set (*value);
        EXPECT_TRUE (shown.ears.heard.isEmpty()) << shown.ears.heard.joinIntoString ("; ");
    }
}

TEST (EditorAccessibility, SwitchesAreToggleButtonsWithTheirStateAndToggleAsOneGesture)
{
    ShownEditor shown;
    struct Case { const char* id; const char* caption; const char* tooltip; };
    const Case cases[] {
        { "invertL", "FASE L", "Invierte la fase del canal izquierdo." },
        { "invertR", "FASE R", "Invierte la fase del canal derecho." },
        { "swap", "SWAP L/R", "Intercambia izquierda y derecha." },
        { "mono", "MONO", "Suma todo a mono (para chequear la mezcla)." },
        { "bassMono", "GRAVES MONO", "Pone en mono los graves (debajo de la frecuencia elegida)." },
        { "dc", "FILTRO DC", "Saca el corrimiento de continua (DC) con un pasa-altos de 10 Hz." },
    };

    // The index selects both the button and its case, so the cases must stay in the order of the
    // switches.
    for (int i = 0; i < 6; ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.caption);
        auto* handler = shown.inspect.switchButton (i).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
        EXPECT_EQ (handler->getTitle(), c.caption);
        EXPECT_EQ (handler->getDescription(), text (c.tooltip));
        EXPECT_EQ (handler->getHelp(), "Espacio o Intro: activa o desactiva.");
        ASSERT_NE (handler->getValueInterface(), nullptr);

        // Toggled, then pressed (the two actions a reader offers): on, then off again.
        for (auto [action, on] : { std::pair { juce::AccessibilityActionType::toggle, true },
                                   std::pair { juce::AccessibilityActionType::press, false } })
        {
            EXPECT_TRUE (handler->getCurrentState().isCheckable());
            // Emptied before each action, so the entries counted below belong to this action
            // alone.
            shown.ears.heard.clear();
            ASSERT_TRUE (handler->getActions().invoke (action));
            // A press may take effect only once messages are dispatched, so the loop runs until
            // begin, value and end have arrived, for at most two seconds. After a timeout the next
            // comparison fails and prints what was heard.
            message_loop::runUntil ([&] { return shown.ears.heard.size() >= 3; }, 2000);
            EXPECT_EQ (shown.ears.heard, gesture (c.id, on ? "On" : "Off")) << shown.ears.heard.joinIntoString ("; ");
            // The first action expects on and the second off, which holds only if the switch
            // starts off.
            EXPECT_EQ (handler->getCurrentState().isChecked(), on);
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), on ? "activado" : "desactivado");
            EXPECT_EQ (shown.processor.apvts.getRawParameterValue (c.id)->load(), on ? 1.0f : 0.0f);
        }
    }
}

TEST (EditorAccessibility, MetersAndCorrelationReadTheirValuesWhenAskedAndCannotBeSet)
{
    ShownEditor shown;
    auto& processor = shown.processor;

    struct Case
    {
        juce::Component& display;
        const char* title;
        // Each step publishes a value and gives the text expected after it. The empty first step
        // checks the reading before anything is published.
        std::vector<std::pair<std::function<void()>, const char*>> readings;
    };
    // The steps build on each other: a value stays in the processor after its case, and the
    // correlation's last one, -0.251, is needed again after the loop.
    const Case cases[] {
        { shown.inspect.meterLeft(), "NIVEL L",
          { { [] {}, "L -100.0 dB" }, { [&] { processor.peakLeftDb = -12.34f; }, "L -12.3 dB" },
            { [&] { processor.peakLeftDb = 1.5f; }, "L 1.5 dB" } } },
        { shown.inspect.meterRight(), "NIVEL R",
          { { [] {}, "R -100.0 dB" }, { [&] { processor.peakRightDb = -6.02f; }, "R -6.0 dB" } } },
        { shown.inspect.correlationReadout(), "CORRELACI\xc3\x93N",
          { { [] {}, "Correlaci\xc3\xb3n 1.00" }, { [&] { processor.correlation = 0.95f; }, "Correlaci\xc3\xb3n 0.95" },
            { [&] { processor.correlation = -0.251f; }, "Correlaci\xc3\xb3n -0.25" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* handler = c.display.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::progressBar);
        EXPECT_EQ (handler->getTitle(), text (c.title));
        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_TRUE (value->isReadOnly());

        for (const auto& [publish, expected] : c.readings)
        {
            publish();
            // The published value reaches the display through a tick, so the text is compared only
            // afterwards.
            shown.inspect.tick();
            EXPECT_EQ (value->getCurrentValueAsString(), text (expected));
        }

        // By now the display holds a nonzero reading such as "L 1.5 dB", so a write of 0 that got
        // through would change the text.
        const auto before = value->getCurrentValueAsString();
        value->setValue (0.0);
        value->setValueAsString ("0");
        EXPECT_EQ (value->getCurrentValueAsString(), before);
    }

    // The correlation as a number within -1 to +1, as the display shows it (in steps of 0.005).
    auto* correlation = shown.inspect.correlationReadout().getAccessibilityHandler()->getValueInterface();
    EXPECT_EQ (correlation->getRange().getMinimumValue(), -1.0);
    EXPECT_EQ (correlation->getRange().getMaximumValue(), 1.0);
    // Left by the loop's last reading. The tolerance covers the float, which cannot hold -0.251
    // exactly.
    EXPECT_NEAR (correlation->getCurrentValue(), -0.251, 1e-6);
    // Only 0.003 away from the value shown, less than the 0.005 step, so the number stays put. It
    // stays at -0.251 rather than -0.25: the last value taken over is kept as it was, not rounded
    // to a multiple of the step.
    processor.correlation = -0.254f;
    shown.inspect.tick();
    EXPECT_NEAR (correlation->getCurrentValue(), -0.251, 1e-6);
}

TEST (EditorAccessibility, TheWindowHasATitleAndReadsKnobsThenSwitchesThenTheDisplays)
{
    ShownEditor shown;
    auto* window = shown.editor.getAccessibilityHandler();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getTitle(), "Kestrune Zunbel");
    EXPECT_EQ (window->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (window->getHelp(), text ("Tab y May\xc3\xbas+Tab recorren los controles."));

    juce::StringArray order;
    // The order in which the handler returns its children is taken as the reading order.
    for (auto* child : window->getChildren())
        order.add (child->getTitle());
    const juce::StringArray expected { "GAIN", "PAN", "WIDTH", "GRAVES MONO HASTA", "FASE L", "FASE R", "SWAP L/R", "MONO",
                                       "GRAVES MONO", "FILTRO DC", text ("CORRELACI\xc3\x93N"), "NIVEL L", "NIVEL R" };
    // Comparing whole lists also catches an extra child, such as a label exposed beside its knob,
    // and a control that has dropped out.
    EXPECT_EQ (order, expected) << order.joinIntoString (", ");

    // Each knob's title label is not read again on its own.
    EXPECT_EQ (shown.inspect.knobLabel (0).getAccessibilityHandler(), nullptr);
}
