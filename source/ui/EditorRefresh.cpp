// The editor follows the processor by polling: the status line on every tick, and a refresh of
// every control and the envelope on a tick that sees any polled value change.
#include "Editor.h"
#include "EditorTexts.h"
#include "KnobText.h"
#include "ParameterIds.h"
#include "Processor.h"
#include "PropertyKeys.h"

namespace ui
{
namespace
{
using namespace ParameterIds;

// The order of the poll cache.
constexpr std::array<const char*, 21> polledParameterIds{
    rateDial,       attackMs,  releaseMs,    lengthPct, depthPct,    outputDb,   buildEnabled,
    buildPct,       drivePct,  bypass,       timing,    stereoPhase, stereoMode, filterType,
    driveCharacter, driveLink, harmonicMode, snapRate,  rateMode,    rateHz,     runWhileStopped};
// Position of bypass in polledParameterIds, counting rateDial as 0. refreshStatusLine and
// refreshControls read bypass through it, so it must move whenever that list is reordered.
constexpr size_t bypassIndex = 9;

// Text colour of the Depth value box: this one when depth is exactly zero, valueColour otherwise.
constexpr juce::uint32 pulseOffColour = 0xffec625c;
constexpr juce::uint32 valueColour = 0xffa6dcf7;

// Drive slider tooltips, chosen by driveLink on each refresh.
const char* const linkedDriveTooltip =
    "Linked: dial follows applied Drive as Build rises. Drag sets the maximum at full Build.";
const char* const independentDriveTooltip = "Independent Drive amount.";
// Link button tooltips, chosen by driveLink on each refresh.
const char* const linkedTooltip =
    "Linked: Build ramps Drive from zero to the knob setting. Click to hold Drive steady.";
const char* const unlinkedTooltip =
    "Unlinked: Drive stays at the knob setting. Click to make it follow Build.";
// updateSelectors uses this tooltip for the stereo phase slider when stereoMode is not 0, and
// stereoPhaseTooltip otherwise.
const char* const panWidthTooltip = "Pan width: 0 degrees centers Pan, 180 sweeps fully left and right.";
const char* const stereoPhaseTooltip = "Stereo phase: offset the right pulse envelope from the left.";

} // namespace

// Looks up each raw value once, in the order of polledParameterIds. This keeps index i of the
// result aligned with index i of cachedParameterValues and with bypassIndex.
std::array<std::atomic<float>*, 21> Editor::polledParameters(Processor& processor)
{
    std::array<std::atomic<float>*, 21> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.parameters.getRawParameterValue(polledParameterIds[i]);
    return values;
}

// The status line updates on every tick whether or not anything changed. pollForChanges must run
// before refreshControls, because it writes the parameter cache that refreshControls reads for
// bypass.
void Editor::timerCallback()
{
    refreshStatusLine();
    if (processor.currentPreset.catchUpWithHost())
        refreshPresetMenu();
    if (const auto poll = pollForChanges(); poll.changed)
        refreshControls(poll);
}

void Editor::refreshStatusLine()
{
    const auto settings = processor.getEngineSettings();
    // Bypass is read as a switch: a raw value of 0.5 or more counts as on.
    const bool bypassed = polledValues[bypassIndex]->load() >= 0.5f;
    const auto transport = static_cast<TransportState>(processor.transportState.load());
    statusLabel.setColour(juce::Label::textColourId, juce::Colour(Style::labelColour));
    statusLabel.setText(statusText(bypassed, settings.rateModeHz, settings.runWhileStopped, transport,
                                   processor.hostBpm.load()),
                        juce::dontSendNotification);
}

// Parameter values are copied into the cache here as they differ. Tempo, time signature and
// independentPan are only compared here; refreshControls stores them. A changed poll therefore has
// to be followed by refreshControls, or the next tick reports the same change again.
Editor::Poll Editor::pollForChanges()
{
    bool changed = false;
    for (size_t i = 0; i < polledValues.size(); ++i)
    {
        const float value = polledValues[i]->load();
        if (!juce::exactlyEqual(value, cachedParameterValues[i])) // a NaN entry always differs
        {
            cachedParameterValues[i] = value;
            changed = true;
        }
    }
    Poll poll{false, processor.hostBpm.load(), processor.timeSigNumerator.load(),
              processor.timeSigDenominator.load()};
    // A tempo change from 120 to 121 BPM marks the poll as changed even when no parameter moved.
    // refreshControls then stores 121, so the following tick is quiet.
    poll.changed = changed || !juce::exactlyEqual(poll.tempo, cachedTempo) ||
                   poll.numerator != cachedTimeSigNumerator || poll.denominator != cachedTimeSigDenominator ||
                   processor.getEngineSettings().independentPan != cachedIndependentPan;
    return poll;
}

void Editor::refreshControls(const Poll& poll)
{
    cachedIndependentPan = processor.getEngineSettings().independentPan;
    const auto s = processor.getEngineSettings();

    auto& depthSlider = knobs[3]->slider;
    // Only an exact zero counts as off; a depth of 0.1% still draws as active.
    const bool pulseOff = juce::exactlyEqual(s.depthPct, 0.0);
    depthSlider.getProperties().set(PropertyKeys::pulseOff, pulseOff);
    depthSlider.setColour(juce::Slider::textBoxTextColourId,
                          juce::Colour(pulseOff ? pulseOffColour : valueColour));
    knobs[3]->setInactive(pulseOff);
    depthSlider.repaint();

    auto& driveSlider = knobs[6]->slider;
    // The slider carries the drive actually applied, which is drivePct scaled by driveLinkFactor.
    // The text and paint calls after it run once the property is set.
    driveSlider.getProperties().set(PropertyKeys::appliedDrive, s.drivePct * driveLinkFactor(s));
    driveSlider.updateText();
    driveSlider.repaint();
    driveSlider.setTooltip(s.driveLink ? linkedDriveTooltip : independentDriveTooltip);

    // The envelope's bypass comes from the cache that this tick's poll just filled. The tempo and
    // metre are stored only after the envelope has received them, so the next poll compares
    // against what is drawn.
    envelope.setState(s, cachedParameterValues[bypassIndex] >= 0.5f, poll.numerator, poll.denominator,
                      poll.tempo);
    cachedTempo = poll.tempo;
    cachedTimeSigNumerator = poll.numerator;
    cachedTimeSigDenominator = poll.denominator;

    buildPowerButton.setButtonText(s.buildEnabled ? "ON" : "OFF");
    // Knobs 5 and 6 are greyed out while Build is off.
    knobs[5]->setInactive(!s.buildEnabled);
    knobs[6]->setInactive(!s.buildEnabled);

    linkButton.setToggleState(s.driveLink, juce::dontSendNotification);
    linkButton.getProperties().set(PropertyKeys::icon, linkIconPath(s.driveLink));
    linkButton.setTooltip(s.driveLink ? linkedTooltip : unlinkedTooltip);

    // Every knob is laid out again on each changed tick, not only those whose state moved.
    for (auto& knob : knobs)
        knob->resized();

    updateSelectors(s);

    // The rate knob is reconfigured only when its hzMode property disagrees with the settings, so
    // a steady mode does not rebuild it on every change.
    const bool knobInHzMode = rateKnob->slider.getProperties()[PropertyKeys::hzMode];
    if (knobInHzMode != s.rateModeHz)
        rateKnob->configureRate(processor, s.rateModeHz);
    rateKnob->resized();

    // Snap and timing take effect only in sync mode, so they are disabled in Hz mode.
    // updateSelectors also dims them.
    snapButton.setEnabled(!s.rateModeHz);
    timingButton.setEnabled(!s.rateModeHz);
    snapButton.setButtonText("Snap");
    snapButton.setToggleState(s.snapRate, juce::dontSendNotification);
    timingButton.setButtonText(timingText(s.timing));

    repaint();
}

// Filter, character and Link work only while Build is on; otherwise they are disabled and drawn at
// 40% opacity. Sync and Hz always show opposite states, as do Pulse and Pan, which split on
// stereoMode being 0.
void Editor::updateSelectors(const EngineSettings& s)
{
    filterSelector.setButtonText(filterText(s.filterType, s.harmonicMode));
    characterSelector.setButtonText(characterText(s.driveCharacter));

    for (auto* control : {&filterSelector, &characterSelector, &linkButton})
    {
        control->setEnabled(s.buildEnabled);
        control->setAlpha(s.buildEnabled ? 1.0f : 0.4f);
    }

    syncButton.setToggleState(!s.rateModeHz, juce::dontSendNotification);
    hzButton.setToggleState(s.rateModeHz, juce::dontSendNotification);
    pulseButton.setToggleState(s.stereoMode == 0, juce::dontSendNotification);
    panButton.setToggleState(s.stereoMode != 0, juce::dontSendNotification);

    stereoPhaseSlider.setTooltip(s.stereoMode != 0 ? panWidthTooltip : stereoPhaseTooltip);

    snapButton.setAlpha(s.rateModeHz ? 0.35f : 1.0f);
    timingButton.setAlpha(s.rateModeHz ? 0.35f : 1.0f);
}

// Converts the plain value to the parameter's 0..1 range and wraps the change in a begin/end
// gesture, so the host records a single edit. On a linear range of 0 to 100, for example, 50 is
// sent as 0.5.
void Editor::setParameterValue(const char* parameterId, float plainValue)
{
    auto* parameter = processor.parameters.getParameter(parameterId);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
    parameter->endChangeGesture();
}
} // namespace ui
