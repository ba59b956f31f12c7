/*
 * Checks that the PDF manual built into the binary is copied under the home folder's .config tree
 * in a folder named by version. The copy is written only when its bytes differ from the built-in
 * PDF, and it is replaced without leaving partial or temporary files. It is then handed to an
 * opener found on PATH. Every failure is reported once through the warning callback with one fixed
 * message. Each test works in a TemporaryHome and reads back through openedPaths what the opener
 * was given. ScopedEnvironment and ScopedFileSizeLimit set up a changed PATH or HOME and a full
 * disk.
 */
#include "Manual.h"
#include "BinaryData.h"
#include "FileSystemLimits.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>

namespace
{
// The built-in PDF, which a written copy is compared against byte for byte.
juce::MemoryBlock embeddedManual()
{
    return {BinaryData::LumettoManual_pdf, static_cast<std::size_t>(BinaryData::LumettoManual_pdfSize)};
}

juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}

// Sets an environment variable for its lifetime.
class ScopedEnvironment
{
public:
    // Saves the variable's current value to restore on destruction. The name is kept only as a
    // pointer, so it must outlive the object, as the string literals used here do.
    ScopedEnvironment(const char* variable, const juce::String& value)
        : name(variable), saved(juce::SystemStats::getEnvironmentVariable(variable, {}))
    {
        ::setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment() { ::setenv(name, saved.toRawUTF8(), 1); }
    // Copying is deleted so that two objects never restore the same variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    juce::String saved;
};

// Opens the manual as the editor would, recording the warnings instead of showing boxes.
struct ManualOpening
{
    juce::StringArray warnings;

    // Records each warning as "title | message" where the editor would show a box.
    void open()
    {
        ui::openEmbeddedManual([this](const juce::String& title, const juce::String& message)
                               { warnings.add(title + " | " + message); });
    }
};

// Every failure case here expects exactly this single warning.
const juce::String expectedWarning =
    "Manual could not open | The bundled PDF could not be opened. Check that a PDF "
    "reader is installed and that your user documents folder is writable.";

// Whether this process has a child other than the test display's X server.
bool hasChildProcesses()
{
    // Reads the stat line of each numeric /proc entry. The command sits between the first "(" and
    // the last ")", since a name may contain either. After ") " come the state and then the parent
    // pid, so "12 (sh) S 34 ..." gives the parent "34".
    const auto self = juce::String(::getpid());
    for (const auto& entry : juce::File("/proc").findChildFiles(juce::File::findDirectories, false, "[0-9]*"))
    {
        const auto stat = entry.getChildFile("stat").loadFileAsString();
        const auto command =
            stat.fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false);
        const auto parent = stat.fromLastOccurrenceOf(") ", false, false)
                                .fromFirstOccurrenceOf(" ", false, false)
                                .upToFirstOccurrenceOf(" ", false, false);
        // Xvfb is skipped because the test display runs it as a child of this process.
        if (parent == self && command != "Xvfb")
            return true;
    }
    return false;
}
} // namespace

TEST(ManualCopy, LivesUnderTheApplicationDataFolderByVersion)
{
    const TemporaryHome home;
    EXPECT_EQ(ui::manualCopyFile(),
              home.folder().getChildFile(".config/Tessivar/Lumetto/Manuals/1.3.0/Lumetto - User Manual.pdf"));
}

TEST(ManualCopy, FirstOpeningCreatesTheFoldersWritesTheCopyAndOpensIt)
{
    const TemporaryHome home;
    ManualOpening opening;
    opening.open();

    const auto copy = ui::manualCopyFile();
    EXPECT_TRUE(opening.warnings.isEmpty());
    EXPECT_EQ(contentsOf(copy), embeddedManual());
    // A single entry in the folder shows that no temporary file was left beside the copy.
    EXPECT_EQ(copy.getParentDirectory().findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file";
    EXPECT_EQ(home.openedPaths(1), juce::StringArray(copy.getFullPathName()));
}

TEST(ManualCopy, AnIdenticalCopyIsNotWrittenAgain)
{
    const TemporaryHome home;
    ManualOpening opening;
    opening.open();
    const auto copy = ui::manualCopyFile();
    // Setting the time back makes a rewrite visible. The time must stay unchanged, yet the opener
    // must still run for both openings.
    const juce::Time longAgo(2001, 0, 1, 12, 0);
    ASSERT_TRUE(copy.setLastModificationTime(longAgo));

    opening.open();
    EXPECT_TRUE(opening.warnings.isEmpty());
    EXPECT_EQ(copy.getLastModificationTime(), longAgo);
    EXPECT_EQ(home.openedPaths(2).size(), 2);
}

TEST(ManualCopy, ADifferentCopyIsReplacedWhole)
{
    const auto manual = embeddedManual();
    juce::MemoryBlock oneByteChanged = manual;
    oneByteChanged[manual.getSize() / 2] = static_cast<char>(oneByteChanged[manual.getSize() / 2] ^ 0x01);
    const juce::MemoryBlock oneByteShort(manual.getData(), manual.getSize() - 1);
    const juce::MemoryBlock empty;

    // A flipped byte at equal size, a missing last byte and an empty file, so a size check alone
    // would miss the first.
    const std::array<const juce::MemoryBlock*, 3> earlierCopies{&oneByteChanged, &oneByteShort, &empty};
    for (const auto* before : earlierCopies)
    {
        const TemporaryHome home;
        const auto copy = ui::manualCopyFile();
        ASSERT_TRUE(copy.getParentDirectory().createDirectory());
        ASSERT_TRUE(copy.replaceWithData(before->getData(), before->getSize()));

        ManualOpening opening;
        opening.open();
        EXPECT_TRUE(opening.warnings.isEmpty()) << before->getSize();
        EXPECT_EQ(contentsOf(copy), manual) << before->getSize();
    }
}

TEST(ManualCopy, AFileWhereAFolderShouldBeWarnsAndWritesNothing)
{
    const TemporaryHome home;
    // A plain file where a folder must go makes creating the copy's folders fail, so the tree must
    // stay as it was and the opener must never run.
    const auto blocker = home.folder().getChildFile(".config/Tessivar/Lumetto");
    ASSERT_TRUE(blocker.getParentDirectory().createDirectory());
    ASSERT_TRUE(blocker.replaceWithText("in the way"));
    const auto before = filesBelow(home.folder());

    ManualOpening opening;
    opening.open();
    EXPECT_EQ(opening.warnings, juce::StringArray(expectedWarning));
    EXPECT_EQ(filesBelow(home.folder()), before);
    EXPECT_TRUE(home.openedPaths(0).isEmpty());
}

TEST(ManualCopy, AFullDiskWarnsAndKeepsTheOldCopy)
{
    const TemporaryHome home;
    const auto copy = ui::manualCopyFile();
    ASSERT_TRUE(copy.getParentDirectory().createDirectory());
    ASSERT_TRUE(copy.replaceWithText("an older manual"));
    const auto before = filesBelow(home.folder());

    ManualOpening opening;
    {
        // A size limit of half the manual makes the write fail partway. The block lifts the limit
        // before the checks, which expect the older copy intact and no partial file.
        const ScopedFileSizeLimit disk(static_cast<rlim_t>(BinaryData::LumettoManual_pdfSize / 2));
        opening.open();
    }
    EXPECT_EQ(opening.warnings, juce::StringArray(expectedWarning));
    EXPECT_EQ(filesBelow(home.folder()), before) << "no partial copy, no temporary file";
}

TEST(ManualCopy, NoOpenerOnThePathWarns)
{
    const TemporaryHome home;
    const auto emptyBin = home.folder().getChildFile("empty-bin");
    ASSERT_TRUE(emptyBin.createDirectory());
    // With only an empty folder on PATH, no opener can be found. The copy is still written,
    // because writing comes before opening.
    const ScopedEnvironment path("PATH", emptyBin.getFullPathName());

    ManualOpening opening;
    opening.open();
    EXPECT_EQ(opening.warnings, juce::StringArray(expectedWarning));
    EXPECT_EQ(contentsOf(ui::manualCopyFile()), embeddedManual()) << "written before the opening failed";
}

TEST(ManualCopy, AnOpenerThatFailsAfterStartingCannotBeSeen)
{
    // xdg-open reports a missing application only through its exit status, which would mean
    // waiting for it; the opening counts as done once the opener runs.
    const TemporaryHome home;
    home.makeOpenerFail();
    ManualOpening opening;
    opening.open();
    EXPECT_TRUE(opening.warnings.isEmpty());
    EXPECT_EQ(home.openedPaths(1), juce::StringArray(ui::manualCopyFile().getFullPathName()));
}

TEST(ManualCopy, TheOpenerGetsExactlyThePathWhateverTheHomeFolderIsCalled)
{
    const TemporaryHome home;
    // The name holds quotes, command substitution, a separator and an ampersand. The opener must
    // get the path as one argument, and no trace file may appear.
    const auto oddHome = home.folder().getChildFile("it's \"odd\" $(touch pwned) `touch pwned2` ; x & y");
    ASSERT_TRUE(oddHome.createDirectory());
    const ScopedEnvironment homeVariable("HOME", oddHome.getFullPathName());
    const auto savedWorkingDirectory = juce::File::getCurrentWorkingDirectory();
    // Relative trace files would land in the temporary home, where the loop looks for them. The
    // old directory is restored before that loop.
    home.folder().setAsCurrentWorkingDirectory();

    ManualOpening opening;
    opening.open();
    const auto copy = ui::manualCopyFile();
    EXPECT_TRUE(copy.isAChildOf(oddHome));
    EXPECT_TRUE(opening.warnings.isEmpty());
    EXPECT_EQ(home.openedPaths(1), juce::StringArray(copy.getFullPathName()));
    savedWorkingDirectory.setAsCurrentWorkingDirectory();

    for (const auto* trace : {"pwned", "pwned2"})
    {
        EXPECT_FALSE(home.folder().getChildFile(trace).exists()) << trace;
        EXPECT_FALSE(oddHome.getChildFile(trace).exists()) << trace;
    }
}

TEST(ManualOpener, ReturnsBeforeTheOpenerFinishesAndLeavesNoChildBehind)
{
    const TemporaryHome home;
    // An opener that waits to be released, and says so if it was never released.
    const auto bin = home.folder().getChildFile("slow-bin");
    const auto release = home.folder().getChildFile("release");
    const auto log = home.folder().getChildFile("slow.log");
    ASSERT_TRUE(bin.createDirectory());
    const auto opener = bin.getChildFile("xdg-open");
    // The script polls for the release file every 0.05 s, up to 400 times, then logs "released" or
    // "abandoned".
    ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\n"
                                       "i=0\n"
                                       "while [ ! -e '" +
                                           release.getFullPathName() +
                                           "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                           "[ -e '" +
                                           release.getFullPathName() + "' ] && echo released >> '" +
                                           log.getFullPathName() + "' || echo abandoned >> '" +
                                           log.getFullPathName() + "'\n",
                                       false, false, "\n"));
    ASSERT_TRUE(opener.setExecutePermission(true));
    const ScopedEnvironment path("PATH", bin.getFullPathName() + ":/usr/bin:/bin");

    const auto target = home.folder().getChildFile("some file.pdf");
    ASSERT_TRUE(target.replaceWithText("%PDF"));
    // The call must return true while the script still waits, with no log line yet and no child
    // left behind.
    EXPECT_TRUE(ui::openWithDefaultApplication(target));
    EXPECT_FALSE(log.exists()) << "returned only after the opener had finished";
    EXPECT_FALSE(hasChildProcesses()) << "the opener is not left as our child";

    ASSERT_TRUE(release.create());
    juce::StringArray lines;
    // After the release, the log is polled every 20 ms for up to 5 s. A single "released" line
    // shows that the same opener ran on to its end.
    for (int waited = 0; waited < 5000 && lines.isEmpty(); waited += 20)
    {
        juce::Thread::sleep(20);
        log.readLines(lines);
        lines.removeEmptyStrings();
    }
    EXPECT_EQ(lines, juce::StringArray("released"));
    EXPECT_FALSE(hasChildProcesses());
}

TEST(ManualOpener, NothingToOpenIsRefused)
{
    const TemporaryHome home;
    // A default juce::File has an empty path, so the call returns false.
    EXPECT_FALSE(ui::openWithDefaultApplication(juce::File()));
}
