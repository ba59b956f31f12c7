#include "PaintMarker.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "MessagePump.h"
// After JUCE's headers: Xlib's macros would clash with JUCE's names.
#include "XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <optional>
#include <vector>

namespace host
{
namespace
{
using Area = juce::Rectangle<int>;

// Markers of 2 x 2 pixels, 8 apart along the window's top edge, where the editor shows a plain
// backplate and no popup of it opens. A window scaled by an odd factor may grow one by a pixel on
// either side when it repaints it; anything larger is a larger repaint that merely covers it.
constexpr int markerSize = 2;
constexpr int largestMarkerRepaint = 4;
constexpr int markerSpacing = 8;
// An Expose not answered by then is sent again, in case the window could not paint it (not yet
// mapped when it arrived). Sending it again costs the program a repaint of the area it names.
constexpr juce::uint32 resendAfterMs = 1000;

Area areaOf(const XRectangle& rectangle)
{
    return {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}

// The part of the window that lies on the screen, in the window's own coordinates; nothing while
// it is not mapped, or when it has gone.
std::optional<Area> areaOnScreen(::Display* connection, ::Window id)
{
    const XErrorTrap trap(connection);
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window unused = 0;
    if (::XGetWindowAttributes(connection, id, &attributes) == 0 ||
        ::XTranslateCoordinates(connection, id, attributes.root, 0, 0, &x, &y, &unused) == 0 ||
        trap.anyError() || attributes.map_state != IsViewable)
        return std::nullopt;
    const Area screen(0, 0, WidthOfScreen(attributes.screen), HeightOfScreen(attributes.screen));
    const auto onScreen = Area(x, y, attributes.width, attributes.height).getIntersection(screen);
    return onScreen.translated(-x, -y);
}

void discardEvents(::Display* connection)
{
    ::XSync(connection, False);
    while (::XPending(connection) > 0)
    {
        XEvent event{};
        ::XNextEvent(connection, &event);
    }
}

// False when the window has gone.
bool sendExpose(::Display* connection, ::Window window, Area area)
{
    XEvent event{};
    auto& expose = event.xexpose;
    expose.type = Expose;
    expose.display = connection;
    expose.window = window;
    expose.x = area.getX();
    expose.y = area.getY();
    expose.width = area.getWidth();
    expose.height = area.getHeight();
    expose.count = 0;
    const XErrorTrap trap(connection);
    // No event mask: the event goes to the program that made the window.
    ::XSendEvent(connection, window, False, NoEventMask, &event);
    return !trap.anyError();
}

// The areas the program draws, reported through a damage record made for the wait.
class DamageReports
{
public:
    DamageReports(::Display* c, int eventBase, Damage d)
        : connection(c), damageNotify(eventBase + XDamageNotify), damage(d)
    {
    }

    template <typename Function> void readEach(Function&& takeArea) const
    {
        while (::XPending(connection) > 0)
        {
            XEvent event{};
            ::XNextEvent(connection, &event);
            if (event.type != damageNotify)
                continue;
            const auto& notice = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (notice.damage == damage)
                takeArea(areaOf(notice.area));
        }
    }

private:
    ::Display* connection;
    int damageNotify;
    Damage damage;
};

// One wait for a window to be painted: the Exposes sent, and what has been drawn since.
class PaintWait
{
public:
    PaintWait(::Display* c, ::Window w, Area onScreen, bool wholeWindow)
        : connection(c), window(w), shown(onScreen), whole(wholeWindow)
    {
    }

    bool isShowing() const { return shown.has_value(); }

    // `place` is the left edge of the marker, when a marker is asked for.
    void send(int place)
    {
        const auto area = whole ? *shown : Area(place, 0, markerSize, markerSize);
        markers.push_back(area);
        lastSentAt = juce::Time::getMillisecondCounter();
        shown = sendExpose(connection, window, area) ? areaOnScreen(connection, window) : std::nullopt;
    }

    // True once the program has drawn what an Expose sent asked for. `sendAgain` is called when
    // a marker was drawn with more around it, or nothing came for a while.
    template <typename SendAgain> bool answered(const DamageReports& reports, SendAgain&& sendAgain)
    {
        auto markerAlone = false, markerAmongMore = false;
        reports.readEach(
            [&](Area area)
            {
                drawn.add(area);
                for (const auto& marker : markers)
                    if (!whole && area.intersects(marker))
                    {
                        const auto alone = area.getWidth() <= largestMarkerRepaint &&
                                           area.getHeight() <= largestMarkerRepaint;
                        markerAlone = markerAlone || alone;
                        markerAmongMore = markerAmongMore || !alone;
                    }
            });
        const auto done = whole ? drawn.containsRectangle(*shown) : markerAlone;
        if (!done && (markerAmongMore || juce::Time::getMillisecondCounter() - lastSentAt > resendAfterMs))
            sendAgain();
        return done;
    }

private:
    ::Display* connection;
    ::Window window;
    std::optional<Area> shown;
    bool whole;
    std::vector<Area> markers;
    juce::RectangleList<int> drawn;
    juce::uint32 lastSentAt = 0;
};
} // namespace

PaintMarker::PaintMarker() : connection(::XOpenDisplay(nullptr))
{
    int errorBase = 0, major = 1, minor = 1;
    hasDamageExtension = connection != nullptr &&
                         ::XDamageQueryExtension(connection, &damageEventBase, &errorBase) != 0 &&
                         ::XDamageQueryVersion(connection, &major, &minor) != 0;
}

PaintMarker::~PaintMarker()
{
    if (connection != nullptr)
        ::XCloseDisplay(connection);
}

bool PaintMarker::isAvailable() const
{
    return hasDamageExtension;
}

PaintMarker::Outcome PaintMarker::waitForPaint(unsigned long window, int timeoutMs)
{
    return waitFor(Request::marker, window, timeoutMs);
}

PaintMarker::Outcome PaintMarker::waitForWholePaint(unsigned long window, int timeoutMs)
{
    return waitFor(Request::wholeWindow, window, timeoutMs);
}

PaintMarker::Outcome PaintMarker::waitFor(Request request, unsigned long window, int timeoutMs)
{
    const auto onScreen = hasDamageExtension && window != 0 ? areaOnScreen(connection, window) : std::nullopt;
    if (!onScreen)
        return Outcome::notShowing;

    Damage damage = 0;
    {
        const XErrorTrap trap(connection);
        damage = ::XDamageCreate(connection, window, XDamageReportRawRectangles);
        if (trap.anyError())
            return Outcome::notShowing;
    }
    // A new record reports the whole window at once, as if it had all been drawn.
    discardEvents(connection);
    const DamageReports reports(connection, damageEventBase, damage);

    PaintWait wait(connection, window, *onScreen, request == Request::wholeWindow);
    const auto send = [&] { wait.send(static_cast<int>(markersSent++ % markerPlaces) * markerSpacing); };
    send();
    auto painted = false;
    display::pumpUntil([&] { return !wait.isShowing() || (painted = wait.answered(reports, send)); },
                       timeoutMs);

    {
        // A window that has gone took its damage record with it.
        const XErrorTrap trap(connection);
        ::XDamageDestroy(connection, damage);
    }
    if (painted)
        return Outcome::painted;
    return wait.isShowing() ? Outcome::timedOut : Outcome::notShowing;
}
} // namespace host
