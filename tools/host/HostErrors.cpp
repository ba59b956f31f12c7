// JUCE's X11 part, for the host's connection to the display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostErrors.h"

#include "GoneWindowErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace host
{
void ignoreGoneWindowErrorsOfTheHost()
{
    ui::ignoreGoneWindowErrors(juce::XWindowSystem::getInstance()->getDisplay());
}
} // namespace host
