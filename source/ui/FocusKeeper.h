#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// Keeps the keys in the text field of the editor's modal component — a value box being edited
// or the save panel's name field — while the window holds the keyboard focus.
//
// On X11 a window hears that it holds the focus (FocusIn) only after the click, or the closing
// popup, that gave it the focus has been handled. By then the field has taken the focus, and
// JUCE's late focus-gain handling hands it back to the control that held it before the window
// lost it to a popup menu, a message box or another window, without telling the field. The keys
// would then go to that control, which the modal component blocks, and be lost. While a modal
// component is up nothing else can use a key, so the focus belongs in its field: the keeper
// gives it back as soon as JUCE reports the change, and passes on any key that arrives first.
class FocusKeeper : private juce::FocusChangeListener
{
public:
    explicit FocusKeeper(juce::Component& owner);
    ~FocusKeeper() override;
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    // For the owner's keyPressed, which sees the keys its modal component left unused: true if
    // the key was one for the field and the field took it.
    bool passOnStrayKey(const juce::KeyPress& key);

private:
    void globalFocusChanged(juce::Component* focused) override;
    // The field of the editor's modal component, when the focus is outside that component.
    juce::TextEditor* fieldMissingTheFocus() const;

    juce::Component& owner;
};
} // namespace ui
