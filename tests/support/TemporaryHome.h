#pragma once

#include <juce_core/juce_core.h>

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for its lifetime, and puts
// stand-ins first on PATH: an `xdg-open` that only records what it was asked to open, and a
// `zenity` (the file dialog JUCE runs on Linux) that answers with a file the test chose. No test
// that holds one reads or writes the real user folders, starts a viewer or waits for a person.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const juce::File& folder() const noexcept { return home; }

    // Each argument the stand-in xdg-open was started with, one per call, oldest first. The
    // stand-in runs detached from the caller, so this waits for `expectedCalls`, for up to 20 s on
    // a slow machine.
    juce::StringArray openedPaths(int expectedCalls = 1) const;

    // The file that the next file dialogs choose; none (the default) cancels them.
    void answerFileDialogsWith(const juce::File& chosen) const;

    // How many file dialogs have answered so far, with a file or cancelled.
    int fileDialogsAnswered() const;

    // Makes the stand-in fail (exit status 3, as xdg-open does when it finds no application).
    void makeOpenerFail() const;

    // From now on the stand-ins show a window of their own for a second, as a viewer or a file
    // dialog does: it takes the keyboard focus under a window manager and hands it back as it
    // goes. The dialog waits until its window has gone; the opener returns at once.
    void showWindowsFromStandIns() const;

    // How many of those windows have closed so far.
    int standInWindowsClosed() const;

    // From now on the file dialogs stay open until released, as a person takes their time; and
    // the process of the one held open, once it has started (0 before).
    void holdFileDialogs() const;
    void releaseFileDialogs() const;
    int heldFileDialogProcess() const;

    // From now on JUCE finds no file dialog program (it asks `which` for zenity and kdialog), and
    // draws a dialog of its own. JUCE looks once per process: this works only before the
    // process's first file dialog.
    void hideFileDialogPrograms() const;

private:
    juce::File home;
    juce::File bin;
    juce::File log;
    juce::File dialogAnswer;
    juce::File showsWindows;
    juce::File windowsLog;
    juce::File dialogsLog;
    juce::File dialogHold;
    juce::File heldDialog;
    juce::String savedHome, savedConfigHome, savedPath;
};
