/*
 * Reads windows and their pixels from the X server over a private Xlib connection opened in the
 * constructor. Most queries first check for a connection and a nonzero window, then run their Xlib
 * calls under an XErrorTrap and return an empty result when the trap reports an error. Captured
 * XImages become RGB juce::Images, through a word copy for the common 8-bit-per-channel layout or
 * a per-pixel mask conversion otherwise. Free functions compare images and write PNG files.
 */
#include "WindowCapture.h"

#include "XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace host
{
namespace
{
struct ImageDeleter
{
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Takes the channel under mask and scales it to 8 bits: wider channels drop low bits, narrower
// ones scale up. A 5-bit value of 16 under mask 0xf800 gives 16 * 255 / 31 = 131, and 31 gives
// 255.
juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto shift = std::countr_zero(mask);
    const auto bits = std::popcount(mask);
    const auto value = (pixel & mask) >> shift;
    return static_cast<juce::uint8>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

// The common layout of a 24-bit display: one 32-bit word a pixel, red, green and blue a byte
// each. Read word by word, a picture of the whole editor takes a fraction of Xlib's pixel-by-pixel
// way, which matters under the sanitizers.
bool isEightBitsPerChannel(const XImage& pixels)
{
    return pixels.bits_per_pixel == 32 && pixels.red_mask == 0xff0000 && pixels.green_mask == 0xff00 &&
           pixels.blue_mask == 0xff &&
           pixels.byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
}

void copyWords(const XImage& pixels, const juce::Image::BitmapData& out)
{
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            juce::uint32 word = 0;
            // memcpy avoids unaligned reads, and bytes_per_line steps over any row padding.
            std::memcpy(&word, pixels.data + y * pixels.bytes_per_line + x * 4, sizeof(word));
            // In the native-endian word red fills bits 16 to 23, green 8 to 15 and blue 0 to 7, as
            // isEightBitsPerChannel requires.
            reinterpret_cast<juce::PixelRGB*>(out.getPixelPointer(x, y))
                ->setARGB(0xff, static_cast<juce::uint8>(word >> 16), static_cast<juce::uint8>(word >> 8),
                          static_cast<juce::uint8>(word));
        }
}

void convertPixels(XImage& pixels, const juce::Image::BitmapData& out)
{
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto pixel = XGetPixel(&pixels, x, y);
            out.setPixelColour(x, y,
                               juce::Colour(channel(pixel, pixels.red_mask),
                                            channel(pixel, pixels.green_mask),
                                            channel(pixel, pixels.blue_mask)));
        }
}

juce::Image toImage(XImage& pixels)
{
    // The image is left uncleared, since every pixel is written below.
    juce::Image image(juce::Image::RGB, pixels.width, pixels.height, false);
    const juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
    if (isEightBitsPerChannel(pixels))
        copyWords(pixels, out);
    else
        convertPixels(pixels, out);
    return image;
}

// XGetImage on a window needs all of it inside the screen, so capture refuses windows that reach
// past an edge.
bool isWhollyOnScreen(::Display* connection, ::Window window, const XWindowAttributes& attributes)
{
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    ::XTranslateCoordinates(connection, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    return rootX >= 0 && rootY >= 0 && rootX + attributes.width <= WidthOfScreen(attributes.screen) &&
           rootY + attributes.height <= HeightOfScreen(attributes.screen);
}

std::vector<::Window> childrenOf(::Display* connection, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (::XQueryTree(connection, window, &root, &parent, &children, &count) == 0)
        return {};
    // Frees the array XQueryTree allocated once the vector has copied it.
    const std::unique_ptr<::Window, decltype(&::XFree)> owned(children, &::XFree);
    return {children, children + count};
}

struct RootAndParent
{
    ::Window root = 0;
    ::Window parent = 0;
};

// Both 0 when the window does not exist.
RootAndParent rootAndParentOf(::Display* connection, ::Window window)
{
    RootAndParent found;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (::XQueryTree(connection, window, &found.root, &found.parent, &children, &count) == 0)
        return {};
    // The children are not needed, but the array must still be freed.
    if (children != nullptr)
        ::XFree(children);
    return found;
}

std::optional<::Window> firstChild(::Display* connection, ::Window window)
{
    const auto children = childrenOf(connection, window);
    if (children.empty())
        return std::nullopt;
    return children.front();
}

std::optional<juce::Rectangle<int>> mappedScreenBounds(::Display* connection, ::Window window)
{
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window unused = 0;
    if (::XGetWindowAttributes(connection, window, &attributes) == 0 || attributes.map_state != IsViewable ||
        ::XTranslateCoordinates(connection, window, attributes.root, 0, 0, &x, &y, &unused) == 0)
        return std::nullopt;
    return juce::Rectangle<int>(x, y, attributes.width, attributes.height);
}

struct Property
{
    Atom type = None;
    std::vector<long> values;
};

// A window's property as Xlib hands it over: 32-bit values as longs. Type None when it has none.
Property propertyOf(::Display* connection, ::Window window, const char* name, long maximumValues)
{
    // Passing True makes no new atom: a name the server has never interned cannot be on any
    // window.
    const auto atom = ::XInternAtom(connection, name, True);
    if (atom == None)
        return {};
    Property property;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    ::XGetWindowProperty(connection, window, atom, 0, maximumValues, False, AnyPropertyType, &property.type,
                         &format, &items, &bytesLeft, &data);
    const std::unique_ptr<unsigned char, decltype(&::XFree)> owned(data, &::XFree);
    // Only format-32 data is kept; other formats leave values empty with the type still set.
    if (format == 32 && data != nullptr)
    {
        const auto* values = reinterpret_cast<const long*>(data);
        property.values.assign(values, values + items);
    }
    return property;
}

bool hasWindowManagerState(::Display* connection, ::Window window)
{
    // A length of 0 fetches no data but still reports the type, which is all this needs.
    return propertyOf(connection, window, "WM_STATE", 0).type != None;
}

// The window below `window` (or itself) that carries WM_STATE, nearest first.
std::optional<::Window> managedWindowIn(::Display* connection, ::Window window)
{
    // Depth-first: each child's whole subtree is tried before the next child.
    if (hasWindowManagerState(connection, window))
        return window;
    for (const auto child : childrenOf(connection, window))
        if (const auto managed = managedWindowIn(connection, child))
            return managed;
    return std::nullopt;
}
} // namespace

// Null when no display can be opened; every method checks for that.
WindowCapture::WindowCapture() : connection(::XOpenDisplay(nullptr)) {}

WindowCapture::~WindowCapture()
{
    if (connection != nullptr)
        ::XCloseDisplay(connection);
}

juce::Image WindowCapture::capture(unsigned long window) const
{
    if (connection == nullptr || window == 0)
        return {};
    const XErrorTrap trap(connection);

    XWindowAttributes attributes{};
    // A window that is not viewable or not wholly on screen gives an empty image.
    if (::XGetWindowAttributes(connection, window, &attributes) == 0 || attributes.map_state != IsViewable ||
        !isWhollyOnScreen(connection, window, attributes))
        return {};

    const std::unique_ptr<XImage, ImageDeleter> pixels(
        ::XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    if (pixels == nullptr || trap.anyError())
        return {};
    return toImage(*pixels);
}

std::optional<juce::Rectangle<int>> WindowCapture::innermostChildBounds(unsigned long window) const
{
    if (connection == nullptr || window == 0)
        return std::nullopt;
    const XErrorTrap trap(connection);

    std::optional<::Window> innermost;
    // Follows only the first child at each level, the lowest in XQueryTree's stacking order, down
    // to a window with no children.
    for (auto child = firstChild(connection, window); child; child = firstChild(connection, *child))
        innermost = child;

    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window unused = 0;
    if (!innermost || ::XGetWindowAttributes(connection, *innermost, &attributes) == 0 ||
        ::XTranslateCoordinates(connection, *innermost, window, 0, 0, &x, &y, &unused) == 0 ||
        trap.anyError())
        return std::nullopt;
    return juce::Rectangle<int>(x, y, attributes.width, attributes.height);
}

unsigned long WindowCapture::innermostChild(unsigned long window) const
{
    if (connection == nullptr || window == 0)
        return 0;
    const XErrorTrap trap(connection);
    ::Window innermost = 0;
    for (auto child = firstChild(connection, window); child; child = firstChild(connection, *child))
        innermost = *child;
    // No children at all also gives 0.
    return trap.anyError() ? 0 : innermost;
}

bool WindowCapture::destroyInnermostChild(unsigned long window) const
{
    // Reuses innermostChild's checks, so no connection, window 0 or a childless window all give
    // false.
    const auto innermost = innermostChild(window);
    if (innermost == 0)
        return false;
    const XErrorTrap trap(connection);
    ::XDestroyWindow(connection, innermost);
    return !trap.anyError();
}

bool WindowCapture::setTransientFor(unsigned long window, unsigned long owner) const
{
    if (connection == nullptr || window == 0 || owner == 0)
        return false;
    const XErrorTrap trap(connection);
    ::XSetTransientForHint(connection, window, owner);
    return !trap.anyError();
}

std::optional<juce::Rectangle<int>> WindowCapture::screenBounds(unsigned long window) const
{
    if (connection == nullptr || window == 0)
        return std::nullopt;
    const XErrorTrap trap(connection);
    const auto bounds = mappedScreenBounds(connection, window);
    return trap.anyError() ? std::nullopt : bounds;
}

std::vector<unsigned long> WindowCapture::topLevelWindows() const
{
    if (connection == nullptr)
        return {};
    const XErrorTrap trap(connection);

    std::vector<unsigned long> mapped;
    for (const auto topLevel : childrenOf(connection, DefaultRootWindow(connection)))
        if (mappedScreenBounds(connection, topLevel))
            mapped.push_back(topLevel);
    return trap.anyError() ? std::vector<unsigned long>{} : mapped;
}

unsigned long WindowCapture::topLevelWindowOf(unsigned long window) const
{
    if (connection == nullptr || window == 0)
        return 0;
    const XErrorTrap trap(connection);

    // Walks up the parents until the parent is the root; that window is the top-level one. A
    // parent of 0 means the query failed.
    for (::Window current = window;;)
    {
        const auto [root, parent] = rootAndParentOf(connection, current);
        if (parent == 0)
            return 0;
        if (parent == root)
            return trap.anyError() ? 0 : current;
        current = parent;
    }
}

unsigned long WindowCapture::programWindowIn(unsigned long topLevel) const
{
    if (connection == nullptr || topLevel == 0)
        return 0;
    const XErrorTrap trap(connection);
    const auto managed = managedWindowIn(connection, topLevel);
    // When no window below carries WM_STATE, the top-level window itself is returned.
    return trap.anyError() ? 0 : managed.value_or(topLevel);
}

bool WindowCapture::isOfThisProcess(unsigned long window) const
{
    if (connection == nullptr || window == 0)
        return false;
    const XErrorTrap trap(connection);
    const auto pid = propertyOf(connection, window, "_NET_WM_PID", 1);
    // True only for a single CARDINAL value equal to this process's pid.
    return !trap.anyError() && pid.type == XA_CARDINAL && pid.values == std::vector<long>{::getpid()};
}

juce::Image WindowCapture::captureScreen(juce::Rectangle<int> area) const
{
    if (connection == nullptr)
        return {};
    const XErrorTrap trap(connection);

    const auto* screen = DefaultScreenOfDisplay(connection);
    // The area is clipped to the screen, since XGetImage on the root must lie inside it.
    const auto visible = area.getIntersection({0, 0, WidthOfScreen(screen), HeightOfScreen(screen)});
    if (visible.isEmpty())
        return {};
    const std::unique_ptr<XImage, ImageDeleter> pixels(
        ::XGetImage(connection, DefaultRootWindow(connection), visible.getX(), visible.getY(),
                    static_cast<unsigned>(visible.getWidth()), static_cast<unsigned>(visible.getHeight()),
                    AllPlanes, ZPixmap));
    if (pixels == nullptr || trap.anyError())
        return {};
    return toImage(*pixels);
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first, because differingArea asserts they are equal.
    return a.isValid() && b.isValid() && a.getBounds() == b.getBounds() && differingArea(a, b).isEmpty();
}

juce::Rectangle<int> differingArea(const juce::Image& a, const juce::Image& b)
{
    jassert(a.getBounds() == b.getBounds());
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);

    // Starts with an inverted box, so a differing pixel at (3, 5) alone gives 3, 5 to 4, 6; with
    // no difference left stays at or past right and the result is empty.
    int left = a.getWidth(), top = a.getHeight(), right = 0, bottom = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour(x, y) != second.getPixelColour(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    return left < right ? juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom)
                        : juce::Rectangle<int>();
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    // An existing file is deleted first so the stream does not append to it.
    if (!file.getParentDirectory().createDirectory() || (file.exists() && !file.deleteFile()))
        return false;
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace host
