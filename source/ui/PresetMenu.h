#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// The preset combo box. It tells its owner just before its list opens, so that the list can be
// rebuilt from what is on disk at that moment.
class PresetMenu : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;
    ~PresetMenu() override;

    void showPopup() override;

    std::function<void()> beforePopup;
};
} // namespace ui
