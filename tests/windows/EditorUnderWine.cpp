// Opens the Windows module's editor the way a Windows host does (IPlugView attached to a window of
// the host's, the host's message loop running), lets it draw, captures the window into a PNG file,
// and closes it again.
//   zunbel_windows_editor OUTPUT.png
// Exit code 0 when the editor opened, drew its panel (not a blank window), and closed again with
// the instance released.

#include "HostWindow.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <optional>

namespace
{
    juce::Image capture (HWND window, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        HDC windowDc = GetDC (window);
        HDC memoryDc = CreateCompatibleDC (windowDc);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection (windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* old = SelectObject (memoryDc, bitmap);
        BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        GdiFlush();

        const auto* pixels = static_cast<const juce::uint8*> (bits);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = pixels + 4 * (y * width + x);
                image.setPixelAt (x, y, juce::Colour (p[2], p[1], p[0]));
            }

        SelectObject (memoryDc, old);
        DeleteObject (bitmap);
        DeleteDC (memoryDc);
        ReleaseDC (window, windowDc);
        return image;
    }

    int distinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zunbel_windows_editor OUTPUT.png\n";
        return 2;
    }

    vst3_host::LoadedModule module;
    vst3_host::Plugin plugin (module);
    if (! plugin.isValid())
    {
        std::cerr << "the module did not load: " << vst3_host::loadError() << "\n";
        return 1;
    }

    std::optional<HostWindow> window;
    window.emplace (plugin);
    if (! window->isOpen())
    {
        std::cerr << "the controller gave no editor for a window, or it did not attach\n";
        return 1;
    }
    const int width = window->width(), height = window->height();
    std::cout << "editor " << width << " x " << height << ", attached" << std::endl;
    pumpMessages (3000);

    const auto image = capture (window->handle(), width, height);
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    const bool saved = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    const auto colours = distinctColours (image);
    std::cout << "captured " << colours << " distinct colours into " << output.getFullPathName() << std::endl;

    std::cout << "removing the editor and closing its window" << std::endl;
    window.reset();
    std::cout << "closing the instance" << std::endl;
    const bool closed = plugin.close();
    std::cout << "editor closed; component and controller released: " << (closed ? "yes" : "no") << std::endl;

    // The panel alone, with its gradients, knobs and text, shows thousands of colours.
    return saved && colours > 500 && closed ? 0 : 1;
}
