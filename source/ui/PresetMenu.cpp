#include "PresetMenu.h"

namespace ui
{
namespace
{
// The box's text, which the look and feel sizes the list's rows by.
juce::Label* textLabelOf(juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}
} // namespace

PresetMenu::~PresetMenu() = default;

// The list as juce::ComboBox shows it, with the same ticks, look and placement; only what
// happens to the chosen entry differs.
void PresetMenu::showPopup()
{
    if (beforePopup)
        beforePopup();

    auto* textLabel = textLabelOf(*this);
    if (textLabel == nullptr || getNumItems() == 0)
    {
        juce::ComboBox::showPopup();
        return;
    }

    auto menu = *getRootMenu();
    const int selectedId = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator iterator(menu, true); iterator.next();)
        if (auto& item = iterator.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == selectedId;

    auto& menuLook = getLookAndFeel();
    menu.setLookAndFeel(&menuLook);
    menu.showMenuAsync(menuLook.getOptionsForComboBoxPopupMenu(*this, *textLabel),
                       juce::ModalCallbackFunction::create(
                           [safeThis = juce::Component::SafePointer<PresetMenu>(this)](int result)
                           {
                               if (safeThis == nullptr)
                                   return;
                               safeThis->hidePopup();
                               if (result != 0)
                                   safeThis->reportChosen(result);
                           }));
}

void PresetMenu::reportChosen(int itemId)
{
    // The combo box reports only a change of selection: stepping off the entry first makes the
    // entry already selected a change as well. Reported asynchronously, as the combo box does.
    setSelectedId(0, juce::dontSendNotification);
    setSelectedId(itemId, juce::sendNotificationAsync);
}

void PresetMenu::showTextWithNothingSelected(const juce::String& text)
{
    // ComboBox::setText selects an entry whose text matches; with the entries set aside for the
    // moment there is none, so it only shows the text and selects nothing.
    juce::PopupMenu entries;
    std::swap(entries, *getRootMenu());
    setText(text, juce::dontSendNotification);
    std::swap(entries, *getRootMenu());
}
} // namespace ui
