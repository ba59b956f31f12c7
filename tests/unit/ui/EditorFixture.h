#pragma once

#include "Editor.h"
#include "ParameterIds.h"
#include "PresetMenu.h"
#include "Processor.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// The depth-first first component under `root` with this accessibility title (or, failing that,
// component name), of type C.
template <typename C = juce::Component> C* findControl(juce::Component& root, const juce::String& titleOrName)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<C*>(child);
            typed != nullptr && (child->getTitle() == titleOrName || child->getName() == titleOrName))
            return typed;
        if (auto* found = findControl<C>(*child, titleOrName))
            return found;
    }
    return nullptr;
}

// The popup menu while one shows: the modal component that is no message box.
inline juce::Component* showingMenu()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* component = modal.getModalComponent(i);
            dynamic_cast<juce::AlertWindow*>(component) == nullptr)
            return component;
    return nullptr;
}

// What a host sees of the plug-in's parameters: every value change and every gesture.
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' begin, 'v' value, 'e' end
        juce::String parameterId;
        float value = 0.0f; // normalised, of a value change
    };
    std::vector<Event> events;
    int nonParameterStateChanges = 0;
    Processor* processor = nullptr;

    juce::String idOf(int index) const
    {
        auto* parameter =
            dynamic_cast<juce::AudioProcessorParameterWithID*>(processor->getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String();
    }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float newValue) override
    {
        events.push_back({'v', idOf(index), newValue});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        nonParameterStateChanges += details.nonParameterStateChanged ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({'b', idOf(index)});
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({'e', idOf(index)});
    }

    // The parameters whose values changed, in order, and whether each change came inside a
    // gesture on its own parameter. A press on a knob also opens and closes a gesture in which
    // nothing may change.
    std::vector<std::pair<juce::String, bool>> valueChanges() const
    {
        std::vector<std::pair<juce::String, bool>> changes;
        std::vector<juce::String> open;
        for (const auto& e : events)
        {
            if (e.kind == 'b')
                open.push_back(e.parameterId);
            else if (e.kind == 'e')
                std::erase(open, e.parameterId);
            else
                changes.emplace_back(e.parameterId,
                                     std::find(open.begin(), open.end(), e.parameterId) != open.end());
        }
        return changes;
    }

    // The parameters written, in order, each inside one complete gesture; empty when any write
    // was not wrapped in exactly one begin and one end.
    std::vector<juce::String> gesturedWrites() const
    {
        std::vector<juce::String> written;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            if (e.kind != 'b' || i + 2 >= events.size() || events[i + 1].kind != 'v' ||
                events[i + 2].kind != 'e' || events[i + 1].parameterId != e.parameterId ||
                events[i + 2].parameterId != e.parameterId)
                return {};
            written.push_back(e.parameterId);
            i += 2;
        }
        return written;
    }
};

// A processor as a host has it, with its editor, in a temporary home so that nothing touches
// the real user folders.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() { processor.prepareToPlay(48000.0, 512); }
    ~EditorFixture() override
    {
        closeWindow();
        editor.reset();
        processor.removeListener(&host);
    }

    ui::Editor& openEditor()
    {
        editor = std::make_unique<ui::Editor>(processor);
        return *editor;
    }

    // Puts the editor in a window on the (virtual) display, as a host would show it, with the
    // pointer parked away from it: a pointer resting on the window's edge makes JUCE repaint
    // the window as it hovers in and out.
    void showInWindow()
    {
        juce::Desktop::setMousePosition({1900, 1190});
        window = std::make_unique<juce::ResizableWindow>("Lumetto", false);
        window->setContentNonOwned(editor.get(), true);
        window->addToDesktop();
        window->setVisible(true);
    }

    void closeWindow()
    {
        if (window != nullptr)
            window->setContentNonOwned(nullptr, false);
        window.reset();
    }

    void listenAsHost()
    {
        host.processor = &processor;
        processor.addListener(&host);
    }

    float plain(const char* id) const { return processor.parameters.getRawParameterValue(id)->load(); }

    // A change made from the host's side, as automation would make it.
    void setFromHost(const char* id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
    }

    template <typename C = juce::Component> C& control(const juce::String& titleOrName)
    {
        auto* found = findControl<C>(editor->getContent(), titleOrName);
        if (found == nullptr)
            throw std::runtime_error("no control " + titleOrName.toStdString());
        return *found;
    }

    ui::Knob& knob(const juce::String& name)
    {
        for (auto* child : editor->getContent().getChildren())
            if (auto* k = dynamic_cast<ui::Knob*>(child); k != nullptr && k->slider.getName() == name)
                return *k;
        throw std::runtime_error("no knob " + name.toStdString());
    }

    juce::String statusText() { return control<juce::Label>("Processing status").getText(); }

    ui::PresetMenu& menu() { return control<ui::PresetMenu>("Preset"); }

    // A choice as the menu reports it: the entry already selected counts as chosen too.
    void choose(int id)
    {
        menu().setSelectedId(0, juce::dontSendNotification);
        menu().setSelectedId(id, juce::sendNotificationSync);
    }

    // The id of the menu entry with this text as the list stands now; 0 when there is none.
    int listedIdOf(const juce::String& text)
    {
        for (int i = 0; i < menu().getNumItems(); ++i)
            if (menu().getItemText(i) == text)
                return menu().getItemId(i);
        return 0;
    }

    // The same in the list as the next popup shows it, rebuilt from the user folder.
    int idOf(const juce::String& text)
    {
        menu().beforePopup();
        return listedIdOf(text);
    }

    TemporaryHome home;
    Processor processor;
    HostRecorder host;
    std::unique_ptr<ui::Editor> editor;
    std::unique_ptr<juce::ResizableWindow> window;
};
