#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Parameter trees and value trees expect JUCE's message manager to exist.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
