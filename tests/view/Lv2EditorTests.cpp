// The editor as an LV2 host shows it: the LV2 library's X11 UI, opened inside a window of the
// host's own (ui:parent) with the features hosts give, driven by the host's idle calls, must show
// on the screen the very pixels of the VST3 module's editor (needs a display).

#include "BuiltModule.h"
#include "Lv2Plugin.h"
#include "MessageLoop.h"
#include "PixelComparison.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include "ScreenPixels.h"   // X11, after the headers its names would clash with

#include <dlfcn.h>

namespace
{
    // What the VST3 module's editor shows at the top left of the screen, at its opening size.
    juce::Image vst3EditorPicture (juce::Rectangle<int>& area)
    {
        auto instance = built_module::load();
        if (instance == nullptr)
            return {};
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        message_loop::runFor (1500);
        area = editor->getScreenBounds();
        auto picture = screenImage (area);
        instance->editorBeingDeleted (editor.get());
        editor.reset();
        message_loop::runFor (300);
        return picture;
    }

    // A host's window for the UI, on a display connection of the host's own.
    struct HostWindow
    {
        HostWindow (int width, int height)
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height,
                                          0, 0, 0);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~HostWindow()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
            }
        }

        Display* display = nullptr;
        Window window = 0;
    };
}

TEST (Lv2Editor, ShowsTheSamePixelsAsTheVst3EditorInsideTheHostsWindow)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";

    // The pointer away from where the editors open, so that no control is hovered and no tooltip
    // shows in either picture.
    if (Display* display = XOpenDisplay (nullptr))
    {
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, 1900, 1060);
        XSync (display, False);
        XCloseDisplay (display);
    }

    juce::Rectangle<int> area;
    const auto expected = vst3EditorPicture (area);
    ASSERT_TRUE (expected.isValid());

    lv2_host::World world;
    ASSERT_NE (world.plugin(), nullptr);
    auto* uis = lilv_plugin_get_uis (world.plugin());
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    const std::string uiUri = lilv_node_as_uri (lilv_ui_get_uri (ui));
    auto* binaryPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    const std::string binary = binaryPath;
    lilv_free (binaryPath);
    lilv_uis_free (uis);

    lv2_host::Plugin plugin (world);
    ASSERT_TRUE (plugin.isValid());

    auto* library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto getDescriptor = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (getDescriptor, nullptr);
    const LV2UI_Descriptor* descriptor = nullptr;
    for (uint32_t i = 0; (descriptor = getDescriptor (i)) != nullptr; ++i)
        if (uiUri == descriptor->URI)
            break;
    ASSERT_NE (descriptor, nullptr) << "the library has no UI " << uiUri;

    HostWindow host (area.getWidth(), area.getHeight());
    ASSERT_NE (host.display, nullptr);

    struct Resize
    {
        static int resize (LV2UI_Feature_Handle h, int width, int height)
        {
            auto& window = *static_cast<HostWindow*> (h);
            XResizeWindow (window.display, window.window, (unsigned) width, (unsigned) height);
            XSync (window.display, False);
            return 0;
        }
    };
    LV2UI_Resize resize { &host, Resize::resize };
    const LV2_Feature mapFeature { LV2_URID__map, &plugin.urids.mapFeature };
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (host.window) };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    const LV2_Feature* features[] { &mapFeature, &parentFeature, &instanceFeature, &idleFeature, &resizeFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
    auto* handle = descriptor->instantiate (descriptor, lv2_host::pluginUri, lv2_host::bundle().getFullPathName().toRawUTF8(),
                                            write, nullptr, &widget, features);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr);

    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);
    const auto idleFor = [&] (int ms)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms; juce::Time::getMillisecondCounter() < end;)
        {
            EXPECT_EQ (idle->idle (handle), 0);
            juce::Thread::sleep (10);
        }
    };
    idleFor (1500);

    // The host's window holds the editor at its opening size, and shows what the VST3 editor showed.
    XWindowAttributes attributes {};
    XGetWindowAttributes (host.display, host.window, &attributes);
    EXPECT_EQ (attributes.width, area.getWidth());
    EXPECT_EQ (attributes.height, area.getHeight());
    const auto shown = screenImage (area);
    ASSERT_TRUE (shown.isValid());
    EXPECT_TRUE (samePixels (shown, shown.getBounds(), expected, {}));

    descriptor->cleanup (handle);
    dlclose (library);
}
