#pragma once

// Counts the allocations, frees and lock acquisitions made on the calling thread
// while a function runs. A program that links AllocationCounting.cpp has the
// global operator new and delete (every form) and, on glibc without a
// sanitizer, malloc, calloc, realloc and free, pthread_mutex_lock and the two
// pthread_rwlock locks replaced by versions that count the calls made on the
// calling thread while counting is switched on; code in the shared libraries it
// loads, plug-ins among them, calls them too. Locks are counted only where
// SUMFLOOR_COUNT_MALLOC is 1, and on Windows in a module given to countCallsOf.
//
// On Windows a DLL carries its own C++ runtime, whose operator new the program's
// cannot replace: countCallsOf sends a loaded module's imports of the C
// runtime's heap functions and of the kernel's blocking lock and wait functions
// through the same counters, so that the module's allocations and locks count
// there too.

#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define SUMFLOOR_COUNT_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define SUMFLOOR_COUNT_MALLOC 0
 #endif
#endif

#if ! defined(SUMFLOOR_COUNT_MALLOC) && defined(__GLIBC__)
 #define SUMFLOOR_COUNT_MALLOC 1
#elif ! defined(SUMFLOOR_COUNT_MALLOC)
 #define SUMFLOOR_COUNT_MALLOC 0
#endif

// Whether the locks that a plug-in loaded by the program takes are counted: on
// glibc through the replaced functions, on Windows through the module's counted
// imports (countCallsOf, which the tests' CLAP host calls for the file it loads).
#if SUMFLOOR_COUNT_MALLOC || defined(_WIN32)
 #define SUMFLOOR_COUNT_PLUGIN_LOCKS 1
#else
 #define SUMFLOOR_COUNT_PLUGIN_LOCKS 0
#endif

namespace sumfloor::test
{

struct Counts
{
    long allocations, frees, locks;
};

Counts countDuring (const std::function<void()>& function);

#if defined(_WIN32)
// Rewrites the import address table of the loaded module (an HMODULE) alone, so
// that its calls of the heap, lock and wait functions below go through counting
// versions of them. Returns the names of the module's imports that are counted,
// those of an earlier call included. Calls that the module makes through
// GetProcAddress, and locks that never call the kernel (an uncontended
// std::mutex of MinGW's thread library, a spin lock), are not seen.
std::vector<std::string> countCallsOf (void* module);
#endif

} // namespace sumfloor::test
