#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// The preset combo box. It tells its owner just before its list opens, so that the list can be
// rebuilt from what is on disk at that moment, and it reports every entry chosen from the list,
// the one already selected included, so that choosing the current preset again applies it again.
class PresetMenu : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;
    ~PresetMenu() override;

    void showPopup() override;

    // Shows `text` with no entry selected, even when an entry has the same text.
    void showTextWithNothingSelected(const juce::String& text);

    std::function<void()> beforePopup;

private:
    void reportChosen(int itemId);
};
} // namespace ui
