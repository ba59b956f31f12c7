#include "Style.h"

namespace ui
{
juce::AlertWindow* Style::createAlertWindow(const juce::String& title, const juce::String& message,
                                            const juce::String& button1, const juce::String& button2,
                                            const juce::String& button3, juce::MessageBoxIconType iconType,
                                            int numButtons, juce::Component* associatedComponent)
{
    // JUCE builds the box with this look and feel but leaves it on the default one; the editor
    // lets go of it again if it closes while the box is open.
    auto* box = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                        numButtons, associatedComponent);
    box->setLookAndFeel(this);
    return box;
}

juce::Font Style::getAlertWindowTitleFont()
{
    return displayFont(15.0f);
}

juce::Font Style::getAlertWindowMessageFont()
{
    return bodyFont(15.0f);
}

juce::Font Style::getAlertWindowFont()
{
    return bodyFont(13.0f);
}
} // namespace ui
