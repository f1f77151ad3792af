#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor inside a parent that stands for its window: what the editor asks to have repainted
// is collected, the way the window collects it, and repaint() then draws just that into a frame
// that keeps its pixels between repaints, as the window's does: each repainted rectangle is
// cleared first and the editor painted clipped to all of them.
class WindowFrame
{
public:
    explicit WindowFrame (juce::Component& e) : editor (e)
    {
        window.setSize (editor.getWidth(), editor.getHeight());
        window.setCachedComponentImage (dirty);   // the window owns and deletes it
        window.addAndMakeVisible (editor);
        window.setVisible (true);
        repaintAll();
    }

    ~WindowFrame() { window.removeChildComponent (&editor); }

    // Draws what has been asked for since the last repaint.
    void repaint()
    {
        const auto region = dirty->areas;
        dirty->areas.clear();
        if (frame.getBounds() != editor.getLocalBounds())
            frame = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        for (const auto& r : region)
            frame.clear (r);
        juce::Graphics g (frame);
        g.reduceClipRegion (region);
        editor.paintEntireComponent (g, true);
    }

    void repaintAll()
    {
        window.setSize (editor.getWidth(), editor.getHeight());
        dirty->areas = editor.getLocalBounds();
        repaint();
    }

    void ask (juce::Rectangle<int> area) { dirty->areas.add (area); }
    const juce::RectangleList<int>& asked() const { return dirty->areas; }
    const juce::Image& pixels() const { return frame; }

private:
    struct DirtyArea : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        void releaseResources() override {}
        juce::RectangleList<int> areas;
    };

    juce::Component& editor;
    juce::Component window;
    DirtyArea* dirty = new DirtyArea();
    juce::Image frame;
};
