#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

// The editor inside a parent that stands for its window: what the editor asks to have repainted
// is collected, the way the window collects it, and repaint() then draws just that into a frame
// that keeps its pixels between repaints, as the window's does.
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

    // Draws what has been asked for since the last repaint the way the window does: into a
    // cleared image that starts at the window's corner and reaches as far as the region does,
    // clipped to the region; then the region's rectangles go to the frame.
    void repaint()
    {
        const auto region = dirty->areas;
        dirty->areas.clear();
        if (frame.getBounds() != editor.getLocalBounds())
            frame = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        const auto bounds = region.getBounds().withLeft (0).withTop (0).getIntersection (frame.getBounds());
        if (bounds.isEmpty())
            return;

        juce::Image patch (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (patch);
            g.setOrigin (-bounds.getPosition());
            g.reduceClipRegion (region);
            editor.paintEntireComponent (g, true);
        }

        const juce::Image::BitmapData from (patch, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);
        for (const auto& r : region)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX() - bounds.getX(), y - bounds.getY()),
                             (size_t) (r.getWidth() * to.pixelStride));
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
