#include "EditorBoxes.h"

#include "HostWindow.h"

#include <algorithm>
#include <utility>

namespace ui
{
namespace
{
// How often, while a box is open, the editor looks whether the host still shows its window.
constexpr int hostWindowCheckMs = 250;

EditorBoxes::Components modalComponents()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    EditorBoxes::Components components;
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        components.emplace_back(modal.getModalComponent(i));
    return components;
}

bool isAmong(const EditorBoxes::Components& components, const juce::Component* component)
{
    return std::any_of(components.begin(), components.end(),
                       [&](const auto& listed) { return listed.getComponent() == component; });
}
} // namespace

EditorBoxes::EditorBoxes(const juce::Component& editorOfTheBoxes) : editor(editorOfTheBoxes) {}

EditorBoxes::~EditorBoxes()
{
    closeAll();
}

void EditorBoxes::openAboveHost(const std::function<void()>& show)
{
    const auto before = modalComponents();
    show();
    // JUCE opens a message box at its next message: the box is there once that has been handled.
    juce::MessageManager::callAsync(
        [boxes = juce::WeakReference<EditorBoxes>(this), before]
        {
            if (boxes != nullptr)
                boxes->takeWindowsOpenedSince(before);
        });
}

void EditorBoxes::launchFileDialog(std::unique_ptr<juce::FileChooser> chooser, int flags,
                                   std::function<void(const juce::FileChooser&)> onChosen)
{
    fileChooser = std::move(chooser);
    fileDialogOpen = true;
    openAboveHost(
        [&]
        {
            // The callback never runs once the chooser has gone, and the chooser goes with the boxes.
            fileChooser->launchAsync(flags,
                                     [this, onChosen = std::move(onChosen)](const juce::FileChooser& chosen)
                                     {
                                         fileDialogOpen = false;
                                         onChosen(chosen);
                                     });
        });
}

void EditorBoxes::takeWindowsOpenedSince(const Components& before)
{
    std::erase_if(messageBoxes, [](const auto& box) { return box == nullptr; });
    for (const auto& modal : modalComponents())
    {
        auto* opened = modal.getComponent();
        if (opened == nullptr || isAmong(before, opened) || !opened->isOnDesktop())
            continue;
        makeDialogOfHostWindow(editor, *opened);
        if (auto* box = dynamic_cast<juce::AlertWindow*>(opened))
            messageBoxes.emplace_back(box);
    }
    if (anyOpen())
        startTimer(hostWindowCheckMs);
}

void EditorBoxes::closeAll()
{
    stopTimer();
    // JUCE's own dialog closes without calling back; a dialog program is ended.
    fileChooser.reset();
    fileDialogOpen = false;
    for (auto& box : std::exchange(messageBoxes, {}))
    {
        if (box == nullptr)
            continue;
        box->exitModalState(0);
        // JUCE would delete it at the next turn of the message loop; it leaves the screen now, and
        // nothing of it runs after the editor has gone.
        box.deleteAndZero();
    }
}

bool EditorBoxes::anyOpen() const
{
    return fileDialogOpen || std::any_of(messageBoxes.begin(), messageBoxes.end(),
                                         [](const auto& box) { return box != nullptr; });
}

void EditorBoxes::timerCallback()
{
    if (!anyOpen())
        stopTimer();
    else if (isTakenOffScreenByHost(editor))
        closeAll();
}
} // namespace ui
