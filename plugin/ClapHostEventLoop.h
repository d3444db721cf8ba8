#pragma once

#include <clap/clap.h>

#include <juce_events/juce_events.h>

// The framework's file descriptors and their callbacks, which its own VST3 and
// LV2 wrappers hand to a host's run loop: JUCE 7 and JUCE 8 name the header
// differently.
#if __has_include(<juce_events/native/juce_EventLoopInternal_linux.h>)
 #include <juce_events/native/juce_EventLoopInternal_linux.h>
#else
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <poll.h>

#include <optional>
#include <vector>

namespace sumfloor::clap
{

// The framework's message loop run by the host's: each of the framework's file
// descriptors (its message queue's, the X server connection's) registered with
// the host's posix-fd-support, and its callback run when the host reports it
// ready; a host without fd support polls them from a timer of its timer-support.
// Re-registered whenever the framework's set of descriptors changes.
class HostEventLoop final : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit HostEventLoop (const clap_host& hostIn)
        : host (hostIn),
          fdSupport (static_cast<const clap_host_posix_fd_support*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT))),
          timerSupport (static_cast<const clap_host_timer_support*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT)))
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        attach();
    }

    ~HostEventLoop() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        detach();

        if (timer)
            timerSupport->unregister_timer (&host, *timer);
    }

    bool isDriven() const { return fdSupport != nullptr || timer.has_value(); }

    void onFd (int fd) { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd); }

    void onTimer (clap_id id)
    {
        if (id != timer)
            return;

        auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::vector<pollfd> ready;

        for (const auto fd : fds)
            ready.push_back ({ fd, POLLIN, 0 });

        if (poll (ready.data(), (nfds_t) ready.size(), 0) > 0)
            for (const auto& entry : ready)
                if ((entry.revents & POLLIN) != 0)
                    onFd (entry.fd);
    }

private:
    // How often a host without fd support has the framework's descriptors polled.
    static constexpr uint32_t timerPeriodMs = 10;

    void fdCallbacksChanged() override
    {
        detach();
        attach();
    }

    void attach()
    {
        if (fdSupport != nullptr)
        {
            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (fdSupport->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
                    registered.push_back (fd);
        }
        else if (timerSupport != nullptr && ! timer)
        {
            clap_id id = CLAP_INVALID_ID;

            if (timerSupport->register_timer (&host, timerPeriodMs, &id))
                timer = id;
        }
    }

    void detach()
    {
        for (const auto fd : registered)
            fdSupport->unregister_fd (&host, fd);

        registered.clear();
    }

    const clap_host& host;
    const clap_host_posix_fd_support* const fdSupport;
    const clap_host_timer_support* const timerSupport;
    std::vector<int> registered;
    std::optional<clap_id> timer;
};

} // namespace sumfloor::clap
