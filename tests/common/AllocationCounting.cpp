#include "AllocationCounting.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
 #include <malloc.h>
#endif

#if SUMFLOOR_COUNT_MALLOC
 #include <atomic>
 #include <dlfcn.h>
 #include <pthread.h>
#endif

namespace
{
// Thread-local, so allocations made by other threads never count.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long frees = 0;
thread_local long locks = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

void noteFree (const void* pointer) noexcept
{
    if (counting && pointer != nullptr)
        ++frees;
}

void* allocate (std::size_t size) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

// Windows has no aligned_alloc (its free cannot release such blocks): aligned
// blocks come from _aligned_malloc there and go back through _aligned_free.
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    const auto rounded = (std::max (size, std::size_t { 1 }) + align - 1) / align * align; // a multiple, as aligned_alloc needs
#if defined(_WIN32)
    return _aligned_malloc (rounded, align);
#else
    return std::aligned_alloc (align, rounded);
#endif
}

void release (void* pointer) noexcept
{
    noteFree (pointer);
    std::free (pointer);
}

void releaseAligned (void* pointer) noexcept
{
#if defined(_WIN32)
    noteFree (pointer);
    _aligned_free (pointer);
#else
    release (pointer);
#endif
}

void* orThrow (void* pointer)
{
    if (pointer == nullptr)
        throw std::bad_alloc();

    return pointer;
}
} // namespace

void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { releaseAligned (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { releaseAligned (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { releaseAligned (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { releaseAligned (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (pointer); }

#if SUMFLOOR_COUNT_MALLOC
// The framework's heap blocks allocate with malloc, not with new.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept { noteAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t count, std::size_t size) noexcept { noteAllocation(); return __libc_calloc (count, size); }
void* realloc (void* pointer, std::size_t size) noexcept { noteAllocation(); return __libc_realloc (pointer, size); }
void free (void* pointer) noexcept { noteFree (pointer); __libc_free (pointer); }
}

namespace
{
// The C library's own version of a lock function this program replaces, looked
// up when first called. The lookup takes none of the locks it counts.
template <typename Function>
Function* next (std::atomic<Function*>& cached, const char* name) noexcept
{
    auto* function = cached.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
        cached.store (function, std::memory_order_release);
    }

    return function;
}

template <typename Lock>
int countedLock (std::atomic<int (*) (Lock*)>& cached, const char* name, Lock* lock) noexcept
{
    if (counting)
        ++locks;

    return next (cached, name) (lock);
}

std::atomic<int (*) (pthread_mutex_t*)> nextMutexLock { nullptr };
std::atomic<int (*) (pthread_rwlock_t*)> nextReadLock { nullptr };
std::atomic<int (*) (pthread_rwlock_t*)> nextWriteLock { nullptr };
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept { return countedLock (nextMutexLock, "pthread_mutex_lock", mutex); }
int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept { return countedLock (nextReadLock, "pthread_rwlock_rdlock", lock); }
int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept { return countedLock (nextWriteLock, "pthread_rwlock_wrlock", lock); }
}
#endif

namespace sumfloor::test
{

Counts countDuring (const std::function<void()>& function)
{
    allocations = 0;
    frees = 0;
    locks = 0;
    counting = true;
    function();
    counting = false;
    return { allocations, frees, locks };
}

} // namespace sumfloor::test
