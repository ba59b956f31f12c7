// What the window's unbound controls do: the Depth and Rate taps, the mode buttons, the three
// popup menus and the dice. Every parameter change is one host gesture, so hosts record one
// undo step per change.
#include "Editor.h"
#include "ParameterIds.h"
#include "PopupChoices.h"
#include "Processor.h"

namespace ui
{
namespace
{
// Shows a menu drawn by the Style next to `target`; the result reaches `onResult` later, and
// only while the editor still exists and an item was chosen.
void showPopup(juce::Component::SafePointer<juce::Component> editor, juce::LookAndFeel& style,
               juce::Component& target, const std::vector<PopupChoice>& choices,
               std::function<void(int)> onResult)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&style);
    for (const auto& choice : choices)
    {
        if (choice.separatorBefore)
            menu.addSeparator();
        menu.addItem(choice.id, choice.text, true, choice.ticked);
    }
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target),
                       [editor, onResult = std::move(onResult)](int chosenId)
                       {
                           if (editor != nullptr && chosenId != 0)
                               onResult(chosenId);
                       });
}
} // namespace

void Editor::flipFlag(const char* parameterId, bool isOn)
{
    setParameterValue(parameterId, isOn ? 0.0f : 1.0f);
}

std::array<Knob*, 8> Editor::knobsInTypingOrder() const
{
    // Rate, the pulse shape (Attack, Release, Length, Depth), Build and Drive, then Output.
    return {rateKnob.get(), knobs[0].get(), knobs[1].get(), knobs[2].get(),
            knobs[3].get(), knobs[5].get(), knobs[6].get(), knobs[4].get()};
}

void Editor::moveTypingOn(Knob& from, bool forward)
{
    const auto order = knobsInTypingOrder();
    const auto count = order.size();
    const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), &from) - order.begin());
    auto& next = *order[(at + (forward ? 1 : count - 1)) % count];
    // What was typed is taken before the next box opens with its text selected, ready to be typed over.
    from.slider.hideTextBox(false);
    next.slider.showTextBox();
}

void Editor::onDepthTap()
{
    processor.toggleDepth();
}

void Editor::onDepthDragStarted()
{
    // From 0, a tap would have brought back the last depth above it: the drag keeps that.
    const auto depth = processor.getEngineSettings().depthPct;
    depthAtDragStart = depth > 0.0 ? depth : static_cast<double>(processor.lastActiveDepth.load());
}

void Editor::onDepthDragEnded()
{
    // A drag down to 0 passes through tiny depths on its way, the last of which the processor
    // would bring back; a tap should bring back the depth the drag set out from.
    if (juce::exactlyEqual(processor.getEngineSettings().depthPct, 0.0))
        processor.setDepthToRestore(static_cast<float>(depthAtDragStart));
}

void Editor::onRateTap()
{
    flipFlag(ParameterIds::rateMode, processor.getEngineSettings().rateModeHz);
    rateKnob->configureRate(processor, processor.getEngineSettings().rateModeHz);
    snapButton.setEnabled(!processor.getEngineSettings().rateModeHz);
    timingButton.setEnabled(!processor.getEngineSettings().rateModeHz);
}

void Editor::onRateTapTakenBack()
{
    // The tap switched the mode; switching again brings back the mode, and the knob's binding,
    // that the double-click is meant to reset.
    onRateTap();
}

void Editor::onSnapClicked()
{
    flipFlag(ParameterIds::snapRate, processor.getEngineSettings().snapRate);
}

void Editor::onLinkClicked()
{
    flipFlag(ParameterIds::driveLink, processor.getEngineSettings().driveLink);
}

void Editor::onSyncClicked()
{
    setParameterValue(ParameterIds::rateMode, 0.0f);
}

void Editor::onHzClicked()
{
    setParameterValue(ParameterIds::rateMode, 1.0f);
}

void Editor::onPulseClicked()
{
    setParameterValue(ParameterIds::stereoMode, 0.0f);
}

void Editor::onPanClicked()
{
    // Choosing Pan in this editor asks for the pan to swing by its width alone, whatever Depth.
    processor.independentPan.store(true);
    processor.updateHostDisplay(
        juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    setParameterValue(ParameterIds::stereoMode, 1.0f);
    if (juce::exactlyEqual(processor.getEngineSettings().stereoPhase, 0.0))
        setParameterValue(ParameterIds::stereoPhase, 180.0f);
}

void Editor::onRandomizeClicked()
{
    processor.randomizeParameters(juce::Random::getSystemRandom());
    setCurrentPreset(CurrentPreset::customName, {});
    refreshPresetMenu();
    timerCallback();
}

void Editor::onTimingClicked()
{
    showPopup(this, style, timingButton, timingChoices(processor.getEngineSettings()),
              [this](int id) { onTimingMenuResult(id); });
}

void Editor::onFilterSelectorClicked()
{
    showPopup(this, style, filterSelector, filterChoices(processor.getEngineSettings()),
              [this](int id) { onFilterMenuResult(id); });
}

void Editor::onCharacterSelectorClicked()
{
    showPopup(this, style, characterSelector, characterChoices(processor.getEngineSettings()),
              [this](int id) { onCharacterMenuResult(id); });
}

void Editor::onTimingMenuResult(int itemId)
{
    if (itemId == runWhileStoppedItemId)
        flipFlag(ParameterIds::runWhileStopped, processor.getEngineSettings().runWhileStopped);
    else
        setParameterValue(ParameterIds::timing, static_cast<float>(itemId - 1));
}

void Editor::onFilterMenuResult(int itemId)
{
    setParameterValue(ParameterIds::filterType,
                      itemId == harmonicItemId ? 2.0f : static_cast<float>(itemId - 1));
    setParameterValue(ParameterIds::harmonicMode, itemId == harmonicItemId ? 1.0f : 0.0f);
}

void Editor::onCharacterMenuResult(int itemId)
{
    setParameterValue(ParameterIds::driveCharacter, static_cast<float>(itemId - 1));
}

void Editor::onPreviousPresetClicked()
{
    stepPreset(-1);
}

void Editor::onNextPresetClicked()
{
    stepPreset(+1);
}

void Editor::onPresetMenuBeforePopup()
{
    refreshPresetMenu();
}

void Editor::onPresetMenuChanged()
{
    onPresetMenuChange();
}
} // namespace ui
