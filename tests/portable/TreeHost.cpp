// The test hosts that run inside the Debian 11 and 13 trees (built to the same floor as the
// release, like every program of the portable build), on the plug-ins the archive installed there:
//
//   zunbel_tree_host lv2 BUNDLE IN OUT [--block N] [--set ID=VALUE]... [--automate ID=VALUE@SECONDS]...
//       the LV2 plug-in of BUNDLE, found and instantiated through the system's lilv as LV2 hosts
//       do, renders IN into OUT (32-bit float WAV, written as zunbel writes it), parameters sent
//       as patch messages on their frame; "on" and "off" are 1 and 0
//   zunbel_tree_host editor VST3-BUNDLE REFERENCE-PNG OUT-PNG
//       the VST3 module brought to the session of the editor's picture (tools/render-editor), its
//       editor opened by a host in a window of the display, its pixels read back from the display
//       server, written to OUT-PNG and compared with REFERENCE-PNG
//
// Exit status 0 when it did its work (and the editor's pixels are the reference's), else 1.

#include "shared/AudioFiles.h"
#include "DesktopAtoms.h"
#include "plugin/HostedPlugin.h"
#include "Lv2Plugin.h"
#include "MessageLoop.h"
#include "PictureSession.h"
#include "shared/ToolError.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "ScreenPixels.h"   // X11, after the headers its names would clash with

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
    struct Change
    {
        juce::int64 frame;
        juce::String id;
        float value;
    };

    float valueOf (const juce::String& text)
    {
        if (text == "on")
            return 1.0f;
        if (text == "off")
            return 0.0f;
        if (! text.containsOnly ("-+.0123456789"))
            throw std::runtime_error ("not a value: " + text.toStdString());
        return text.getFloatValue();
    }

    int renderThroughLv2 (const juce::StringArray& args)
    {
        if (args.size() < 4)
            throw std::runtime_error ("lv2 BUNDLE IN OUT [--block N] [--set ID=VALUE]... [--automate ID=VALUE@SECONDS]...");
        const juce::File bundle (args[1]), in (args[2]), out (args[3]);
        const auto reader = AudioFiles::openReader (in);
        const auto rate = reader->sampleRate;

        int block = 512;
        std::vector<Change> changes;
        for (int i = 4; i + 1 < args.size(); i += 2)
        {
            const auto& option = args[i];
            const auto& value = args[i + 1];
            if (option == "--block")
                block = value.getIntValue();
            else if (option == "--set")
                changes.push_back ({ 0, value.upToFirstOccurrenceOf ("=", false, false),
                                     valueOf (value.fromFirstOccurrenceOf ("=", false, false)) });
            else if (option == "--automate")
                changes.push_back ({ (juce::int64) std::llround (value.fromFirstOccurrenceOf ("@", false, false).getDoubleValue() * rate),
                                     value.upToFirstOccurrenceOf ("=", false, false),
                                     valueOf (value.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf ("@", false, false)) });
            else
                throw std::runtime_error ("unknown option " + option.toStdString());
        }

        lv2_host::World world (bundle);
        lv2_host::Plugin plugin (world, rate, block);
        if (! plugin.isValid())
            throw std::runtime_error ("lilv found no plug-in " + std::string (lv2_host::pluginUri) + " in " + bundle.getFullPathName().toStdString());

        OutputFile output (out, rate, 2);
        juce::AudioBuffer<float> audio (2, block);
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += block)
        {
            const auto n = (int) std::min ((juce::int64) block, reader->lengthInSamples - start);
            reader->read (&audio, 0, n, start, true, true);
            for (const auto& change : changes)
                if (change.frame >= start && change.frame < start + n)
                    plugin.setParameter (change.id, change.value, (int) (change.frame - start));
            plugin.run (audio.getWritePointer (0), audio.getWritePointer (1), n);
            if (! output.write (audio, n))
                throw std::runtime_error ("cannot write " + out.getFullPathName().toStdString() + ": " + output.problem().toStdString());
        }
        output.commit();
        std::cout << "rendered " << in.getFileName() << " through the LV2 plug-in of " << bundle.getFullPathName() << "\n";
        return 0;
    }

    int showEditor (const juce::StringArray& args)
    {
        if (args.size() != 4)
            throw std::runtime_error ("editor VST3-BUNDLE REFERENCE-PNG OUT-PNG");
        const auto reference = juce::ImageFileFormat::loadFrom (juce::File (args[2]));
        if (! reference.isValid())
            throw std::runtime_error ("cannot read the reference picture " + args[2].toStdString());

        // The display has no window manager: the atoms the framework's windows expect are made here.
        const DesktopAtoms atoms;
        // The session the picture shows: its settings through the module's own text conversions, as a
        // host types them, and its programme through the module.
        HostedPlugin plugin (juce::File (args[1]), 48000.0, 512);
        for (const auto& [id, value] : picture_session::settings)
        {
            auto* parameter = plugin.findParameter (id);
            if (parameter == nullptr)
                throw std::runtime_error ("the module has no parameter " + id.toStdString());
            parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (value)));
        }
        picture_session::playSomething (plugin.instance());
        juce::Image shown;
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance().createEditorIfNeeded());
            if (editor == nullptr)
                throw std::runtime_error ("the module made no editor");
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            message_loop::runFor (1500);
            shown = screenImage (editor->getScreenBounds());
            plugin.instance().editorBeingDeleted (editor.get());
        }
        message_loop::runFor (300);

        const juce::File picture (args[3]);
        picture.deleteFile();
        juce::FileOutputStream stream (picture);
        if (! shown.isValid() || ! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (shown, stream))
            throw std::runtime_error ("cannot read the editor's pixels from the display, or write " + args[3].toStdString());

        int differing = 0;
        if (shown.getBounds() != reference.getBounds())
        {
            std::cout << "the editor is " << shown.getWidth() << " x " << shown.getHeight() << ", the reference "
                      << reference.getWidth() << " x " << reference.getHeight() << "\n";
            return 1;
        }
        // The editor's rounded corners are partly transparent: the display shows the framework's
        // pixels premultiplied by their alpha (over black). A PNG file holds them divided by it
        // again, so there, and only there, a step of rounding either way is the same pixel.
        const juce::Image::BitmapData referencePixels (reference, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (referencePixels.getPixelPointer (x, y));
                const bool opaque = reference.getFormat() != juce::Image::ARGB || p->getAlpha() == 255;
                const auto expected = opaque ? reference.getPixelAt (x, y).withAlpha ((juce::uint8) 255)
                                             : juce::Colour (p->getRed(), p->getGreen(), p->getBlue());
                const auto actual = shown.getPixelAt (x, y);
                const int step = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                                             std::abs (actual.getGreen() - expected.getGreen()),
                                             std::abs (actual.getBlue() - expected.getBlue()) });
                if (step > (opaque ? 0 : 1) && differing++ < 5)
                    std::cout << "pixel (" << x << ", " << y << ") is " << shown.getPixelAt (x, y).toDisplayString (false)
                              << ", the reference's " << expected.toDisplayString (false) << "\n";
            }
        std::cout << "the editor's " << shown.getWidth() << " x " << shown.getHeight() << " pixels on the display: "
                  << (differing == 0 ? juce::String ("the reference's") : juce::String (differing) + " differ from the reference's") << "\n";
        return differing == 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        if (args[0] == "lv2")
            return renderThroughLv2 (args);
        if (args[0] == "editor")
            return showEditor (args);
        std::cerr << "usage: zunbel_tree_host lv2 ... | editor ...\n";
        return 2;
    }
    catch (const ToolFailure& e)
    {
        std::cerr << "zunbel_tree_host: " << e.message << "\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << "zunbel_tree_host: " << e.what() << "\n";
    }
    return 1;
}
