#include "TemporaryHome.h"

#include <cstdlib>

namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable becomes an empty string, and setEnvironment unsets an empty value. A
    // variable that was set but empty therefore comes back unset.
    return value != nullptr ? juce::String(value) : juce::String();
}

int linesIn(const juce::File& log)
{
    juce::StringArray lines;
    log.readLines(lines);
    // Blank lines are dropped, so a trailing newline does not add to the count.
    lines.removeEmptyStrings();
    return lines.size();
}

void setEnvironment(const char* name, const juce::String& value)
{
    if (value.isEmpty())
        ::unsetenv(name);
    else
        ::setenv(name, value.toRawUTF8(), 1);
}
} // namespace

TemporaryHome::TemporaryHome()
    : home(juce::File::createTempFile("home")), bin(home.getChildFile("bin")),
      log(home.getChildFile("opened.log")), dialogAnswer(home.getChildFile("dialog-answer")),
      showsWindows(home.getChildFile("stand-ins-show-windows")), windowsLog(home.getChildFile("windows.log")),
      dialogsLog(home.getChildFile("dialogs.log")), dialogHold(home.getChildFile("hold-dialogs")),
      heldDialog(home.getChildFile("held-dialog.pid")), savedHome(environment("HOME")),
      savedConfigHome(environment("XDG_CONFIG_HOME")), savedPath(environment("PATH"))
{
    home.createDirectory();
    bin.createDirectory();
    const auto opener = bin.getChildFile("xdg-open");
    // The opener logs its first argument before checking for the fail marker, so failed runs are
    // recorded too. Its window runs in the background with &, which lets the opener exit 0 at
    // once.
    const auto script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$1\" >> '" +
                        log.getFullPathName() +
                        "'\n"
                        "[ -e '" +
                        bin.getFullPathName() +
                        "/fail' ] && exit 3\n"
                        "[ -e '" +
                        showsWindows.getFullPathName() +
                        "' ] && { xmessage -timeout 1 \"$1\" >/dev/null 2>&1 && echo closed >> '" +
                        windowsLog.getFullPathName() +
                        "'; } &\n"
                        "exit 0\n";
    // Unix line ends: with JUCE's default "\r\n" the kernel would look for "/bin/sh\r", and
    // every start of the stand-in would fail.
    opener.replaceWithText(script, false, false, "\n");
    opener.setExecutePermission(true);

    const auto dialog = bin.getChildFile("zenity");
    // While the hold marker exists, the dialog writes its pid to a .new file and renames it into
    // place, so a reader never sees half a file. It then polls every 0.05 s until the marker is
    // gone. Its window runs in the foreground, and with no answer file it exits 1, which is a
    // cancel.
    dialog.replaceWithText("#!/bin/sh\n"
                           "[ -e '" +
                               dialogHold.getFullPathName() + "' ] && { echo $$ > '" +
                               heldDialog.getFullPathName() + ".new' && mv '" + heldDialog.getFullPathName() +
                               ".new' '" + heldDialog.getFullPathName() + "'; while [ -e '" +
                               dialogHold.getFullPathName() +
                               "' ]; do sleep 0.05; done; }\n"
                               "[ -e '" +
                               showsWindows.getFullPathName() +
                               "' ] && { xmessage -timeout 1 Import >/dev/null 2>&1 && echo closed >> '" +
                               windowsLog.getFullPathName() +
                               "'; }\n"
                               "echo answered >> '" +
                               dialogsLog.getFullPathName() +
                               "'\n"
                               "[ -e '" +
                               dialogAnswer.getFullPathName() +
                               "' ] || exit 1\n"
                               "cat '" +
                               dialogAnswer.getFullPathName() + "'\n",
                           false, false, "\n");
    dialog.setExecutePermission(true);

    setEnvironment("HOME", home.getFullPathName());
    setEnvironment("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName());
    setEnvironment("PATH", bin.getFullPathName() + ":" + savedPath);
}

TemporaryHome::~TemporaryHome()
{
    setEnvironment("HOME", savedHome);
    setEnvironment("XDG_CONFIG_HOME", savedConfigHome);
    setEnvironment("PATH", savedPath);
    // Read-only flags are cleared throughout the tree first, so files a test left read-only do not
    // stop the deletion.
    home.setReadOnly(false, true);
    home.deleteRecursively();
}

juce::StringArray TemporaryHome::openedPaths(int expectedCalls) const
{
    juce::StringArray lines;
    // Polls every 10 ms for up to 20000 ms. On timeout it returns whatever lines it has, which may
    // be fewer than expected.
    for (int waited = 0; waited < 20000; waited += 10)
    {
        lines.clear();
        log.readLines(lines);
        lines.removeEmptyStrings();
        if (lines.size() >= expectedCalls)
            break;
        juce::Thread::sleep(10);
    }
    return lines;
}

void TemporaryHome::answerFileDialogsWith(const juce::File& chosen) const
{
    dialogAnswer.replaceWithText(chosen.getFullPathName() + "\n", false, false, "\n");
}

void TemporaryHome::makeOpenerFail() const
{
    // The opener checks for this marker on every run; nothing here removes it.
    bin.getChildFile("fail").create();
}

void TemporaryHome::showWindowsFromStandIns() const
{
    showsWindows.create();
}

int TemporaryHome::standInWindowsClosed() const
{
    return linesIn(windowsLog);
}

int TemporaryHome::fileDialogsAnswered() const
{
    return linesIn(dialogsLog);
}

void TemporaryHome::hideFileDialogPrograms() const
{
    const auto which = bin.getChildFile("which");
    which.replaceWithText("#!/bin/sh\n"
                          "case \"$1\" in zenity|kdialog) exit 1 ;; esac\n"
                          "command -v \"$1\"\n",
                          false, false, "\n");
    which.setExecutePermission(true);
}

void TemporaryHome::holdFileDialogs() const
{
    dialogHold.create();
}

void TemporaryHome::releaseFileDialogs() const
{
    dialogHold.deleteFile();
}

int TemporaryHome::heldFileDialogProcess() const
{
    // Before the file exists the string is empty, and its integer value is 0.
    return heldDialog.loadFileAsString().trim().getIntValue();
}
