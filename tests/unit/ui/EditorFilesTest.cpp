/*
 * Tests the editor's file actions as a person reaches them: saving through the save panel,
 * importing a file the fixture's home gives as the file dialog's answer, deleting a user preset
 * after a question, and opening the manual from a call-out. Every test starts with the editor
 * shown in a window and ends with any message box still open answered, so no alert outlives its
 * test. The helpers save through the panel and read back its message, list the user preset folder
 * in a fixed order, and read the processor's host state. Tests compare that state byte for byte
 * with files on disk and with the state before a refused action.
 */
#include "BinaryData.h"
#include "EditorFixture.h"
#include "FileSystemLimits.h"
#include "Manual.h"
#include "MessagePump.h"
#include "ModalBoxes.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"
#include "PresetSavePanel.h"

#include <functional>

class EditorFiles : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        showInWindow();
    }
    void TearDown() override { answerAlerts(); }

    ui::PresetSavePanel* savePanel()
    {
        return findControl<ui::PresetSavePanel>(editor->getContent(), "Save preset dialog");
    }

    // Saves through the panel as a person would: the menu entry, a name, Save.
    juce::String saveAs(const juce::String& typed)
    {
        choose(ui::savePresetItemId);
        auto* panel = savePanel();
        // A failing expectation then prints this reason instead of crashing on a null panel.
        if (panel == nullptr)
            return "no panel";
        panel->getNameField().setText(typed);
        panel->submit();
        // The panel is closed and destroyed through the message loop, so the lookup below only
        // misses it after this pump.
        display::pumpMessagesFor(20);
        // The held pointer is only dereferenced when a fresh lookup still finds the same panel. An
        // empty result means the save went through and the panel is gone. Otherwise it is the
        // panel's own message, such as "Enter a name for your preset."
        return panel != savePanel() ? juce::String() : panel->getMessage();
    }

    // Sorted, joined with " | ", so a mismatch prints readably.
    juce::String userFileNames()
    {
        juce::StringArray names;
        for (const auto& file : ui::userPresetFolder().findChildFiles(juce::File::findFiles, false))
            names.add(file.getFileName());
        // The sort is case-sensitive, so "(" (0x28) comes before "." (0x2E) and "T" before "t".
        // That gives "Take(2).lumetto | Take.lumetto | take.lumetto".
        names.sort(false);
        return names.joinIntoString(" | ");
    }

    // The bytes the host would save, used to compare files on disk and to prove a refused action
    // changed nothing.
    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }
};

TEST_F(EditorFiles, SavingProposesTheCurrentNameWritesTheStateAndSelectsIt)
{
    choose(ui::savePresetItemId);
    ASSERT_NE(savePanel(), nullptr);
    // A new instance sits on Default, so the panel offers the stock name instead.
    EXPECT_EQ(savePanel()->getNameField().getText(), "My preset") << "Default is no name to save under";
    EXPECT_TRUE(savePanel()->isCurrentlyModal());
    EXPECT_EQ(menu().getSelectedId(), ui::defaultPresetId) << "the action does not stay selected";
    savePanel()->close();
    display::pumpMessagesFor(20);
    EXPECT_EQ(savePanel(), nullptr) << "a closed panel is destroyed";

    choose(idOf("Warm Tremolo"));
    choose(ui::savePresetItemId);
    ASSERT_NE(savePanel(), nullptr);
    EXPECT_EQ(savePanel()->getNameField().getText(), "Warm Tremolo");
    // The surrounding spaces are trimmed, which is why the file below is "Groove.lumetto".
    savePanel()->getNameField().setText("  Groove  ");
    savePanel()->submit();
    display::pumpMessagesFor(20);
    EXPECT_EQ(savePanel(), nullptr);

    const auto file = ui::userPresetFolder().getChildFile("Groove.lumetto");
    ASSERT_TRUE(file.existsAsFile());
    juce::MemoryBlock written;
    file.loadFileAsData(written);
    EXPECT_EQ(written, state()) << "the file holds exactly the host state";
    EXPECT_EQ(menu().getText(), "Groove");
    EXPECT_EQ(menu().getSelectedId(), idOf("Groove"));
}

TEST_F(EditorFiles, ThePanelProposesTheCurrentPresetsNameButNotDefaultOrCustom)
{
    // A user preset whose name happens to be "Custom" is a real name, unlike the "Custom" the dice
    // leave behind.
    const auto withPreset = ui::userPresetFolder().getChildFile("Custom.lumetto");
    ui::userPresetFolder().createDirectory();
    withPreset.replaceWithData(state().getData(), state().getSize());
    struct Case
    {
        const char* what;
        std::function<void()> name;
        const char* proposed;
    };
    const Case cases[] = {
        {"factory preset", [this] { choose(idOf("Warm Tremolo")); }, "Warm Tremolo"},
        {"dice", [this] { control<juce::Button>("Randomize").onClick(); }, "My preset"},
        {"user preset called Custom", [this] { choose(idOf("Custom")); }, "Custom"},
        {"Default", [this] { choose(ui::defaultPresetId); }, "My preset"},
    };
    for (const auto& [what, name, proposed] : cases)
    {
        name();
        choose(ui::savePresetItemId);
        ASSERT_NE(savePanel(), nullptr) << what;
        EXPECT_EQ(savePanel()->getNameField().getText(), proposed) << what;
        savePanel()->close();
        display::pumpMessagesFor(20);
    }
}

TEST_F(EditorFiles, SavingTheSameNameAgainKeepsBothFiles)
{
    EXPECT_EQ(saveAs("Take"), "");
    EXPECT_EQ(saveAs("Take"), "");
    // The typed extension is dropped in any case, so this saves as "take.lumetto" and the box
    // shows "take".
    EXPECT_EQ(saveAs("take.LUMETTO"), "");
    // File names are case-sensitive here, so "take" is a name of its own.
    EXPECT_EQ(userFileNames(), "Take(2).lumetto | Take.lumetto | take.lumetto");
    EXPECT_EQ(menu().getText(), "take");
}

TEST_F(EditorFiles, ASaveThatCannotWriteSaysSoInThePanelAndLeavesNothing)
{
    ui::userPresetFolder().createDirectory();
    {
        const ScopedReadOnlyFolder readOnly(ui::userPresetFolder());
        EXPECT_EQ(saveAs("Blocked"), "Couldn't save. Check your user folder permissions.");
        EXPECT_NE(savePanel(), nullptr) << "the panel stays open with the typed name";
        // The name is checked before anything is written, so a bad name gets its own message even
        // in a read-only folder.
        EXPECT_EQ(saveAs("???"), "Enter a name for your preset.") << "not the folder's fault";
    }
    EXPECT_EQ(userFileNames(), "");
    EXPECT_EQ(menu().getText(), "Default") << "the current preset stays";
}

TEST_F(EditorFiles, ANameWithNothingToSaveUnderAsksForOneAndALongNameIsCutToFit)
{
    // Each of these names is left with nothing once the characters a file name cannot hold are
    // taken out.
    for (const auto* unusable : {"???", "///", " ?/ "})
    {
        EXPECT_EQ(saveAs(unusable), "Enter a name for your preset.") << unusable;
        EXPECT_NE(savePanel(), nullptr) << unusable;
    }
    // A refused name does not even create the folder.
    EXPECT_FALSE(ui::userPresetFolder().exists());

    // A character outside the basic plane takes four bytes in UTF-8. With ".lumetto", 62 of them
    // make 256 bytes and 61 make 252, so exactly one character is cut.
    const auto note = juce::String::charToString(static_cast<juce::juce_wchar>(0x1F3B5));
    const auto longName = juce::String::repeatedString(note, 62);
    EXPECT_EQ(saveAs(longName), "");
    EXPECT_EQ(savePanel(), nullptr) << "saved and closed";
    const auto kept = juce::String::repeatedString(note, 61);
    EXPECT_EQ(userFileNames(), kept + ".lumetto");
    EXPECT_EQ(menu().getText(), kept);
    EXPECT_EQ(menu().getSelectedId(), idOf(kept));
}

TEST_F(EditorFiles, ImportingLoadsTheFileAndKeepsACopyInTheCurrentSchema)
{
    Processor source;
    // A value of 0.25 on the normalised scale gives the source a sound of its own, so the check
    // below proves the file was loaded.
    source.parameters.getParameter(ParameterIds::lengthPct)->setValueNotifyingHost(0.25f);
    juce::MemoryBlock bytes;
    source.getStateInformation(bytes);
    const auto outside = home.folder().getChildFile("Downloads/Shared Groove.lumetto");
    outside.getParentDirectory().createDirectory();
    outside.replaceWithData(bytes.getData(), bytes.getSize());

    home.answerFileDialogsWith(outside);
    choose(ui::importPresetItemId);
    // The dialog's answer arrives through the message loop, so the test waits for the box to show
    // the file's name.
    ASSERT_TRUE(display::pumpUntil([&] { return menu().getText() == "Shared Groove"; }, 5000));
    EXPECT_FLOAT_EQ(plain(ParameterIds::lengthPct),
                    source.parameters.getRawParameterValue("length_pct")->load());
    const auto copy = ui::userPresetFolder().getChildFile("Shared Groove.lumetto");
    ASSERT_TRUE(copy.existsAsFile());
    juce::MemoryBlock copied;
    copy.loadFileAsData(copied);
    // The copy is the instance's state after loading, written again, not the bytes of the outside
    // file.
    EXPECT_EQ(copied, state()) << "stored as the instance's own state, not a byte copy";

    // The same file again, now from inside the folder: a numbered copy beside it.
    home.answerFileDialogsWith(copy);
    choose(ui::importPresetItemId);
    display::pumpUntil([&] { return menu().getText() == "Shared Groove(2)"; }, 5000);
    EXPECT_EQ(menu().getText(), "Shared Groove(2)");
    EXPECT_EQ(userFileNames(), "Shared Groove(2).lumetto | Shared Groove.lumetto");
}

TEST_F(EditorFiles, AnImportWithNoUsableNameIsAddedAsImportedPreset)
{
    Processor source;
    source.parameters.getParameter(ParameterIds::lengthPct)->setValueNotifyingHost(0.25f);
    juce::MemoryBlock bytes;
    source.getStateInformation(bytes);
    const auto downloads = home.folder().getChildFile("Downloads");
    downloads.createDirectory();

    for (const juce::String listedAs : {"Imported preset", "Imported preset(2)"})
    {
        const auto outside =
            downloads.getChildFile(listedAs == "Imported preset" ? "???.lumetto" : "*.lumetto");
        outside.replaceWithData(bytes.getData(), bytes.getSize());
        home.answerFileDialogsWith(outside);
        choose(ui::importPresetItemId);
        EXPECT_TRUE(display::pumpUntil([&] { return menu().getText() == listedAs; }, 5000))
            << outside.getFileName() << " shows as " << menu().getText();
        display::pumpMessagesFor(50);
        EXPECT_EQ(showingAlert(), nullptr) << outside.getFileName();
        EXPECT_EQ(menu().getSelectedId(), idOf(listedAs)) << outside.getFileName();
        EXPECT_NE(idOf("Delete selected user preset..."), 0) << outside.getFileName();
        juce::MemoryBlock copied;
        ui::userPresetFolder().getChildFile(listedAs + ".lumetto").loadFileAsData(copied);
        EXPECT_EQ(copied, state()) << outside.getFileName();
    }
    EXPECT_FLOAT_EQ(plain(ParameterIds::lengthPct),
                    source.parameters.getRawParameterValue("length_pct")->load());
    EXPECT_EQ(userFileNames(), "Imported preset(2).lumetto | Imported preset.lumetto");
}

TEST_F(EditorFiles, ImportingAnOlderSchemaStoresTheCurrentOne)
{
    // A bundled factory preset file stands for an older schema. The stored copy must carry schema
    // version 10 after the import.
    const auto legacy = juce::File(LUMETTO_RESOURCE_FOLDER).getChildFile("presets/Pan Pulse.lumetto");
    home.answerFileDialogsWith(legacy);
    choose(ui::importPresetItemId);
    ASSERT_TRUE(display::pumpUntil([&] { return menu().getText() == "Pan Pulse"; }, 5000));
    juce::MemoryBlock copied;
    ui::userPresetFolder().getChildFile("Pan Pulse.lumetto").loadFileAsData(copied);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(copied.getData(), static_cast<int>(copied.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("schemaVersion"), 10);
}

TEST_F(EditorFiles, ABadImportIsRefusedAndChangesNothing)
{
    choose(idOf("Heavy Quarters"));
    // One byte over the limit is enough for the file to be refused unread.
    const juce::MemoryBlock tooLarge(static_cast<size_t>(ui::maxPresetFileBytes + 1), true);
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"garbage.lumetto", juce::MemoryBlock("nonsense", 8)},
        {"truncated.lumetto", juce::MemoryBlock(state().getData(), state().getSize() - 20)},
        {"huge.lumetto", tooLarge},
    };
    for (const auto& [name, contents] : cases)
    {
        const auto file = home.folder().getChildFile(name);
        file.replaceWithData(contents.getData(), contents.getSize());
        const auto before = state();
        home.answerFileDialogsWith(file);
        choose(ui::importPresetItemId);
        // The refusal comes only after the dialog answers, hence the longer wait.
        auto* alert = waitForAlert(5000);
        ASSERT_NE(alert, nullptr) << name;
        EXPECT_EQ(alert->getName(), "Preset not loaded");
        EXPECT_EQ(messageOf(*alert), "This is not a supported Lumetto preset. Your settings are unchanged.");
        answerAlerts();
        EXPECT_EQ(state(), before) << name;
        EXPECT_EQ(menu().getText(), "Heavy Quarters") << name;
        // A refused import leaves no copy and does not even create the folder.
        EXPECT_FALSE(ui::userPresetFolder().exists()) << name;
    }
}

TEST_F(EditorFiles, CancellingTheImportChangesNothing)
{
    const auto before = state();
    choose(ui::importPresetItemId);
    // The pause gives any late answer or alert time to appear before the state is compared.
    display::pumpMessagesFor(500);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(showingAlert(), nullptr);
}

TEST_F(EditorFiles, DeletingAsksFirstAndOnlyDeletesOnDelete)
{
    // Saving also selects the new preset, which makes the delete entry appear in the list.
    saveAs("Doomed");
    const auto file = ui::userPresetFolder().getChildFile("Doomed.lumetto");
    ASSERT_TRUE(file.existsAsFile());
    const auto sound = state();

    choose(idOf("Delete selected user preset..."));
    auto* question = waitForAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getName(), "Delete user preset?");
    EXPECT_EQ(messageOf(*question), "Delete Doomed.lumetto?");
    answerAlerts(0); // Cancel
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(menu().getText(), "Doomed");

    choose(idOf("Delete selected user preset..."));
    ASSERT_NE(waitForAlert(), nullptr);
    answerAlerts(1); // Delete
    EXPECT_FALSE(file.exists());
    // The sound stays, but no file names it any more, so the box falls back to Custom and the
    // delete entry goes.
    EXPECT_EQ(menu().getText(), "Custom");
    EXPECT_EQ(idOf("Delete selected user preset..."), 0);
    EXPECT_EQ(state(), sound) << "the deleted preset's sound stays";
}

TEST_F(EditorFiles, TheManualLinkOpensACallOutWhoseButtonOpensTheManual)
{
    auto& link = control<juce::Button>("Open manual");
    link.onClick();
    auto* callout = findControl<juce::CallOutBox>(editor->getContent(), "");
    ASSERT_NE(callout, nullptr);
    EXPECT_TRUE(callout->isVisible());
    auto* open = findControl<juce::TextButton>(*callout, "Open bundled manual");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->getButtonText(), "Open manual");

    link.onClick(); // a second click dismisses it
    display::pumpUntil([&] { return !callout->isVisible(); }, 2000);
    EXPECT_FALSE(callout->isVisible());

    link.onClick();
    callout = findControl<juce::CallOutBox>(editor->getContent(), "");
    ASSERT_NE(callout, nullptr);
    findControl<juce::TextButton>(*callout, "Open bundled manual")->onClick();
    // The bundled manual is written to this file and the copy is what gets opened. Its size must
    // equal the embedded data.
    const auto copy = ui::manualCopyFile();
    EXPECT_EQ(home.openedPaths(), juce::StringArray(copy.getFullPathName()));
    EXPECT_EQ(copy.getSize(), BinaryData::LumettoManual_pdfSize);
    display::pumpUntil([&] { return !callout->isVisible(); }, 2000);
    EXPECT_FALSE(callout->isVisible());
}

TEST_F(EditorFiles, ClosingTheEditorWithPanelsOpenIsClean)
{
    // The save panel is left modal and the manual's call-out open while the editor closes.
    choose(ui::savePresetItemId);
    control<juce::Button>("Open manual").onClick();
    closeWindow();
    editor.reset();
    display::pumpMessagesFor(50);
    SUCCEED() << "no crash and nothing left modal";
    // Closing the editor must take both boxes with it, leaving no modal component for the message
    // loop.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
