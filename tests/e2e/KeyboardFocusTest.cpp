#include "EditorFlows.h"

#include <string_view>

// Keys go where the user clicked last: into the value box just opened, to the knob whose dial was
// just clicked, into the host's own window once it is clicked; and keys the editor has no use for
// reach the host. With a window manager the window's focus events arrive after the click has been
// handled, which is where keys went astray, so these flows run with one as well as without.
namespace e2e
{
namespace
{
// On the dials of the knobs that have no tap, above their names.
constexpr Point attackDial{339.0f, 440.0f};
constexpr Point lengthDial{599.0f, 440.0f};
constexpr Point outputDial{1075.0f, 660.0f};

struct ValueBoxCase
{
    const char* name;
    Key closing;

    friend void PrintTo(const ValueBoxCase& valueBox, std::ostream* out) { *out << valueBox.name; }
};

class EditorKeyboardFocus : public EditorFlows
{
};

class EditorKeyboardSameValueBox : public EditorKeyboardFocus,
                                   public ::testing::WithParamInterface<ValueBoxCase>
{
};

TEST_P(EditorKeyboardSameValueBox, TakesTypingThreeTimesInARow)
{
    const auto closing = GetParam().closing;
    for (const auto* text : {"31", "52", "73"})
        ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::depth, "depth_pct", text, closing));
    // Whatever closed the box before, the next edit of it takes its text.
    ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::depth, "depth_pct", "44", Key::returnKey));
    saveArtefact(juce::String("same-box-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(EditorKeyboardClosings, EditorKeyboardSameValueBox,
                         ::testing::Values(ValueBoxCase{"Return", Key::returnKey},
                                           ValueBoxCase{"Escape", Key::escape},
                                           ValueBoxCase{"Tab", Key::tab}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct ArrowCase
{
    const char* name;
    const canvas::Area* editedBox;
    const char* editedIdentifier;
    const char* typed;
    Point clickedDial;
    const char* clickedIdentifier;

    friend void PrintTo(const ArrowCase& arrows, std::ostream* out) { *out << arrows.name; }
};

class EditorKeyboardArrows : public EditorKeyboardFocus, public ::testing::WithParamInterface<ArrowCase>
{
};

TEST_P(EditorKeyboardArrows, MoveTheKnobWhoseDialWasClickedLast)
{
    const auto& arrows = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        editValueBox(*arrows.editedBox, arrows.editedIdentifier, arrows.typed, Key::returnKey));
    auto& edited = parameter(arrows.editedIdentifier);
    auto& clicked = parameter(arrows.clickedIdentifier);
    const auto editedBefore = edited.getValue();
    const auto clickedBefore = clicked.getValue();

    ASSERT_TRUE(input->click(arrows.clickedDial));
    ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::up, 3));

    EXPECT_TRUE(waitFor([&] { return clicked.getValue() > clickedBefore; }))
        << arrows.clickedIdentifier << " stayed at " << clicked.getCurrentValueAsText();
    EXPECT_EQ(edited.getValue(), editedBefore)
        << arrows.editedIdentifier << " moved to " << edited.getCurrentValueAsText();
}

INSTANTIATE_TEST_SUITE_P(EditorKeyboardDials, EditorKeyboardArrows,
                         ::testing::Values(ArrowCase{"DepthTypedThenLengthClicked", &valueBoxes::depth,
                                                     "depth_pct", "70", lengthDial, "length_pct"},
                                           ArrowCase{"LengthTypedThenAttackClicked", &valueBoxes::length,
                                                     "length_pct", "40", attackDial, "attack_ms"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EditorKeyboardFocus, KeysTheEditorHasNoUseForReachTheHost)
{
    ASSERT_TRUE(input->click(attackDial));
    const auto attack = parameter("attack_ms").getValue();
    ASSERT_TRUE(input->type(" x"));
    const auto& received = editor->keysTheHostReceived();
    EXPECT_TRUE(waitFor([&] { return received.size() == 2; })) << received.size() << " keys reached the host";
    // The host hands the x back, as Ardour does with keys it has no binding for: it must not come
    // round again.
    display::pumpMessagesFor(500);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].isKeyCode(juce::KeyPress::spaceKey)) << received[0].getTextDescription();
    EXPECT_EQ(received[1].getTextCharacter(), 'x') << received[1].getTextDescription();
    EXPECT_EQ(parameter("attack_ms").getValue(), attack);

    // Keys a value box takes stay in it, and arrows on a knob stay with the knob: after them the
    // host's next key is the next one the editor has no use for.
    ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::release, "release_ms", "77"));
    ASSERT_TRUE(input->click(attackDial));
    ASSERT_TRUE(input->press(Key::up));
    EXPECT_TRUE(waitFor([&] { return parameter("attack_ms").getValue() > attack; }))
        << "Up did not reach Attack";
    ASSERT_TRUE(input->type("y"));
    EXPECT_TRUE(waitFor([&] { return received.size() == 3; })) << received.size() << " keys reached the host";
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].getTextCharacter(), 'y') << received[2].getTextDescription();
}

TEST_F(EditorKeyboardFocus, AnOpenValueBoxKeepsEveryKeyFromTheHost)
{
    // Keys the box has no use for, typed between the digits: a host's shortcuts (Ardour quits on
    // Ctrl+Q) must not fire while a value is being typed.
    ASSERT_TRUE(input->click(valueBoxes::depth.getCentre()));
    ASSERT_TRUE(input->type("3"));
    ASSERT_TRUE(input->press(Key::f5));
    ASSERT_TRUE(input->press('s', host::Held::control));
    ASSERT_TRUE(input->type("6"));
    ASSERT_TRUE(input->press(Key::returnKey));

    auto& depth = parameter("depth_pct");
    EXPECT_TRUE(waitFor([&] { return holdsValueTypedAs(depth, "36"); }))
        << "Depth is " << depth.getCurrentValueAsText();
    EXPECT_TRUE(editor->keysTheHostReceived().empty())
        << editor->keysTheHostReceived().front().getTextDescription() << " reached the host";
}

struct TabCase
{
    const char* name;
    host::Held held;
    int msBetweenKeys;
    const char* nextIdentifier;

    friend void PrintTo(const TabCase& tab, std::ostream* out) { *out << tab.name; }
};

class EditorKeyboardTabbing : public EditorKeyboardFocus, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(EditorKeyboardTabbing, TakesTheTypedValueAndTypingGoesOnInTheNextBox)
{
    const auto& tab = GetParam();
    auto& release = parameter("release_ms");
    auto& next = parameter(tab.nextIdentifier);

    ASSERT_TRUE(input->click(valueBoxes::release.getCentre()));
    ASSERT_TRUE(input->type("77", tab.msBetweenKeys));
    ASSERT_TRUE(input->press(Key::tab, tab.held));
    saveArtefact(juce::String("tab-") + tab.name);
    // The next box opens with its value selected: what is typed replaces it.
    ASSERT_TRUE(input->type("47", tab.msBetweenKeys));
    ASSERT_TRUE(input->press(Key::returnKey));

    EXPECT_TRUE(waitFor([&] { return holdsValueTypedAs(release, "77") && holdsValueTypedAs(next, "47"); }))
        << "Release is " << release.getCurrentValueAsText() << ", " << tab.nextIdentifier << " is "
        << next.getCurrentValueAsText();
    EXPECT_TRUE(editor->keysTheHostReceived().empty())
        << editor->keysTheHostReceived().front().getTextDescription() << " reached the host";
}

INSTANTIATE_TEST_SUITE_P(EditorKeyboardTabs, EditorKeyboardTabbing,
                         ::testing::Values(TabCase{"TabQuickly", host::Held::nothing, 40, "length_pct"},
                                           TabCase{"TabSlowly", host::Held::nothing, 150, "length_pct"},
                                           TabCase{"ShiftTabQuickly", host::Held::shift, 40, "attack_ms"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct DialTypingCase
{
    const char* name;
    Point dial;
    const char* typed;
    const char* identifier;

    friend void PrintTo(const DialTypingCase& typing, std::ostream* out) { *out << typing.name; }
};

class EditorKeyboardDialTyping : public EditorKeyboardFocus,
                                 public ::testing::WithParamInterface<DialTypingCase>
{
};

TEST_P(EditorKeyboardDialTyping, ACharacterThatBeginsAValueOpensTheClickedKnobsBox)
{
    const auto& typing = GetParam();
    auto& target = parameter(typing.identifier);
    ASSERT_TRUE(input->click(typing.dial));
    ASSERT_TRUE(input->type(typing.typed));
    ASSERT_TRUE(input->press(Key::returnKey));

    EXPECT_TRUE(waitFor([&] { return holdsValueTypedAs(target, typing.typed); }))
        << typing.identifier << " is " << target.getCurrentValueAsText() << " after typing " << typing.typed;
    EXPECT_TRUE(editor->keysTheHostReceived().empty())
        << editor->keysTheHostReceived().front().getTextDescription() << " reached the host";
}

INSTANTIATE_TEST_SUITE_P(EditorKeyboardDials, EditorKeyboardDialTyping,
                         ::testing::Values(DialTypingCase{"Digit", lengthDial, "42", "length_pct"},
                                           DialTypingCase{"Minus", outputDial, "-6", "output_db"},
                                           DialTypingCase{"Point", attackDial, ".5", "attack_ms"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EditorKeyboardFocus, KeysTypedIntoTheHostsOwnWindowStayThere)
{
    const HostTextField hostField;
    ASSERT_TRUE(waitFor([&] { return editor->popupWindows().size() == 1; }))
        << "the host's window did not show";
    const auto before = valuesOf(*plugin);

    ASSERT_TRUE(input->clickOnScreen(hostField.centreOnScreen()));
    ASSERT_TRUE(input->type("12"));
    EXPECT_TRUE(waitFor([&] { return hostField.text() == "12"; }))
        << "the host's field holds " << hostField.text();
    EXPECT_TRUE(sameValues(valuesOf(*plugin), before)) << describe(*plugin);

    ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::depth, "depth_pct", "45", Key::returnKey));
    EXPECT_EQ(hostField.text(), "12");

    // A click in the host's window takes the keys back from the editor. Beside the first one, so
    // that the field cannot take the two for a double click, which would select the text typed.
    ASSERT_TRUE(input->clickOnScreen(hostField.centreOnScreen().translated(40, 0)));
    ASSERT_TRUE(input->type("3"));
    EXPECT_TRUE(waitFor([&] { return hostField.text() == "123"; }))
        << "the host's field holds " << hostField.text();
    EXPECT_NEAR(parameter("depth_pct").getValue(), parameter("depth_pct").getValueForText("45"), 1e-5f);
}
} // namespace
} // namespace e2e
