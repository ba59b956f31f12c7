#include "BinaryData.h"
#include "EditorFixture.h"
#include "MessagePump.h"
#include "ModalBoxes.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"

#include <string>

namespace
{
// The menu as a person reads it: "# HEADING", "---", "Name" or "(Name)" when disabled.
std::vector<std::string> entriesOf(ui::PresetMenu& menu)
{
    std::vector<std::string> entries;
    for (juce::PopupMenu::MenuItemIterator it(*menu.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            entries.push_back("# " + item.text.toStdString());
        else if (item.isSeparator)
            entries.push_back("---");
        else
            entries.push_back(item.isEnabled ? item.text.toStdString() : "(" + item.text.toStdString() + ")");
    }
    return entries;
}

const std::vector<std::string> factoryEntries{
    "# FACTORY",      "Default",         "Frantic Pulse", "Get To Da Choppa", "Heated Bar Accents",
    "Heavy Quarters", "Just Distortion", "Mini Riser",    "Pan Pulse",        "Utter Annihilation",
    "Warm Tremolo",   "Wide Movement",   "# USER"};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

juce::MemoryBlock presetResource(const char* fileName)
{
    juce::MemoryBlock block;
    juce::File(LUMETTO_RESOURCE_FOLDER).getChildFile("presets").getChildFile(fileName).loadFileAsData(block);
    return block;
}

// An XML state document padded with a comment to exactly `size` bytes on disk.
juce::MemoryBlock documentOfSize(Processor& source, size_t size)
{
    juce::MemoryBlock state;
    source.getStateInformation(state);
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    const auto text = xml->toString();
    const size_t fixed = 8 + static_cast<size_t>(text.getNumBytesAsUTF8()) + 1 + 7; // header, NUL, "<!---->"
    const auto padded =
        text + "<!--" + juce::String::repeatedString("x", static_cast<int>(size - fixed)) + "-->";
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt(padded.getNumBytesAsUTF8());
    out.write(padded.toRawUTF8(), padded.getNumBytesAsUTF8());
    out.writeByte(0);
    out.flush();
    return block;
}
} // namespace

class EditorPresets : public EditorFixture
{
protected:
    void SetUp() override { openEditor(); }

    void openMenuList() { menu().beforePopup(); }

    juce::File userFile(const juce::String& name, const juce::MemoryBlock& contents)
    {
        const auto folder = ui::userPresetFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile(name);
        file.replaceWithData(contents.getData(), contents.getSize());
        return file;
    }

    juce::MemoryBlock stateWith(const char* id, float value)
    {
        Processor other;
        auto* parameter = other.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
        juce::MemoryBlock block;
        other.getStateInformation(block);
        return block;
    }

    // Opens the list as the Return key on the menu does, steps `down` entries from the one
    // highlighted when it opens (the selected one, if any), and takes that entry with Return.
    void chooseFromList(int down = 0)
    {
        menu().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::Component* list = nullptr;
        ASSERT_TRUE(display::pumpUntil([&] { return (list = showingMenu()) != nullptr; }, 2000)) << "no list";
        for (int i = 0; i < down; ++i)
            list->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        list->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(display::pumpUntil([] { return showingMenu() == nullptr; }, 2000))
            << "the list stayed open";
        // The choice is reported asynchronously, in more than one step.
        display::dispatchPendingMessages(2000);
    }

    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back(parameter->getValue());
        return values;
    }
};

TEST_F(EditorPresets, TheUserFolderIsTheTessivarPresetFolderInTheApplicationDataFolder)
{
    EXPECT_EQ(ui::userPresetFolder(), home.folder().getChildFile(".config/Tessivar/Lumetto/Presets/User"));
}

TEST_F(EditorPresets, AMissingOrEmptyUserFolderShowsThePlaceholder)
{
    const auto expected = concat(factoryEntries, {"(Your saved presets appear here)", "---", "Save preset...",
                                                  "Import preset...", "Open user folder"});
    openMenuList();
    EXPECT_EQ(entriesOf(menu()), expected);
    EXPECT_FALSE(ui::userPresetFolder().exists()) << "listing created the folder";

    ui::userPresetFolder().createDirectory();
    openMenuList();
    EXPECT_EQ(entriesOf(menu()), expected);
}

TEST_F(EditorPresets, UserPresetsAreListedInNaturalOrderIgnoringCase)
{
    const auto state = stateWith(ParameterIds::attackMs, 20.0f);
    for (const auto* name : {"Take 10.lumetto", "Take 2.lumetto", "bass.lumetto", "Bass 2.lumetto",
                             ".hidden.lumetto", "notes.txt", "Upper.LUMETTO"})
        userFile(name, state);
    ui::userPresetFolder().getChildFile("Folder.lumetto").createDirectory();

    openMenuList();
    // JUCE matches the extension without regard to case.
    EXPECT_EQ(entriesOf(menu()),
              concat(factoryEntries, {".hidden", "Bass 2", "bass", "Take 2", "Take 10", "Upper", "---",
                                      "Save preset...", "Import preset...", "Open user folder"}));
}

TEST_F(EditorPresets, EachFactoryPresetLoadsAsTheHostWouldLoadItsFile)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName = BinaryData::originalFilenames[i];
        if (!fileName.endsWith(".lumetto"))
            continue;
        const auto name = fileName.upToLastOccurrenceOf(".lumetto", false, false);

        Processor viaHost;
        const auto bytes = presetResource(fileName.toRawUTF8());
        viaHost.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));

        openMenuList();
        choose(listedIdOf(name));
        EXPECT_EQ(menu().getText(), name);
        for (auto* parameter : viaHost.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            EXPECT_EQ(plain(ranged->paramID.toRawUTF8()),
                      viaHost.parameters.getRawParameterValue(ranged->paramID)->load())
                << name << " " << ranged->paramID;
        }
    }
}

TEST_F(EditorPresets, DefaultResetsTheSoundButKeepsTheSession)
{
    const std::pair<const char*, float> session[] = {{ParameterIds::bypass, 1.0f},
                                                     {ParameterIds::rateMode, 1.0f},
                                                     {ParameterIds::rateHz, 9.0f},
                                                     {ParameterIds::runWhileStopped, 0.0f}};
    for (const auto& [id, value] : session)
        setFromHost(id, value);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            std::none_of(std::begin(session), std::end(session),
                         [&](const auto& kept) { return ranged->paramID == kept.first; }))
            parameter->setValueNotifyingHost(0.9f);
    processor.independentPan.store(false);
    processor.soundRevision.store(false);
    processor.driveModel.store(false);

    listenAsHost();
    choose(ui::defaultPresetId);

    for (const auto& [id, value] : session)
        EXPECT_NEAR(plain(id), value, 1e-4) << id;
    Processor fresh;
    for (const auto* id : {"timing", "stereo_phase", "stereo_mode", "filter_type", "drive_character",
                           "harmonic_mode", "snap_rate", "drive_link", "rate_dial", "attack_ms", "release_ms",
                           "length_pct", "depth_pct", "output_db", "build_enabled", "build_pct", "drive_pct"})
        EXPECT_FLOAT_EQ(plain(id), fresh.parameters.getRawParameterValue(id)->load()) << id;
    EXPECT_FALSE(processor.independentPan.load());
    EXPECT_FALSE(processor.soundRevision.load());
    EXPECT_FALSE(processor.driveModel.load());
    EXPECT_EQ(host.gesturedWrites().size(), 17u) << "one gesture per parameter";
    EXPECT_EQ(menu().getSelectedId(), ui::defaultPresetId);
}

TEST_F(EditorPresets, TheMenuShowsWhichPresetIsCurrent)
{
    const auto file = userFile("Mine.lumetto", stateWith(ParameterIds::attackMs, 30.0f));
    openMenuList();

    choose(listedIdOf("Mine"));
    EXPECT_EQ(menu().getSelectedId(), ui::userPresetIdBase);
    EXPECT_EQ(menu().getTooltip(), "Mine");
    EXPECT_NE(listedIdOf("Delete selected user preset..."), 0);

    choose(listedIdOf("Pan Pulse"));
    EXPECT_EQ(menu().getText(), "Pan Pulse");
    EXPECT_EQ(listedIdOf("Delete selected user preset..."), 0);

    choose(listedIdOf("Mine"));
    file.deleteFile(); // vanishes behind the editor's back
    openMenuList();
    EXPECT_EQ(menu().getSelectedId(), 0);
    EXPECT_EQ(menu().getText(), "Mine");
    EXPECT_EQ(listedIdOf("Delete selected user preset..."), 0);
}

TEST_F(EditorPresets, ActionItemsNeverStayInTheMenu)
{
    choose(listedIdOf("Warm Tremolo"));
    for (const int action : {ui::openUserFolderItemId})
    {
        openMenuList();
        choose(action);
        EXPECT_EQ(menu().getText(), "Warm Tremolo");
    }
    EXPECT_TRUE(ui::userPresetFolder().isDirectory()) << "Open user folder creates it";
    EXPECT_EQ(home.openedPaths(), juce::StringArray(ui::userPresetFolder().getFullPathName()));
}

TEST_F(EditorPresets, PreviousAndNextStepThroughEveryPresetAndWrap)
{
    userFile("A.lumetto", stateWith(ParameterIds::attackMs, 10.0f));
    userFile("B.lumetto", stateWith(ParameterIds::attackMs, 20.0f));
    auto& next = control<juce::Button>("Next preset");
    auto& previous = control<juce::Button>("Previous preset");

    next.onClick();
    EXPECT_EQ(menu().getText(), "Frantic Pulse")
        << "from nothing selected, Next takes the first factory preset";
    previous.onClick();
    EXPECT_EQ(menu().getText(), "Default");
    previous.onClick();
    EXPECT_EQ(menu().getText(), "B") << "Previous from Default wraps to the last user preset";
    EXPECT_NEAR(plain(ParameterIds::attackMs), 20.0f, 1e-4);
    previous.onClick();
    EXPECT_EQ(menu().getText(), "A");
    previous.onClick();
    EXPECT_EQ(menu().getText(), "Wide Movement");
    next.onClick();
    next.onClick();
    next.onClick();
    EXPECT_EQ(menu().getText(), "Default") << "Next from the last entry wraps to Default";

    control<juce::Button>("Randomize").onClick();
    previous.onClick();
    EXPECT_EQ(menu().getText(), "B") << "from Custom, Previous takes the last entry";
}

TEST_F(EditorPresets, AFileOfExactlyTheSizeLimitLoadsAndOneByteMoreIsNotRead)
{
    Processor source;
    source.parameters.getParameter(ParameterIds::releaseMs)->setValueNotifyingHost(0.5f);
    const auto exact = userFile("Exact.lumetto", documentOfSize(source, ui::maxPresetFileBytes));
    ASSERT_EQ(exact.getSize(), ui::maxPresetFileBytes);
    openMenuList();
    choose(listedIdOf("Exact"));
    EXPECT_EQ(menu().getText(), "Exact");
    EXPECT_FLOAT_EQ(plain(ParameterIds::releaseMs),
                    source.parameters.getRawParameterValue("release_ms")->load());
}

TEST_F(EditorPresets, ChoosingTheSelectedEntryFromTheListAppliesItAgain)
{
    showInWindow();
    userFile("Mine.lumetto", stateWith(ParameterIds::attackMs, 30.0f));
    for (const juce::String name : {"Warm Tremolo", "Default", "Mine"})
    {
        choose(idOf(name));
        const auto chosen = allValues();
        const int id = menu().getSelectedId();
        ASSERT_NE(id, 0) << name;

        setFromHost(ParameterIds::depthPct, 3.0f);
        setFromHost(ParameterIds::attackMs, 71.0f);
        ASSERT_NE(allValues(), chosen) << name;
        ASSERT_NO_FATAL_FAILURE(chooseFromList());
        EXPECT_EQ(allValues(), chosen) << name << ": the tweaks stayed";
        EXPECT_EQ(menu().getSelectedId(), id) << name;
        EXPECT_EQ(menu().getText(), name);
    }

    // Another entry from the list, as before: Default, then the first factory preset.
    choose(ui::defaultPresetId);
    ASSERT_NO_FATAL_FAILURE(chooseFromList(1));
    EXPECT_EQ(menu().getText(), "Frantic Pulse");
    EXPECT_EQ(menu().getSelectedId(), ui::factoryPresetIdBase);
}

TEST_F(EditorPresets, ANameShownAsTextSelectsNoEntryWithTheSameText)
{
    showInWindow();
    const auto mine = stateWith(ParameterIds::attackMs, 30.0f);
    userFile("Custom.lumetto", mine);
    const auto twin = userFile("Frantic Pulse.lumetto", stateWith(ParameterIds::attackMs, 40.0f));
    auto& next = control<juce::Button>("Next preset");
    const auto deleteCurrent = [this]
    {
        choose(idOf("Delete selected user preset..."));
        ASSERT_NE(waitForAlert(), nullptr);
        answerAlerts(1);
    };

    // A user preset that vanished shows its name, although a factory preset has the same.
    openMenuList();
    choose(ui::userPresetIdBase + 1);
    ASSERT_EQ(menu().getText(), "Frantic Pulse");
    ASSERT_TRUE(twin.deleteFile());
    openMenuList();
    EXPECT_EQ(menu().getText(), "Frantic Pulse");
    EXPECT_EQ(menu().getSelectedId(), 0);
    next.onClick();
    EXPECT_EQ(menu().getSelectedId(), ui::factoryPresetIdBase) << "Next takes the first factory preset";

    // After a deletion the menu shows "Custom", which a user preset is called too.
    userFile("Doomed.lumetto", stateWith(ParameterIds::attackMs, 50.0f));
    choose(idOf("Doomed"));
    ASSERT_NO_FATAL_FAILURE(deleteCurrent());
    ASSERT_EQ(menu().getText(), "Custom");
    EXPECT_EQ(menu().getSelectedId(), 0);
    next.onClick();
    EXPECT_EQ(menu().getSelectedId(), ui::factoryPresetIdBase);

    userFile("Doomed.lumetto", stateWith(ParameterIds::attackMs, 50.0f));
    choose(idOf("Doomed"));
    ASSERT_NO_FATAL_FAILURE(deleteCurrent());
    // From nothing selected the first Down lands on Default; "Custom" is the twelfth entry.
    ASSERT_NO_FATAL_FAILURE(chooseFromList(12));
    EXPECT_EQ(menu().getSelectedId(), ui::userPresetIdBase);
    EXPECT_NEAR(plain(ParameterIds::attackMs), 30.0f, 1e-4) << "the user preset \"Custom\" loaded";

    control<juce::Button>("Randomize").onClick();
    EXPECT_EQ(menu().getText(), "Custom");
    EXPECT_EQ(menu().getSelectedId(), 0) << "after Randomize as well";
}
