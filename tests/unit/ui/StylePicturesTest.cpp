// Pictures of the Style's controls, saved for a person to look at, and the few pixel checks that
// prove a look: the red ring of a knob whose pulse is off, the dimmed face of an inactive knob,
// and button text set in the embedded typeface.
#include "Artefacts.h"
#include "BinaryData.h"
#include "KnobFixture.h"
#include "KnobGeometry.h"
#include "PropertyKeys.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
// Every render fills with this colour first, so any part of a component that paints nothing or
// paints translucently shows over it. The luminance checks below therefore measure the face as it
// looks against this backdrop.
const juce::Colour backdrop(0xff1d2226);

// Draws the whole component into a new transparent ARGB image enlarged by `scale`; for example, an
// 85×37 button at 2 gives 170×74. The transform is added before the fill, so both the fill and the
// paint are scaled. Passing false to paintEntireComponent keeps the component's own alpha.
juce::Image render(juce::Component& component, float scale)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(static_cast<float>(component.getWidth()) * scale),
                      juce::roundToInt(static_cast<float>(component.getHeight()) * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.fillAll(backdrop);
    component.paintEntireComponent(g, false);
    return image;
}

// Pictures laid out left to right in rows, each row as tall as its tallest picture.
class Sheet
{
public:
    // Appends to the current last row; because `rows` starts with one empty row, add works before
    // any newRow.
    void add(const juce::Image& image) { rows.back().push_back(image); }
    // Starts a new row. A row left empty still costs one gap of height in compose, so a trailing
    // newRow adds a blank strip at the bottom.
    void newRow() { rows.emplace_back(); }

    // Takes two passes over the same rows: the first measures, the second draws at the positions
    // it measured. For one row holding 10×5 and 20×8 with gap 8, width = 8+10+8+20+8 = 54 and
    // height = 8+8+8 = 24.
    juce::Image compose(int gap) const
    {
        int width = 0;
        int height = gap;
        for (const auto& row : rows)
        {
            int rowWidth = gap;
            int rowHeight = 0;
            for (const auto& image : row)
            {
                rowWidth += image.getWidth() + gap;
                rowHeight = std::max(rowHeight, image.getHeight());
            }
            width = std::max(width, rowWidth);
            height += rowHeight + gap;
        }
        juce::Image sheet(juce::Image::ARGB, width, height, true);
        juce::Graphics g(sheet);
        // A darker fill than the render backdrop, so the gaps show where each picture ends.
        g.fillAll(juce::Colour(0xff0e1113));
        int y = gap;
        for (const auto& row : rows)
        {
            int x = gap;
            int rowHeight = 0;
            for (const auto& image : row)
            {
                // Pictures are aligned to the top of their row; a shorter one leaves empty space
                // below it.
                g.drawImageAt(image, x, y);
                x += image.getWidth() + gap;
                rowHeight = std::max(rowHeight, image.getHeight());
            }
            y += rowHeight + gap;
        }
        return sheet;
    }

private:
    // Holds one empty row from the start, so the back() in add always has a row to use.
    std::vector<std::vector<juce::Image>> rows{1};
};

// Rec. 709 luminance weights applied to the stored channel values; alpha is ignored.
float luminance(juce::Colour c)
{
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

// Averages over the pixels whose centres (x+0.5, y+0.5) lie strictly inside the circle. The max
// with 1 makes a circle with no pixel centres give 0 instead of dividing by zero.
float meanLuminanceInCircle(const juce::Image& image, juce::Point<float> centre, float radius)
{
    float sum = 0.0f;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (centre.getDistanceFrom({x + 0.5f, y + 0.5f}) < radius)
            {
                sum += luminance(image.getPixelAt(x, y));
                ++count;
            }
    return sum / static_cast<float>(std::max(count, 1));
}

// Walks the size of `a` only, so `b` is expected to be at least as large. Colours must match
// exactly; there is no tolerance.
int countDifferentPixels(const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++different;
    return different;
}

struct KnobState
{
    const char* name;
    bool inactive;
    bool pulseOff;
};
// The tests below pick states by index: [0] normal, [1] inactive, [2] pulseOff. Reordering this
// array changes what those tests check.
constexpr KnobState knobStates[] = {{"normal", false, false},
                                    {"inactive", true, false},
                                    {"pulseOff", false, true},
                                    {"inactive+pulseOff", true, true}};

class StylePictures : public KnobFixture
{
protected:
    // Each call builds a new knob. The kind is matched by address, so only the fixture's own
    // depthKnob and rateKnob objects count, not copies of them.
    std::unique_ptr<ui::Knob> knobIn(const KnobKind& kind, const KnobState& state)
    {
        auto knob = makeKnob(kind);
        // As in the window, only Depth and Rate can be tapped, and only they turn their texts red.
        if (&kind == &depthKnob || &kind == &rateKnob)
            knob->slider.onTap = [] {};
        knob->setInactive(state.inactive);
        // The property is set in every state, false included, so each knob carries an explicit
        // value.
        knob->slider.getProperties().set(ui::PropertyKeys::pulseOff, state.pulseOff);
        return knob;
    }

    // Text defaults to empty; the Style is attached before sizing so the button paints with it.
    std::unique_ptr<juce::TextButton> button(int width, int height, const juce::String& text = {})
    {
        auto b = std::make_unique<juce::TextButton>(text);
        b->setLookAndFeel(&style);
        b->setSize(width, height);
        return b;
    }

    // Sets a button up, renders it at both scales and adds the pictures to the two sheets.
    void addPicture(juce::Component& b)
    {
        // The same component is rendered once per scale, so the 1× and 2× sheets stay in step,
        // picture for picture.
        for (auto& [scale, sheet] : {std::pair<float, Sheet*>{1.0f, &buttons1x}, {2.0f, &buttons2x}})
            sheet->add(render(b, scale));
    }
    // Both sheets break their row together, keeping their layouts identical.
    void newButtonRow()
    {
        buttons1x.newRow();
        buttons2x.newRow();
    }

    Sheet buttons1x, buttons2x;
};
} // namespace

// Renders eight kinds in four states at each of three scales. Each state becomes one row, so a
// sheet is 4 rows of 8 knobs.
TEST_F(StylePictures, KnobsOfEveryNameInEveryState)
{
    // Values that put the pointer somewhere telling: Output at +3 dB sits at three quarters.
    setPlain("output_db", 3.0f);
    setPlain("attack_ms", 60.0f);
    setPlain("depth_pct", 80.0f);
    const KnobKind* kinds[] = {&rateKnob,  &attackKnob, &releaseKnob, &lengthKnob,
                               &depthKnob, &buildKnob,  &driveKnob,   &outputKnob};
    // The design canvas is 1200 wide; the window shows it from 760 to 1520 pixels wide.
    const std::pair<float, const char*> scales[] = {
        {1.0f, "knobs@1x"}, {1520.0f / 1200.0f, "knobs@1520"}, {2.0f, "knobs@2x"}};
    for (const auto& [scale, pictureName] : scales)
    {
        // A fresh sheet for each scale, so each scale is saved as its own picture.
        Sheet sheet;
        for (const auto& state : knobStates)
        {
            for (const auto* kind : kinds)
            {
                const auto knob = knobIn(*kind, state);
                sheet.add(render(*knob, scale));
            }
            sheet.newRow();
        }
        const auto file = saveArtefact(sheet.compose(8), pictureName);
        EXPECT_TRUE(file.existsAsFile());
    }
}

// Drive is drawn with an appliedDrive value set on its slider, and updateText is called so its
// text reflects that value before rendering. The one Rate knob is rendered again after each
// rate_dial value, then once more after configureRate.
TEST_F(StylePictures, DriveAndRateInTheirOwnModes)
{
    Sheet sheet;
    setPlain("build_pct", 75.0f);
    setPlain("drive_pct", 35.0f);
    const auto drive = makeKnob(driveKnob);
    drive->slider.getProperties().set(ui::PropertyKeys::appliedDrive, 19.6875);
    drive->slider.updateText();
    sheet.add(render(*drive, 2.0f));

    const auto rate = makeKnob(rateKnob);
    for (const auto index : {0.0f, 5.0f, 7.0f})
    {
        setPlain("rate_dial", index);
        sheet.add(render(*rate, 1.0f));
    }
    rate->configureRate(processor, true);
    // Lays the knob out again after configureRate, before the last picture is taken.
    rate->resized();
    sheet.add(render(*rate, 1.0f));
    saveArtefact(sheet.compose(8), "knobs-drive-and-rate");
}

TEST_F(StylePictures, AKnobWhosePulseIsOffHasARedRing)
{
    constexpr float scale = 2.0f;
    // Geometry is built for the knob's width in design units; `scale` is applied only when reading
    // pixels.
    const auto geometry = ui::knobGeometry("Depth", static_cast<float>(depthKnob.width));
    // Straight down from the centre, in the gap of the tick ring, on the ring's stroke.
    const auto ring =
        geometry.pointAt(std::numbers::pi_v<float>, geometry.faceRadius + geometry.faceSize * 0.075f);
    // Maps a design point to the pixel whose centre lies nearest it at this scale. For example,
    // ring.y = 50.3 gives 100.6 − 0.5 = 100.1, which rounds to row 100, and that row's centre is
    // at 100.5.
    const auto at = [&](const juce::Image& image)
    {
        return image.getPixelAt(juce::roundToInt(ring.x * scale - 0.5f),
                                juce::roundToInt(ring.y * scale - 0.5f));
    };

    const auto off = render(*knobIn(depthKnob, knobStates[2]), scale);
    const auto normal = render(*knobIn(depthKnob, knobStates[0]), scale);
    const auto red = at(off);
    // Red must exceed both green and blue by more than 60 of 255 on the pulse-off ring, while the
    // normal ring's red stays within 20 of its green.
    EXPECT_GT(red.getRed(), red.getGreen() + 60) << red.toDisplayString(true);
    EXPECT_GT(red.getRed(), red.getBlue() + 60) << red.toDisplayString(true);
    const auto plainRing = at(normal);
    EXPECT_LT(plainRing.getRed(), plainRing.getGreen() + 20) << plainRing.toDisplayString(true);
}

TEST_F(StylePictures, AnInactiveKnobHasADarkerFace)
{
    for (const auto* kind : {&depthKnob, &buildKnob})
    {
        const auto geometry = ui::knobGeometry(kind->name, static_cast<float>(kind->width));
        // The geometry is in slider coordinates, so the slider's position inside the knob is added
        // before doubling for the 2× render.
        const auto centre =
            (geometry.centre + knobIn(*kind, knobStates[0])->slider.getPosition().toFloat()) * 2.0f;
        // The active and inactive values come from two separately built knobs, rendered at the
        // same scale and measured over the same circle.
        const auto active = meanLuminanceInCircle(render(*knobIn(*kind, knobStates[0]), 2.0f), centre,
                                                  geometry.faceRadius * 2.0f);
        const auto inactive = meanLuminanceInCircle(render(*knobIn(*kind, knobStates[1]), 2.0f), centre,
                                                    geometry.faceRadius * 2.0f);
        // A quarter of black over the face.
        EXPECT_LT(inactive, active * 0.85f) << kind->name;
        // Darkening by a quarter scales the face by about 0.75; the band from 0.6 to 0.85 brackets
        // that and leaves room for edge pixels and any text inside the circle.
        EXPECT_GT(inactive, active * 0.6f) << kind->name;
    }
}

// Each property key set on a button selects a different look from the Style; the pictures are
// saved for viewing only.
TEST_F(StylePictures, ButtonsByTheirKeys)
{
    juce::ComboBox presetWell, plainCombo;
    for (auto* box : {&presetWell, &plainCombo})
    {
        box->setLookAndFeel(&style);
        box->setSize(245, 43);
        box->setTextWhenNothingSelected("Default");
        box->addItem("Heavy Quarters", 1);
    }
    presetWell.getProperties().set(ui::PropertyKeys::presetWell, true);
    // The preset well has no selection and so shows "Default"; the plain box shows its selected
    // item.
    plainCombo.setSelectedId(1, juce::dontSendNotification);
    addPicture(presetWell);
    addPicture(plainCombo);

    // Holding unique_ptrs means the references returned by make stay valid when the vector grows,
    // and every button lives until the sheets are saved.
    std::vector<std::unique_ptr<juce::TextButton>> made;
    const auto make = [&](int width, int height, const juce::String& text = {}) -> juce::TextButton&
    {
        made.push_back(button(width, height, text));
        return *made.back();
    };

    // Four preset-step buttons: steps −1 and +1, each plain and hovered.
    for (const auto step : {-1, 1})
        for (const auto hovered : {false, true})
        {
            auto& b = make(34, 43);
            b.getProperties().set(ui::PropertyKeys::presetStep, step);
            if (hovered)
                b.setState(juce::Button::buttonOver);
            addPicture(b);
        }
    auto& dice = make(39, 34);
    dice.getProperties().set(ui::PropertyKeys::dice, true);
    addPicture(dice);
    newButtonRow();

    // Four rockers: off and on, each at widths 44 and 50.
    for (const auto on : {false, true})
        for (const auto width : {44, 50})
        {
            auto& rocker = make(width, 24, "ON");
            rocker.getProperties().set(ui::PropertyKeys::rocker, true);
            rocker.setToggleState(on, juce::dontSendNotification);
            addPicture(rocker);
        }
    auto& manual = make(128, 33, "Manual");
    manual.getProperties().set(ui::PropertyKeys::manualLink, true);
    manual.setState(juce::Button::buttonOver);
    addPicture(manual);
    newButtonRow();

    auto& timing = make(144, 37, "Straight");
    timing.getProperties().set(ui::PropertyKeys::chevron, true);
    addPicture(timing);
    // The last selector's text is longer than its 157-pixel width, which shows how overflowing
    // text is drawn.
    for (const auto& [width, text] :
         {std::pair{157, "Low Pass"}, {145, "Heavy"}, {157, "A name far too long to fit"}})
    {
        auto& selector = make(width, 37, text);
        selector.getProperties().set(ui::PropertyKeys::chevron, true);
        selector.getProperties().set(ui::PropertyKeys::selector, true);
        addPicture(selector);
    }
    // A chevron button only 16 wide, to show what the chevron look does with too little room.
    auto& narrowChevron = make(16, 37, "Hidden");
    narrowChevron.getProperties().set(ui::PropertyKeys::chevron, true);
    addPicture(narrowChevron);
    newButtonRow();

    // Icons are passed as path strings in the icon property. A link button gets linkedPath when on
    // and unlinkedPath when off.
    const auto linkedPath =
        "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0";
    const auto unlinkedPath = "M8 16l-1 1a4 4 0 0 1-6-6l4-4M16 8l1-1a4 4 0 0 1 6 6l-4 4M8 5l-2-2M16 19l2 2";
    for (const auto on : {true, false})
        for (const auto hovered : {false, true})
        {
            auto& link = make(48, 30);
            link.setTitle(ui::linkButtonTitle);
            link.getProperties().set(ui::PropertyKeys::icon, on ? linkedPath : unlinkedPath);
            link.setToggleState(on, juce::dontSendNotification);
            if (hovered)
                link.setState(juce::Button::buttonOver);
            addPicture(link);
        }
    // Same icon, but without the link title, so it shows the icon look on its own.
    auto& otherIcon = make(48, 30);
    otherIcon.getProperties().set(ui::PropertyKeys::icon, linkedPath);
    addPicture(otherIcon);
    for (const auto on : {false, true})
    {
        auto& bypass = make(101, 30, "BYPASS");
        bypass.setTitle(ui::bypassButtonTitle);
        bypass.setToggleState(on, juce::dontSendNotification);
        addPicture(bypass);
    }
    newButtonRow();

    // Buttons with no key set, in the default look, at two sizes and both toggle states.
    for (const auto& [width, height, text, on] : {std::tuple{70, 24, "Sync", true},
                                                  {70, 24, "Hz", false},
                                                  {85, 37, "Pulse", false},
                                                  {85, 37, "Pan", true}})
    {
        auto& plain = make(width, height, text);
        plain.setToggleState(on, juce::dontSendNotification);
        addPicture(plain);
    }
    auto& pressed = make(85, 37, "Down");
    // Sets the pressed look directly, with no mouse involved.
    pressed.setState(juce::Button::buttonDown);
    addPicture(pressed);

    saveArtefact(buttons1x.compose(8), "buttons@1x");
    saveArtefact(buttons2x.compose(8), "buttons@2x");
}

// The real button, rendered at 2×, must match pixel for pixel an empty button with "Pulse" drawn
// over it in embedded Figtree at 13. The same word in the default typeface must differ in more
// than 50 pixels, which shows the comparison can tell the two typefaces apart.
TEST_F(StylePictures, ButtonTextIsSetInTheEmbeddedBodyTypeface)
{
    const auto pulse = button(85, 37, "Pulse");
    const auto drawn = render(*pulse, 2.0f);

    // The same button without text, then the word drawn over it in a given typeface.
    const auto withWordIn = [&](const juce::Font& font)
    {
        const auto empty = button(85, 37);
        auto image = render(*empty, 2.0f);
        juce::Graphics g(image);
        // Text is drawn through the same 2× transform as the button, so both images rasterise at
        // the same scale.
        g.addTransform(juce::AffineTransform::scale(2.0f));
        g.setColour(juce::Colour(ui::Style::textColour));
        g.setFont(font.withExtraKerningFactor(0.025f));
        g.drawText("Pulse", empty->getLocalBounds().toFloat(), juce::Justification::centred, true);
        return image;
    };
    const auto figtree = juce::Typeface::createSystemTypefaceFor(
        BinaryData::FigtreeRegular_ttf, static_cast<size_t>(BinaryData::FigtreeRegular_ttfSize));
    const auto inFigtree = withWordIn(juce::Font(juce::FontOptions(figtree).withHeight(13.0f)));
    const auto inDefault = withWordIn(juce::Font(juce::FontOptions(13.0f)));

    EXPECT_EQ(countDifferentPixels(drawn, inFigtree), 0);
    EXPECT_GT(countDifferentPixels(drawn, inDefault), 50);
}

// Draws a menu by calling the Style's popup-menu methods directly, at 1× and 2×.
TEST_F(StylePictures, PopupMenuItems)
{
    struct Item
    {
        const char* text;
        bool header, separator, active, highlighted, ticked, subMenu;
        const char* shortcut;
    };
    const Item items[] = {
        {"TIMING", true, false, true, false, false, false, ""},
        {"Straight", false, false, true, false, true, false, ""},
        {"Dotted", false, false, true, true, false, false, ""},
        {"Triplet (not available)", false, false, false, true, false, false, ""},
        {"", false, true, true, false, false, false, ""},
        {"Run while stopped", false, false, true, false, false, true, ""},
        {"Save preset", false, false, true, false, false, false, "Ctrl+S"},
        {"A preset whose name is much too long for the menu and is cut short", false, false, true, false,
         false, false, ""},
    };
    // As wide as the menu would make itself for all but the last item, which must then be shortened.
    int width = 0;
    std::vector<int> heights;
    for (const auto& item : items)
    {
        int idealWidth = 0, idealHeight = 0;
        style.getIdealPopupMenuItemSize(item.text, item.separator, 0, idealWidth, idealHeight);
        // Items are compared by address so that only the last one is left out of the width.
        if (&item != &items[std::size(items) - 1])
            width = std::max(width, idealWidth);
        // Headers get a fixed height of 24 instead of the measured one.
        heights.push_back(item.header ? 24 : idealHeight);
    }
    // The accumulation starts at 8, which covers the 4-pixel start offset of y below plus 4 below
    // the last item.
    const auto height = std::accumulate(heights.begin(), heights.end(), 8);

    for (const auto scale : {1.0f, 2.0f})
    {
        juce::Image image(juce::Image::ARGB, juce::roundToInt(static_cast<float>(width) * scale),
                          juce::roundToInt(static_cast<float>(height) * scale), true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        // The background covers the whole menu before any item is drawn over it.
        style.drawPopupMenuBackground(g, width, height);
        int y = 4;
        for (size_t i = 0; i < std::size(items); ++i)
        {
            const auto& item = items[i];
            const juce::Rectangle<int> area(0, y, width, heights[i]);
            if (item.header)
                style.drawPopupMenuSectionHeader(g, area, item.text);
            else
                style.drawPopupMenuItem(g, area, item.separator, item.active, item.highlighted, item.ticked,
                                        item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            y += heights[i];
        }
        // Only 1 and 2 occur, so an exact comparison picks the name.
        saveArtefact(image, juce::exactlyEqual(scale, 1.0f) ? "popup-menu@1x" : "popup-menu@2x");
    }
}

TEST_F(StylePictures, StereoPhaseSliderAtTheEndsAndInTheMiddle)
{
    Sheet sheet;
    // 0, 90 and 180 are both ends and the middle of the 0–180 range set below.
    for (const auto value : {0.0, 90.0, 180.0})
    {
        juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setName(ui::stereoPhaseSliderName);
        slider.setLookAndFeel(&style);
        slider.setRange(0.0, 180.0);
        slider.setValue(value);
        slider.setSize(287, 22);
        sheet.add(render(slider, 2.0f));
        sheet.newRow();
        // The look and feel is detached at the end of each iteration.
        slider.setLookAndFeel(nullptr);
    }
    saveArtefact(sheet.compose(8), "stereo-phase@2x");
}

TEST_F(StylePictures, CallOutBox)
{
    juce::Component parent;
    parent.setLookAndFeel(&style);
    parent.setSize(300, 160);
    juce::Label content({}, "Open the manual");
    content.setFont(style.bodyFont(14.0f));
    content.setSize(180, 60);
    content.setJustificationType(juce::Justification::centred);
    {
        // The box sits inside its own scope, so it is destroyed before the parent's look and feel
        // is detached. It is rendered as part of the parent while it exists.
        juce::CallOutBox box(content, {140, 10, 20, 10}, &parent);
        saveArtefact(render(parent, 2.0f), "call-out@2x");
    }
    parent.setLookAndFeel(nullptr);
}
