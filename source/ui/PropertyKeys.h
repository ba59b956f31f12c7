#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// Keys in a control's property set that choose its look: the editor and the knobs set them, the
// Style reads them. A missing key reads as false (or empty).
namespace PropertyKeys
{
inline const juce::Identifier presetWell{"presetWell"};
inline const juce::Identifier presetStep{"presetStep"};
inline const juce::Identifier rocker{"rocker"};
inline const juce::Identifier dice{"dice"};
inline const juce::Identifier manualLink{"manualLink"};
inline const juce::Identifier chevron{"chevron"};
inline const juce::Identifier selector{"selector"};
inline const juce::Identifier icon{"icon"};
inline const juce::Identifier inactive{"inactive"};
inline const juce::Identifier pulseOff{"pulseOff"};
inline const juce::Identifier hzMode{"hzMode"};
inline const juce::Identifier driveVisual{"driveVisual"};
inline const juce::Identifier appliedDrive{"appliedDrive"};
} // namespace PropertyKeys

// Accessibility titles that also change how a button is drawn.
inline constexpr const char* linkButtonTitle = "Build and Drive linked";
inline constexpr const char* bypassButtonTitle = "Bypass";

// The one linear slider of the window, recognised by its component name.
inline constexpr const char* stereoPhaseSliderName = "Stereo phase";

inline bool hasFlag(const juce::Component& component, const juce::Identifier& key)
{
    return static_cast<bool>(component.getProperties()[key]);
}
} // namespace ui
