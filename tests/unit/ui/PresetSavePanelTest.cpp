/*
 * Drives PresetSavePanel through the JUCE message queue without a modal loop. OpenPanel sets the
 * panel up as its owner would, shown and modal with a recording save callback. Tests type into the
 * name field, submit by button, key or submit(), then read back the message, the saved names and
 * the dismissal. The text goes to onSave as typed, and the panel closes only when that returns
 * true. A blank or unusable name or a failed save keeps it open with a message.
 */
#include "PresetSavePanel.h"
#include "Artefacts.h"
#include "Style.h"

#include <gtest/gtest.h>

namespace juce::detail
{
// JUCE's own message dispatch on Linux; the tests run the queue without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
const juce::String emptyNameMessage = "Enter a name for your preset.";
const juce::String failureMessage = "Couldn't save. Check your user folder permissions.";

// Dispatches until the system queue reports nothing pending, so clicks, Return from the field and
// modal callbacks have run before the test checks them.
void dispatchPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// Searches direct children only and matches buttons by their text.
juce::Component* child(juce::Component& parent, const juce::String& text)
{
    for (auto* c : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(c);
            button != nullptr && button->getButtonText() == text)
            return c;
    return nullptr;
}

juce::Button& button(ui::PresetSavePanel& panel, const juce::String& text)
{
    auto* found = dynamic_cast<juce::Button*>(child(panel, text));
    EXPECT_NE(found, nullptr) << text;
    return *found;
}

// A panel as its owner sets it up: shown, modal, with a save callback that records its calls.
struct OpenPanel
{
    ui::Style style;
    ui::PresetSavePanel panel{style, "My preset"};
    juce::StringArray savedNames;
    bool saveSucceeds = true;
    int dismissals = 0;
    int dismissalResult = -1;

    // The panel enters the modal state without taking focus and without being deleted on exit. The
    // callback records how many times the modal state ended and with what result.
    OpenPanel()
    {
        panel.onSave = [this](const juce::String& name)
        {
            savedNames.add(name);
            return saveSucceeds;
        };
        panel.enterModalState(false,
                              juce::ModalCallbackFunction::create(
                                  [this](int result)
                                  {
                                      ++dismissals;
                                      dismissalResult = result;
                                  }),
                              false);
    }
    // Ends a still-open modal state and drains the queue, so the dismissal callback, which
    // captures this, runs while the members it writes still exist.
    ~OpenPanel()
    {
        if (panel.isCurrentlyModal(false))
            panel.exitModalState(0);
        dispatchPendingMessages();
    }

    bool isOpen() const { return panel.isVisible() && panel.isCurrentlyModal(false); }
    // setText with false sends no change notification; only the field's text changes.
    void type(const juce::String& text) { panel.getNameField().setText(text, false); }
};

juce::Image render(ui::PresetSavePanel& panel, float scale)
{
    // 1200 by 750 is the panel's own size multiplied by scale, and the transform draws the
    // unscaled panel into it.
    juce::Image image(juce::Image::ARGB, juce::roundToInt(1200 * scale), juce::roundToInt(750 * scale), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff3a4148)); // something for the veil to darken
    g.addTransform(juce::AffineTransform::scale(scale));
    panel.paintEntireComponent(g, true);
    return image;
}

// How many pixels of the message line are close to the message colour.
int messageColouredPixels(const juce::Image& image)
{
    const juce::Colour messageColour(0xffffadac);
    int count = 0;
    // Columns 294 to 665 span the name field, and rows 231 to 250 lie between the field's bottom
    // at 225 and the buttons' top at 259. A pixel counts when its summed channel difference is
    // under 40.
    for (int y = 231; y < 251; ++y)
        for (int x = 294; x < 666; ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            const int distance = std::abs(pixel.getRed() - messageColour.getRed()) +
                                 std::abs(pixel.getGreen() - messageColour.getGreen()) +
                                 std::abs(pixel.getBlue() - messageColour.getBlue());
            count += distance < 40 ? 1 : 0;
        }
    return count;
}
} // namespace

TEST(PresetSavePanel, IsBuiltOverTheWholeCanvas)
{
    ui::Style style;
    ui::PresetSavePanel panel(style, "Proposed");
    EXPECT_EQ(panel.getName(), "Save preset dialog");
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1200, 750));
    EXPECT_EQ(&panel.getLookAndFeel(), &style);
    EXPECT_FALSE(panel.isCurrentlyModal(false));
    EXPECT_FALSE(panel.onSave);

    auto& field = panel.getNameField();
    EXPECT_EQ(panel.getChildren().size(), 3);
    EXPECT_EQ(panel.getChildren()[0], &field);
    EXPECT_EQ(field.getName(), "Preset name");
    EXPECT_EQ(field.getText(), "Proposed");
    EXPECT_EQ(field.getBounds(), juce::Rectangle<int>(294, 185, 372, 40));
    EXPECT_EQ(field.getLeftIndent(), 12);
    EXPECT_EQ(field.getTopIndent(), 10);
    EXPECT_EQ(field.findColour(juce::TextEditor::outlineColourId).getARGB(), 0xff3b526d);
    EXPECT_FLOAT_EQ(field.getFont().getHeight(), style.displayFont(16.0f).getHeight());

    auto& save = button(panel, "Save");
    auto& cancel = button(panel, "Cancel");
    // Save's right edge at 666 lines up with the field's (294 + 372), and Cancel ends at 556, ten
    // pixels to its left. Only Save has its toggle state on.
    EXPECT_EQ(save.getBounds(), juce::Rectangle<int>(566, 259, 100, 32));
    EXPECT_EQ(cancel.getBounds(), juce::Rectangle<int>(456, 259, 100, 32));
    EXPECT_TRUE(save.getToggleState());
    EXPECT_FALSE(cancel.getToggleState());
    EXPECT_TRUE(save.isVisible() && cancel.isVisible() && field.isVisible());
}

TEST(PresetSavePanel, TakingTheFocusSelectsTheWholeProposal)
{
    ui::Style style;
    ui::PresetSavePanel panel(style, "My preset");
    auto& field = panel.getNameField();
    field.focusGained(juce::Component::focusChangedDirectly);
    // The range 0 to 9 covers all of My preset.
    EXPECT_EQ(field.getHighlightedRegion(), juce::Range<int>(0, 9));
}

TEST(PresetSavePanel, ABlankNameAsksForOneWithoutSaving)
{
    // Blanks of any kind count as empty: nothing is saved and the panel stays open.
    for (const auto* blank : {"", "   ", "\t \n"})
    {
        OpenPanel open;
        open.type(blank);
        open.panel.submit();
        EXPECT_TRUE(open.savedNames.isEmpty()) << blank;
        EXPECT_EQ(open.panel.getMessage(), emptyNameMessage);
        EXPECT_TRUE(open.isOpen());
    }
}

TEST(PresetSavePanel, ANameItsOwnerCannotUseIsAnsweredAsABlankOne)
{
    OpenPanel open;
    juce::StringArray asked;
    // isUsableName is asked with the untrimmed text. A rejected name gets the same message as a
    // blank one, and onSave is not called.
    open.panel.isUsableName = [&](const juce::String& name)
    {
        asked.add(name);
        return !name.containsOnly("?/");
    };
    open.type("???");
    open.panel.submit();
    EXPECT_TRUE(open.savedNames.isEmpty());
    EXPECT_EQ(open.panel.getMessage(), emptyNameMessage);
    EXPECT_TRUE(open.isOpen());

    open.type(" Usable ");
    open.panel.submit();
    EXPECT_EQ(asked, juce::StringArray({"???", " Usable "})) << "asked with the text as typed";
    EXPECT_EQ(open.savedNames, juce::StringArray(" Usable "));
    EXPECT_FALSE(open.isOpen());
}

TEST(PresetSavePanel, SavesTheNameAsTypedAndCloses)
{
    OpenPanel open;
    open.type("  Night ride ");
    button(open.panel, "Save").triggerClick();
    dispatchPendingMessages(); // the click, then the end of the modal state
    EXPECT_EQ(open.savedNames, juce::StringArray("  Night ride "));
    EXPECT_FALSE(open.panel.isVisible());
    EXPECT_FALSE(open.panel.isCurrentlyModal(false));
    EXPECT_EQ(open.dismissals, 1);
    // A successful save closes the panel with result 0, the same as a cancel.
    EXPECT_EQ(open.dismissalResult, 0);
}

TEST(PresetSavePanel, AFailedSaveStaysOpenWithTheFailureUntilASaveWorks)
{
    OpenPanel open;
    open.type("");
    open.panel.submit();
    // The first submit leaves the empty-name message. The failing save must replace it and keep
    // the typed text.
    open.saveSucceeds = false;
    open.type("Take");
    open.panel.submit();
    EXPECT_EQ(open.panel.getMessage(), failureMessage) << "replaces the empty-name message";
    EXPECT_TRUE(open.isOpen());
    EXPECT_EQ(open.panel.getNameField().getText(), "Take");

    open.saveSucceeds = true;
    open.panel.submit();
    EXPECT_FALSE(open.isOpen());
    EXPECT_EQ(open.savedNames, juce::StringArray({"Take", "Take"}));
}

TEST(PresetSavePanel, WithoutASaveCallbackSavingFails)
{
    ui::Style style;
    ui::PresetSavePanel panel(style, "Orphan");
    panel.setVisible(true);
    // No onSave is set, so submit reports the failure message and the panel stays visible.
    panel.submit();
    EXPECT_EQ(panel.getMessage(), failureMessage);
    EXPECT_TRUE(panel.isVisible());
}

TEST(PresetSavePanel, ReturnSavesAndEscapeOrCancelClose)
{
    {
        OpenPanel open;
        EXPECT_TRUE(open.panel.getNameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        dispatchPendingMessages(); // the field reports Return through its message queue
        EXPECT_EQ(open.savedNames, juce::StringArray("My preset"));
        EXPECT_FALSE(open.isOpen());
    }
    // Escape in the field, Escape on the panel and the Cancel button each close without saving,
    // ending the modal state once with result 0.
    const std::function<void(ui::PresetSavePanel&)> closers[] = {
        [](ui::PresetSavePanel& p)
        { p.getNameField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); },
        [](ui::PresetSavePanel& p) { EXPECT_TRUE(p.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); },
        [](ui::PresetSavePanel& p) { button(p, "Cancel").triggerClick(); },
    };
    for (const auto& closeIt : closers)
    {
        OpenPanel open;
        closeIt(open.panel);
        dispatchPendingMessages();
        EXPECT_TRUE(open.savedNames.isEmpty());
        EXPECT_FALSE(open.panel.isVisible());
        EXPECT_EQ(open.dismissals, 1);
        EXPECT_EQ(open.dismissalResult, 0);
    }
}

TEST(PresetSavePanel, OtherKeysAndEscapeWithModifiersAreNotItsOwn)
{
    OpenPanel open;
    const juce::KeyPress others[] = {
        juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
        juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0),
        juce::KeyPress(juce::KeyPress::returnKey),
        juce::KeyPress('a'),
    };
    // The panel itself claims only a plain Escape. Return is handled by the field, not the panel.
    for (const auto& key : others)
        EXPECT_FALSE(open.panel.keyPressed(key)) << key.getTextDescription();
    EXPECT_TRUE(open.isOpen());
    EXPECT_TRUE(open.savedNames.isEmpty());
}

TEST(PresetSavePanelPictures, TheMessageLineIsDrawnInItsColourOnlyWithAMessage)
{
    struct Case
    {
        const char* name;
        const char* proposal;
        const char* typed; // before Save is pressed, or nullptr for no press
        bool saveSucceeds;
        bool hasMessage;
    };
    const Case cases[] = {
        {"empty", "", nullptr, true, false},
        {"proposed", "My preset", nullptr, true, false},
        {"empty_name_message", "My preset", "  ", true, true},
        {"failure_message", "My preset", "Night ride", false, true},
    };
    for (const auto& c : cases)
    {
        ui::Style style;
        ui::PresetSavePanel panel(style, c.proposal);
        panel.onSave = [&](const juce::String&) { return c.saveSucceeds; };
        if (c.typed != nullptr)
        {
            panel.getNameField().setText(c.typed, false);
            panel.submit();
        }
        // Both scales are saved as pictures, but only scale 1 is counted, since the sampled
        // rectangle is in unscaled pixels.
        for (const int scale : {1, 2})
        {
            const auto image = render(panel, static_cast<float>(scale));
            saveArtefact(image, juce::String("save_panel_") + c.name + "_x" + juce::String(scale));
            if (scale != 1)
                continue;
            if (c.hasMessage)
                EXPECT_GT(messageColouredPixels(image), 40) << c.name;
            else
                EXPECT_EQ(messageColouredPixels(image), 0) << c.name;
        }
    }
}
