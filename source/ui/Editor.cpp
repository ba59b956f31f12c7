// The editor window: its members, how the constructor builds and wires every control, the
// layout on the design canvas, and the teardown.
#include "Editor.h"

#include "BinaryData.h"
#include "EditorLayout.h"
#include "HostWindow.h"
#include "ParameterIds.h"
#include "Processor.h"
#include "PropertyKeys.h"

#include <limits>

namespace ui
{
namespace
{
// One row per knob: the arguments makeKnob passes on to Knob's constructor, in that order.
struct KnobRow
{
    const char* parameterId;
    const char* name;
    const char* suffix;
    const char* tooltip;
    double defaultValue;
};

// Attack, Release, Length, Depth, Output, Build, Drive; the Rate knob last.
constexpr std::array<KnobRow, 8> knobTable{{
    {ParameterIds::attackMs, "Attack", "ms",
     "Attack and Release fit proportionally inside Length. Shift-drag for fine adjustment; "
     "double-click resets.",
     5.0},
    {ParameterIds::releaseMs, "Release", "ms",
     "Release fades inside Length; it does not add a tail. Shift-drag for fine adjustment; "
     "double-click resets.",
     40.0},
    {ParameterIds::lengthPct, "Length", "%",
     "Pulse length. At long rates, the audible window is capped at one bar. Attack and Release fit "
     "inside it.",
     65.0},
    {ParameterIds::depthPct, "Depth", "%",
     "Click to bypass the pulse at 0%; click again to restore the previous Depth. Drag to adjust; "
     "double-click resets to 100%. Build remains independent.",
     100.0},
    {ParameterIds::outputDb, "Output", "dB",
     "Output trim applies while transport runs. Stopped transport returns unity dry.", 0.0},
    {ParameterIds::buildPct, "Build", "%",
     "Manual tone opening and brightness. Strong Build can exceed 0 dBFS; there is no limiter.", 75.0},
    {ParameterIds::drivePct, "Drive", "%",
     "Drive strength with level compensation. Linked: Build ramps this amount. Unlinked: this knob "
     "sets the amount directly. Section power governs both.",
     35.0},
    {ParameterIds::rateDial, "Rate", "",
     "Pulse rate from 4 bars to 1/32. Double-click resets to 1/8. Automate Rate in your DAW.", 5.0},
}};

// Depth's place in knobTable. Because knobs[i] is built from knobTable[i], reordering the table
// also moves this index, the hard-coded knobs[4], knobs[5] and knobs[6] in resized, and the order
// in knobsInTypingOrder.
constexpr int depthKnobIndex = 3;

// Builds a knob straight from one table row; the caller still has to give the knob's slider the
// Style and add the knob to the canvas.
std::unique_ptr<Knob> makeKnob(Processor& processor, Style& style, const KnobRow& row)
{
    return std::make_unique<Knob>(processor, style, row.parameterId, row.name, row.suffix, row.tooltip,
                                  row.defaultValue);
}

// Parses embedded image data into a drawable. The size comes in as an int and is cast to size_t
// for JUCE. If the data cannot be parsed, JUCE returns a null pointer.
std::unique_ptr<juce::Drawable> drawableFrom(const char* svgData, int size)
{
    return juce::Drawable::createFromImageData(svgData, static_cast<size_t>(size));
}
} // namespace

// Builds every control on the design canvas `content`, wires its callbacks or parameter
// attachments, then sets the resize limits and size. The first refresh runs before the 30 Hz timer
// starts.
Editor::Editor(Processor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    // Before the editor's first window opens: the host's windows, which hold it, can go at any time.
    keepGoneWindowErrorsFromTheHost();
    logoDrawable = drawableFrom(BinaryData::lumettocoollight_svg, BinaryData::lumettocoollight_svgSize);
    wordmarkDrawable =
        drawableFrom(BinaryData::tessivarwordmarkwhite_svg, BinaryData::tessivarwordmarkwhite_svgSize);

    // The width stored by a previous editor's resized, read here, so a new window reopens at the
    // width last drawn.
    const auto initialBounds = initialEditorBounds(processor.editorWidth.load(std::memory_order_acquire));

    // Children drawn by the editor inherit this Style. The knobs' sliders are also given it by
    // hand, which is why the destructor sets them back to null one by one.
    setLookAndFeel(&style);
    addAndMakeVisible(content);
    content.addAndMakeVisible(envelope);

    versionLabel.setName("Plugin version");
    versionLabel.setText("v" + juce::String(JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setFont(style.displayFont(10.5f));
    versionLabel.setColour(juce::Label::textColourId, juce::Colour(Style::versionColour));
    versionLabel.setJustificationType(juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks(false, false);
    content.addAndMakeVisible(versionLabel);

    // knobs holds seven entries, so this loop takes the first seven rows of knobTable. The eighth
    // row, Rate, is built separately just below.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i] = makeKnob(processor, style, knobTable[i]);
        knobs[i]->slider.setLookAndFeel(&style);
        content.addAndMakeVisible(*knobs[i]);
    }
    // Only Depth has a tap and drag hooks. Tapping toggles it to 0 and back. The drag hooks record
    // where a gesture began, so that a later tap restores that depth.
    auto& depthSlider = knobs[depthKnobIndex]->slider;
    depthSlider.onTap = [this] { onDepthTap(); };
    depthSlider.onDragStart = [this] { onDepthDragStarted(); };
    depthSlider.onDragEnd = [this] { onDepthDragEnded(); };

    // The Rate row is last in knobTable, so back() picks it up.
    rateKnob = makeKnob(processor, style, knobTable.back());
    rateKnob->slider.setLookAndFeel(&style);
    content.addAndMakeVisible(*rateKnob);
    // Binds the Rate knob to the rate mode current at opening. onRateTap rebinds it whenever the
    // mode flips.
    rateKnob->configureRate(processor, processor.getEngineSettings().rateModeHz);
    rateKnob->slider.onTap = [this] { onRateTap(); };
    rateKnob->slider.onTapTakenBack = [this] { onRateTapTakenBack(); };
    // The captured Knob pointers stay valid for the editor's lifetime, because the editor owns
    // every knob.
    for (auto* knob : knobsInTypingOrder())
        knob->slider.onTabInValueBox = [this, knob](bool forward) { moveTypingOn(*knob, forward); };

    buildPowerButton.setTitle("Build enabled");
    buildPowerButton.setClickingTogglesState(true);
    buildPowerButton.setTooltip("Enable the tone stage. Build Off leaves pulsing active.");
    content.addAndMakeVisible(buildPowerButton);
    // The attachment keeps the button and the parameter in step both ways, so the button needs no
    // onClick.
    buildEnabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        processor.parameters, ParameterIds::buildEnabled, buildPowerButton);

    presetMenu.setTitle("Preset");
    presetMenu.getProperties().set(PropertyKeys::presetWell, true);
    presetMenu.setTextWhenNothingSelected("Default");
    presetMenu.beforePopup = [this] { onPresetMenuBeforePopup(); };
    // The menu is filled once before onChange is set, so this first fill cannot reach
    // onPresetMenuChanged. beforePopup refills it each time it opens.
    refreshPresetMenu();
    presetMenu.onChange = [this] { onPresetMenuChanged(); };
    content.addAndMakeVisible(presetMenu);

    previousPresetButton.setTitle("Previous preset");
    previousPresetButton.setTooltip("Previous preset");
    // The step direction, -1 or +1, is stored as a component property for the look and feel to
    // read. The click handlers pass the same signs to stepPreset.
    previousPresetButton.getProperties().set(PropertyKeys::presetStep, -1);
    nextPresetButton.setTitle("Next preset");
    nextPresetButton.setTooltip("Next preset");
    nextPresetButton.getProperties().set(PropertyKeys::presetStep, 1);
    content.addAndMakeVisible(previousPresetButton);
    content.addAndMakeVisible(nextPresetButton);
    previousPresetButton.onClick = [this] { onPreviousPresetClicked(); };
    nextPresetButton.onClick = [this] { onNextPresetClicked(); };

    bypassButton.setButtonText("BYPASS");
    bypassButton.setTitle(bypassButtonTitle);
    bypassButton.setClickingTogglesState(true);
    bypassButton.setTooltip("Bypass the whole plugin, including Pulse, Build and Output trim.");
    content.addAndMakeVisible(bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        processor.parameters, ParameterIds::bypass, bypassButton);

    randomizeButton.setTitle("Randomize");
    randomizeButton.getProperties().set(PropertyKeys::dice, true);
    randomizeButton.setTooltip(
        "Randomize sound and timing settings. Output and whole-plugin bypass stay unchanged.");
    content.addAndMakeVisible(randomizeButton);
    randomizeButton.onClick = [this] { onRandomizeClicked(); };

    manualLinkButton.setTitle("Open manual");
    manualLinkButton.setTooltip("Open the Lumetto manual");
    manualLinkButton.getProperties().set(PropertyKeys::manualLink, true);
    manualLinkButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    content.addAndMakeVisible(manualLinkButton);
    manualLinkButton.onClick = [this] { onManualLinkClicked(); };

    // The tooltip is set for both buttons. The chevron property is off for Snap, which is later
    // marked as a rocker switch, and on for Timing, which opens a menu.
    content.addAndMakeVisible(snapButton);
    content.addAndMakeVisible(timingButton);
    snapButton.setTitle("Snap rate changes");
    timingButton.setTitle("Timing modifier");
    timingButton.setTooltip("Timing and Run while stopped settings. Stopped Sync uses the last known project "
                            "tempo, or 120 BPM until available.");
    snapButton.onClick = [this] { onSnapClicked(); };
    timingButton.onClick = [this] { onTimingClicked(); };
    snapButton.setTooltip("Snap rate changes to the destination grid. Off applies rate changes immediately.");
    snapButton.getProperties().set(PropertyKeys::chevron, false);
    timingButton.getProperties().set(PropertyKeys::chevron, true);

    linkButton.setTitle(linkButtonTitle);
    content.addAndMakeVisible(linkButton);
    linkButton.onClick = [this] { onLinkClicked(); };

    statusLabel.setTitle("Processing status");
    statusLabel.setFont(style.displayFont(11.0f));
    content.addAndMakeVisible(statusLabel);

    // These six are only added here; their titles, texts and callbacks follow below.
    for (auto* control : std::initializer_list<juce::Component*>{
             &filterSelector, &characterSelector, &syncButton, &hzButton, &pulseButton, &panButton})
        content.addAndMakeVisible(control);

    filterSelector.setTitle("Filter selector");
    characterSelector.setTitle("Character selector");
    // Both selectors open popup menus, so each one carries the chevron and selector properties.
    for (auto* selector : {&filterSelector, &characterSelector})
    {
        selector->getProperties().set(PropertyKeys::chevron, true);
        selector->getProperties().set(PropertyKeys::selector, true);
    }
    filterSelector.onClick = [this] { onFilterSelectorClicked(); };
    characterSelector.onClick = [this] { onCharacterSelectorClicked(); };

    syncButton.setButtonText("Sync");
    syncButton.setTitle("Sync rate mode");
    hzButton.setButtonText("Hz");
    hzButton.setTitle("Hz rate mode");
    pulseButton.setButtonText("Pulse");
    pulseButton.setTitle("Pulse stereo mode");
    panButton.setButtonText("Pan");
    panButton.setTitle("Pan stereo mode");
    panButton.setTooltip("Choose Pan for left-right movement, including when Depth is zero.");
    syncButton.onClick = [this] { onSyncClicked(); };
    hzButton.onClick = [this] { onHzClicked(); };
    pulseButton.onClick = [this] { onPulseClicked(); };
    panButton.onClick = [this] { onPanClicked(); };

    stereoPhaseSlider.setName(stereoPhaseSliderName);
    stereoPhaseSlider.setTitle(stereoPhaseSliderName);
    stereoPhaseSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    stereoPhaseSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // A double-click, or an alt-click, returns the stereo phase to 0.
    stereoPhaseSlider.setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
    stereoPhaseSlider.setWantsKeyboardFocus(true);
    content.addAndMakeVisible(stereoPhaseSlider);
    stereoPhaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
        processor.parameters, ParameterIds::stereoPhase, stereoPhaseSlider);

    buildPowerButton.getProperties().set(PropertyKeys::rocker, true);
    snapButton.getProperties().set(PropertyKeys::rocker, true);

    // NaN compares unequal to every value, itself included, so no polled value can match its cache
    // on the first poll.
    cachedParameterValues.fill(std::numeric_limits<float>::quiet_NaN());
    // The host may resize the window; the corner grip is the editor's own, which resizes the
    // canvas as drawn.
    setResizable(true, false);
    // The grip sits on the editor, not on the scaled canvas, so it stays at its own pixel size.
    // Keeping it on top leaves it above the canvas when the canvas fills the window.
    cornerGrip.setAlwaysOnTop(true);
    addAndMakeVisible(cornerGrip);
    // Widths are held between the layout's limits, and the fixed aspect ratio makes the height
    // follow the width. The height range of 1 to 2000 only bounds that result.
    setResizeLimits(layout::minEditorWidth, 1, layout::maxEditorWidth, 2000);
    getConstrainer()->setFixedAspectRatio(layout::aspectRatio);
    setSize(initialBounds.getWidth(), initialBounds.getHeight());

    // One refresh now, so the controls show the processor's state before the first tick, about 33
    // ms later.
    timerCallback();
    startTimerHz(30);
}

// Teardown runs in order. The timer stops first, so no refresh runs on half-destroyed members.
// Open menus, boxes and panels are closed next. Finally every component given the Style by hand is
// set back to null, because the Style is destroyed with the editor.
Editor::~Editor()
{
    stopTimer();
    presetMenu.hidePopup();
    boxes.closeAll();
    releaseStyleFromOpenBoxes();
    savePanel.reset();
    rateKnob->slider.setLookAndFeel(nullptr);
    manualCallout.reset();
    manualCalloutButton.reset();
    for (auto& knob : knobs)
        knob->slider.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

bool Editor::keyPressed(const juce::KeyPress& key)
{
    // Tab stays here: JUCE moves the focus on to the next control with the keys nobody used.
    if (key.isKeyCode(juce::KeyPress::tabKey))
        return false;
    // While a value or a name is being typed, every key belongs to the field: a host's shortcut
    // (Ctrl+Q quits Ardour) must not fire halfway through it.
    if (isTypingIntoAField())
        return true;
    // Any other key goes to passKeyToHost, and its answer tells JUCE whether the key was used.
    return passKeyToHost(*this, key);
}

bool Editor::isTypingIntoAField() const
{
    // With nothing focused this is null, the dynamic_cast gives null, and the result is false.
    // isParentOf limits it to text fields inside this editor, not those of other windows.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return dynamic_cast<juce::TextEditor*>(focused) != nullptr && isParentOf(focused);
}

void Editor::releaseStyleFromOpenBoxes()
{
    // An open popup or question box of this editor lives on the desktop and may outlive it; it
    // must not go on drawing with a Style that is about to go.
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counts down from the last modal component. Boxes that sit inside the editor are skipped,
    // since they are destroyed along with it.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* box = modal.getModalComponent(i); &box->getLookAndFeel() == &style && !isParentOf(box))
            box->setLookAndFeel(nullptr);
}

// Example: a window wider than 1200 x 750 in that shape gets the whole canvas centred, and the
// width actually drawn is stored.
void Editor::resized()
{
    // A host that asks first gives a size the canvas fills; one that forces another size gets
    // the whole canvas, centred, and the next window opens at the width actually drawn.
    const auto placement = placeCanvas(getWidth(), getHeight());
    processor.editorWidth.store(placement.storedWidth());

    content.setTransform(placement.transform());
    // The canvas always keeps its design size; only the transform set above scales it to the
    // window.
    content.setBounds(0, 0, designWidth, designHeight);

    envelope.setBounds(layout::envelope);
    rateKnob->setBounds(layout::rateKnob);
    // Pulse knobs start at knobs[0]. The rest are placed by their table positions: 5 is Build, 6
    // is Drive and 4 is Output.
    for (size_t i = 0; i < layout::pulseKnobs.size(); ++i)
        knobs[i]->setBounds(layout::pulseKnobs[i]);
    knobs[5]->setBounds(layout::buildKnob);
    knobs[6]->setBounds(layout::driveKnob);
    knobs[4]->setBounds(layout::outputKnob);
    syncButton.setBounds(layout::syncButton);
    hzButton.setBounds(layout::hzButton);
    timingButton.setBounds(layout::timingButton);
    snapButton.setBounds(layout::snapButton);
    pulseButton.setBounds(layout::pulseButton);
    panButton.setBounds(layout::panButton);
    stereoPhaseSlider.setBounds(layout::stereoPhaseSlider);
    filterSelector.setBounds(layout::filterSelector);
    characterSelector.setBounds(layout::characterSelector);
    linkButton.setBounds(layout::linkButton);
    buildPowerButton.setBounds(layout::buildPowerButton);
    presetMenu.setBounds(layout::presetMenu);
    previousPresetButton.setBounds(layout::previousPresetButton);
    nextPresetButton.setBounds(layout::nextPresetButton);
    randomizeButton.setBounds(layout::randomizeButton);
    bypassButton.setBounds(layout::bypassButton);
    manualLinkButton.setBounds(layout::manualLinkButton);
    versionLabel.setBounds(layout::versionLabel);
    statusLabel.setBounds(layout::statusLabel);
    // Placed in window coordinates, so the grip stays in the window's corner even when the canvas
    // is centred with margins.
    cornerGrip.setBounds(CornerGrip::boundsIn(getLocalBounds()));
}
} // namespace ui
