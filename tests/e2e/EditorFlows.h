#pragma once

#include "HostState.h"
#include "HostedEditor.h"
#include "HostedLumetto.h"
#include "InputDriver.h"
#include "MessagePump.h"
#include "TemporaryHome.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The fixture of the editor's flows driven as a person drives them: the X server clicks and types
// into the window of the built bundle (host::InputDriver), and the checks read what the host sees.
// Every picture of the way lands in the build tree's artefacts/e2e folder, named flow-*.png.
namespace e2e
{
using host::Key;
using Point = juce::Point<float>;

// Generous: a slow or busy machine only makes the flows slower.
constexpr int timeoutMs = 30000;

// Where the controls lie on the editor's 1200 x 750 design canvas.
namespace canvas
{
using Area = juce::Rectangle<float>;
inline const Area presetMenu{419, 28, 245, 43};
inline const Area previousPreset{664, 28, 34, 43};
inline const Area nextPreset{698, 28, 34, 43};
inline const Area randomize{748, 33, 39, 34};
inline const Area manualLink{908, 32, 128, 33};
inline const Area timingButton{48, 660, 144, 37};
inline const Area filterSelector{820, 537, 157, 37};
inline const Area characterSelector{1015, 537, 145, 37};
inline const Area buildPower{967, 438, 44, 24};
// On the dials, above their names and values. Taps a few pixels apart are not double clicks.
constexpr Point depthDial{730.0f, 440.0f};
constexpr Point rateDial{147.0f, 430.0f};
constexpr Point nextTo(Point p)
{
    return p.translated(16.0f, 0.0f);
}
// Bare backplate, left of the Rate knob.
constexpr Point blankSpot{20.0f, 450.0f};
} // namespace canvas

// The value boxes on the design canvas: the four pulse-shape knobs' boxes sit 154 pixels below
// their knobs' tops, Drive's 131, Output's 93 and Rate's 188.
namespace valueBoxes
{
using Area = juce::Rectangle<float>;
inline const Area attack{277, 543, 124, 22};
inline const Area release{407, 543, 124, 22};
inline const Area length{537, 543, 124, 22};
inline const Area depth{668, 543, 124, 22};
inline const Area drive{1035, 467, 117, 22};
inline const Area output{1020, 713, 111, 22};
inline const Area rate{45, 527, 204, 22};
} // namespace valueBoxes

// The size of the manual call-out's button, and where JUCE's call-out puts it for the manual
// link on the canvas: JUCE's own placement, computed here on a canvas of the same size.
constexpr int calloutButtonWidth = 132;
constexpr int calloutButtonHeight = 30;

inline Point calloutButtonCentre()
{
    juce::Component canvasArea;
    canvasArea.setSize(1200, 750);
    juce::Component button;
    button.setSize(calloutButtonWidth, calloutButtonHeight);
    const juce::CallOutBox box(button, canvas::manualLink.toNearestInt(), &canvasArea);
    return canvasArea.getLocalArea(&button, button.getLocalBounds()).getCentre().toFloat();
}

inline juce::File sourceFile(const juce::String& relativePath)
{
    return juce::File(LUMETTO_SOURCE_DIR).getChildFile(relativePath);
}

inline std::vector<float> valuesOf(host::HostedPlugin& plugin)
{
    std::vector<float> values;
    for (const auto* parameter : plugin.instance().getParameters())
        values.push_back(parameter->getValue());
    return values;
}

inline bool sameValues(const std::vector<float>& a, const std::vector<float>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](float x, float y) { return std::abs(x - y) < 1e-6f; });
}

inline juce::String describe(host::HostedPlugin& plugin)
{
    juce::StringArray lines;
    for (const auto* parameter : plugin.instance().getParameters())
        lines.add(parameter->getName(64) + " = " + parameter->getCurrentValueAsText());
    return lines.joinIntoString(", ");
}

// A text field of the host's own, in a window of its own beside the editor's.
class HostTextField
{
public:
    HostTextField()
    {
        field.setSize(320, 40);
        field.setTopLeftPosition(40, 1000);
        field.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        field.setVisible(true);
    }

    ~HostTextField() { field.removeFromDesktop(); }

    HostTextField(const HostTextField&) = delete;
    HostTextField& operator=(const HostTextField&) = delete;

    juce::Point<int> centreOnScreen() const { return field.getScreenBounds().getCentre(); }
    juce::String text() const { return field.getText(); }
    const juce::Component& window() const { return field; }

private:
    juce::TextEditor field;
};

class EditorFlows : public HostedLumetto
{
protected:
    void SetUp() override
    {
        HostedLumetto::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openEditor());
        ASSERT_TRUE(input->isAvailable()) << "the display has no XTest extension";
    }

    // Closes the editor's window, if one is open, and opens a new editor on the same instance, as
    // a host does.
    void openEditor()
    {
        input.reset();
        editor.reset();
        auto [opened, error] = host::HostedEditor::open(plugin->instance());
        ASSERT_NE(opened, nullptr) << error;
        editor = std::move(opened);
        input = std::make_unique<host::InputDriver>(*editor);
    }

    void TearDown() override
    {
        if (editor == nullptr || input == nullptr)
            return;
        // A popup left open by a failed check would show in the next test's pictures.
        for (int attempt = 0; attempt < 3 && !editor->popupWindows().empty(); ++attempt)
        {
            input->press(Key::escape);
            display::pumpUntil([this] { return editor->popupWindows().empty(); }, 1000);
        }
    }

    bool waitFor(const std::function<bool()>& condition) { return display::pumpUntil(condition, timeoutMs); }

    // A message or question box that opened once the menu it came from had closed.
    bool waitForBoxAfter(const std::optional<juce::Rectangle<int>>& menu)
    {
        return waitFor(
            [&]
            {
                const auto popups = editor->popupWindows();
                return popups.size() == 1 && (!menu || popups.front() != *menu);
            });
    }

    // The popup's screen bounds once one shows.
    std::optional<juce::Rectangle<int>> waitForPopup()
    {
        if (!waitFor([this] { return !editor->popupWindows().empty(); }))
            return std::nullopt;
        return editor->popupWindows().front();
    }

    // A menu opens just below or above the control it belongs to, overlapping it sideways.
    void expectBeside(const juce::Rectangle<int>& popup, const canvas::Area& control) const
    {
        const auto topLeft = input->screenPointFor(control.getTopLeft());
        const auto bottomRight = input->screenPointFor(control.getBottomRight());
        const auto onScreen = juce::Rectangle<int>(topLeft, bottomRight);
        constexpr int slack = 12;
        EXPECT_TRUE(popup.getX() < onScreen.getRight() && popup.getRight() > onScreen.getX())
            << popup.toString() << " is not above or below " << onScreen.toString();
        EXPECT_TRUE(std::abs(popup.getY() - onScreen.getBottom()) <= slack ||
                    std::abs(popup.getBottom() - onScreen.getY()) <= slack)
            << popup.toString() << " does not touch " << onScreen.toString();
    }

    bool waitForNoPopup()
    {
        return waitFor([this] { return editor->popupWindows().empty(); });
    }

    // Clicks an entry of a menu that has opened. A menu takes no click in its first quarter of a
    // second, which no hand is quick enough to notice.
    bool clickMenuEntry(juce::Point<int> entryOnScreen)
    {
        constexpr int menuIgnoresClicksMs = 300;
        display::pumpMessagesFor(menuIgnoresClicksMs);
        return input->clickOnScreen(entryOnScreen);
    }

    void saveArtefact(const juce::String& name)
    {
        const auto picture = editor->captureWithPopupsWhenSettled();
        ASSERT_TRUE(picture.isValid()) << name << ": the screen did not settle";
        const auto file =
            juce::File(LUMETTO_ARTEFACT_DIR).getChildFile("e2e").getChildFile("flow-" + name + ".png");
        EXPECT_TRUE(host::writePng(picture, file)) << file.getFullPathName();
    }

    // The choice a stepped parameter stands at, counted from 0.
    int choiceOf(std::string_view identifier) const
    {
        const auto& stepped = parameter(identifier);
        return juce::roundToInt(stepped.getValue() * static_cast<float>(stepped.getNumSteps() - 1));
    }

    // Sets a value as the host does, and waits until the editor shows it: only then has the
    // plug-in itself taken it.
    void setFromHost(std::string_view identifier, const juce::String& plainValue)
    {
        const auto before = editor->captureWhenSettled();
        ASSERT_TRUE(plugin->setParameter(identifier, plainValue)) << identifier;
        ASSERT_TRUE(waitFor([&] { return !host::samePixels(editor->capture(), before); }))
            << "the editor did not show " << identifier << " = " << plainValue;
    }

    // The value box as the screen shows it now.
    juce::Image pictureOfBox(const valueBoxes::Area& box) const
    {
        const auto scale = static_cast<float>(editor->size().getWidth()) / host::InputDriver::designWidth;
        return editor->capture((box * scale).toNearestInt());
    }

    // Clicks the value box and waits until it shows open for typing, as a person waits to see it.
    void openValueBox(const valueBoxes::Area& box)
    {
        const auto closed = pictureOfBox(box);
        ASSERT_TRUE(input->click(box.getCentre()));
        ASSERT_TRUE(waitFor([&] { return !host::samePixels(pictureOfBox(box), closed); }))
            << "the box at " << box.toString() << " does not show open";
    }

    // Whether the parameter holds the value that `text`, typed into its box, stands for.
    static bool holdsValueTypedAs(const juce::AudioProcessorParameter& target, const juce::String& text)
    {
        return std::abs(target.getValue() - target.getValueForText(text)) < 1e-5f;
    }

    // Clicks the value box, types `text` and closes the box with `closing`: Return and Tab take
    // the text, Escape throws it away. Waits until the host sees the value that should result.
    void editValueBox(const valueBoxes::Area& box, std::string_view identifier, const juce::String& text,
                      Key closing = Key::returnKey)
    {
        auto& target = parameter(identifier);
        const auto before = target.getValue();
        const auto typed = target.getValueForText(text);
        ASSERT_FALSE(juce::approximatelyEqual(before, typed)) << "typing " << text << " would change nothing";

        ASSERT_NO_FATAL_FAILURE(openValueBox(box));
        ASSERT_TRUE(input->type(text));
        ASSERT_TRUE(input->press(closing));
        const auto expected = closing == Key::escape ? before : typed;
        EXPECT_TRUE(waitFor([&] { return std::abs(target.getValue() - expected) < 1e-5f; }))
            << identifier << " is " << target.getCurrentValueAsText() << " after typing " << text;
    }

    void pressRepeatedly(Key key, int times)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(input->press(key));
    }

    // Keys to a popup menu go to the editor's window, which hands them on to the menu.
    void choosePopupEntryWithKeys(Key direction, int steps)
    {
        ASSERT_NO_FATAL_FAILURE(pressRepeatedly(direction, steps));
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForNoPopup()) << "the popup stayed open";
    }

    std::unique_ptr<host::HostedPlugin> instanceWithPreset(const juce::String& name)
    {
        juce::MemoryBlock preset;
        if (!sourceFile("resources/presets/" + name + ".lumetto").loadFileAsData(preset))
            return nullptr;
        auto reference = loadLumetto();
        if (reference != nullptr)
            reference->loadStateOrPreset(preset);
        return reference;
    }

    juce::File userPresetFolder() const
    {
        return home.folder().getChildFile(".config/Tessivar/Lumetto/Presets/User");
    }

    TemporaryHome home;
    std::unique_ptr<host::HostedEditor> editor;
    std::unique_ptr<host::InputDriver> input;
};
} // namespace e2e
