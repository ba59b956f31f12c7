#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessagePump.h"

// The message or question box that is showing, if any.
inline juce::AlertWindow* showingAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
            return alert;
    return nullptr;
}

// Message boxes open asynchronously: waits (running the message loop) until one shows.
inline juce::AlertWindow* waitForAlert(int timeoutMs = 2000)
{
    display::pumpUntil([] { return showingAlert() != nullptr; }, timeoutMs);
    return showingAlert();
}

// The box's message: JUCE keeps it only in the accessible description, after the title.
inline juce::String messageOf(const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf(alert.getName() + ". ", false, false);
}

// Closes every box that is showing, answering with `result` (1 for the first button).
inline void answerAlerts(int result = 0)
{
    while (auto* alert = showingAlert())
        alert->exitModalState(result);
    display::pumpMessagesFor(20); // the answer reaches its callback asynchronously
}
