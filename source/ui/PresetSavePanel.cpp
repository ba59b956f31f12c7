/*
 * Runs the save-preset dialog. The constructor lays out the name field and the two buttons at
 * fixed canvas positions, and routes Save and Return to submit, Cancel and Escape to close. submit
 * checks the typed name with isUsableName and hands it to onSave. It closes only when onSave
 * reports success; otherwise it stores a message that paint draws under the field. close hides the
 * panel and ends its modal state with result 0.
 */
#include "PresetSavePanel.h"

#include "Style.h"

namespace ui
{
namespace
{
// Fixed positions on the 1200 x 750 canvas, lined up with the box (x 270 to 690). Heading and
// message start at x 294, 24 px inside it, and are 372 wide like the name field, ending 24 px
// before the box's right edge.
const juce::Rectangle<int> headingArea{294, 139, 372, 30};
const juce::Rectangle<int> messageArea{294, 231, 372, 20};
constexpr float boxCorner = 10.0f;
const juce::Colour messageColour{0xffffadac};
} // namespace

// The Style is held by reference and also set as the panel's look and feel, so it must outlive the
// panel.
PresetSavePanel::PresetSavePanel(Style& panelStyle, const juce::String& proposedName)
    : style(panelStyle), headingFont(style.displayFont(24.0f)), messageFont(style.displayFont(12.0f))
{
    setName("Save preset dialog");
    setLookAndFeel(&style);
    // Covers the whole canvas, so it takes every click over the window while it is open.
    setSize(1200, 750);

    addAndMakeVisible(nameField);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(cancelButton);

    nameField.setName("Preset name");
    nameField.setFont(style.displayFont(16.0f));
    nameField.setIndents(12, 10);
    // false: placing the proposal sends no text-changed notification.
    nameField.setText(proposedName, false);
    // Typing replaces the proposal.
    nameField.setSelectAllWhenFocused(true);
    nameField.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff3b526d));
    nameField.setBounds(294, 185, 372, 40);

    saveButton.setBounds(566, 259, 100, 32);
    cancelButton.setBounds(456, 259, 100, 32);
    // Drawn lit, so that Save stands out from Cancel.
    saveButton.setToggleState(true, juce::dontSendNotification);

    saveButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this] { close(); };
    nameField.onReturnKey = [this] { submit(); };
    nameField.onEscapeKey = [this] { close(); };
}

PresetSavePanel::~PresetSavePanel() = default;

void PresetSavePanel::submit()
{
    const auto typed = nameField.getText();
    // A name of only spaces counts as blank. isUsableName is consulted only when it is set, and a
    // name it rejects gets the same prompt as a blank one. Focus goes back to the field so the
    // user can type again.
    if (typed.trim().isEmpty() || (isUsableName && !isUsableName(typed)))
    {
        message = "Enter a name for your preset.";
        repaint();
        focusNameField();
        return;
    }
    // An unset onSave counts as a failed save, so the panel stays open with the permissions
    // message. The untrimmed text is what gets passed on.
    if (onSave && onSave(typed))
    {
        close();
        return;
    }
    message = "Couldn't save. Check your user folder permissions.";
    repaint();
}

void PresetSavePanel::close()
{
    setVisible(false);
    // Result 0 is the only result this panel reports, for a save and for a cancel alike.
    exitModalState(0);
}

void PresetSavePanel::focusNameField()
{
    nameField.grabKeyboardFocus();
}

bool PresetSavePanel::keyPressed(const juce::KeyPress& key)
{
    // Escape with Shift, Ctrl or any other modifier is left unconsumed (false), as is every other
    // key.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }
    return false;
}

void PresetSavePanel::paint(juce::Graphics& g)
{
    // A 48 % black veil over the whole panel dims the editor behind the box.
    g.fillAll(juce::Colours::black.withAlpha(0.48f));

    const auto area = box.toFloat();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1d3149), area.getTopLeft(),
                                           juce::Colour(0xff171c20), area.getBottomLeft(), false));
    g.fillRoundedRectangle(area, boxCorner);

    g.setColour(juce::Colour(0xff405a78));
    g.drawRoundedRectangle(area.reduced(0.5f), boxCorner, 1.0f);

    static const juce::String heading{"Save preset"};
    g.setColour(juce::Colour(Style::textColour));
    g.setFont(headingFont);
    // Heading and message are left-aligned in their fixed areas and end in an ellipsis if they are
    // too long.
    g.drawText(heading, headingArea, juce::Justification::centredLeft, true);

    // The message stays empty until a submit fails; nothing here clears it afterwards.
    if (message.isNotEmpty())
    {
        g.setColour(messageColour);
        g.setFont(messageFont);
        g.drawText(message, messageArea, juce::Justification::centredLeft, true);
    }
}
} // namespace ui
