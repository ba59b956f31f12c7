// Which preset the sound comes from, as every editor of an instance shows it: kept by the
// instance while editors come and go, "Custom" after the dice and after a state the host loads.
#include "EditorFixture.h"
#include "MessagePump.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"

#include <functional>
#include <thread>

namespace
{
juce::MemoryBlock stateOf(Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// What the box shows and which entry its list ticks (0: none).
struct Shown
{
    juce::String text;
    int tickedId;

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << '"' << shown.text << "\" ticking " << shown.tickedId;
}

// Long enough for the editor's 30 Hz refresh to run a few times.
constexpr int refreshTicksMs = 150;
} // namespace

class EditorCurrentPreset : public EditorFixture
{
protected:
    void SetUp() override { openEditor(); }

    Shown shown() { return {menu().getText(), menu().getSelectedId()}; }

    // The text shown with the entry of that text ticked; none when the list has no such entry.
    Shown showing(const juce::String& text) { return {text, idOf(text)}; }

    void reopenEditor()
    {
        closeWindow();
        editor.reset();
        openEditor();
    }

    // What another instance would save: a sound of its own.
    juce::MemoryBlock otherSound()
    {
        Processor other;
        auto* attack = other.parameters.getParameter(ParameterIds::attackMs);
        attack->setValueNotifyingHost(attack->convertTo0to1(77.0f));
        return stateOf(other);
    }

    void loadFromHost(const juce::MemoryBlock& state)
    {
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    juce::File userFile(const juce::String& name)
    {
        ui::userPresetFolder().createDirectory();
        const auto file = ui::userPresetFolder().getChildFile(name + ".lumetto");
        const auto state = otherSound();
        file.replaceWithData(state.getData(), state.getSize());
        return file;
    }

    // Opens the list as the Return key on the box does, and closes it again with Escape.
    void openListAndPressEscape()
    {
        menu().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::Component* list = nullptr;
        ASSERT_TRUE(display::pumpUntil([&] { return (list = showingMenu()) != nullptr; }, 2000)) << "no list";
        list->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(display::pumpUntil([] { return showingMenu() == nullptr; }, 2000))
            << "the list stayed open";
        display::dispatchPendingMessages(2000);
    }
};

TEST_F(EditorCurrentPreset, ANewInstanceShowsAndTicksDefault)
{
    EXPECT_EQ(shown(), (Shown{"Default", ui::defaultPresetId}));
    EXPECT_EQ(menu().getTooltip(), "Default");

    // Each instance has its own: another one's preset is not this one's.
    choose(idOf("Pan Pulse"));
    Processor another;
    ui::Editor anotherEditor(another);
    auto* anotherMenu = findControl<ui::PresetMenu>(anotherEditor.getContent(), "Preset");
    ASSERT_NE(anotherMenu, nullptr);
    EXPECT_EQ(anotherMenu->getText(), "Default");
    EXPECT_EQ(anotherMenu->getSelectedId(), ui::defaultPresetId);
    EXPECT_EQ(menu().getText(), "Pan Pulse");
}

TEST_F(EditorCurrentPreset, ANewEditorShowsThePresetTheLastOneShowed)
{
    userFile("Mine");
    struct Case
    {
        const char* what;
        std::function<void()> name;
        const char* text;
    };
    const Case cases[] = {
        {"factory preset", [this] { choose(idOf("Pan Pulse")); }, "Pan Pulse"},
        {"user preset", [this] { choose(idOf("Mine")); }, "Mine"},
        {"Default", [this] { choose(ui::defaultPresetId); }, "Default"},
        {"dice", [this] { control<juce::Button>("Randomize").onClick(); }, "Custom"},
    };
    for (const auto& [what, name, text] : cases)
    {
        name();
        const auto expected = showing(text);
        ASSERT_EQ(shown(), expected) << what;
        const auto sound = stateOf(processor);

        reopenEditor();
        EXPECT_EQ(shown(), expected) << what;
        EXPECT_EQ(menu().getTooltip(), expected.text) << what;
        EXPECT_EQ(idOf("Delete selected user preset...") != 0, juce::String(what) == "user preset") << what;
        EXPECT_EQ(stateOf(processor), sound) << what << ": opening an editor changed the sound";
    }
}

TEST_F(EditorCurrentPreset, AfterTheDiceTheBoxReadsCustomThroughEveryRefresh)
{
    showInWindow();
    choose(idOf("Warm Tremolo"));
    control<juce::Button>("Randomize").onClick();
    EXPECT_EQ(shown(), (Shown{"Custom", 0}));

    for (int opening = 1; opening <= 2; ++opening)
    {
        ASSERT_NO_FATAL_FAILURE(openListAndPressEscape());
        EXPECT_EQ(shown(), (Shown{"Custom", 0})) << "after opening the list " << opening << " times";
    }
    display::pumpMessagesFor(refreshTicksMs);
    EXPECT_EQ(shown(), (Shown{"Custom", 0}));
    EXPECT_EQ(menu().getTooltip(), "Custom");

    control<juce::Button>("Next preset").onClick();
    EXPECT_EQ(shown(), (Shown{"Frantic Pulse", ui::factoryPresetIdBase})) << "Next from Custom";
}

TEST_F(EditorCurrentPreset, AStateTheHostLoadsMakesTheSoundCustom)
{
    // With the editor open, its next refresh shows it; the file is no longer the current preset.
    userFile("Mine");
    choose(idOf("Mine"));
    ASSERT_NE(idOf("Delete selected user preset..."), 0);
    loadFromHost(otherSound());
    EXPECT_TRUE(display::pumpUntil(
        [this] {
            return shown() == Shown{"Custom", 0};
        },
        2000))
        << ::testing::PrintToString(shown());
    EXPECT_EQ(idOf("Delete selected user preset..."), 0);
    EXPECT_EQ(menu().getTooltip(), "Custom");

    // With the editor closed, and on a thread of the host's own: the next editor shows it.
    choose(idOf("Pan Pulse"));
    closeWindow();
    editor.reset();
    const auto state = otherSound();
    std::thread hostThread{[&] { loadFromHost(state); }};
    hostThread.join();
    openEditor();
    EXPECT_EQ(shown(), (Shown{"Custom", 0}));
}

TEST_F(EditorCurrentPreset, AStateTheHostCannotLoadChangesNothing)
{
    choose(idOf("Pan Pulse"));
    const auto sound = stateOf(processor);
    const auto expected = shown();
    const juce::MemoryBlock refused[] = {juce::MemoryBlock("nonsense", 8),
                                         juce::MemoryBlock(sound.getData(), sound.getSize() - 20)};
    for (const auto& state : refused)
    {
        loadFromHost(state);
        display::pumpMessagesFor(refreshTicksMs);
        EXPECT_EQ(shown(), expected);
        reopenEditor();
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_EQ(stateOf(processor), sound);
}

TEST_F(EditorCurrentPreset, PresetsTheEditorLoadsAreNamedEvenRightAfterAHostLoad)
{
    // Chosen before any refresh has seen the host's load: the choice is what the sound is now.
    loadFromHost(otherSound());
    choose(listedIdOf("Pan Pulse"));
    display::pumpMessagesFor(refreshTicksMs);
    EXPECT_EQ(shown(), showing("Pan Pulse"));

    // Loading a preset goes through the same loader as the host's state, but is no host load.
    for (const auto* name : {"Heavy Quarters", "Default", "Pan Pulse"})
    {
        choose(idOf(name));
        display::pumpMessagesFor(refreshTicksMs);
        EXPECT_EQ(menu().getText(), name);
        EXPECT_NE(menu().getSelectedId(), 0) << name;
    }
    control<juce::Button>("Next preset").onClick();
    display::pumpMessagesFor(refreshTicksMs);
    EXPECT_EQ(menu().getText(), "Utter Annihilation");
}
