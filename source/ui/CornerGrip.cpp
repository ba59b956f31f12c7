#include "CornerGrip.h"

#include "EditorLayout.h"

namespace ui
{
juce::Rectangle<int> sizeAfterGripDrag(juce::ComponentBoundsConstrainer& constrainer,
                                       juce::Rectangle<int> windowAtPress, juce::Point<int> drag)
{
    const auto canvas =
        placeCanvas(windowAtPress.getWidth(), windowAtPress.getHeight()).area().withZeroOrigin();
    auto size = canvas.withSize(canvas.getWidth() + drag.x, canvas.getHeight() + drag.y);
    // As JUCE's grip asks it, stretching the bottom and right edges, with the canvas as the size
    // before: its shape decides whether the width or the height follows the other.
    constrainer.checkBounds(size, canvas, {}, false, false, true, true);
    return size;
}

CornerGrip::CornerGrip(juce::AudioProcessorEditor& editorToResize)
    : juce::ResizableCornerComponent(&editorToResize, nullptr), editor(editorToResize)
{
}

juce::Rectangle<int> CornerGrip::boundsIn(juce::Rectangle<int> window)
{
    return window.removeFromBottom(size).removeFromRight(size);
}

void CornerGrip::mouseDown(const juce::MouseEvent&)
{
    windowAtPress = editor.getBounds();
    if (auto* limits = editor.getConstrainer())
        limits->resizeStart();
}

void CornerGrip::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<int> drag{event.getDistanceFromDragStartX(), event.getDistanceFromDragStartY()};
    if (auto* limits = editor.getConstrainer())
        editor.setBounds(sizeAfterGripDrag(*limits, windowAtPress, drag) + windowAtPress.getPosition());
}

void CornerGrip::mouseUp(const juce::MouseEvent&)
{
    if (auto* limits = editor.getConstrainer())
        limits->resizeEnd();
}
} // namespace ui
