// Renders the plug-in's editor to PNG files, in a state that looks like a session in progress:
//   render-editor OUTPUT_DIR   ->  OUTPUT_DIR/editor-820x420.png, OUTPUT_DIR/editor-720x380.png

#include "PictureSession.h"
#include "TamskZunbelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
    // The value is in the parameter's own units, such as -3.5 for the gain.
    void set (TamskZunbelProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // setValueNotifyingHost() takes a position from 0 to 1, so the value goes through the
        // parameter's own range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    bool writePng (juce::Component& component, const juce::File& file)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        // A FileOutputStream on an existing file starts at its end, so without this a new picture
        // would be appended to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: render-editor OUTPUT_DIR\n";
        return 2;
    }

    // JUCE's message thread has to be set up before the editor and the timer below, and to outlast
    // both.
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File outputDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! outputDir.createDirectory())
    {
        std::cerr << "render-editor: cannot create " << outputDir.getFullPathName() << "\n";
        return 1;
    }

    TamskZunbelProcessor processor;
    // The settings go in before the audio is played, so the meters show what the plug-in does with
    // them.
    for (const auto& [id, value] : picture_session::settings)
        set (processor, id, value);
    picture_session::playSomething (processor);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // Stays a failure until both pictures are written.
    int result = 1;

    // Let the editor's refresh timer pick up the meters before taking the pictures.
    juce::Timer::callAfterDelay (150, [&]
    {
        // Each result has its own variable, so the second picture is tried even when the first
        // fails.
        const bool large = writePng (*editor, outputDir.getChildFile ("editor-820x420.png"));
        editor->setSize (720, 380);
        const bool small = writePng (*editor, outputDir.getChildFile ("editor-720x380.png"));
        result = large && small ? 0 : 1;
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    // Blocks until the callback stops the loop; the callback's references to these locals hold
    // because of that.
    juce::MessageManager::getInstance()->runDispatchLoop();

    // The editor refers to the processor, so it goes first.
    editor.reset();
    if (result != 0)
        std::cerr << "render-editor: could not write the pictures\n";
    else
        std::cout << "wrote " << outputDir.getFullPathName() << "/editor-{820x420,720x380}.png\n";
    return result;
}
