#pragma once

#include "CornerGrip.h"
#include "EditorBoxes.h"
#include "Envelope.h"
#include "Knob.h"
#include "PresetMenu.h"
#include "PresetSavePanel.h"
#include "Style.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class Processor;

namespace ui
{
// The plug-in's window. Every control lives on a fixed 1200 x 750 design canvas (`content`)
// that is scaled as a whole to fit the window, so every size shows the same picture. The
// editor owns no audio state: it polls the processor at 30 Hz and writes parameters only
// through attachments or as single host gestures.
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 750;

    explicit Editor(Processor& processor);
    ~Editor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    // The 30 Hz refresh: the status line always, everything else when a polled value changed.
    void timerCallback() override;

    // Writes one parameter, in its own units, as one complete host gesture.
    void setParameterValue(const char* parameterId, float plainValue);

    // The window's controls, for tests and for the host's accessibility; the editor keeps them.
    juce::Component& getContent() noexcept { return content; }

private:
    void drawBackdrop(juce::Graphics& g);
    bool isTypingIntoAField() const;
    void releaseStyleFromOpenBoxes();
    void updateSelectors(const EngineSettings& settings);
    struct Poll
    {
        bool changed;
        double tempo;
        std::int32_t numerator, denominator;
    };
    static std::array<std::atomic<float>*, 21> polledParameters(Processor& processor);
    void refreshStatusLine();
    Poll pollForChanges();
    void refreshControls(const Poll& poll);

    // Control actions.
    void onDepthTap();
    void onDepthDragStarted();
    void onDepthDragEnded();
    void onRateTap();
    void onRateTapTakenBack();
    void onSnapClicked();
    void onTimingClicked();
    void onLinkClicked();
    void onFilterSelectorClicked();
    void onCharacterSelectorClicked();
    void onSyncClicked();
    void onHzClicked();
    void onPulseClicked();
    void onPanClicked();
    void onRandomizeClicked();
    void onPreviousPresetClicked();
    void onNextPresetClicked();
    void onPresetMenuBeforePopup();
    void onPresetMenuChanged();
    void onTimingMenuResult(int itemId);
    void onFilterMenuResult(int itemId);
    void onCharacterMenuResult(int itemId);
    void flipFlag(const char* parameterId, bool isOn);

    // Typing from one value box to the next: the knobs in the order Tab walks them, left to right
    // across the panels, and the move itself.
    std::array<Knob*, 8> knobsInTypingOrder() const;
    void moveTypingOn(Knob& from, bool forward);

    // Presets. The current preset lives in the processor, so that a new editor shows it too.
    const juce::String& currentPresetName();
    const juce::File& currentPresetFile();
    void setCurrentPreset(const juce::String& name, const juce::File& file);
    juce::String proposedPresetName();
    void refreshPresetMenu();
    void stepPreset(int direction);
    void applyDefaultPreset();
    void onPresetMenuChange();
    void loadFactoryPreset(int index);
    void loadUserPresetFile(const juce::File& file);
    void showSavePresetPanel();
    bool saveUserPreset(const juce::String& typedName);
    void showImportDialog();
    void importPresetFile(const juce::FileChooser& chooser);
    void confirmDeletion(const juce::File& file);
    void onDeleteConfirmed(int result, const juce::File& file);
    class SavePanelDismissedCallback;
    class DeleteConfirmedCallback;

    // Manual.
    void onManualLinkClicked();
    void showManualCallout();
    void onOpenManualClicked();

    Processor& processor;
    Style style;
    juce::Component content;
    Envelope envelope;
    std::unique_ptr<juce::Drawable> wordmarkDrawable;
    std::unique_ptr<juce::Drawable> logoDrawable;
    std::array<std::unique_ptr<Knob>, 7> knobs;
    std::unique_ptr<Knob> rateKnob;
    juce::TextButton buildPowerButton;
    juce::TextButton snapButton;
    juce::TextButton timingButton;
    juce::TextButton linkButton;
    juce::TextButton bypassButton;
    juce::TextButton randomizeButton;
    juce::TextButton manualLinkButton;
    juce::TextButton previousPresetButton;
    juce::TextButton nextPresetButton;
    PresetMenu presetMenu{juce::String()};
    juce::StringArray factoryPresetNames;
    juce::Array<juce::File> userPresetFiles;
    std::unique_ptr<PresetSavePanel> savePanel;
    juce::Label statusLabel;
    juce::Label versionLabel;
    juce::TooltipWindow tooltipWindow{this, 700};
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buildEnabledAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::array<float, 21> cachedParameterValues{};
    double cachedTempo = -1.0;
    bool cachedIndependentPan = false;
    std::int32_t cachedTimeSigNumerator = 4;
    std::int32_t cachedTimeSigDenominator = 4;
    juce::TextButton filterSelector;
    juce::TextButton characterSelector;
    juce::TextButton syncButton;
    juce::TextButton hzButton;
    juce::TextButton pulseButton;
    juce::TextButton panButton;
    juce::Slider stereoPhaseSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> stereoPhaseAttachment;
    std::unique_ptr<juce::TextButton> manualCalloutButton;
    std::unique_ptr<juce::CallOutBox> manualCallout;

    // Depth when the current gesture on its knob began.
    double depthAtDragStart = 0.0;

    // The backplate and grain resampled for the window's current pixel size.
    juce::Image backdrop;
    // The raw values the refresh polls, in the order of cachedParameterValues.
    const std::array<std::atomic<float>*, 21> polledValues = polledParameters(processor);
    // In the window's bottom-right corner, above the canvas.
    CornerGrip cornerGrip{*this};
    // The message and question boxes and the import dialog, which are windows of their own.
    EditorBoxes boxes{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Editor)
};
} // namespace ui
