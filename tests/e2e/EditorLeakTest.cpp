#include "TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// JUCE reports leaked objects and failed assertions only when the plug-in's module shuts down,
// which happens once the last instance in a process is gone. So the checks run a child process
// that opens and closes the editor and then unloads the plug-in (lumetto_editor_cycle), and
// read what it wrote. The child uses this process's display.
namespace e2e
{
namespace
{
struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    juce::String output;
};

ChildRun runEditorCycle(const juce::StringArray& arguments)
{
    juce::StringArray command{LUMETTO_EDITOR_CYCLE_PATH};
    command.addArray(arguments);
    juce::ChildProcess child;
    if (!child.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    ChildRun run;
    run.output = child.readAllProcessOutput();
    run.finished = child.waitForProcessToFinish(60000);
    run.exitCode = run.finished ? static_cast<int>(child.getExitCode()) : -1;
    return run;
}

// JUCE's lines for a failed assertion (a leak is one, in juce_LeakedObjectDetector.h) and, in
// debug builds, for the leaked class.
juce::StringArray juceReports(const juce::String& output)
{
    juce::StringArray reports;
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.contains("JUCE Assertion failure") || line.contains("Leaked objects detected"))
            reports.add(line);
    return reports;
}

class EditorLeaks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LUMETTO_LEAK_CHECKS)
            GTEST_SKIP() << "the plug-in is built without LUMETTO_LEAK_CHECKS: JUCE reports nothing";
    }

    TemporaryHome home;
};

TEST_F(EditorLeaks, OpeningResizingAndClosingTheEditorLeavesNothingBehind)
{
    const auto run = runEditorCycle({"--cycles", "5"});

    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("opened and closed the editor 5 times")) << run.output;
    EXPECT_EQ(juceReports(run.output).joinIntoString("\n").toStdString(), "") << run.output;
}

TEST_F(EditorLeaks, AnEditorTheHostNeverDeletesIsReported)
{
    const auto run = runEditorCycle({"--cycles", "1", "--leak-editor"});

    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_TRUE(juceReports(run.output).joinIntoString("\n").contains("juce_LeakedObjectDetector.h"))
        << run.output;
}
} // namespace
} // namespace e2e
