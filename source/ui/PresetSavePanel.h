#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
class Style;

// The small dialog in which a new user preset is named: a veil over the whole canvas with a box
// holding a heading, the name field, Save and Cancel, and a line for what went wrong. It knows
// nothing of files: its owner's onSave does the saving and says whether it worked.
class PresetSavePanel : public juce::Component
{
public:
    PresetSavePanel(Style& style, const juce::String& proposedName);
    ~PresetSavePanel() override;

    void submit();
    void close();
    void focusNameField();

    const juce::String& getMessage() const noexcept { return message; }
    juce::TextEditor& getNameField() noexcept { return nameField; }

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;

    std::function<bool(const juce::String& typedName)> onSave;
    // Set by the owner when some names that are not blank still leave nothing to save under;
    // such a name is answered as a blank one.
    std::function<bool(const juce::String& typedName)> isUsableName;

private:
    Style& style;
    juce::TextEditor nameField;
    juce::TextButton saveButton{"Save"};
    juce::TextButton cancelButton{"Cancel"};
    juce::String message;
    juce::Rectangle<int> box{270, 115, 420, 200};
    juce::Font headingFont;
    juce::Font messageFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetSavePanel)
};
} // namespace ui
