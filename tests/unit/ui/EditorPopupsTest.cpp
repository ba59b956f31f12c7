/*
 * Drives the editor's three popups from the keyboard while the fixture listens as a host. A chosen
 * entry must write its parameters, each inside one complete gesture. A dismissed popup must leave
 * state and host untouched. A popup that outlives its editor must write nothing. A popup is opened
 * by calling its button's onClick, then pumping messages until showingMenu finds it. settle pumps
 * until no menu shows.
 */
#include "EditorFixture.h"
#include "MessagePump.h"

namespace
{
// Picks the n-th entry (1 is the first, separators not counted) as the keyboard would.
void pickWithKeys(juce::Component& menu, int entry)
{
    // From no highlighted entry, n down presses land on entry n: entry 4 takes four downs, then
    // return.
    for (int i = 0; i < entry; ++i)
        menu.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}
} // namespace

class EditorPopups : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        showInWindow();
        listenAsHost();
    }
    void TearDown() override
    {
        // Closes any menu a failing case left open, and pumps so it is gone before the destructor
        // destroys the window and editor.
        juce::PopupMenu::dismissAllActiveMenus();
        display::pumpMessagesFor(50);
    }

    juce::Component& openPopup(const char* button)
    {
        control<juce::Button>(button).onClick();
        juce::Component* menu = nullptr;
        // The predicate assigns menu, so it holds the popup once the wait ends, or stays null
        // after two seconds.
        display::pumpUntil([&] { return (menu = showingMenu()) != nullptr; }, 2000);
        if (menu == nullptr)
            throw std::runtime_error("no menu showed");
        return *menu;
    }

    void settle()
    {
        display::pumpUntil([] { return showingMenu() == nullptr; }, 2000);
    }
};

TEST_F(EditorPopups, ChoosingFromEachPopupWritesItsParameters)
{
    struct Case
    {
        const char* button;
        int entry;
        std::vector<juce::String> written;
        std::vector<std::pair<const char*, float>> after;
    };
    // The two run_while_stopped cases pick the same entry and expect 0 then 1, so that entry
    // toggles. Filter selector entries 3 and 4 both set filter_type 2 and differ only in
    // harmonic_mode.
    const Case cases[] = {
        {"Timing modifier", 2, {"timing"}, {{ParameterIds::timing, 1.0f}}},
        {"Timing modifier", 4, {"run_while_stopped"}, {{ParameterIds::runWhileStopped, 0.0f}}},
        {"Timing modifier", 4, {"run_while_stopped"}, {{ParameterIds::runWhileStopped, 1.0f}}},
        {"Filter selector",
         4,
         {"filter_type", "harmonic_mode"},
         {{ParameterIds::filterType, 2.0f}, {ParameterIds::harmonicMode, 1.0f}}},
        {"Filter selector",
         3,
         {"filter_type", "harmonic_mode"},
         {{ParameterIds::filterType, 2.0f}, {ParameterIds::harmonicMode, 0.0f}}},
        {"Character selector", 3, {"drive_character"}, {{ParameterIds::driveCharacter, 2.0f}}},
    };
    setFromHost(ParameterIds::buildEnabled, 1.0f);
    editor->timerCallback(); // the selectors work only with Build on
    for (const auto& c : cases)
    {
        host.events.clear();
        pickWithKeys(openPopup(c.button), c.entry);
        settle();
        display::pumpMessagesFor(20);
        EXPECT_EQ(host.gesturedWrites(), c.written) << c.button << " " << c.entry;
        for (const auto& [id, value] : c.after)
            EXPECT_FLOAT_EQ(plain(id), value) << c.button << " " << id;
    }
}

TEST_F(EditorPopups, ADismissedPopupChangesNothing)
{
    juce::MemoryBlock before;
    processor.getStateInformation(before);
    for (const auto* button : {"Timing modifier", "Filter selector", "Character selector"})
    {
        openPopup(button);
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        display::pumpMessagesFor(20);
    }
    EXPECT_TRUE(host.events.empty());
    juce::MemoryBlock after;
    processor.getStateInformation(after);
    EXPECT_EQ(after, before);
}

TEST_F(EditorPopups, APopupThatOutlivesItsEditorDoesNothing)
{
    auto& menu = openPopup("Character selector");
    menu.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    // An entry is already highlighted, so a return on a surviving menu would choose it, yet the
    // host must see no events.
    closeWindow();
    editor.reset();
    if (auto* stillShowing = showingMenu())
        stillShowing->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    display::pumpMessagesFor(50);
    EXPECT_TRUE(host.events.empty());
}
