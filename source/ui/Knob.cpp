#include "Knob.h"

#include "KnobGeometry.h"
#include "KnobText.h"
#include "ParameterIds.h"
#include "Processor.h"
#include "PropertyKeys.h"
#include "Style.h"

#include <numbers>

namespace ui
{
namespace
{
constexpr juce::uint32 inactiveTextColour = 0xffec625c;
constexpr juce::uint32 dividerColour = 0xff667580;

constexpr double rateHzDefault = 2.0;
constexpr const char* rateTooltip =
    "Click Rate to switch Sync / Hz. Drag to set rate; double-click resets. Hz "
    "runs freely from 0.01 to 40 Hz. Each mode remembers its value.";

void configureRotary(juce::Slider& slider, double defaultValue)
{
    constexpr auto pi = std::numbers::pi_v<float>;
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    // A 270-degree sweep from lower left over the top to lower right.
    slider.setRotaryParameters(1.25f * pi, 2.75f * pi, true);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 84, 22);
    slider.setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
    slider.setMouseDragSensitivity(180);
    // A plain drag is absolute; with Shift held it is a fine, velocity-based drag.
    slider.setVelocityModeParameters(0.35, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    slider.setWantsKeyboardFocus(true);
    slider.setScrollWheelEnabled(false);
    slider.setNumDecimalPlacesToDisplay(1);
}

template <typename Function> void forEachValueBox(juce::Slider& slider, Function&& function)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            function(*label);
}
} // namespace

Knob::Knob(Processor& processor, Style& style, const char* parameterId, const char* name, const char* suffix,
           const char* tooltip, double defaultValue)
{
    const juce::String identifier(parameterId);
    const auto isDrive = identifier == ParameterIds::drivePct;
    const auto isDecibel = juce::String(suffix) == "dB";

    slider.onValueBoxPlaced = [this](juce::Label& box) { styleValueBox(box); };

    nameLabel.setText(juce::String(name).toUpperCase(), juce::dontSendNotification);
    nameLabel.setJustificationType(juce::Justification::centred);
    nameLabel.setFont(style.displayFont(10.5f).withExtraKerningFactor(0.16f));
    addAndMakeVisible(nameLabel);

    slider.getProperties().set(PropertyKeys::driveVisual, isDrive);
    slider.setName(name);
    slider.setTitle(name);
    slider.setDescription(tooltip);
    slider.setTooltip(tooltip);
    configureRotary(slider, defaultValue);
    slider.setTextValueSuffix(" " + juce::String(suffix));
    addAndMakeVisible(slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.parameters,
                                                                                        identifier, slider);

    slider.textFromValueFunction = [&processor, isDrive, isDecibel](double value)
    {
        if (isDrive)
            return driveValueToText(value, processor.getEngineSettings());
        return valueToText(value, isDecibel);
    };
    slider.updateText();
    if (isDrive)
        takeTypedTextWith([&processor](const juce::String& text)
                          { return driveTextToValue(text, processor.getEngineSettings()); });
    else
        takeTypedNumbers();
}

Knob::~Knob()
{
    // Detach before the slider it is attached to goes.
    attachment.reset();
}

void Knob::setInactive(bool shouldBeInactive)
{
    if (shouldBeInactive == inactive)
        return;
    inactive = shouldBeInactive;
    slider.getProperties().set(PropertyKeys::inactive, inactive);

    // Only Depth and Rate, the knobs that can be tapped off, turn their texts red; Build and Drive
    // are switched off elsewhere and only dim.
    if (slider.onTap)
    {
        nameLabel.setColour(juce::Label::textColourId,
                            juce::Colour(inactive ? inactiveTextColour : Style::labelColour));
        forEachValueBox(slider, [this](juce::Label& box) { styleValueBox(box); });
    }
    slider.repaint();
    repaint();
}

void Knob::configureRate(Processor& processor, bool hzMode)
{
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
        processor.parameters, hzMode ? ParameterIds::rateHz : ParameterIds::rateDial, slider);

    nameLabel.setText("RATE", juce::dontSendNotification);
    slider.setDoubleClickReturnValue(true, hzMode ? rateHzDefault : static_cast<double>(defaultRateIndex),
                                     juce::ModifierKeys::altModifier);
    slider.setTextValueSuffix(hzMode ? " Hz" : "");
    if (hzMode)
    {
        slider.textFromValueFunction = hzValueToText;
        takeTypedNumbers();
    }
    else
    {
        slider.textFromValueFunction = rateNameForIndex;
        takeTypedTextWith(rateIndexForName);
    }
    slider.getProperties().set(PropertyKeys::hzMode, hzMode);
    slider.updateText();
    slider.setTooltip(rateTooltip);
}

void Knob::paint(juce::Graphics& g)
{
    if (!isMachinedKnob(slider.getName()))
        return;
    // A short divider between the name and the value box.
    const auto middle = static_cast<float>(getWidth()) / 2.0f;
    g.setColour(juce::Colour(dividerColour).withAlpha(0.65f));
    g.fillRect(juce::Rectangle<float>(middle - 17.0f, 145.0f, 34.0f, 1.0f));
}

void Knob::resized()
{
    const auto layout = knobLayout(slider.getName(), getWidth(), getHeight());
    slider.setBounds(layout.slider);
    nameLabel.setVisible(layout.nameShown);
    nameLabel.setBounds(layout.nameLabel);
    // The slider places its box only when its own size changes.
    forEachValueBox(slider, [this](juce::Label& box) { styleValueBox(box); });
}

void Knob::takeTypedTextWith(TextToValue conversion)
{
    // Text that does not read as a value hands the slider its current value, which it then keeps,
    // showing that value again in place of the text.
    slider.valueFromTextFunction = [this, conversion = std::move(conversion)](const juce::String& text)
    { return conversion(text).value_or(slider.getValue()); };
}

void Knob::takeTypedNumbers()
{
    takeTypedTextWith([this](const juce::String& text) { return typedValue(text, slider.getRange()); });
}

void Knob::styleValueBox(juce::Label& box)
{
    // The slider's default place and the Style's default font give way to the knob's layout.
    const auto layout = knobLayout(slider.getName(), getWidth(), getHeight());
    box.setBounds(layout.valueBox);
    if (const auto* style = dynamic_cast<const Style*>(&slider.getLookAndFeel()))
        box.setFont(style->displayFont(layout.valueFontHeight));
    const auto tappedOff = inactive && slider.onTap;
    box.setColour(juce::Label::textColourId, tappedOff
                                                 ? juce::Colour(inactiveTextColour)
                                                 : slider.findColour(juce::Slider::textBoxTextColourId));
    // At a window scale that puts the box's edges between pixels, the typing field paints a row of
    // pixels that the box's own repaint does not cover; when the value stays, nothing else
    // repaints it and the row would linger as a dark line under the box.
    box.onEditorHide = [this] { repaint(); };
}
} // namespace ui
