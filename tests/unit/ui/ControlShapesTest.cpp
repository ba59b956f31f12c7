/*
 * Pins the geometry and styling helpers in ui to exact numbers. These cover popup menu widths,
 * heights and item areas, the preset-step and drop-down chevrons, the rocker switch, text areas
 * beside chevrons and combo box arrows, button well fills and the SVG icon document. Paths are
 * checked through their points. Tiny bounds check that areas clamp to zero size rather than going
 * negative.
 */
#include "ControlShapes.h"

#include <gtest/gtest.h>

namespace
{
// Takes x1, y1 of each element the iterator visits, so a path made of a start and two lines yields
// three points in drawing order.
std::vector<juce::Point<float>> pointsOf(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(path); it.next();)
        points.emplace_back(it.x1, it.y1);
    return points;
}
} // namespace

TEST(PopupMenuShape, IdealWidthLeavesRoomForTickAndArrowButNeverBelowTheMinimum)
{
    // The cases show a floor of 260 and otherwise the text width plus 64, truncated. For example,
    // 196.9 + 64 = 260.9 gives 260, and 250.6 + 64 = 314.6 gives 314.
    const std::pair<float, int> cases[] = {{0.0f, 260},   {150.0f, 260}, {196.0f, 260}, {196.9f, 260},
                                           {197.0f, 261}, {250.6f, 314}, {400.0f, 464}};
    for (const auto& [textWidth, expected] : cases)
        EXPECT_EQ(ui::idealPopupItemWidth(textWidth), expected) << textWidth;
    EXPECT_EQ(ui::idealPopupItemHeight(true), 13);
    EXPECT_EQ(ui::idealPopupItemHeight(false), 32);
}

TEST(PopupMenuShape, ItemAreasInsetAndNeverGoNegative)
{
    // A 260-wide item in the second row at y 32. The highlight insets 7 at each side and 1 at top
    // and bottom (246 = 260 − 14, 30 = 32 − 2). The text runs from 27 to 233.
    const juce::Rectangle<int> item(0, 32, 260, 32);
    EXPECT_EQ(ui::popupHighlightArea(item), juce::Rectangle<float>(7, 33, 246, 30));
    EXPECT_EQ(ui::popupTickDot(item), juce::Rectangle<float>(13, 46, 4, 4));
    EXPECT_EQ(ui::popupTextArea(item), juce::Rectangle<int>(27, 32, 206, 32));
    EXPECT_EQ(ui::popupSideTextArea(item), juce::Rectangle<int>(14, 32, 232, 32));
    EXPECT_EQ(ui::popupSectionHeaderArea(item), juce::Rectangle<int>(16, 34, 228, 32));

    // A 10 by 1 item is smaller than the insets, so the areas must report zero width and height,
    // not negative ones.
    const juce::Rectangle<int> tiny(5, 5, 10, 1);
    EXPECT_EQ(ui::popupTextArea(tiny).getWidth(), 0);
    EXPECT_EQ(ui::popupHighlightArea(tiny).getWidth(), 0.0f);
    EXPECT_EQ(ui::popupHighlightArea(tiny).getHeight(), 0.0f);
}

TEST(ButtonShape, PresetStepChevronPointsTheWayOfItsStep)
{
    // The chevron is centred on the 34 by 43 bounds at (17, 21.5): x spans 15 to 19 and y spans
    // 17.5 to 25.5. For a step of −1 the apex is the leftmost point.
    const juce::Rectangle<float> bounds(0, 0, 34, 43);
    const auto left = pointsOf(ui::presetStepChevron(bounds, -1.0));
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], juce::Point<float>(19.0f, 17.5f));
    EXPECT_EQ(left[1], juce::Point<float>(15.0f, 21.5f));
    EXPECT_EQ(left[2], juce::Point<float>(19.0f, 25.5f));

    const auto right = pointsOf(ui::presetStepChevron(bounds, 1.0));
    // For a step of +1 the first point lies left of the apex, so the chevron points right.
    EXPECT_LT(right[0].x, right[1].x);

    // A zero step flattens the chevron into a vertical line.
    const auto flat = pointsOf(ui::presetStepChevron(bounds, 0.0));
    EXPECT_EQ(flat[0].x, flat[1].x);
    EXPECT_EQ(flat[1].x, flat[2].x);
}

TEST(ButtonShape, RockerTrackIsFixedAndCentredEvenOnANarrowButton)
{
    // A width of 30 is narrower than the 44-pixel track, so the track must overhang the frame
    // while still centred on it.
    for (const auto width : {50, 44, 30})
    {
        const auto frame = ui::pixelCentredFrame({0, 0, width, 24});
        const auto off = ui::rockerShape(frame, false);
        const auto on = ui::rockerShape(frame, true);
        EXPECT_EQ(off.track.getWidth(), 44.0f);
        EXPECT_EQ(off.track.getHeight(), 22.0f);
        EXPECT_NEAR(off.track.getCentreX(), width / 2.0f, 1e-5f);
        EXPECT_NEAR(off.track.getCentreY(), 12.0f, 1e-5f);
        // The knob sits 3 pixels in when off and 25 pixels in when on, which gives 22 pixels of
        // travel.
        EXPECT_FLOAT_EQ(off.knob.getX(), off.track.getX() + 3.0f);
        EXPECT_FLOAT_EQ(on.knob.getX(), on.track.getX() + 25.0f);
        // The knob sits inside the track at both ends.
        EXPECT_TRUE(on.track.contains(on.knob) && off.track.contains(off.knob));
    }
}

TEST(ButtonShape, ChevronButtonsGiveUpTheirRightEdgeToTheChevron)
{
    // The text area insets 2 at the left and 1 at the top. It stops 16 short of the right edge (2
    // + 139 = 141 of 157), leaving that strip for the chevron.
    const auto wide = ui::chevronTextArea({0, 0, 157, 37});
    EXPECT_EQ(wide, juce::Rectangle<float>(2, 1, 139, 37));
    const auto narrow = ui::chevronTextArea({0, 0, 12, 20});
    EXPECT_EQ(narrow.getWidth(), 0.0f);

    const auto chevron = pointsOf(ui::dropDownChevron(157.0f, 37.0f));
    ASSERT_EQ(chevron.size(), 3u);
    // The middle point is the apex, at x 144 inside the 16-pixel strip and at y 20.5, two below
    // the 18.5 centre of a 37-high button.
    EXPECT_EQ(chevron[1], juce::Point<float>(144.0f, 20.5f));

    // The selector text insets a further 14 on each side of the chevron text area: 16 = 2 + 14 and
    // 111 = 139 − 28.
    EXPECT_EQ(ui::selectorTextArea(wide), juce::Rectangle<float>(16, 1, 111, 37));
    EXPECT_EQ(ui::selectorTextArea({0, 0, 20, 10}).getWidth(), 0.0f);
}

TEST(ButtonShape, OnlyTheLinkButtonStaysUnlitWhenOn)
{
    // With the first argument true and the second false, the fill is the same whatever the third
    // argument. In the other cases shown, the third argument alone picks between two other fills.
    EXPECT_EQ(ui::buttonWellFill(true, false, false), 0xff223742u);
    EXPECT_EQ(ui::buttonWellFill(true, false, true), 0xff223742u);
    EXPECT_EQ(ui::buttonWellFill(true, true, false), 0xff171c1fu);
    EXPECT_EQ(ui::buttonWellFill(true, true, true), 0xff252c30u);
    EXPECT_EQ(ui::buttonWellFill(false, false, true), 0xff252c30u);
    EXPECT_EQ(ui::buttonWellFill(false, false, false), 0xff171c1fu);
}

TEST(ButtonShape, IconDocumentIsAnSvgWithOneRoundCappedStroke)
{
    // Stroke colours and sizes are pinned exactly. Here the icon size depends only on the first
    // argument.
    EXPECT_EQ(ui::iconStrokeColour(true, true), "#b9dcf3");
    EXPECT_EQ(ui::iconStrokeColour(true, false), "#81909a");
    EXPECT_EQ(ui::iconStrokeColour(false, true), "#c5e6ff");
    EXPECT_FLOAT_EQ(ui::iconSize(true), 19.7f);
    EXPECT_FLOAT_EQ(ui::iconSize(false), 22.0f);

    // Parsing the document back shows it is well-formed XML with a single root, the SVG namespace
    // and a 24-unit viewBox.
    const auto svg = juce::parseXML(ui::iconSvgDocument("M9 15l6-6", "#b9dcf3"));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->getTagName(), "svg");
    EXPECT_EQ(svg->getStringAttribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(svg->getStringAttribute("viewBox"), "0 0 24 24");
    ASSERT_EQ(svg->getNumChildElements(), 1);
    const auto* path = svg->getChildElement(0);
    EXPECT_EQ(path->getTagName(), "path");
    const std::pair<const char*, const char*> attributes[] = {{"fill", "none"},
                                                              {"stroke", "#b9dcf3"},
                                                              {"stroke-width", "1.6"},
                                                              {"stroke-linecap", "round"},
                                                              {"stroke-linejoin", "round"},
                                                              {"d", "M9 15l6-6"}};
    // Order is checked as well as value, since getAttributeName(i) reads attributes by position.
    ASSERT_EQ(path->getNumAttributes(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(path->getAttributeName(i), attributes[i].first);
        EXPECT_EQ(path->getAttributeValue(i), attributes[i].second);
    }
    // JUCE must also be able to turn the document into a Drawable.
    EXPECT_NE(juce::Drawable::createFromSVG(*svg), nullptr);
}

TEST(ComboBoxShape, TextSitsBetweenTheLeftInsetAndTheArrow)
{
    // Combo box text starts 14 in, stops 28 short of the right edge (14 + 203 = 217 = 245 − 28)
    // and loses 1 at top and bottom. At 30 by 1 it collapses to zero size at the inset origin.
    EXPECT_EQ(ui::comboBoxTextArea(245, 43), juce::Rectangle<int>(14, 1, 203, 41));
    EXPECT_EQ(ui::comboBoxTextArea(30, 1), juce::Rectangle<int>(14, 1, 0, 0));
    const auto arrow = pointsOf(ui::comboBoxArrow(245.0f, 43.0f));
    ASSERT_EQ(arrow.size(), 3u);
    // The arrow spans 8 pixels and ends 10 from the right edge (235 = 245 − 10). Its apex is 4
    // lower, at 23.5, two below the centre of 43.
    EXPECT_EQ(arrow[0], juce::Point<float>(227.0f, 19.5f));
    EXPECT_EQ(arrow[1], juce::Point<float>(231.0f, 23.5f));
    EXPECT_EQ(arrow[2], juce::Point<float>(235.0f, 19.5f));
}
