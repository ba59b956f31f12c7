#include "TestDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string_view>

// Components, fonts and look-and-feels expect JUCE's message manager to exist. The editor's
// tests open windows, popup menus and message boxes, which need an X display that JUCE connects
// to as it starts; the other parts are drawn into images and need none.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const testsupport::TestDisplay display(
        [](const ::testing::TestInfo& test)
        {
            const std::string_view suite = test.test_suite_name();
            return suite.starts_with("Editor") || suite.starts_with("Display") ||
                   suite.starts_with("VirtualDisplay") || suite.starts_with("MessagePump");
        });
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
