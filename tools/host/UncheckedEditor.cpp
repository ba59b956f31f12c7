/*
 * Shows a VST3 plug-in's editor by speaking to its view directly instead of through JUCE's
 * hosting. Connection loads the bundle's module a second time, builds an edit controller from its
 * factory, connects that controller to the hosted instance's component and attaches the
 * controller's view to a bare top-level window. Frame is what the view gets back: it routes resize
 * requests to the window and serves the plug-in's file descriptors and timers through JUCE's
 * message loop. UncheckedEditor sizes the window, passes each size to the view unchecked, and
 * waits through PaintMarker and WindowCapture until the plug-in has painted before its pixels are
 * read.
 */
#include "UncheckedEditor.h"

#include "HostedEditor.h"
#include "MessagePump.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace host
{
namespace
{
namespace vst = Steinberg;
using vst::tresult;

// How long the destructor keeps pumping messages once the view and the window are gone.
constexpr int closingTimeMs = 50;

// Returns an owning pointer, or null when the object is null or lacks the interface.
// queryInterface has already added a reference, which owned adopts without adding another.
template <typename Interface> vst::IPtr<Interface> query(vst::FUnknown* object, const vst::TUID iid)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface(iid, &found) != vst::kResultOk)
        return {};
    return vst::owned(static_cast<Interface*>(found));
}

// The window the host gives the view: black where the view does not paint.
class BareWindow final : public juce::Component
{
public:
    BareWindow() { setOpaque(true); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

// The host's side of the view: the frame it may ask to resize the window, and the run loop
// through which a Linux plug-in has its file descriptors and timers served on the host's
// message thread.
class Frame final : public vst::IPlugFrame, public vst::Linux::IRunLoop
{
public:
    // The window must outlive the frame; ~UncheckedEditor resets the connection, which releases
    // this frame, before the window.
    explicit Frame(juce::Component& hostWindow) : window(hostWindow) {}

    // Drops every descriptor callback still registered, so JUCE's loop no longer calls into a
    // deleted frame. The timers stop as their map destroys them.
    ~Frame()
    {
        for (const auto& entry : handlersByDescriptor)
            juce::LinuxEventLoop::unregisterFdCallback(entry.first);
    }

    // This one object answers for both interfaces; each successful query adds a reference that the
    // caller must release.
    tresult PLUGIN_API queryInterface(const vst::TUID iid, void** object) override
    {
        if (vst::FUnknownPrivate::iidEqual(iid, vst::IPlugFrame_iid) ||
            vst::FUnknownPrivate::iidEqual(iid, vst::FUnknown_iid))
            *object = static_cast<vst::IPlugFrame*>(this);
        else if (vst::FUnknownPrivate::iidEqual(iid, vst::Linux::IRunLoop_iid))
            *object = static_cast<vst::Linux::IRunLoop*>(this);
        else
        {
            *object = nullptr;
            return vst::kNoInterface;
        }
        addRef();
        return vst::kResultOk;
    }

    // The count starts at 1 for whoever made the frame, which is the reference owned adopts in
    // Connection::open.
    vst::uint32 PLUGIN_API addRef() override { return ++references; }

    // A VST3 object owns itself through its reference count.
    vst::uint32 PLUGIN_API release() override
    {
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // The plug-in asks for a size: the window takes it, and the view is told so.
    tresult PLUGIN_API resizeView(vst::IPlugView* view, vst::ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return vst::kInvalidArgument;
        window.setSize(newSize->getWidth(), newSize->getHeight());
        // The window takes the size first; the view's own answer becomes the result.
        return view->onSize(newSize);
    }

    tresult PLUGIN_API registerEventHandler(vst::Linux::IEventHandler* handler,
                                            vst::Linux::FileDescriptor descriptor) override
    {
        if (handler == nullptr)
            return vst::kInvalidArgument;
        // operator[] creates an empty list for a new descriptor, so JUCE's callback is registered
        // once, when the first handler arrives, and later handlers on the same descriptor join the
        // list.
        auto& handlers = handlersByDescriptor[descriptor];
        if (handlers.empty())
            juce::LinuxEventLoop::registerFdCallback(descriptor,
                                                     [this](int ready)
                                                     {
                                                         // A handler may register or drop others.
                                                         const auto found = handlersByDescriptor.find(ready);
                                                         if (found == handlersByDescriptor.end())
                                                             return;
                                                         // Iterating over a copy keeps the loop valid while
                                                         // handlers change the map, and the lookup returns
                                                         // early when the descriptor's entry has been erased.
                                                         const auto current = found->second;
                                                         for (auto* h : current)
                                                             h->onFDIsSet(ready);
                                                     });
        handlers.push_back(handler);
        return vst::kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler(vst::Linux::IEventHandler* handler) override
    {
        // Removes the handler from every descriptor it was on; a descriptor left with none loses
        // both its JUCE callback and its entry.
        for (auto entry = handlersByDescriptor.begin(); entry != handlersByDescriptor.end();)
        {
            std::erase(entry->second, handler);
            if (entry->second.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback(entry->first);
                entry = handlersByDescriptor.erase(entry);
            }
            else
                ++entry;
        }
        return vst::kResultTrue;
    }

    tresult PLUGIN_API registerTimer(vst::Linux::ITimerHandler* handler,
                                     vst::Linux::TimerInterval milliseconds) override
    {
        // A zero interval is refused. Registering the same handler again replaces its TimerCall,
        // and the old one's destructor stops the old timer.
        if (handler == nullptr || milliseconds == 0)
            return vst::kInvalidArgument;
        timers[handler] = std::make_unique<TimerCall>(*handler, static_cast<int>(milliseconds));
        return vst::kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer(vst::Linux::ITimerHandler* handler) override
    {
        // Destroying the TimerCall stops its timer; an unknown handler changes nothing.
        timers.erase(handler);
        return vst::kResultTrue;
    }

private:
    // Calls handler.onTimer on the message thread at the given interval for as long as it lives.
    struct TimerCall final : private juce::Timer
    {
        TimerCall(vst::Linux::ITimerHandler& h, int intervalMs) : handler(h) { startTimer(intervalMs); }
        ~TimerCall() override { stopTimer(); }
        void timerCallback() override { handler.onTimer(); }
        vst::Linux::ITimerHandler& handler;
    };

    juce::Component& window;
    std::atomic<vst::uint32> references{1};
    std::map<int, std::vector<vst::Linux::IEventHandler*>> handlersByDescriptor;
    std::map<vst::Linux::ITimerHandler*, std::unique_ptr<TimerCall>> timers;
};

vst::Vst::IComponent* componentOf(juce::AudioPluginInstance& instance)
{
    // Only VST3 clients reach visitVST3Client, so any other instance leaves the component null.
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        vst::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    // Connection keeps this pointer raw and never releases it, so it stays usable only while the
    // instance lives.
    return visitor.component;
}

juce::File moduleIn(const juce::File& bundle)
{
    // Searches Contents recursively and takes the first .so found. With none, the empty File makes
    // the library open fail.
    const auto found = bundle.getChildFile("Contents").findChildFiles(juce::File::findFiles, true, "*.so");
    return found.isEmpty() ? juce::File() : found.getFirst();
}
} // namespace

// The plug-in's side as this host holds it: its module, a controller of its own connected to the
// hosted instance's component, and that controller's view in the window.
class UncheckedEditor::Connection
{
public:
    // Empty when the view shows in the window; otherwise why not.
    juce::String open(juce::AudioPluginInstance& instance, const juce::File& bundle,
                      juce::Component& hostWindow)
    {
        // An early return leaves whatever was built so far in the members; ~Connection undoes it,
        // skipping what is null.
        component = componentOf(instance);
        if (component == nullptr)
            return "not a VST3 instance";
        if (!library.open(moduleIn(bundle).getFullPathName()))
            return "cannot open the module in " + bundle.getFullPathName();
        using GetFactory = vst::IPluginFactory* (*)();
        // GetPluginFactory is the VST3 module entry point; owned adopts the reference it returns.
        const auto getFactory = reinterpret_cast<GetFactory>(library.getFunction("GetPluginFactory"));
        if (getFactory == nullptr || (factory = vst::owned(getFactory())) == nullptr)
            return "the module has no factory";
        if (const auto error = makeController(); error.isNotEmpty())
            return error;

        // owned adopts the view's initial reference.
        view = vst::owned(controller->createView(vst::Vst::ViewType::kEditor));
        if (view == nullptr)
            return "the controller made no view (is another editor open?)";
        if (view->isPlatformTypeSupported(vst::kPlatformTypeX11EmbedWindowID) != vst::kResultTrue)
            return "the view cannot live in an X11 window";

        vst::ViewRect wanted{};
        view->getSize(&wanted);
        // A view reporting a zero or negative size still gets a window of at least 1 by 1.
        hostWindow.setSize(std::max(1, wanted.getWidth()), std::max(1, wanted.getHeight()));
        frame = vst::owned(new Frame(hostWindow));
        // The frame is set before attaching, so the view can already resize and register handlers
        // during attached.
        view->setFrame(frame.get());
        // The UncheckedEditor constructor put the window on the desktop, so it has a peer whose
        // native handle is the X11 window ID that attached expects.
        const auto parent = reinterpret_cast<void*>(hostWindow.getPeer()->getNativeHandle());
        if (view->attached(parent, vst::kPlatformTypeX11EmbedWindowID) != vst::kResultOk)
            return "the view did not attach to the window";
        // Records that removed must be called on teardown.
        attached = true;
        return {};
    }

    // Tears down in reverse of open. library, declared first, is destroyed last, after every
    // object made from its code has been released here.
    ~Connection()
    {
        if (view != nullptr)
        {
            if (attached)
                view->removed();
            // The frame is cleared before the view is released, so the view no longer calls into
            // it.
            view->setFrame(nullptr);
            view = nullptr;
        }
        if (controllerPoint != nullptr && componentPoint != nullptr)
            controllerPoint->disconnect(componentPoint);
        controllerPoint = nullptr;
        componentPoint = nullptr;
        if (controller != nullptr)
            controller->terminate();
        controller = nullptr;
        factory = nullptr;
        frame = nullptr;
    }

    // view must exist: forceSize reaches this only on an editor whose open succeeded.
    void setSize(int width, int height)
    {
        vst::ViewRect size{0, 0, width, height};
        view->onSize(&size);
    }

private:
    // Asks the component which controller class pairs with it, makes one from this module's
    // factory, and tells the controller's connection point about the component's.
    juce::String makeController()
    {
        vst::TUID controllerClass{};
        void* made = nullptr;
        if (component->getControllerClassId(controllerClass) != vst::kResultOk ||
            factory->createInstance(controllerClass, vst::Vst::IEditController_iid, &made) != vst::kResultOk)
            return "the factory made no edit controller";
        // owned adopts the reference createInstance returned.
        controller = vst::owned(static_cast<vst::Vst::IEditController*>(made));
        // No host context: the controller needs none to make its view.
        controller->initialize(nullptr);

        controllerPoint = query<vst::Vst::IConnectionPoint>(controller.get(), vst::Vst::IConnectionPoint_iid);
        componentPoint = query<vst::Vst::IConnectionPoint>(component, vst::Vst::IConnectionPoint_iid);
        if (controllerPoint == nullptr || componentPoint == nullptr ||
            controllerPoint->connect(componentPoint) != vst::kResultOk)
            return "the controller does not connect to the component";
        return {};
    }

    // Opened again for the factory; the hosting keeps the module loaded as well.
    juce::DynamicLibrary library;
    // Belongs to the hosted instance, not to this connection.
    vst::Vst::IComponent* component = nullptr;
    vst::IPtr<vst::IPluginFactory> factory;
    vst::IPtr<vst::Vst::IEditController> controller;
    vst::IPtr<vst::Vst::IConnectionPoint> controllerPoint, componentPoint;
    vst::IPtr<Frame> frame;
    vst::IPtr<vst::IPlugView> view;
    bool attached = false;
};

// The window is put on the desktop at the screen's top-left at once, so it has a native peer
// before any view attaches to it.
UncheckedEditor::UncheckedEditor() : window(std::make_unique<BareWindow>())
{
    window->setTopLeftPosition(0, 0);
    window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible(true);
}

UncheckedEditor::OpenResult UncheckedEditor::open(juce::AudioPluginInstance& instance,
                                                  const juce::File& bundle)
{
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<UncheckedEditor> opened(new UncheckedEditor());
    // Without DAMAGE nothing could tell when the editor has painted, so this is checked before
    // anything is loaded.
    if (!opened->marker.isAvailable())
        return {nullptr, "the display has no DAMAGE extension, which tells when the editor has painted"};
    opened->connection = std::make_unique<Connection>();
    // On failure `opened` is destroyed, which tears down the partial connection and the window and
    // pumps messages.
    if (const auto error = opened->connection->open(instance, bundle, *opened->window); error.isNotEmpty())
        return {nullptr, error};
    if (!opened->waitUntilPainted())
        return {nullptr, "the editor did not show within " + juce::String(defaultTimeoutMs) + " ms"};
    return {std::move(opened), {}};
}

UncheckedEditor::~UncheckedEditor()
{
    // The view is removed while its parent window still exists, and only then is the window
    // destroyed.
    connection.reset();
    window.reset();
    // Lets the plug-in finish what closing its view started, as a host's running loop would.
    display::pumpMessagesFor(closingTimeMs);
}

juce::Rectangle<int> UncheckedEditor::size() const
{
    return window->getLocalBounds();
}

bool UncheckedEditor::forceSize(int width, int height)
{
    // The window takes the size before the view is told, the order a host that never asks would
    // use.
    window->setSize(width, height);
    connection->setSize(width, height);
    return waitUntilPainted();
}

juce::Image UncheckedEditor::capture() const
{
    return capturer.capture(windowId());
}

bool UncheckedEditor::waitUntilPainted(int timeoutMs)
{
    // Size is passed as a function, so each check reads the window's current size.
    return waitUntilViewPainted(
        capturer, marker, windowId(), [this] { return size(); }, timeoutMs);
}

juce::Image UncheckedEditor::captureWhenSettled(int timeoutMs)
{
    return waitUntilPainted(timeoutMs) ? capture() : juce::Image();
}

juce::Rectangle<int> UncheckedEditor::screenBounds() const
{
    return capturer.screenBounds(windowId()).value_or(juce::Rectangle<int>());
}

std::optional<juce::Rectangle<int>> UncheckedEditor::viewBounds() const
{
    return capturer.innermostChildBounds(windowId());
}

unsigned long UncheckedEditor::windowId() const
{
    auto* peer = window->getPeer();
    // Without a peer this is 0, which every WindowCapture call treats as no window.
    return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}
} // namespace host
