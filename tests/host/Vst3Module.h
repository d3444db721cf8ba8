#pragma once

// The built plug-in module opened the way a VST3 host opens it, with no framework
// in between: dlopen, the Linux entry function ModuleEntry, GetPluginFactory; and
// on destruction the factory released, ModuleExit and dlclose. Only the VST3
// interface headers that JUCE ships are used.

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <string>

namespace sumfloor::host
{

class Vst3Module
{
public:
    explicit Vst3Module (const char* path)
    {
        handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            problem = std::string ("dlopen failed: ") + dlerror();
            return;
        }

        auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
        auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (PLUGIN_API*) ()> (dlsym (handle, "GetPluginFactory"));

        if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        {
            problem = "the module lacks ModuleEntry, ModuleExit or GetPluginFactory";
            return;
        }

        entered = entry (handle);

        if (! entered)
        {
            problem = "ModuleEntry returned false";
            return;
        }

        factory = getFactory();

        if (factory == nullptr)
            problem = "GetPluginFactory returned null";
    }

    ~Vst3Module()
    {
        leave();

        if (handle != nullptr)
            dlclose (handle);
    }

    // Releases the factory and leaves the module as a host leaves it before
    // unloading it; returns what ModuleExit returned.
    bool leave()
    {
        if (factory != nullptr)
            factory->release();

        factory = nullptr;

        if (entered)
            exitSucceeded = exit();

        entered = false;
        return exitSucceeded;
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    Steinberg::IPluginFactory* factory = nullptr;
    std::string problem; // empty when the module was opened and its factory obtained

private:
    void* handle = nullptr;
    bool (*exit)() = nullptr;
    bool entered = false;
    bool exitSucceeded = false;
};

} // namespace sumfloor::host
