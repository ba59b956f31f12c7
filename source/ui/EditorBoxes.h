#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ui
{
// The boxes an editor opens as windows of their own on the desktop: message and question boxes,
// and the import dialog. Left to themselves they are windows like any other, which a click in
// another of the host's windows sends behind the host, leaving the editor blocked by a box nobody
// sees; so each that JUCE draws is made a dialog of the host's window that holds the editor. And
// they close with the editor, answered as Cancel: when it is destroyed, and when the host takes
// its window off the screen while keeping the editor (Ardour's close button does).
class EditorBoxes : private juce::Timer
{
public:
    // Components that may go at any time, such as the modal ones.
    using Components = std::vector<juce::Component::SafePointer<juce::Component>>;

    explicit EditorBoxes(const juce::Component& editor);
    ~EditorBoxes() override;
    EditorBoxes(const EditorBoxes&) = delete;
    EditorBoxes& operator=(const EditorBoxes&) = delete;

    // Runs `show`, and makes every message or question box it opens a dialog of the host's window
    // once JUCE has opened it.
    void openAboveHost(const std::function<void()>& show);

    // Launches the chooser's dialog asynchronously and keeps the chooser, replacing the last one.
    // JUCE's own dialog is made a dialog of the host's window; a dialog program (zenity, kdialog)
    // shows a window of its own, which JUCE gives no hint.
    void launchFileDialog(std::unique_ptr<juce::FileChooser> chooser, int flags,
                          std::function<void(const juce::FileChooser&)> onChosen);

    // Closes every box still open, as Cancel: a box's callback sees 0, the file dialog's callback
    // is not called and a dialog program is ended.
    void closeAll();

private:
    void takeWindowsOpenedSince(const Components& before);
    void timerCallback() override;
    bool anyOpen() const;

    const juce::Component& editor;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> messageBoxes;
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool fileDialogOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(EditorBoxes)
};
} // namespace ui
