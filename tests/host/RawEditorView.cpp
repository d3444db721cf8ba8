/*
 * Opens a plug-in's editor through raw VST3 calls and pumps the events it needs to paint. The
 * RawEditorView constructor builds a chain from factory to component, controller, connections and
 * view, and stops at the first failure with a text in problem, so that text must be checked before
 * attachTo or size, which use the view unguarded. attachTo hands the view a HostFrame, through
 * which the view asks for sizes and, on Linux, registers descriptors. Those are served only while
 * runFor runs. The destructor undoes the chain from whatever point it reached.
 */
#include "RawEditorView.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#if SMTG_OS_LINUX
 #include <poll.h>
#endif

namespace sumfloor::host
{
using namespace Steinberg;

// The window is resized before the view is told, so the view lays itself out in a window that
// already has the new size.
tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;

    requestedSize = *newSize;
    window.resize (newSize->getWidth(), newSize->getHeight());
    return view->onSize (newSize);
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID iid, void** object)
{
    // FUnknown is answered through the IPlugFrame base, because on Linux the class has two
    // FUnknown bases and a direct cast would be ambiguous. No reference is added, as the frame's
    // counting is a stub.
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        *object = static_cast<IPlugFrame*> (this);
#if SMTG_OS_LINUX
    else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        *object = static_cast<Linux::IRunLoop*> (this);
#endif
    else
        return (*object = nullptr, kNoInterface);

    return kResultOk;
}

// The deadline is checked only between passes, so a slow handler can make the call last longer
// than asked.
void HostFrame::runFor (int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < deadline)
    {
#if SMTG_OS_LINUX
        // The poll timeout doubles as the pause between passes; with no descriptors registered it
        // simply waits 5 ms.
        callReadyHandlers (5);
#else
        BareHostWindow::dispatchPendingMessages();
        // Keeps the loop from spinning at full load between messages.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
#endif
    }
}

#if SMTG_OS_LINUX
tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    // One entry per registration, so a handler may watch several descriptors.
    handlers.emplace_back (handler, fd);
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Drops every descriptor registered for this handler.
    handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }),
                    handlers.end());
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::registerTimer (Linux::ITimerHandler*, Linux::TimerInterval)
{
    return kNotImplemented;
}

tresult PLUGIN_API HostFrame::unregisterTimer (Linux::ITimerHandler*)
{
    return kNotImplemented;
}

// Waits up to the timeout for the registered descriptors and calls the handler of
// each that became readable.
void HostFrame::callReadyHandlers (int timeoutMilliseconds)
{
    // A snapshot taken on each pass, which stays valid while handlers change the list during the
    // calls below.
    std::vector<pollfd> watched;

    for (const auto& h : handlers)
        watched.push_back ({ h.second, POLLIN, 0 });

    // Zero means nothing became ready and a negative result an error such as an interrupting
    // signal; runFor simply polls again.
    if (poll (watched.data(), watched.size(), timeoutMilliseconds) <= 0)
        return;

    // A handler may register or unregister others, so each is looked up again before its call.
    for (const auto& ready : watched)
    {
        // poll reports POLLHUP and POLLERR unasked, so a handler also hears of a closed or failed
        // descriptor.
        if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;

        const auto found = std::find_if (handlers.begin(), handlers.end(), [&] (const auto& h) { return h.second == ready.fd; });

        if (found != handlers.end())
            found->first->onFDIsSet (ready.fd);
    }
}
#endif

namespace
{
// A successful query adds a reference that the caller must release. A null object gives null, so
// calls can be chained without a check.
template <typename Interface>
Interface* queried (FUnknown* object)
{
    void* found = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &found) == kResultOk ? static_cast<Interface*> (found) : nullptr;
}

// The new object arrives with one reference, owned by the caller.
template <typename Interface>
Interface* created (IPluginFactory& factory, const TUID cid)
{
    void* object = nullptr;
    return factory.createInstance (cid, Interface::iid, &object) == kResultOk ? static_cast<Interface*> (object) : nullptr;
}

// The class ID of the factory's audio effect, or false when it has none.
bool findEffectClass (IPluginFactory& factory, TUID cid)
{
    for (int32 index = 0; index < factory.countClasses(); ++index)
    {
        PClassInfo info;

        // A factory can also list other classes, such as edit controllers, so the category decides
        // and the first match wins.
        if (factory.getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (cid, info.cid, sizeof (TUID));
            return true;
        }
    }

    return false;
}

template <typename Interface>
void releaseAndClear (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}
} // namespace

RawEditorView::RawEditorView (Vst3Module& module)
{
    TUID cid;

    if (module.factory == nullptr || ! findEffectClass (*module.factory, cid))
    {
        problem = "the module has no audio effect class: " + module.problem;
        return;
    }

    component = created<Vst::IComponent> (*module.factory, cid);
    TUID controllerCid;

    // The order matters: the component is initialised before it is asked for its controller's
    // class.
    if (component == nullptr || component->initialize (nullptr) != kResultOk || component->getControllerClassId (controllerCid) != kResultOk)
    {
        problem = "the component was not created and initialised";
        return;
    }

    controller = created<Vst::IEditController> (*module.factory, controllerCid);

    if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
    {
        problem = "the controller was not created and initialised";
        return;
    }

    componentConnection = queried<Vst::IConnectionPoint> (component);
    controllerConnection = queried<Vst::IConnectionPoint> (controller);

    // Each side is told only of its own peer, so the link is made once in each direction.
    if (componentConnection == nullptr || controllerConnection == nullptr
        || componentConnection->connect (controllerConnection) != kResultOk
        || controllerConnection->connect (componentConnection) != kResultOk)
    {
        problem = "the component and the controller were not connected";
        return;
    }

    view = controller->createView (Vst::ViewType::kEditor);
    scaling = queried<IPlugViewContentScaleSupport> (view);

    if (view == nullptr || scaling == nullptr)
        problem = "the controller gave no editor view with content scale support";
}

RawEditorView::~RawEditorView()
{
    // removed pairs only with a successful attached call.
    if (attached)
        view->removed();

    // Makes the view let go of the frame, which it does not own.
    if (view != nullptr)
        view->setFrame (nullptr);

    releaseAndClear (scaling);
    releaseAndClear (view);

    // Unlinked while both sides are still alive and before either is terminated.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    releaseAndClear (componentConnection);
    releaseAndClear (controllerConnection);

    if (controller != nullptr)
        controller->terminate();

    if (component != nullptr)
        component->terminate();

    releaseAndClear (controller);
    releaseAndClear (component);
}

bool RawEditorView::attachTo (BareHostWindow& window, HostFrame& frame)
{
    const auto* type = BareHostWindow::platformType();
    // The frame is set before attaching, so the view can already query it for the run loop while
    // it attaches.
    attached = view->isPlatformTypeSupported (type) == kResultTrue
            && view->setFrame (&frame) == kResultTrue
            && view->attached (window.handle(), type) == kResultTrue;
    return attached;
}

ViewRect RawEditorView::size() const
{
    ViewRect rect;
    view->getSize (&rect);
    return rect;
}

} // namespace sumfloor::host
