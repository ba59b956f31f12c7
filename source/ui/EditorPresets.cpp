// The editor's side of presets: the menu and its selection, Previous and Next, Default, and
// loading, saving, importing and deleting preset files.
#include "Editor.h"
#include "Manual.h"
#include "ParameterIds.h"
#include "PresetFiles.h"
#include "PresetLibrary.h"
#include "Processor.h"

namespace ui
{
namespace
{
void showWarning(EditorBoxes& boxes, const juce::String& title, const juce::String& message)
{
    // The lambda captures title and message by reference. This holds because openAboveHost runs it
    // before returning.
    boxes.openAboveHost(
        [&]
        {
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, {},
                                                   nullptr, nullptr);
        });
}

void showNotLoadedWarning(EditorBoxes& boxes, const juce::String& message)
{
    showWarning(boxes, "Preset not loaded", message);
}

struct DefaultValue
{
    const char* parameterId;
    float value;
};

// What "Default" sets. Bypass, the free rate and its mode, Run while stopped and the
// sound-version flags stay as they are: they describe the session, not the sound.
constexpr DefaultValue defaultPreset[] = {
    {ParameterIds::timing, 0.0f},         {ParameterIds::stereoPhase, 0.0f},
    {ParameterIds::stereoMode, 0.0f},     {ParameterIds::filterType, 0.0f},
    {ParameterIds::driveCharacter, 0.0f}, {ParameterIds::harmonicMode, 0.0f},
    {ParameterIds::snapRate, 0.0f},       {ParameterIds::driveLink, 1.0f},
    {ParameterIds::rateDial, 5.0f},       {ParameterIds::attackMs, 5.0f},
    {ParameterIds::releaseMs, 40.0f},     {ParameterIds::lengthPct, 65.0f},
    {ParameterIds::depthPct, 100.0f},     {ParameterIds::outputDb, 0.0f},
    {ParameterIds::buildEnabled, 0.0f},   {ParameterIds::buildPct, 75.0f},
    {ParameterIds::drivePct, 35.0f},
};
} // namespace

class Editor::SavePanelDismissedCallback : public juce::ModalComponentManager::Callback
{
public:
    SavePanelDismissedCallback(Editor& owner, PresetSavePanel& watched) : editor(&owner), panel(&watched) {}

    // Destroys the panel only if the editor still holds this same panel, so a stale callback
    // cannot destroy a newer panel. Both SafePointers cover the editor or panel having gone.
    void modalStateFinished(int) override
    {
        if (editor != nullptr && panel != nullptr && editor->savePanel.get() == panel.getComponent())
            editor->savePanel.reset();
    }

private:
    juce::Component::SafePointer<Editor> editor;
    juce::Component::SafePointer<PresetSavePanel> panel;
};

class Editor::DeleteConfirmedCallback : public juce::ModalComponentManager::Callback
{
public:
    DeleteConfirmedCallback(Editor& owner, juce::File toDelete) : editor(&owner), file(std::move(toDelete)) {}

    // The file is the one asked about when the box opened, whatever the current preset has become
    // since.
    void modalStateFinished(int result) override
    {
        if (editor != nullptr)
            editor->onDeleteConfirmed(result, file);
    }

private:
    juce::Component::SafePointer<Editor> editor;
    juce::File file;
};

const juce::String& Editor::currentPresetName()
{
    return processor.currentPreset.name();
}

const juce::File& Editor::currentPresetFile()
{
    return processor.currentPreset.file();
}

void Editor::setCurrentPreset(const juce::String& name, const juce::File& file)
{
    processor.currentPreset.set(name, file);
}

// "Default" and "Custom" with no file behind them name no sound of their own to save under.
juce::String Editor::proposedPresetName()
{
    // For example, a current preset of "Default" with no file proposes "My preset", while a user
    // preset "Warm" proposes "Warm".
    const auto& name = currentPresetName();
    const bool namesNoSound = currentPresetFile() == juce::File() &&
                              (name == CurrentPreset::defaultName || name == CurrentPreset::customName);
    return name.isEmpty() || namesNoSound ? "My preset" : name;
}

void Editor::refreshPresetMenu()
{
    // Cleared without notification, so the rebuild does not trigger onPresetMenuChange.
    presetMenu.clear(juce::dontSendNotification);
    presetMenu.addSectionHeading("FACTORY");
    presetMenu.addItem("Default", defaultPresetId);

    // The cached names and files are what the menu's item IDs map back to, in onPresetMenuChange
    // and stepPreset.
    factoryPresetNames = ui::factoryPresetNames();
    for (int i = 0; i < factoryPresetNames.size(); ++i)
        presetMenu.addItem(factoryPresetNames[i], factoryPresetIdBase + i);

    presetMenu.addSectionHeading("USER");
    userPresetFiles = listUserPresetFiles(userPresetFolder());
    // A disabled placeholder keeps the USER heading from standing empty.
    if (userPresetFiles.isEmpty())
    {
        presetMenu.addItem("Your saved presets appear here", emptyUserListId);
        presetMenu.setItemEnabled(emptyUserListId, false);
    }
    for (int i = 0; i < userPresetFiles.size(); ++i)
        presetMenu.addItem(userPresetFiles[i].getFileNameWithoutExtension(), userPresetIdBase + i);

    presetMenu.addSeparator();
    presetMenu.addItem("Save preset...", savePresetItemId);
    presetMenu.addItem("Import preset...", importPresetItemId);
    presetMenu.addItem("Open user folder", openUserFolderItemId);
    const auto& file = currentPresetFile();
    const auto& name = currentPresetName();
    // Offered for any existing file. onDeleteConfirmed then refuses anything outside the user
    // folder.
    if (file.existsAsFile())
        presetMenu.addItem("Delete selected user preset...", deleteUserPresetItemId);

    if (name.isNotEmpty())
    {
        // The checks run in order: a matching user file, then Default with no file, then a factory
        // name with no file. Any other name, such as Custom or an import that could not be
        // written, is shown as text with no item selected.
        const bool noFile = file == juce::File();
        if (const int userIndex = noFile ? -1 : userPresetFiles.indexOf(file); userIndex >= 0)
            presetMenu.setSelectedId(userPresetIdBase + userIndex, juce::dontSendNotification);
        else if (noFile && name == CurrentPreset::defaultName)
            presetMenu.setSelectedId(defaultPresetId, juce::dontSendNotification);
        else if (const int factoryIndex = factoryPresetNames.indexOf(name); noFile && factoryIndex >= 0)
            presetMenu.setSelectedId(factoryPresetIdBase + factoryIndex, juce::dontSendNotification);
        else
            presetMenu.showTextWithNothingSelected(name);
    }
    // An empty name leaves nothing selected and gives the generic tooltip.
    presetMenu.setTooltip(name.isNotEmpty() ? name : "Factory and user presets");
}

void Editor::stepPreset(int direction)
{
    // Rebuilt first, so the selected ID and both counts match the files as they are now.
    refreshPresetMenu();
    const int id = steppedPresetId(presetMenu.getSelectedId(), direction, factoryPresetNames.size(),
                                   userPresetFiles.size());
    // The notification is sent synchronously, so listeners act on the new item before this
    // returns.
    presetMenu.setSelectedId(id, juce::sendNotificationSync);
}

void Editor::applyDefaultPreset()
{
    for (const auto& [parameterId, value] : defaultPreset)
        setParameterValue(parameterId, value);
}

void Editor::onPresetMenuChange()
{
    const int id = presetMenu.getSelectedId();
    // ID 0 means nothing is selected, as after showTextWithNothingSelected.
    if (id == 0)
        return;

    switch (id)
    {
    case savePresetItemId:
        // Rebuilding restores the current preset's selection, so the action item does not stay
        // shown as chosen.
        refreshPresetMenu();
        showSavePresetPanel();
        return;
    case importPresetItemId:
        refreshPresetMenu();
        showImportDialog();
        return;
    case openUserFolderItemId:
        // The folder is created first, so opening it works even before any preset has been saved.
        userPresetFolder().createDirectory();
        openWithDefaultApplication(userPresetFolder());
        refreshPresetMenu();
        return;
    case deleteUserPresetItemId:
    {
        // The file is taken before the menu is rebuilt; the question and its callback each carry a
        // copy.
        const auto file = currentPresetFile();
        refreshPresetMenu();
        confirmDeletion(file);
        return;
    }
    default:
        break;
    }

    // The ranges are checked against the cached counts, so an ID outside every range loads
    // nothing.
    if (id == defaultPresetId)
    {
        applyDefaultPreset();
        setCurrentPreset(CurrentPreset::defaultName, {});
    }
    else if (id >= factoryPresetIdBase && id < factoryPresetIdBase + factoryPresetNames.size())
        loadFactoryPreset(id - factoryPresetIdBase);
    else if (id >= userPresetIdBase && id < userPresetIdBase + userPresetFiles.size())
        loadUserPresetFile(userPresetFiles[id - userPresetIdBase]);

    refreshPresetMenu();
    // Runs the editor's timer work at once instead of waiting for the next tick.
    timerCallback();
}

void Editor::loadFactoryPreset(int index)
{
    const auto name = factoryPresetNames[index];
    const auto data = factoryPresetData(name);
    // Missing data or a failed load clears the name without a warning, so the menu then shows
    // nothing selected.
    const bool loaded =
        data.has_value() && processor.loadState(data->data(), static_cast<int>(data->size()), true);
    setCurrentPreset(loaded ? name : juce::String(), {});
}

void Editor::loadUserPresetFile(const juce::File& file)
{
    const auto data = readPresetFile(file);
    // On failure, the current preset and the sound stay as they were, and only a warning is shown.
    if (!data.has_value() || !processor.loadState(data->getData(), static_cast<int>(data->getSize()), true))
    {
        showNotLoadedWarning(boxes, "This preset could not be read. Your settings are unchanged.");
        return;
    }
    setCurrentPreset(file.getFileNameWithoutExtension(), file);
}

void Editor::showSavePresetPanel()
{
    // A visible panel is brought forward instead of a second one being opened.
    if (savePanel != nullptr && savePanel->isVisible())
    {
        savePanel->toFront(true);
        return;
    }

    savePanel = std::make_unique<PresetSavePanel>(style, proposedPresetName());
    savePanel->onSave = [safeThis = juce::Component::SafePointer<Editor>(this)](const juce::String& name)
    { return safeThis != nullptr && safeThis->saveUserPreset(name); };
    // A name is usable only if it gives a non-empty file stem.
    savePanel->isUsableName = [](const juce::String& name) { return presetFileStem(name).isNotEmpty(); };
    content.addAndMakeVisible(*savePanel);
    savePanel->toFront(true);
    // JUCE's modal manager owns and deletes the callback. The last argument is false because
    // savePanel owns the panel.
    savePanel->enterModalState(true, new SavePanelDismissedCallback(*this, *savePanel), false);
    savePanel->focusNameField();
}

bool Editor::saveUserPreset(const juce::String& typedName)
{
    const auto written = writeUserPresetFile(processor, typedName, userPresetFolder());
    // An empty File is how the writer reports failure.
    if (written == juce::File())
        return false;
    setCurrentPreset(written.getFileNameWithoutExtension(), written);
    refreshPresetMenu();
    return true;
}

void Editor::showImportDialog()
{
    // The chooser is opened to the user folder and filtered to .lumetto files. Boxes keeps it, so
    // closing the editor cancels it.
    boxes.launchFileDialog(
        std::make_unique<juce::FileChooser>("Import Lumetto preset", userPresetFolder(), "*.lumetto", true,
                                            false, nullptr),
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<Editor>(this)](const juce::FileChooser& chooser)
        {
            if (safeThis != nullptr)
                safeThis->importPresetFile(chooser);
        });
}

void Editor::importPresetFile(const juce::FileChooser& chooser)
{
    const auto chosen = chooser.getResult();
    // An empty result means the dialog was cancelled.
    if (chosen == juce::File())
        return;

    const auto data = readPresetFile(chosen);
    // The file is checked by loading it before anything is copied into the user folder.
    if (!data.has_value() || !processor.loadState(data->getData(), static_cast<int>(data->getSize()), true))
    {
        showNotLoadedWarning(boxes, "This is not a supported Lumetto preset. Your settings are unchanged.");
        return;
    }

    const auto name = importedPresetName(chosen);
    const auto written = writeUserPresetFile(processor, name, userPresetFolder());
    if (written == juce::File())
        showWarning(boxes, "Preset not imported",
                    "The sound loaded, but could not be added to the user folder.");

    // If the copy failed, the sound stays loaded under its name with no file, so the menu shows it
    // as text rather than as a user item.
    setCurrentPreset(written == juce::File() ? name : written.getFileNameWithoutExtension(), written);
    refreshPresetMenu();
}

void Editor::confirmDeletion(const juce::File& file)
{
    boxes.openAboveHost(
        [&]
        {
            // The lambda's reference to file holds, because it runs before openAboveHost returns.
            // JUCE owns the callback object.
            juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, "Delete user preset?",
                                               "Delete " + file.getFileName() + "?", "Delete", "Cancel", this,
                                               new DeleteConfirmedCallback(*this, file));
        });
}

void Editor::onDeleteConfirmed(int result, const juce::File& file)
{
    // Only ever a file directly in the user folder, whatever the current preset has become.
    if (result == 0 || file.getParentDirectory() != userPresetFolder() || !file.deleteFile())
        return;
    // The deleted file's sound is still loaded, so it becomes Custom with no file.
    setCurrentPreset(CurrentPreset::customName, {});
    refreshPresetMenu();
}
} // namespace ui
