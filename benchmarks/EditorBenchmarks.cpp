// The editor in the software renderer: a full paint, and one refresh tick with what it repaints.

#include "EditorAccess.h"
#include "WindowFrame.h"

#include <benchmark/benchmark.h>

namespace
{
    void EditorPaint (benchmark::State& state)
    {
        TamskZunbelProcessor processor;
        TamskZunbelEditor editor (processor);
        editor.setSize ((int) state.range (0), (int) state.range (1));
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }
    }

    // The meters move on every tick; with argument 1 the correlation also moves enough to be
    // redrawn on every tick (the worst case), with 0 it stays put (the common case).
    void EditorTick (benchmark::State& state)
    {
        TamskZunbelProcessor processor;
        TamskZunbelEditor editor (processor);
        WindowFrame window (editor);
        TamskZunbelEditorInspector inspect (editor);

        long tick = 0;
        for (auto _ : state)
        {
            const bool odd = (++tick & 1) != 0;
            processor.peakLeftDb = odd ? -12.0f : -9.0f;
            processor.peakRightDb = odd ? -14.0f : -6.0f;
            processor.correlation = state.range (0) != 0 && odd ? 0.3f : 0.5f;

            inspect.tick();
            window.repaint();
        }
    }
}

BENCHMARK (EditorPaint)->Args ({ 820, 420 })->Args ({ 1400, 800 });
BENCHMARK (EditorTick)->Arg (1)->Arg (0);
