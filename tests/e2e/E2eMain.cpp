#include "FatalXErrors.h"
#include "TestDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::makeXErrorsFatal();
    // Suites named Editor... open the plug-in's editor in a window. When one of them is chosen,
    // the display starts before any test loads the plug-in, whose own copy of JUCE looks for a
    // display as it starts.
    const testsupport::TestDisplay display(testsupport::suitesStartingWith("Editor"));
    // The hosted plug-in is created, driven and destroyed on this thread, as on a host's
    // message thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
