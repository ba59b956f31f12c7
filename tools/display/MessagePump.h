#pragma once

// Runs JUCE's message loop for a while on the calling (message) thread, for code built without
// JUCE_MODAL_LOOPS_PERMITTED, where MessageManager::runDispatchLoopUntil does not exist.
// Include it after the JUCE module headers of the target.

#include <juce_events/juce_events.h>

#include <concepts>

#if !(JUCE_LINUX || JUCE_BSD)
#error "MessagePump.h drives JUCE's Linux run loop"
#endif

namespace juce::detail
{
// JUCE's own dispatch step, defined in juce_Messaging_linux.cpp with external linkage: handles
// one batch of ready events (posted messages, timers, X events) and returns false when none was
// pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace display
{
// Dispatches messages until `done()` is true or `timeoutMs` has passed; true if it became true.
template <std::predicate Predicate> bool pumpUntil(Predicate&& done, int timeoutMs)
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done())
    {
        // Dispatching before looking at the clock: what is already pending always gets handled.
        const auto dispatched = juce::detail::dispatchNextMessageOnSystemQueue(true);
        if (juce::Time::getMillisecondCounter() >= deadline)
            return done();
        if (!dispatched)
            juce::Thread::sleep(1);
    }
    return true;
}

// Dispatches what is waiting now (posted messages, timers due, events from the display), until a
// look finds nothing more or `timeoutMs` has passed.
inline void dispatchPendingMessages(int timeoutMs)
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (juce::detail::dispatchNextMessageOnSystemQueue(true) &&
           juce::Time::getMillisecondCounter() < deadline)
    {
    }
}

// Dispatches messages for `ms` milliseconds.
inline void pumpMessagesFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}
} // namespace display
