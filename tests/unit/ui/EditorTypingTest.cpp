#include "EditorFixture.h"
#include "MessagePump.h"
#include "PresetLibrary.h"
#include "PresetSavePanel.h"

#include <array>
#include <optional>

// Typing values without the mouse: Tab takes the value typed into a knob's box and opens the next
// knob's box, Shift+Tab the previous one's, round the window; a character that begins a value,
// typed on a knob that has the keyboard, opens that knob's box with the character in it.
namespace
{
class EditorTyping : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        showInWindow();
        ASSERT_TRUE(display::pumpUntil([this] { return editor->isShowing(); }, 5000));
    }

    // A key as the window system hands it to the window: to the component with the keyboard.
    void press(const juce::KeyPress& key) { editor->getPeer()->handleKeyPress(key); }

    static juce::Label* valueBoxOf(ui::Knob& knob)
    {
        for (auto* child : knob.slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*>(child))
                return box;
        return nullptr;
    }

    // The knob whose value box is open, if one is.
    std::optional<juce::String> knobBeingTyped()
    {
        for (const auto* name : knobNames)
            if (auto* box = valueBoxOf(knob(name)); box != nullptr && box->isBeingEdited())
                return juce::String(name);
        return std::nullopt;
    }

    juce::TextEditor* openField()
    {
        return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
    }

    static constexpr std::array<const char*, 8> knobNames{"Rate",  "Attack", "Release", "Length",
                                                          "Depth", "Build",  "Drive",   "Output"};
};

TEST_F(EditorTyping, TabWalksTheValueBoxesRoundTheWindowAndShiftTabWalksBack)
{
    knob("Rate").slider.showTextBox();
    for (size_t i = 1; i <= knobNames.size(); ++i)
    {
        press(juce::KeyPress(juce::KeyPress::tabKey));
        EXPECT_EQ(knobBeingTyped(), juce::String(knobNames[i % knobNames.size()])) << "Tab number " << i;
        ASSERT_NE(openField(), nullptr);
        // The box's whole text is selected, so that typing replaces it.
        EXPECT_EQ(openField()->getHighlightedText(), openField()->getText());
    }
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    press(shiftTab);
    EXPECT_EQ(knobBeingTyped(), juce::String("Output"));
    press(shiftTab);
    EXPECT_EQ(knobBeingTyped(), juce::String("Drive"));
}

TEST_F(EditorTyping, TabTakesWhatWasTypedAndOnlyThat)
{
    listenAsHost();
    knob("Attack").slider.showTextBox();
    openField()->insertTextAtCaret("12");
    // Through the next boxes without typing: nothing changes there.
    for (int i = 0; i < 3; ++i)
        press(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(knobBeingTyped(), juce::String("Depth"));
    EXPECT_FLOAT_EQ(plain(ParameterIds::attackMs), 12.0f);
    std::vector<juce::String> written;
    for (const auto& [parameter, inGesture] : host.valueChanges())
        written.push_back(parameter);
    EXPECT_EQ(written, std::vector<juce::String>{ParameterIds::attackMs});
}

TEST_F(EditorTyping, ACharacterThatBeginsAValueOpensTheKnobsBoxWithIt)
{
    struct Case
    {
        juce::KeyPress key;
        const char* opensWith; // nullptr: the box stays shut
    };
    const Case cases[] = {
        {juce::KeyPress('4', {}, '4'), "4"},
        {juce::KeyPress('-', {}, '-'), "-"},
        {juce::KeyPress('.', {}, '.'), "."},
        {juce::KeyPress('4', juce::ModifierKeys::ctrlModifier, '4'), nullptr},
        {juce::KeyPress('x', {}, 'x'), nullptr},
    };
    auto& length = knob("Length");
    for (const auto& [key, opensWith] : cases)
    {
        length.slider.hideTextBox(true);
        length.slider.grabKeyboardFocus();
        press(key);
        if (opensWith == nullptr)
        {
            EXPECT_EQ(knobBeingTyped(), std::nullopt) << key.getTextDescription();
            continue;
        }
        ASSERT_EQ(knobBeingTyped(), juce::String("Length")) << key.getTextDescription();
        EXPECT_EQ(openField()->getText(), opensWith);
    }
}

TEST_F(EditorTyping, KeysAFieldHasNoUseForStayWithTheEditor)
{
    const juce::KeyPress unused[] = {juce::KeyPress(juce::KeyPress::F5Key),
                                     juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0)};
    knob("Depth").slider.showTextBox();
    for (const auto& key : unused)
    {
        EXPECT_TRUE(editor->keyPressed(key)) << key.getTextDescription();
        EXPECT_EQ(knobBeingTyped(), juce::String("Depth"));
    }

    knob("Depth").slider.hideTextBox(true);
    choose(ui::savePresetItemId);
    auto* panel = findControl<ui::PresetSavePanel>(editor->getContent(), "Save preset dialog");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(openField(), &panel->getNameField());
    for (const auto& key : unused)
        EXPECT_TRUE(editor->keyPressed(key)) << key.getTextDescription();
    EXPECT_EQ(openField(), &panel->getNameField());
}
} // namespace
