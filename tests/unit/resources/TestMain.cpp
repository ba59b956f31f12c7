#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Drawables are components and parameter trees are value trees: both expect JUCE's message
// manager to exist.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
