#include "Manual.h"

#include "BinaryData.h"
#include "FileWriting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <span>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ui
{
namespace
{
std::span<const std::byte> embeddedManual()
{
    return {reinterpret_cast<const std::byte*>(BinaryData::LumettoManual_pdf),
            static_cast<std::size_t>(BinaryData::LumettoManual_pdfSize)};
}

bool holdsExactly(const juce::File& file, std::span<const std::byte> bytes)
{
    // A copy of another length differs without being read.
    if (!file.existsAsFile() || file.getSize() != static_cast<juce::int64>(bytes.size()))
        return false;
    juce::MemoryBlock existing;
    return file.loadFileAsData(existing) && existing.getSize() == bytes.size() &&
           std::memcmp(existing.getData(), bytes.data(), bytes.size()) == 0;
}

#if JUCE_LINUX || JUCE_BSD
// What execvp would run for `name`, found before forking so that the child only has to exec.
// Relative and empty entries of PATH (the working directory) are skipped.
juce::File findExecutable(const juce::String& name)
{
    const auto searchPath = juce::SystemStats::getEnvironmentVariable("PATH", "/bin:/usr/bin");
    for (const auto& folder : juce::StringArray::fromTokens(searchPath, ":", ""))
    {
        if (!juce::File::isAbsolutePath(folder) || folder.startsWithChar('~'))
            continue;
        const auto candidate = juce::File(folder).getChildFile(name);
        if (candidate.existsAsFile() && ::access(candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

pid_t forkInChild()
{
    // In the child of a threaded process fork's handlers may wait on locks that no thread will
    // ever release; _Fork runs none.
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    return ::_Fork();
#else
    return ::fork();
#endif
}

void reportErrno(int fd)
{
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(fd, &error, sizeof error);
}

// Starts `program` with one argument, in a session of its own and detached: an intermediate
// child forks the program and exits at once, so no zombie is left. A close-on-exec pipe tells
// whether the exec worked: it closes empty on success and carries errno otherwise.
bool startDetached(const std::string& program, const std::string& argument)
{
    // Everything is prepared before fork: between fork and exec only async-signal-safe calls.
    std::string argv0 = program;
    std::string argv1 = argument;
    char* const argv[] = {argv0.data(), argv1.data(), nullptr};

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeFds[0]);
        ::setsid();
        const pid_t opener = forkInChild();
        if (opener == 0)
        {
            ::execv(argv[0], argv);
            reportErrno(pipeFds[1]);
            ::_exit(127);
        }
        if (opener < 0)
            reportErrno(pipeFds[1]);
        ::_exit(0);
    }

    ::close(pipeFds[1]);
    bool started = false;
    if (child > 0)
    {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        int error = 0;
        ssize_t got = 0;
        do
            got = ::read(pipeFds[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        started = got == 0;
    }
    ::close(pipeFds[0]);
    return started;
}
#endif

void showWarningBox(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
}
} // namespace

juce::File manualCopyFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Tessivar/Lumetto/Manuals")
        .getChildFile(JucePlugin_VersionString)
        .getChildFile("Lumetto - User Manual.pdf");
}

bool writeManualCopy(const juce::File& target)
{
    const auto manual = embeddedManual();
    if (!target.getParentDirectory().createDirectory().wasOk())
        return false;
    if (holdsExactly(target, manual))
        return true;

    return writeThroughTemporaryFile(juce::TemporaryFile(target), manual);
}

bool openWithDefaultApplication(const juce::File& file)
{
    if (file == juce::File())
        return false;
#if JUCE_LINUX || JUCE_BSD
    const auto opener = findExecutable("xdg-open");
    if (opener == juce::File())
        return false;
    return startDetached(opener.getFullPathName().toStdString(), file.getFullPathName().toStdString());
#else
    if (file.isDirectory())
    {
        file.revealToUser();
        return true;
    }
    return file.startAsProcess();
#endif
}

void openEmbeddedManual(const ManualWarning& warn)
{
    const auto copy = manualCopyFile();
    if (!writeManualCopy(copy) || !openWithDefaultApplication(copy))
        warn(manualWarningTitle, manualWarningMessage);
}

void openEmbeddedManual()
{
    openEmbeddedManual(showWarningBox);
}
} // namespace ui
