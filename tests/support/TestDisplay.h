#pragma once

#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testsupport
{
// An X display for a test run (display::VirtualDisplay: the one DISPLAY names, or an Xvfb of
// its own). It starts in gtest's global set-up, once the command line has chosen the tests,
// and only if one of them needs it, so listing tests or running others costs nothing.
//
// Declare it in main before JUCE's initialiser and before anything loads a plug-in: JUCE keeps
// its connection to the display until it shuts down.
class TestDisplay
{
public:
    using Selector = std::function<bool(const ::testing::TestInfo&)>;

    explicit TestDisplay(Selector needsDisplay = [](const ::testing::TestInfo&) { return true; });
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

private:
    class StartWhenSelected;
    std::unique_ptr<display::VirtualDisplay> display;
};

// Selects the tests of every suite whose name starts with `prefix`.
TestDisplay::Selector suitesStartingWith(std::string prefix);
} // namespace testsupport
