#include "FocusKeeper.h"

namespace ui
{
namespace
{
// A value box being edited is a modal label whose field is its text editor; a dialog's field is
// its first text editor.
juce::TextEditor* textFieldOf(juce::Component& modal)
{
    if (auto* label = dynamic_cast<juce::Label*>(&modal))
        return label->getCurrentTextEditor();
    for (auto* child : modal.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*>(child); field != nullptr && field->isShowing())
            return field;
    return nullptr;
}
} // namespace

FocusKeeper::FocusKeeper(juce::Component& focusOwner) : owner(focusOwner)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

FocusKeeper::~FocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

juce::TextEditor* FocusKeeper::fieldMissingTheFocus() const
{
    auto* const modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr || !owner.isParentOf(modal) || !modal->isShowing())
        return nullptr;
    // Tabbing to a dialog's buttons keeps the focus inside it.
    if (modal->hasKeyboardFocus(true))
        return nullptr;
    return textFieldOf(*modal);
}

void FocusKeeper::globalFocusChanged(juce::Component*)
{
    // Taking the focus back from another window would steal it from the host or the user.
    if (const auto* peer = owner.getPeer(); peer == nullptr || !peer->isFocused())
        return;
    if (auto* field = fieldMissingTheFocus())
        field->grabKeyboardFocus();
}

// A key that reached the window shows that the user is typing here, even when X has not given
// the window the focus itself (keys go to the window under the pointer then).
bool FocusKeeper::passOnStrayKey(const juce::KeyPress& key)
{
    auto* const field = fieldMissingTheFocus();
    if (field == nullptr)
        return false;
    field->grabKeyboardFocus();
    return field->hasKeyboardFocus(false) && field->keyPressed(key);
}
} // namespace ui
