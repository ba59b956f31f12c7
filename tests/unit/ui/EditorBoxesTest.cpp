#include "EditorFixture.h"
#include "MessagePump.h"
#include "ModalBoxes.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"
#include "WindowHints.h"

#include <functional>
#include <vector>

// The boxes the editor opens are windows of their own: each is a dialog of the window that holds
// the editor, which a window manager keeps above that window, and each goes with the editor when
// it closes, answered as Cancel.
namespace
{
// What a window manager reads of a window: the window it is a transient of, and its types, which
// it takes in order, the first it knows.
struct DialogHints
{
    unsigned long transientFor = 0;
    juce::StringArray types;
};

DialogHints hintsOf(unsigned long window)
{
    DialogHints hints;
    auto* const display = ::XOpenDisplay(nullptr);
    if (display == nullptr)
        return hints;
    hints.transientFor = transientOf(display, window);
    hints.types = windowTypesOf(display, window);
    ::XCloseDisplay(display);
    return hints;
}

// A dialog to every window manager that knows no type JUCE gave the window for its own ends. The
// hints follow the box as soon as the message loop has run.
void expectDialogOf(unsigned long owner, unsigned long window, const char* what)
{
    display::pumpUntil([&] { return hintsOf(window).transientFor != 0; }, 2000);
    const auto hints = hintsOf(window);
    EXPECT_EQ(hints.transientFor, owner) << what;
    EXPECT_EQ(hints.types[hints.types.size() - 1], "_NET_WM_WINDOW_TYPE_DIALOG")
        << what << ": " << hints.types.joinIntoString(", ");
    EXPECT_FALSE(hints.types.contains("_NET_WM_WINDOW_TYPE_NORMAL")) << what;
}

unsigned long windowOf(const juce::Component& component)
{
    const auto* peer = component.getPeer();
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}

// Gone, or killed and not yet reaped: JUCE ends a dialog program without waiting for it.
bool hasEnded(int process)
{
    // The state follows the command's name, which is in brackets.
    const auto stat = juce::File("/proc/" + juce::String(process) + "/stat").loadFileAsString();
    return stat.isEmpty() || stat.fromLastOccurrenceOf(")", false, false).trimStart().startsWith("Z");
}

juce::Component* newestModalComponent()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent(0);
}

class EditorBoxes : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        showInWindow();
    }
    void TearDown() override { answerAlerts(); }

    juce::File writeUserPreset(const juce::String& name, const juce::MemoryBlock& contents)
    {
        const auto folder = ui::userPresetFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile(name + ".lumetto");
        file.replaceWithData(contents.getData(), contents.getSize());
        return file;
    }

    // A user preset, chosen, and "Delete selected user preset..." on it.
    juce::File askToDelete()
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        const auto file = writeUserPreset("Doomed", state);
        choose(idOf("Doomed"));
        choose(ui::deleteUserPresetItemId);
        return file;
    }

    void chooseUnreadablePreset()
    {
        writeUserPreset("Bad", juce::MemoryBlock("not a preset", 12));
        choose(idOf("Bad"));
    }

    // A file where the manual's folder belongs: the copy cannot be written.
    void openManualThatCannotBeWritten()
    {
        home.folder().getChildFile(".config/Tessivar/Lumetto/Manuals").create();
        control<juce::Button>("Open manual").onClick();
        auto* callout = findControl<juce::CallOutBox>(editor->getContent(), "");
        ASSERT_NE(callout, nullptr);
        findControl<juce::TextButton>(*callout, "Open bundled manual")->onClick();
    }

    void closeEditor()
    {
        closeWindow();
        editor.reset();
    }

    // Each message box the editor can open, and how a person opens it.
    std::vector<std::pair<const char*, std::function<void()>>> messageBoxOpeners()
    {
        return {
            {"the delete question", [this] { askToDelete(); }},
            {"a preset's warning", [this] { chooseUnreadablePreset(); }},
            {"the manual's warning", [this] { openManualThatCannotBeWritten(); }},
        };
    }

    // JUCE's own file dialog: only where this process has not yet found a file dialog program.
    bool useJucesFileDialog()
    {
        home.hideFileDialogPrograms();
        return !juce::FileChooser::isPlatformDialogAvailable();
    }
};
} // namespace

TEST_F(EditorBoxes, EveryMessageBoxIsADialogOfTheWindowThatHoldsTheEditor)
{
    const auto editorsWindow = windowOf(*editor);
    ASSERT_NE(editorsWindow, 0u);
    for (const auto& [name, open] : messageBoxOpeners())
    {
        open();
        auto* box = waitForAlert();
        ASSERT_NE(box, nullptr) << name;
        expectDialogOf(editorsWindow, windowOf(*box), name);
        answerAlerts();
    }
}

TEST_F(EditorBoxes, ClosingTheEditorClosesItsMessageBoxesAsCancel)
{
    for (const auto& [name, open] : messageBoxOpeners())
    {
        open();
        ASSERT_NE(waitForAlert(), nullptr) << name;
        closeEditor();
        EXPECT_EQ(showingAlert(), nullptr) << name << " stayed";
        display::pumpMessagesFor(50);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << name;
        openEditor();
        showInWindow();
    }
    EXPECT_TRUE(ui::userPresetFolder().getChildFile("Doomed.lumetto").existsAsFile())
        << "the closed question deleted the preset";
}

TEST_F(EditorBoxes, JucesOwnFileDialogIsADialogOfTheEditorsWindowAndClosesWithoutImporting)
{
    if (!useJucesFileDialog())
        GTEST_SKIP() << "an earlier test of this process found a file dialog program";
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    writeUserPreset("Offered", state);

    choose(ui::importPresetItemId);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(newestModalComponent());
    ASSERT_NE(dialog, nullptr) << "JUCE drew no dialog";
    expectDialogOf(windowOf(*editor), windowOf(*dialog), "JUCE's file dialog");

    const juce::Component::SafePointer<juce::Component> watched(dialog);
    closeEditor();
    EXPECT_EQ(watched.getComponent(), nullptr) << "the dialog stayed";
    display::pumpMessagesFor(50);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(ui::userPresetFolder().findChildFiles(juce::File::findFiles, false).size(), 1);
}

TEST_F(EditorBoxes, ClosingTheEditorEndsTheFileDialogProgramWithoutImporting)
{
    if (!juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "an earlier test of this process hid the file dialog programs";
    // The stand-in is held open, then would answer with a preset of another sound.
    Processor other;
    other.parameters.getParameter(ParameterIds::lengthPct)->setValueNotifyingHost(0.25f);
    juce::MemoryBlock otherState;
    other.getStateInformation(otherState);
    const auto offered = home.folder().getChildFile("Downloads/Offered.lumetto");
    offered.getParentDirectory().createDirectory();
    offered.replaceWithData(otherState.getData(), otherState.getSize());
    home.answerFileDialogsWith(offered);
    home.holdFileDialogs();
    const auto length = plain(ParameterIds::lengthPct);

    choose(ui::importPresetItemId);
    ASSERT_TRUE(display::pumpUntil([this] { return home.heldFileDialogProcess() > 0; }, 5000))
        << "no dialog program started";
    const auto dialog = home.heldFileDialogProcess();
    closeEditor();
    EXPECT_TRUE(display::pumpUntil([&] { return hasEnded(dialog); }, 5000)) << "the dialog program lives on";

    home.releaseFileDialogs();
    display::pumpMessagesFor(200);
    EXPECT_FALSE(ui::userPresetFolder().exists()) << "the answer was imported";
    EXPECT_EQ(plain(ParameterIds::lengthPct), length);
}

TEST_F(EditorBoxes, TheHostTakingItsWindowOffTheScreenClosesTheBoxesButHidingItFromSightDoesNot)
{
    const auto file = askToDelete();
    ASSERT_NE(waitForAlert(), nullptr);
    // What a window manager records of a window it looks after, hidden or not.
    const auto setWindowManagerState = [this](long state)
    {
        auto* const display = ::XOpenDisplay(nullptr);
        const auto wmState = ::XInternAtom(display, "WM_STATE", False);
        const long value[2] = {state, 0};
        ::XChangeProperty(display, windowOf(*window), wmState, wmState, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(value), 2);
        ::XCloseDisplay(display);
    };

    // Minimised, and on another desktop, where the window manager keeps a window it hides in the
    // normal state.
    window->setVisible(false);
    for (const auto& [state, how] :
         {std::pair{IconicState, "minimising"}, std::pair{NormalState, "another desktop"}})
    {
        setWindowManagerState(state);
        display::pumpMessagesFor(600);
        EXPECT_NE(showingAlert(), nullptr) << how << " closed the question";
    }

    setWindowManagerState(WithdrawnState);
    EXPECT_TRUE(display::pumpUntil([] { return showingAlert() == nullptr; }, 2000)) << "the question stayed";
    display::pumpMessagesFor(50);
    EXPECT_TRUE(file.existsAsFile()) << "the closed question deleted the preset";
    EXPECT_EQ(menu().getText(), "Doomed");

    window->setVisible(true);
    choose(ui::deleteUserPresetItemId);
    EXPECT_NE(waitForAlert(), nullptr) << "the shown editor asks again";
}
