#pragma once

#include "EditorAccess.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

// What the host hears from the processor, as the plug-in wrappers hear it: "begin gain",
// "gain = -3.5" (the value as the parameter shows it), "end gain".
class HostEars : private juce::AudioProcessorListener
{
public:
    explicit HostEars (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEars() override { processor.removeListener (this); }

    juce::StringArray heard;

private:
    juce::String idOf (int index) const
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heard.add (idOf (index) + " = " + processor.getParameters()[index]->getText (value, 64));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { heard.add ("begin " + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { heard.add ("end " + idOf (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
};

// The editor in a window of its own on the display, as a host shows it: inside the window's
// component, as the plug-in wrappers put it; the host listening.
struct ShownEditor
{
    ShownEditor()
    {
        window.setBounds (40, 40, editor.getWidth(), editor.getHeight());
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        window.setVisible (true);
        message_loop::runUntil ([this] { return editor.isShowing() && window.getPeer() != nullptr; }, 3000);
        message_loop::runFor (300);
    }

    ~ShownEditor()
    {
        window.removeFromDesktop();
        window.removeChildComponent (&editor);
    }

    // The window has the keyboard focus and no control has it: the editor itself has it, as after
    // a click on its background.
    bool focusWindow()
    {
        window.grabKeyboardFocus();
        editor.grabKeyboardFocus();
        return message_loop::runUntil ([this] { return editor.hasKeyboardFocus (false); }, 3000);
    }

    // A key pressed while the window has the focus, as the window delivers it; then the messages
    // it leads to.
    void press (const juce::KeyPress& key)
    {
        if (auto* peer = window.getPeer())
            peer->handleKeyPress (key);
        message_loop::runFor (30);
    }

    // A left click at a point of the window, as the window delivers it.
    void click (juce::Point<int> at)
    {
        if (auto* peer = window.getPeer())
            for (int buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), juce::ModifierKeys (buttons),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
        message_loop::runFor (30);
    }

    TamskZunbelProcessor processor;
    TamskZunbelEditor editor { processor };
    TamskZunbelEditorInspector inspect { editor };
    HostEars ears { processor };
    juce::Component window;
};

inline juce::StringArray gesture (const juce::String& parameter, const juce::String& shown)
{
    return { "begin " + parameter, parameter + " = " + shown, "end " + parameter };
}
