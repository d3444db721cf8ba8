#pragma once

// The plug-in's editor view opened the way a VST3 host without a framework opens
// it, through the raw interfaces of the built module: the component and its
// controller created by the factory, initialised and connected to each other,
// the controller's "editor" view, and a frame for it that runs the host's loop
// (on Linux also the run loop that the plug-in registers its file descriptors
// with). The view's calls arrive on the thread that runs the loop, as on a
// host's user-interface thread.

#include "BareHostWindow.h"
#include "Vst3Module.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <string>
#include <utility>
#include <vector>

namespace sumfloor::host
{

// The host's frame around the view: it resizes the host's window to what the view
// asks for and tells the view its new size, and runs the host's loop: on Linux
// it watches the file descriptors that the plug-in registers and calls their
// handlers, on Windows it dispatches the thread's window messages.
class HostFrame : public Steinberg::IPlugFrame
#if SMTG_OS_LINUX
                , public Steinberg::Linux::IRunLoop
#endif
{
public:
    explicit HostFrame (BareHostWindow& hostWindow) : window (hostWindow) {}

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

#if SMTG_OS_LINUX
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    // The framework's wrapper registers no timers; a request for one is refused.
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;
#endif

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    // The frame belongs to the test and outlives the view.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Runs the host's loop for the given time.
    void runFor (int milliseconds);

    // The last size the view asked for.
    Steinberg::ViewRect requestedSize;

private:
    BareHostWindow& window;
#if SMTG_OS_LINUX
    void callReadyHandlers (int timeoutMilliseconds);
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> handlers;
#endif
};

// The component and controller of the module's plug-in, connected, and the
// controller's editor view; all released, in a host's order, on destruction.
class RawEditorView
{
public:
    explicit RawEditorView (Vst3Module& module);
    ~RawEditorView();

    RawEditorView (const RawEditorView&) = delete;
    RawEditorView& operator= (const RawEditorView&) = delete;

    // Gives the view the frame and attaches it to the host's window; true when the view accepted both.
    bool attachTo (BareHostWindow& window, HostFrame& frame);

    Steinberg::ViewRect size() const;

    Steinberg::IPlugView* view = nullptr;
    Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
    std::string problem; // empty when every object was created and connected

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    bool attached = false;
};

} // namespace sumfloor::host
