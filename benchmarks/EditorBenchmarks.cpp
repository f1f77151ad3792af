// The editor in the software renderer: a full paint, and one refresh tick with what it repaints.

#include "EditorAccess.h"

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

    // Collects what the editor asks to have repainted, the way its window would.
    struct DirtyArea : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        void releaseResources() override {}
        juce::RectangleList<int> areas;
    };

    // The meters move on every tick; with argument 1 the correlation also moves enough to be
    // redrawn on every tick (the worst case), with 0 it stays put (the common case).
    void EditorTick (benchmark::State& state)
    {
        TamskZunbelProcessor processor;
        juce::Component window;
        window.setSize (820, 420);
        auto* dirty = new DirtyArea();
        window.setCachedComponentImage (dirty);
        TamskZunbelEditor editor (processor);
        window.addAndMakeVisible (editor);
        window.setVisible (true);
        TamskZunbelEditorInspector inspect (editor);
        juce::Image image (juce::Image::ARGB, 820, 420, true, juce::SoftwareImageType());

        long tick = 0;
        for (auto _ : state)
        {
            const bool odd = (++tick & 1) != 0;
            processor.peakLeftDb = odd ? -12.0f : -9.0f;
            processor.peakRightDb = odd ? -14.0f : -6.0f;
            processor.correlation = state.range (0) != 0 && odd ? 0.3f : 0.5f;

            dirty->areas.clear();
            inspect.tick();

            juce::Graphics g (image);
            g.reduceClipRegion (dirty->areas);
            editor.paintEntireComponent (g, true);
        }
        window.removeChildComponent (&editor);
    }
}

BENCHMARK (EditorPaint)->Args ({ 820, 420 })->Args ({ 1400, 800 });
BENCHMARK (EditorTick)->Arg (1)->Arg (0);
