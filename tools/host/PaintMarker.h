#pragma once

struct _XDisplay;

namespace host
{
// Tells when a window's program has painted all it had been asked to show up to now, without
// comparing pictures, so that nothing that blinks or moves on its own (a text caret) can hold it
// up, however slow the machine. It sends the window an Expose event, which the X server hands the
// program after every event it had handed it before (the input the server has handled so far among
// them), and watches through the server's DAMAGE extension for the area it names to be drawn.
// JUCE paints all it has been asked to in one pass, so the pass that draws that area draws all that
// was asked for before the Expose arrived.
class PaintMarker
{
public:
    enum class Outcome
    {
        painted,
        // Not mapped, or gone: nothing of it is on the screen to wait for.
        notShowing,
        timedOut,
    };

    PaintMarker();
    ~PaintMarker();
    PaintMarker(const PaintMarker&) = delete;
    PaintMarker& operator=(const PaintMarker&) = delete;

    // How many places the markers take in turn.
    static constexpr int markerPlaces = 16;

    // False when the display offers no DAMAGE extension; nothing can be waited for then.
    bool isAvailable() const;

    // Marks a few pixels in the window's top edge and waits until they have been drawn on their
    // own. Drawn as part of a larger area, they may belong to a pass that was on its way before
    // the Expose arrived; then another marker is sent, in another place. So this tells for sure
    // that the program has taken in every event it had before, and painted what they asked for.
    // The top edge must show on the screen: drawing that another window hides is not reported.
    // Pumps messages meanwhile: the plug-in paints on the message thread.
    Outcome waitForPaint(unsigned long window, int timeoutMs);

    // Asks for the whole window to be painted again and waits until all of it has been drawn:
    // for a picture of a window that has just opened, which is then wholly painted. A repaint of
    // part of a window can come out a shade different from painting all of it, where shapes are
    // blended into a background; the whole window repainted comes out as it first did.
    Outcome waitForWholePaint(unsigned long window, int timeoutMs);

private:
    enum class Request
    {
        marker,
        wholeWindow,
    };

    Outcome waitFor(Request request, unsigned long window, int timeoutMs);

    _XDisplay* connection = nullptr;
    int damageEventBase = 0;
    bool hasDamageExtension = false;
    // Each marker sent has a place of its own, until the places come round again.
    unsigned int markersSent = 0;
};
} // namespace host
