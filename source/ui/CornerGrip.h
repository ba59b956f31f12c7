#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ui
{
// The editor's size while its corner grip is dragged `drag` pixels from where it was pressed in a
// window of `windowAtPress`: the canvas as drawn at the press, grown or shrunk by the drag and held
// to the editor's limits and aspect ratio by its constrainer. Where the canvas fills the window this
// is what JUCE's own grip gives; where a host forced another shape on the window, the margins around
// the canvas take no part.
juce::Rectangle<int> sizeAfterGripDrag(juce::ComponentBoundsConstrainer& constrainer,
                                       juce::Rectangle<int> windowAtPress, juce::Point<int> drag);

// The grip in the editor's bottom-right corner, drawn by the look and feel as JUCE's own is. JUCE's
// grip adds the drag to the window's bounds and lets the constrainer choose width or height by the
// window's shape, so in a window that a host had letterboxed its first step jumped to a size the
// pointer never asked for.
class CornerGrip : public juce::ResizableCornerComponent
{
public:
    // As wide and high as JUCE's.
    static constexpr int size = 18;

    explicit CornerGrip(juce::AudioProcessorEditor& editorToResize);

    // The grip's place in a window of this size.
    static juce::Rectangle<int> boundsIn(juce::Rectangle<int> window);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    juce::AudioProcessorEditor& editor;
    juce::Rectangle<int> windowAtPress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CornerGrip)
};
} // namespace ui
