#include "HostedEditor.h"

#include "HostErrors.h"
#include "MessagePump.h"

#include <algorithm>
#include <cmath>

namespace host
{
namespace
{
// How long a picture must stay the same to count as finished.
constexpr int settleIntervalMs = 40;
constexpr int closingTimeMs = 50;

bool isOneFlatColour(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour(0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y) != first)
                return false;
    return true;
}
} // namespace

juce::Image captureWhenSettled(const std::function<juce::Image()>& take, const std::function<bool()>& isReady,
                               int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    juce::Image previous;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        display::pumpMessagesFor(settleIntervalMs);
        auto latest = take();
        if (isReady() && samePixels(previous, latest) && !isOneFlatColour(latest))
            return latest;
        previous = std::move(latest);
    }
    return {};
}

HostedEditor::OpenResult HostedEditor::open(juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> created(instance.createEditorIfNeeded());
    if (created == nullptr)
        return {nullptr, instance.getName() + " has no editor"};

    std::unique_ptr<HostedEditor> hosted(new HostedEditor(std::move(created)));
    if (!hosted->captureWhenSettled().isValid())
        return {nullptr, "the editor did not show within " + juce::String(defaultTimeoutMs) + " ms"};
    return {std::move(hosted), {}};
}

HostedEditor::HostedEditor(std::unique_ptr<juce::AudioProcessorEditor> hostedEditor)
    : editor(std::move(hostedEditor))
{
    hostKeys.handBack = [this](const juce::KeyPress& key)
    { keysHandedBack.handTo(capturer.innermostChild(windowId()), key); };
    editor->addKeyListener(&hostKeys);
    editor->setTopLeftPosition(0, 0);
    // Putting the host-side editor on the desktop attaches the plug-in's view to its window.
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
}

HostedEditor::~HostedEditor()
{
    editor->removeKeyListener(&hostKeys);
    editor.reset();
    // Lets the plug-in finish what closing its view started, as a host's running loop would.
    display::pumpMessagesFor(closingTimeMs);
}

bool HostedEditor::resize(int width, int height)
{
    editor->setBoundsConstrained(editor->getBounds().withSize(width, height));
    return captureWhenSettled().isValid();
}

bool HostedEditor::resizeToWidth(int width)
{
    const auto target = sizeForWidth(width);
    return resize(target.getWidth(), target.getHeight());
}

juce::Rectangle<int> HostedEditor::sizeForWidth(int width) const
{
    const auto current = size();
    if (const auto keepingHeight = allowedSize(width, current.getHeight()); keepingHeight.getWidth() == width)
        return keepingHeight;

    const auto height = std::ceil(static_cast<double>(width) * current.getHeight() / current.getWidth());
    return allowedSize(width, static_cast<int>(height));
}

juce::Rectangle<int> HostedEditor::allowedSize(int width, int height) const
{
    // JUCE's host-side editor is its own constrainer and asks the view's size check.
    auto bounds = editor->getBounds().withSize(width, height);
    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds(bounds, editor->getBounds(), {}, false, false, false, false);
    return bounds.withZeroOrigin();
}

bool HostedEditor::destroyViewWindow() const
{
    ignoreGoneWindowErrorsOfTheHost();
    return capturer.destroyInnermostChild(windowId());
}

juce::Image HostedEditor::capture() const
{
    return capturer.capture(windowId());
}

juce::Image HostedEditor::captureWhenSettled(int timeoutMs)
{
    return captureUntilSettled([this] { return capture(); }, timeoutMs);
}

juce::Image HostedEditor::captureWithPopupsWhenSettled(int timeoutMs)
{
    return captureUntilSettled(
        [this]
        {
            auto area = screenBounds();
            for (const auto& popup : popupWindows())
                area = area.getUnion(popup);
            return capturer.captureScreen(area);
        },
        timeoutMs);
}

juce::Image HostedEditor::captureUntilSettled(const std::function<juce::Image()>& take, int timeoutMs)
{
    return host::captureWhenSettled(
        take, [this] { return viewBounds() == size(); }, timeoutMs);
}

std::optional<juce::Rectangle<int>> HostedEditor::viewBounds() const
{
    return capturer.innermostChildBounds(windowId());
}

juce::Rectangle<int> HostedEditor::screenBounds() const
{
    return capturer.screenBounds(windowId()).value_or(juce::Rectangle<int>());
}

std::vector<juce::Rectangle<int>> HostedEditor::popupWindows() const
{
    const auto own = capturer.topLevelWindowOf(windowId());
    std::vector<juce::Rectangle<int>> popups;
    for (const auto window : capturer.topLevelWindows())
        if (window != own &&
            std::find(windowsBefore.begin(), windowsBefore.end(), window) == windowsBefore.end())
            if (const auto bounds = capturer.screenBounds(window))
                popups.push_back(*bounds);
    return popups;
}

std::vector<juce::Rectangle<int>> HostedEditor::popupWindowsBelow() const
{
    const auto own = capturer.topLevelWindowOf(windowId());
    std::vector<juce::Rectangle<int>> below;
    // Bottom first, as the server stacks them.
    for (const auto window : capturer.topLevelWindows())
    {
        if (window == own)
            return below;
        if (std::find(windowsBefore.begin(), windowsBefore.end(), window) == windowsBefore.end())
            if (const auto bounds = capturer.screenBounds(window))
                below.push_back(*bounds);
    }
    return {};
}

bool HostedEditor::stayAbove(const juce::Component& owner) const
{
    const auto* ownerPeer = owner.getPeer();
    return ownerPeer != nullptr && capturer.setTransientFor(windowId(), reinterpret_cast<unsigned long>(
                                                                            ownerPeer->getNativeHandle()));
}

void HostedEditor::hideWindow()
{
    editor->setVisible(false);
    display::pumpMessagesFor(closingTimeMs);
}

bool HostedEditor::showWindow()
{
    editor->setVisible(true);
    return captureWhenSettled().isValid();
}

unsigned long HostedEditor::windowId() const
{
    auto* peer = editor->getPeer();
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}
} // namespace host
