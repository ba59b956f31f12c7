// The manual link: a call-out with one button that opens the manual embedded in the module.
#include "Editor.h"
#include "EditorLayout.h"
#include "Manual.h"

namespace ui
{
void Editor::onManualLinkClicked()
{
    showManualCallout();
}

void Editor::showManualCallout()
{
    // A second click on the link while the call-out is showing closes it instead of opening
    // another, so the link toggles the call-out.
    if (manualCallout != nullptr && manualCallout->isVisible())
    {
        manualCallout->dismiss();
        return;
    }
    // An earlier, dismissed call-out is destroyed before its button is replaced below, so no
    // call-out is left holding a button that has gone.
    manualCallout.reset();

    manualCalloutButton = std::make_unique<juce::TextButton>("Open manual");
    manualCalloutButton->setTitle("Open bundled manual");
    manualCalloutButton->setSize(132, 30);
    // The SafePointer stops a click that arrives after the editor has been destroyed from reaching
    // it.
    manualCalloutButton->onClick = [safeThis = juce::Component::SafePointer<Editor>(this)]
    {
        if (safeThis != nullptr)
            safeThis->onOpenManualClicked();
    };

    manualCallout =
        std::make_unique<juce::CallOutBox>(*manualCalloutButton, layout::manualLinkButton, &content);
    // The last argument is false because manualCallout owns the box, so JUCE must not delete it
    // when it is dismissed.
    manualCallout->enterModalState(true, nullptr, false);
}

void Editor::onOpenManualClicked()
{
    if (manualCallout != nullptr)
        manualCallout->dismiss();
    // Any message box the opener shows is made a dialog of the host's window.
    boxes.openAboveHost([] { openEmbeddedManual(); });
}
} // namespace ui
