#include "PresetMenu.h"

namespace ui
{
PresetMenu::~PresetMenu() = default;

void PresetMenu::showPopup()
{
    if (beforePopup)
        beforePopup();
    juce::ComboBox::showPopup();
}
} // namespace ui
