#pragma once

// The built plug-in module opened the way a VST3 host opens it, with no framework
// in between: the module loaded, its entry function called (ModuleEntry with the
// library handle on Linux, InitDll on Windows), GetPluginFactory; and on
// destruction the factory released, the exit function (ModuleExit, ExitDll)
// called and the module unloaded. Only the VST3 interface headers that JUCE
// ships are used.

#include <pluginterfaces/base/ipluginbase.h>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <string>

namespace sumfloor::host
{

// The operating system's loader, as VST3 hosts use it on each platform.
namespace loader
{
#if defined(_WIN32)
using Handle = HMODULE;
inline constexpr const char* entryName = "InitDll";
inline constexpr const char* exitName = "ExitDll";

inline Handle open (const char* utf8Path)
{
    std::wstring path (MultiByteToWideChar (CP_UTF8, 0, utf8Path, -1, nullptr, 0), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8Path, -1, path.data(), (int) path.size());
    return LoadLibraryW (path.c_str());
}

inline void* symbol (Handle handle, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (handle, name));
}

inline void close (Handle handle) { FreeLibrary (handle); }
inline std::string lastError() { return "error " + std::to_string (GetLastError()); }
inline bool enter (void* entry, Handle) { return reinterpret_cast<bool (*)()> (entry)(); }
#else
using Handle = void*;
inline constexpr const char* entryName = "ModuleEntry";
inline constexpr const char* exitName = "ModuleExit";

inline Handle open (const char* path) { return dlopen (path, RTLD_NOW | RTLD_LOCAL); }
inline void* symbol (Handle handle, const char* name) { return dlsym (handle, name); }
inline void close (Handle handle) { dlclose (handle); }
inline std::string lastError() { return dlerror(); }
inline bool enter (void* entry, Handle handle) { return reinterpret_cast<bool (*) (void*)> (entry) (handle); }
#endif
} // namespace loader

class Vst3Module
{
public:
    explicit Vst3Module (const char* path)
    {
        handle = loader::open (path);

        if (handle == nullptr)
        {
            problem = "loading the module failed: " + loader::lastError();
            return;
        }

        auto* entry = loader::symbol (handle, loader::entryName);
        exit = reinterpret_cast<bool (*)()> (loader::symbol (handle, loader::exitName));
        auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (PLUGIN_API*) ()> (loader::symbol (handle, "GetPluginFactory"));

        if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        {
            problem = std::string ("the module lacks ") + loader::entryName + ", " + loader::exitName + " or GetPluginFactory";
            return;
        }

        entered = loader::enter (entry, handle);

        if (! entered)
        {
            problem = std::string (loader::entryName) + " returned false";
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
            loader::close (handle);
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
    loader::Handle handle = nullptr;
    bool (*exit)() = nullptr;
    bool entered = false;
    bool exitSucceeded = false;
};

} // namespace sumfloor::host
