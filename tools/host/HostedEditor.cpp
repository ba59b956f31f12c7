/*
 * Opens a plug-in's editor in a desktop window on the X display and, through PaintMarker's damage
 * notifications, waits until the plug-in's view has painted, so captures show finished pictures.
 * WindowCapture supplies the window tree: the innermost child of the editor's window is taken as
 * the plug-in's view. Top-level windows other than the editor's and not listed in windowsBefore
 * are taken as its popups. Opening, resizing, showing and popup captures all end by waiting for
 * paint within a deadline on JUCE's millisecond counter.
 */
#include "HostedEditor.h"

#include "HostErrors.h"
#include "MessagePump.h"

#include <algorithm>
#include <cmath>

namespace host
{
namespace
{
// Time given to the message loop after the view closes or hides.
constexpr int closingTimeMs = 50;

int msUntil(juce::uint32 deadline)
{
    const auto now = juce::Time::getMillisecondCounter();
    // Clamped at zero, so a passed deadline reads as no time left instead of a wrapped unsigned
    // difference.
    return now < deadline ? static_cast<int>(deadline - now) : 0;
}
} // namespace

bool waitUntilViewPainted(const WindowCapture& capturer, PaintMarker& marker, unsigned long window,
                          const std::function<juce::Rectangle<int>()>& windowSize, int timeoutMs)
{
    // Each round first pumps messages until the view covers the expected size and has screen
    // bounds, then waits for its paint. With 2000 ms, if showing takes 300 ms and notShowing comes
    // 500 ms later, the next round gets the remaining 1200 ms.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    const auto view = [&] { return capturer.innermostChild(window); };
    const auto viewShowsWholly = [&]
    {
        return capturer.innermostChildBounds(window) == windowSize() &&
               capturer.screenBounds(view()).has_value();
    };
    // The view may go and come again while it is waited for (a host's resize can remap it).
    while (msUntil(deadline) > 0 && display::pumpUntil(viewShowsWholly, msUntil(deadline)))
        switch (marker.waitForPaint(view(), msUntil(deadline)))
        {
        case PaintMarker::Outcome::painted:
            return true;
        case PaintMarker::Outcome::timedOut:
            return false;
        // Leaves only the switch, so the loop goes back to waiting for the view to show.
        case PaintMarker::Outcome::notShowing:
            break;
        }
    return false;
}

HostedEditor::OpenResult HostedEditor::open(juce::AudioPluginInstance& instance)
{
    // Owned at once, so the editor is deleted on each early return below.
    std::unique_ptr<juce::AudioProcessorEditor> created(instance.createEditorIfNeeded());
    if (created == nullptr)
        return {nullptr, instance.getName() + " has no editor"};

    std::unique_ptr<HostedEditor> hosted(new HostedEditor(std::move(created)));
    // Without damage events no paint could ever be reported, so opening fails at once instead of
    // timing out.
    if (!hosted->marker.isAvailable())
        return {nullptr, "the display has no DAMAGE extension, which tells when the editor has painted"};
    if (!hosted->waitUntilPainted())
        return {nullptr, "the editor did not show within " + juce::String(defaultTimeoutMs) + " ms"};
    return {std::move(hosted), {}};
}

HostedEditor::HostedEditor(std::unique_ptr<juce::AudioProcessorEditor> hostedEditor)
    : editor(std::move(hostedEditor))
{
    // The target view is looked up at each key press, since the view window can be replaced while
    // the editor is open.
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
    // Removed before the editor is destroyed, so the editor never holds a pointer to a listener
    // that is being torn down.
    editor->removeKeyListener(&hostKeys);
    editor.reset();
    // Lets the plug-in finish what closing its view started, as a host's running loop would.
    display::pumpMessagesFor(closingTimeMs);
}

bool HostedEditor::resize(int width, int height)
{
    // The constrainer may change the requested size; the wait then compares the view with the size
    // the editor ended up with.
    editor->setBoundsConstrained(editor->getBounds().withSize(width, height));
    return waitUntilPainted();
}

bool HostedEditor::resizeToWidth(int width)
{
    const auto target = sizeForWidth(width);
    return resize(target.getWidth(), target.getHeight());
}

juce::Rectangle<int> HostedEditor::sizeForWidth(int width) const
{
    const auto current = size();
    // Tries the width at the current height first, and uses that if the constrainer keeps the
    // width. Otherwise the height follows the current aspect ratio, rounded up: from 800x600 to
    // width 1000 it asks for 1000x750, which is then constrained again.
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
    // Installed before the destruction, so the errors that follow from the view window vanishing
    // under JUCE's host-side view stay out of the process's handler.
    ignoreGoneWindowErrorsOfTheHost();
    return capturer.destroyInnermostChild(windowId());
}

juce::Image HostedEditor::capture() const
{
    return capturer.capture(windowId());
}

juce::Image HostedEditor::capture(juce::Rectangle<int> area) const
{
    // The area is relative to the editor's window: with the window at (100, 40), an area at (10,
    // 5) of 50x20 is captured from (110, 45).
    return capturer.captureScreen(area + screenBounds().getPosition());
}

bool HostedEditor::waitUntilPainted(int timeoutMs)
{
    return waitUntilViewPainted(
        capturer, marker, windowId(), [this] { return size(); }, timeoutMs);
}

juce::Image HostedEditor::captureWhenSettled(int timeoutMs)
{
    return waitUntilPainted(timeoutMs) ? capture() : juce::Image();
}

juce::Image HostedEditor::captureWithPopupsWhenSettled(int timeoutMs)
{
    // One deadline covers both waits, so the popups get only the time the editor's paint left.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    if (!waitUntilPainted(timeoutMs) || !waitUntilPopupsPainted(deadline))
        return {};
    // The union of the editor and every popup, so a menu hanging past the window's edge is
    // pictured whole.
    auto area = screenBounds();
    for (const auto& popup : popupWindows())
        area = area.getUnion(popup);
    return capturer.captureScreen(area);
}

bool HostedEditor::waitUntilPopupsPainted(juce::uint32 deadline)
{
    // Until every popup showing has painted, those that appeared meanwhile too. A marker tells
    // about a window JUCE paints, the plug-in's or the host's own; other programs' windows (a file
    // dialog's) are pictured as they show.
    for (std::vector<unsigned long> painted;;)
    {
        const auto popups = popupWindowIds();
        // Ends once a round finds the same popup list as the one just waited for; a popup that
        // appeared meanwhile makes the lists differ and starts another round.
        if (popups == painted)
            return true;
        if (msUntil(deadline) == 0)
            return false;
        // A popup of this process whose paint times out fails the whole wait; windows of other
        // processes are not waited for.
        for (const auto popup : popups)
            if (const auto window = capturer.programWindowIn(popup);
                capturer.isOfThisProcess(window) &&
                marker.waitForWholePaint(window, msUntil(deadline)) == PaintMarker::Outcome::timedOut)
                return false;
        painted = popups;
    }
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
    std::vector<juce::Rectangle<int>> popups;
    for (const auto window : popupWindowIds())
        if (const auto bounds = capturer.screenBounds(window))
            popups.push_back(*bounds);
    return popups;
}

std::vector<unsigned long> HostedEditor::popupWindowIds() const
{
    // The editor's own top-level window and windows listed in windowsBefore are not counted as
    // popups.
    const auto own = capturer.topLevelWindowOf(windowId());
    std::vector<unsigned long> popups;
    for (const auto window : capturer.topLevelWindows())
        if (window != own &&
            std::find(windowsBefore.begin(), windowsBefore.end(), window) == windowsBefore.end())
            popups.push_back(window);
    return popups;
}

std::vector<juce::Rectangle<int>> HostedEditor::popupWindowsBelow() const
{
    const auto own = capturer.topLevelWindowOf(windowId());
    std::vector<juce::Rectangle<int>> below;
    // Bottom first, as the server stacks them.
    for (const auto window : capturer.topLevelWindows())
    {
        // Reaching the editor's window ends the walk: everything collected so far lies beneath it.
        if (window == own)
            return below;
        if (std::find(windowsBefore.begin(), windowsBefore.end(), window) == windowsBefore.end())
            if (const auto bounds = capturer.screenBounds(window))
                below.push_back(*bounds);
    }
    // When the editor's window is not among the top-level windows, nothing is reported below it.
    return {};
}

bool HostedEditor::stayAbove(const juce::Component& owner) const
{
    const auto* ownerPeer = owner.getPeer();
    // False when the owner has no peer, because it is not on the desktop.
    return ownerPeer != nullptr && capturer.setTransientFor(windowId(), reinterpret_cast<unsigned long>(
                                                                            ownerPeer->getNativeHandle()));
}

void HostedEditor::hideWindow()
{
    editor->setVisible(false);
    // Gives the hide time to reach the display before the caller looks at it.
    display::pumpMessagesFor(closingTimeMs);
}

bool HostedEditor::showWindow()
{
    editor->setVisible(true);
    // Showing succeeds only if the view paints in time and yields a valid picture.
    return captureWhenSettled().isValid();
}

unsigned long HostedEditor::windowId() const
{
    // 0 while the editor has no peer, that is, while it is not on the desktop.
    auto* peer = editor->getPeer();
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}
} // namespace host
