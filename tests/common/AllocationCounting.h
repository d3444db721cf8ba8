#pragma once

// Counts the allocations, frees and lock acquisitions made on the calling thread
// while a function runs. A program that links AllocationCounting.cpp has the
// global operator new and delete (every form) and, on glibc without a
// sanitizer, malloc, calloc, realloc and free, pthread_mutex_lock and the two
// pthread_rwlock locks replaced by versions that count the calls made on the
// calling thread while counting is switched on; code in the shared libraries it
// loads, plug-ins among them, calls them too. Locks are counted only where
// SUMFLOOR_COUNT_MALLOC is 1.

#include <functional>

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

namespace sumfloor::test
{

struct Counts
{
    long allocations, frees, locks;
};

Counts countDuring (const std::function<void()>& function);

} // namespace sumfloor::test
