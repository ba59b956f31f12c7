/*
 * Starts a virtual X display only when a selected test needs it. The constructor registers a gtest
 * global environment that holds a reference to TestDisplay's `display` slot. gtest calls the
 * environment's SetUp after the command line has applied its filter, so the scan sees only tests
 * that will run. A display that cannot start makes the set-up fail with the reason.
 */
#include "TestDisplay.h"

#include <stdexcept>

namespace testsupport
{
class TestDisplay::StartWhenSelected : public ::testing::Environment
{
public:
    StartWhenSelected(std::unique_ptr<display::VirtualDisplay>& d, Selector s)
        : display(d), needsDisplay(std::move(s))
    {
    }

    void SetUp() override
    {
        // A display that already exists is kept, so a repeated set-up reuses it rather than
        // starting a second one.
        if (display != nullptr || !anySelectedTestNeedsDisplay())
            return;
        try
        {
            display = std::make_unique<display::VirtualDisplay>();
        }
        catch (const std::runtime_error& error)
        {
            // FAIL() returns from SetUp with a fatal failure, and `display` stays null.
            FAIL() << "no X display for the tests that need one: " << error.what();
        }
    }

private:
    bool anySelectedTestNeedsDisplay() const
    {
        const auto& run = *::testing::UnitTest::GetInstance();
        for (int suite = 0; suite < run.total_test_suite_count(); ++suite)
        {
            const auto& tests = *run.GetTestSuite(suite);
            for (int test = 0; test < tests.total_test_count(); ++test)
                if (tests.GetTestInfo(test)->should_run() && needsDisplay(*tests.GetTestInfo(test)))
                    return true;
        }
        return false;
    }

    // This refers to TestDisplay's member, so the created display belongs to the TestDisplay and
    // lives as long as that object.
    std::unique_ptr<display::VirtualDisplay>& display;
    Selector needsDisplay;
};

TestDisplay::TestDisplay(Selector needsDisplay)
{
    // gtest owns its environments; this one only fills in `display`, which outlives the run.
    ::testing::AddGlobalTestEnvironment(new StartWhenSelected(display, std::move(needsDisplay)));
}

TestDisplay::Selector suitesStartingWith(std::string prefix)
{
    // The prefix is moved into the lambda, so each Selector owns its own copy.
    return [prefix = std::move(prefix)](const ::testing::TestInfo& test)
    { return std::string_view(test.test_suite_name()).starts_with(prefix); };
}
} // namespace testsupport
