/*
 * Geometry and styling helpers for the UI's drawn controls. Each function maps a bounding
 * rectangle or a flag to a frame, text area, chevron path, fill colour, icon document or popup
 * size, and no state is shared between calls. Every inset clamps width and height at zero, so an
 * area that is too small gives an empty rectangle rather than a negative one. Chevrons and arrows
 * are open polylines, so they are drawn as strokes.
 */
#include "ControlShapes.h"

namespace ui
{
namespace
{
// The first point starts the sub-path and each later point adds a straight segment; the path is
// never closed.
juce::Path polyline(std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto it = points.begin();
    path.startNewSubPath(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}

juce::Rectangle<int> insetHorizontally(juce::Rectangle<int> area, int left, int right)
{
    return {area.getX() + left, area.getY(), std::max(area.getWidth() - left - right, 0), area.getHeight()};
}
} // namespace

// Moves in by half a pixel and shrinks by one so a one-pixel stroke falls on pixel centres: bounds
// (0, 0, 10, 10) give (0.5, 0.5, 9, 9).
juce::Rectangle<float> pixelCentredFrame(juce::Rectangle<int> bounds)
{
    const auto b = bounds.toFloat();
    return {b.getX() + 0.5f, b.getY() + 0.5f, std::max(b.getWidth() - 1.0f, 0.0f),
            std::max(b.getHeight() - 1.0f, 0.0f)};
}

// A box larger than the area gets a negative offset and overhangs both sides equally.
juce::Rectangle<float> centredBox(juce::Rectangle<float> area, float width, float height)
{
    return {area.getX() + (area.getWidth() - width) / 2.0f, area.getY() + (area.getHeight() - height) / 2.0f,
            width, height};
}

// The 16-pixel knob sits 3 pixels inside the 44-wide track: at x + 3 when off, and at x + 25 when
// on, which leaves 3 pixels on the right (25 + 16 = 41).
RockerShape rockerShape(juce::Rectangle<float> frame, bool on)
{
    const auto track = centredBox(frame, 44.0f, 22.0f);
    const auto knobX = track.getX() + (on ? 25.0f : 3.0f);
    return {track, {knobX, track.getY() + 3.0f, 16.0f, 16.0f}};
}

// Link buttons never take the toggled-on fill; only their icon stroke colour changes with the
// toggle.
juce::uint32 buttonWellFill(bool toggledOn, bool isLinkButton, bool highlighted)
{
    if (toggledOn && !isLinkButton)
        return 0xff223742;
    return highlighted ? 0xff252c30 : 0xff171c1f;
}

// The sign of direction sets which way the tip points: direction 1 puts the tip 2 right of centre
// and the arms 2 left of it, 4 above and below.
juce::Path presetStepChevron(juce::Rectangle<float> bounds, double direction)
{
    const auto c = bounds.getCentre();
    const auto reach = static_cast<float>(2.0 * direction);
    return polyline({{c.x - reach, c.y - 4.0f}, {c.x + reach, c.y}, {c.x - reach, c.y + 4.0f}});
}

// A downward V whose tip sits 13 pixels in from the right edge and 2 below the middle.
juce::Path dropDownChevron(float buttonWidth, float buttonHeight)
{
    const auto m = buttonWidth - 13.0f;
    const auto y = buttonHeight / 2.0f;
    return polyline({{m - 3.0f, y - 1.0f}, {m, y + 2.0f}, {m + 3.0f, y - 1.0f}});
}

// Trims up to 18 pixels on the right for the chevron, never more than the full width, then shifts
// the text 2 right and 1 down.
juce::Rectangle<float> chevronTextArea(juce::Rectangle<float> bounds)
{
    return bounds.withTrimmedRight(std::min(bounds.getWidth(), 18.0f)).translated(2.0f, 1.0f);
}

juce::Rectangle<float> selectorTextArea(juce::Rectangle<float> area)
{
    return {area.getX() + 14.0f, area.getY(), std::max(area.getWidth() - 28.0f, 0.0f), area.getHeight()};
}

juce::String iconStrokeColour(bool isLinkButton, bool toggledOn)
{
    if (!isLinkButton)
        return "#c5e6ff";
    return toggledOn ? "#b9dcf3" : "#81909a";
}

juce::String iconSvgDocument(const juce::String& pathData, const juce::String& strokeColour)
{
    juce::XmlElement path("path");
    path.setAttribute("fill", "none");
    path.setAttribute("stroke", strokeColour);
    path.setAttribute("stroke-width", "1.6");
    path.setAttribute("stroke-linecap", "round");
    path.setAttribute("stroke-linejoin", "round");
    path.setAttribute("d", pathData);

    juce::XmlElement svg("svg");
    svg.setAttribute("xmlns", "http://www.w3.org/2000/svg");
    svg.setAttribute("viewBox", "0 0 24 24");
    // The svg element owns the heap copy of the path element.
    svg.addChildElement(new juce::XmlElement(path));
    return svg.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

float iconSize(bool isLinkButton)
{
    return isLinkButton ? 19.7f : 22.0f;
}

// Leaves 14 pixels on the left and 28 on the right for the arrow (42 in all), plus 1 at the top
// and bottom.
juce::Rectangle<int> comboBoxTextArea(int boxWidth, int boxHeight)
{
    return {14, 1, std::max(boxWidth - 42, 0), std::max(boxHeight - 2, 0)};
}

juce::Path comboBoxArrow(float width, float height)
{
    const auto y = height / 2.0f;
    return polyline({{width - 18.0f, y - 2.0f}, {width - 14.0f, y + 2.0f}, {width - 10.0f, y - 2.0f}});
}

juce::Rectangle<float> popupHighlightArea(juce::Rectangle<int> item)
{
    return juce::Rectangle<int>(item.getX() + 7, item.getY() + 1, std::max(item.getWidth() - 14, 0),
                                std::max(item.getHeight() - 2, 0))
        .toFloat();
}

juce::Rectangle<float> popupTickDot(juce::Rectangle<int> item)
{
    return juce::Rectangle<int>(item.getX() + 13, item.getY() + item.getHeight() / 2 - 2, 4, 4).toFloat();
}

juce::Rectangle<int> popupTextArea(juce::Rectangle<int> item)
{
    return insetHorizontally(item, 27, 27);
}

juce::Rectangle<int> popupSideTextArea(juce::Rectangle<int> item)
{
    return insetHorizontally(item, 14, 14);
}

juce::Rectangle<int> popupSectionHeaderArea(juce::Rectangle<int> area)
{
    // Shifted down without losing height: the name sits a little low, towards its items.
    return insetHorizontally(area, 16, 16).translated(0, 2);
}

// Pads the text by 64 with a floor of 260: text 150 wide gives 260, and text 230 wide gives 294.
int idealPopupItemWidth(float textWidth)
{
    return std::max(static_cast<int>(textWidth) + 64, 260);
}

int idealPopupItemHeight(bool isSeparator)
{
    return isSeparator ? 13 : 32;
}
} // namespace ui
