#include "EditorFlows.h"

#include <string_view>

// Typed keys reach the editor whatever window it showed before: each popup menu, however it
// closed, the import dialog and the message boxes. Each test ends by typing with real key
// strokes, as a person who has just used the menu would.
namespace e2e
{
namespace
{
// The save panel's name field, right of the proposed name, on the design canvas.
constexpr Point nameFieldEnd{640.0f, 205.0f};

// A menu entry's height and the menu's border on the design canvas; menus scale with the window.
constexpr float menuItemHeight = 32.0f;
constexpr float menuBorder = 2.0f;

enum class Closing
{
    escape,
    keys,
    click,
};

struct PopupCase
{
    const char* name;
    const canvas::Area* opener;
    Closing closing;
};

class EditorKeyboard : public EditorFlows
{
protected:
    void SetUp() override
    {
        EditorFlows::SetUp();
        if (HasFatalFailure())
            return;
        // The Character selector opens its menu only while Build is on.
        ASSERT_NO_FATAL_FAILURE(setFromHost("build_enabled", "1"));
    }

    void expectTypingWorks()
    {
        ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::depth, "depth_pct", "30"));
        ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::length, "length_pct", "40"));
    }

    juce::Rectangle<int> openPopup(const canvas::Area& opener)
    {
        EXPECT_TRUE(input->click(opener.getCentre()));
        const auto popup = waitForPopup();
        EXPECT_TRUE(popup) << "no popup";
        return popup.value_or(juce::Rectangle<int>());
    }

    // The centre of a menu entry counted from the menu's bottom (0 the last), on the screen.
    juce::Point<int> entryFromBottom(const juce::Rectangle<int>& menu, int index) const
    {
        const auto scale = static_cast<float>(editor->size().getWidth()) / host::InputDriver::designWidth;
        const auto centre = (menuBorder + menuItemHeight * (static_cast<float>(index) + 0.5f)) * scale;
        return {menu.getCentreX(), menu.getBottom() - juce::roundToInt(centre)};
    }

    void chooseWithTheMouse(const juce::Rectangle<int>& menu, int indexFromBottom)
    {
        const auto entry = entryFromBottom(menu, indexFromBottom);
        ASSERT_TRUE(clickMenuEntry(entry));
        ASSERT_TRUE(waitForNoPopup())
            << "the popup stayed open: " << menu.toString() << " clicked at " << entry.toString();
    }

    void openSavePanelWithTheMouse()
    {
        const auto menu = openPopup(canvas::presetMenu);
        ASSERT_FALSE(menu.isEmpty());
        // The last entries: Save preset..., Import preset..., Open user folder.
        ASSERT_NO_FATAL_FAILURE(chooseWithTheMouse(menu, 2));
    }
};

TEST_F(EditorKeyboard, TypingIntoAValueBoxWorksWithNoPopupOpenedBefore)
{
    ASSERT_NO_FATAL_FAILURE(expectTypingWorks());
}

class EditorKeyboardAfterMenus : public EditorKeyboard, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(EditorKeyboardAfterMenus, TypingIntoAValueBoxWorksAfterTheMenuCloses)
{
    const auto& popup = GetParam();
    const auto menu = openPopup(*popup.opener);
    ASSERT_FALSE(menu.isEmpty());
    switch (popup.closing)
    {
    case Closing::escape:
        ASSERT_TRUE(input->press(Key::escape));
        ASSERT_TRUE(waitForNoPopup());
        break;
    case Closing::keys:
        ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::down, 1));
        break;
    case Closing::click:
        // The last entry: the preset menu's Open user folder, which starts the stand-in opener.
        ASSERT_NO_FATAL_FAILURE(chooseWithTheMouse(menu, 0));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(expectTypingWorks());
}

INSTANTIATE_TEST_SUITE_P(
    EditorEveryMenu, EditorKeyboardAfterMenus,
    ::testing::Values(PopupCase{"TimingEscape", &canvas::timingButton, Closing::escape},
                      PopupCase{"TimingKeys", &canvas::timingButton, Closing::keys},
                      PopupCase{"TimingClick", &canvas::timingButton, Closing::click},
                      PopupCase{"FilterEscape", &canvas::filterSelector, Closing::escape},
                      PopupCase{"FilterKeys", &canvas::filterSelector, Closing::keys},
                      PopupCase{"FilterClick", &canvas::filterSelector, Closing::click},
                      PopupCase{"CharacterEscape", &canvas::characterSelector, Closing::escape},
                      PopupCase{"CharacterKeys", &canvas::characterSelector, Closing::keys},
                      PopupCase{"CharacterClick", &canvas::characterSelector, Closing::click},
                      PopupCase{"PresetsEscape", &canvas::presetMenu, Closing::escape},
                      PopupCase{"PresetsKeys", &canvas::presetMenu, Closing::keys},
                      PopupCase{"PresetsClick", &canvas::presetMenu, Closing::click}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EditorKeyboard, TypingWorksAfterTheImportDialogIsCancelled)
{
    const auto menu = openPopup(canvas::presetMenu);
    ASSERT_FALSE(menu.isEmpty());
    // The stand-in dialog answers with no file, as Cancel does.
    ASSERT_NO_FATAL_FAILURE(chooseWithTheMouse(menu, 1));
    ASSERT_TRUE(waitFor([this] { return home.fileDialogsAnswered() == 1; })) << "no dialog";
    ASSERT_NO_FATAL_FAILURE(expectTypingWorks());
}

TEST_F(EditorKeyboard, TypingWorksAfterAWarningBoxIsDismissed)
{
    const auto garbage = home.folder().getChildFile("garbage.lumetto");
    ASSERT_TRUE(garbage.replaceWithText("not a preset"));
    home.answerFileDialogsWith(garbage);
    const auto menu = openPopup(canvas::presetMenu);
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_TRUE(clickMenuEntry(entryFromBottom(menu, 1)));
    ASSERT_TRUE(waitForBoxAfter(menu)) << "no warning box";
    saveArtefact("keyboard-warning-box");
    // Return answers the box with its only button.
    ASSERT_TRUE(input->press(Key::returnKey));
    ASSERT_TRUE(waitForNoPopup()) << "the warning box stayed open";
    ASSERT_NO_FATAL_FAILURE(expectTypingWorks());
}

struct SaveCase
{
    int width;
    bool clickIntoField;
};

class EditorSavePanelKeyboard : public EditorKeyboard, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(EditorSavePanelKeyboard, APresetChosenFromTheMenuIsSavedUnderTheTypedName)
{
    const auto [width, clickIntoField] = GetParam();
    ASSERT_TRUE(editor->resizeToWidth(width));
    ASSERT_EQ(editor->size().getWidth(), width);
    ASSERT_NO_FATAL_FAILURE(setFromHost("attack_ms", "31"));

    ASSERT_NO_FATAL_FAILURE(openSavePanelWithTheMouse());
    const auto typed = (clickIntoField ? " clicked at " : "Typed at ") + juce::String(width);
    if (clickIntoField)
    {
        ASSERT_TRUE(input->click(nameFieldEnd));
    }
    ASSERT_TRUE(input->type(typed));
    saveArtefact("save-panel-" + juce::String(width) + (clickIntoField ? "-clicked" : "-at-once"));
    ASSERT_TRUE(input->press(Key::returnKey));

    // The proposal is selected when the field takes the focus, so typing at once replaces it. A
    // click into a field that already has the focus puts the caret at the end instead, where the
    // typing goes; with a window manager the click may be what gives the field the focus.
    ASSERT_TRUE(waitFor([&] { return userPresetFolder().getNumberOfChildFiles(juce::File::findFiles) > 0; }))
        << "nothing saved";
    const auto files = userPresetFolder().findChildFiles(juce::File::findFiles, false);
    ASSERT_EQ(files.size(), 1);
    const auto& saved = files.getFirst();
    const auto name = saved.getFileNameWithoutExtension();
    EXPECT_TRUE(clickIntoField ? (name == "My preset" + typed || name == typed.trim()) : name == typed)
        << name;
    juce::MemoryBlock contents;
    ASSERT_TRUE(saved.loadFileAsData(contents));
    const auto state = host::stripJuceTrailer(plugin->getComponentState());
    ASSERT_TRUE(state);
    EXPECT_TRUE(contents == *state) << "the file does not hold the instance's state";

    // The menu opens at the entry it ticks. One step down from there is "Save preset...", the
    // first action, only if that entry is the last preset listed: the new one, the only file in
    // the folder. Choosing it opens the panel a second time, which takes a name again.
    const auto menu = openPopup(canvas::presetMenu);
    ASSERT_FALSE(menu.isEmpty());
    saveArtefact("save-panel-" + juce::String(width) + "-menu-after");
    ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::down, 1));
    ASSERT_TRUE(input->type("Second"));
    ASSERT_TRUE(input->press(Key::returnKey));
    EXPECT_TRUE(waitFor([&] { return userPresetFolder().getChildFile("Second.lumetto").existsAsFile(); }))
        << "the ticked entry is not the last preset, or the panel took no name the second time";
}

INSTANTIATE_TEST_SUITE_P(EditorSmallAndLarge, EditorSavePanelKeyboard,
                         ::testing::Values(SaveCase{760, false}, SaveCase{760, true}, SaveCase{1520, false},
                                           SaveCase{1520, true}),
                         [](const auto& testCase)
                         {
                             return std::to_string(testCase.param.width) +
                                    (testCase.param.clickIntoField ? "ClickedIntoTheField" : "TypedAtOnce");
                         });
} // namespace
} // namespace e2e
