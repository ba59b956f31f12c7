/*
 * Checks the helpers that run the JUCE message loop inside a test. pumpUntil must dispatch queued
 * async calls and timer callbacks until its condition holds or the timeout passes. pumpMessagesFor
 * must keep pumping for the whole time asked, even when nothing is queued.
 */
#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct CountingTimer : juce::Timer
{
    void timerCallback() override { ++calls; }
    int calls = 0;
};

juce::uint32 now()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

TEST(MessagePump, DeliversAsynchronousCalls)
{
    int calls = 0;
    juce::MessageManager::callAsync([&] { ++calls; });
    juce::MessageManager::callAsync([&] { ++calls; });

    EXPECT_TRUE(display::pumpUntil([&] { return calls == 2; }, 2000));
}

TEST(MessagePump, RunsTimersWhileItPumps)
{
    CountingTimer timer;
    timer.startTimer(5);

    EXPECT_TRUE(display::pumpUntil([&] { return timer.calls >= 3; }, 2000));
    timer.stopTimer();
}

TEST(MessagePump, PumpsForTheTimeAskedEvenWithNothingToDo)
{
    bool called = false;
    juce::MessageManager::callAsync([&] { called = true; });
    const auto start = now();

    display::pumpMessagesFor(60);

    EXPECT_TRUE(called);
    // The millisecond counter makes 60 ms a lower bound, so returning right after the single
    // queued call would fail here.
    EXPECT_GE(now() - start, 60u);
}

TEST(MessagePump, GivesUpAtTheTimeoutWhenTheConditionNeverHolds)
{
    const auto start = now();

    EXPECT_FALSE(display::pumpUntil([] { return false; }, 40));

    EXPECT_GE(now() - start, 40u);
}

TEST(MessagePump, HandlesWhatIsPendingEvenWithNoTimeLeft)
{
    bool called = false;
    juce::MessageManager::callAsync([&] { called = true; });

    // A zero timeout must still dispatch what is already queued before the condition is judged.
    EXPECT_TRUE(display::pumpUntil([&] { return called; }, 0));
}
