#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The message or question box that is showing, if any.
inline juce::AlertWindow* showingAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
            return alert;
    return nullptr;
}

// Closes every box that is showing, answering with `result` (1 for the first button).
inline void answerAlerts(int result = 0)
{
    while (auto* alert = showingAlert())
        alert->exitModalState(result);
}
