#pragma once

#include <juce_core/juce_core.h>

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for its lifetime, and puts a
// stand-in `xdg-open` first on PATH that only records what it was asked to open. No test that
// holds one reads or writes the real user folders or starts a viewer.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const juce::File& folder() const noexcept { return home; }

    // Each argument the stand-in xdg-open was started with, one per call, oldest first. The
    // stand-in runs detached from the caller, so this waits briefly for `expectedCalls`.
    juce::StringArray openedPaths(int expectedCalls = 1) const;

    // Makes the stand-in fail (exit status 3, as xdg-open does when it finds no application).
    void makeOpenerFail() const;

private:
    juce::File home;
    juce::File bin;
    juce::File log;
    juce::String savedHome, savedConfigHome, savedPath;
};
