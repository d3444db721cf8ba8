/*
 * Replaces the program's global allocation functions, and where configured the C heap and lock
 * functions, with versions that report to three thread-local counters and then do the real work.
 * The counters move only while countDuring has switched counting on for the calling thread, so the
 * replacements stay in place for the whole run and otherwise just pass calls on. On glibc the C
 * functions are replaced by defining them here. On Windows, countCallsOf instead walks a loaded
 * module's import table and has rewrite point matching slots at Counting::call; it must run before
 * the countDuring call that measures that module.
 */
#include "AllocationCounting.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <objbase.h>
 #include <oleauto.h>
 #include <malloc.h>
 #include <atomic>
 #include <cstring>
 #include <string>
 #include <tuple>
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
    // Releasing a null pointer frees nothing, so it is not counted.
    if (counting && pointer != nullptr)
        ++frees;
}

void noteLock() noexcept
{
    if (counting)
        ++locks;
}

void* allocate (std::size_t size) noexcept
{
    noteAllocation();
    // malloc may return null for zero bytes, which orThrow would take for a failure; asking for
    // one byte gives empty requests a distinct block.
    return std::malloc (size == 0 ? 1 : size);
}

// Windows has no aligned_alloc (its free cannot release such blocks): aligned
// blocks come from _aligned_malloc there and go back through _aligned_free.
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    // An alignment below a pointer's size is raised to it, so 4 becomes 8 on a 64-bit system.
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    // For 20 bytes at alignment 16 this gives (20 + 15) / 16 * 16 = 32; for 0 bytes it gives 16.
    const auto rounded = (std::max (size, std::size_t { 1 }) + align - 1) / align * align; // a multiple, as aligned_alloc needs
#if defined(_WIN32)
    return _aligned_malloc (rounded, align);
#else
    // The arguments are in the opposite order to _aligned_malloc: alignment first, then size.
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
    // Blocks from aligned_alloc go back through plain free, so both kinds of delete share one path
    // here.
    release (pointer);
#endif
}

// Turns a failed allocation into the exception that the throwing forms of new must raise; the
// nothrow forms skip it and hand the null to their caller.
void* orThrow (void* pointer)
{
    if (pointer == nullptr)
        throw std::bad_alloc();

    return pointer;
}
} // namespace

// The forms are replaced as a set: a block made by one of them has to come back through the
// matching release function, so a form added or removed here needs its counterpart changed too.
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
// The size that the compiler passes is not needed, since free finds the block from its address
// alone.
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
// The nothrow forms of delete are called by a nothrow new expression whose constructor throws.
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
// glibc's own entry points to its heap. Looking the originals up with dlsym would be circular,
// because dlsym may itself allocate.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept { noteAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t count, std::size_t size) noexcept { noteAllocation(); return __libc_calloc (count, size); }
// Counts as one allocation whether or not the block moves, and never as a free.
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
    // Threads that arrive together may each do the lookup, but they store the same address, so no
    // lock is needed.
    auto* function = cached.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        // RTLD_NEXT searches the objects after this one. A plain use of the name would find the
        // replacement here and call itself without end.
        function = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
        cached.store (function, std::memory_order_release);
    }

    return function;
}

template <typename Lock>
int countedLock (std::atomic<int (*) (Lock*)>& cached, const char* name, Lock* lock) noexcept
{
    // Counted before the call, so a lock counts whether it was free or had to be waited for, and
    // whatever result comes back.
    noteLock();
    return next (cached, name) (lock);
}

// Constant-initialised, so a lock taken before the program's dynamic initialisers have run finds a
// null here and does the lookup.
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

#if defined(_WIN32)
namespace
{
enum class Counted { allocation, release, lock };

// The counting version of an imported function of the given type, which then
// calls the function that the module's import named (kept when the import was
// first rewritten). `slot` tells apart the imports of one type. A release
// counts when its last argument, the block, is not null.
template <int slot, Counted counted, typename Function>
struct Counting;

// Takes the function pointer type apart, so that call has exactly the parameters of the function
// it stands for. One pattern fits C runtime and WINAPI functions because on 64-bit Windows both
// use the same calling convention.
template <int slot, Counted counted, typename Result, typename... Arguments>
struct Counting<slot, counted, Result (*) (Arguments...)>
{
    // One for each instantiation. It is null until rewrite fills it, which happens before any slot
    // leads to call.
    static inline std::atomic<void*> imported { nullptr };

    static Result WINAPI call (Arguments... arguments)
    {
        if constexpr (counted == Counted::allocation)
            noteAllocation();
        else if constexpr (counted == Counted::release)
            noteFree (reinterpret_cast<const void*> (std::get<sizeof... (Arguments) - 1> (std::tie (arguments...))));
        else
            noteLock();

        return reinterpret_cast<Result (WINAPI*) (Arguments...)> (imported.load (std::memory_order_acquire)) (arguments...);
    }
};

// A row of the table with the types erased, so that functions of different signatures can be
// searched by name in one array.
struct CountedImport
{
    const char* name;
    void* counting;
    std::atomic<void*>* imported;
};

template <int slot, Counted counted, typename Function>
CountedImport countedImport (const char* name)
{
    using Version = Counting<slot, counted, Function>;
    return { name, reinterpret_cast<void*> (&Version::call), &Version::imported };
}

// The line number is the slot, so each entry needs a line of its own: two functions of the same
// kind and type on one line would share a single kept address.
#define SUMFLOOR_COUNTED(kind, function) countedImport<__LINE__, Counted::kind, decltype (&::function)> (#function)

// The C runtime's heap (msvcrt or the UCRT's api sets, as a module was linked),
// the kernel's and COM's heaps, and the kernel's calls that wait for a lock, an
// event, a semaphore or a condition.
const CountedImport countedImports[] = {
    SUMFLOOR_COUNTED (allocation, malloc),
    SUMFLOOR_COUNTED (allocation, calloc),
    SUMFLOOR_COUNTED (allocation, realloc),
    SUMFLOOR_COUNTED (allocation, _strdup),
    SUMFLOOR_COUNTED (allocation, _wcsdup),
    SUMFLOOR_COUNTED (allocation, _aligned_malloc),
    SUMFLOOR_COUNTED (allocation, _aligned_realloc),
    SUMFLOOR_COUNTED (release, free),
    SUMFLOOR_COUNTED (release, _aligned_free),
    SUMFLOOR_COUNTED (allocation, HeapAlloc),
    SUMFLOOR_COUNTED (allocation, HeapReAlloc),
    SUMFLOOR_COUNTED (release, HeapFree),
    SUMFLOOR_COUNTED (allocation, GlobalAlloc),
    SUMFLOOR_COUNTED (allocation, GlobalReAlloc),
    SUMFLOOR_COUNTED (release, GlobalFree),
    SUMFLOOR_COUNTED (allocation, LocalAlloc),
    SUMFLOOR_COUNTED (allocation, LocalReAlloc),
    SUMFLOOR_COUNTED (release, LocalFree),
    SUMFLOOR_COUNTED (allocation, CoTaskMemAlloc),
    SUMFLOOR_COUNTED (allocation, CoTaskMemRealloc),
    SUMFLOOR_COUNTED (release, CoTaskMemFree),
    SUMFLOOR_COUNTED (allocation, SysAllocString),
    SUMFLOOR_COUNTED (allocation, SysAllocStringLen),
    SUMFLOOR_COUNTED (release, SysFreeString),
    SUMFLOOR_COUNTED (lock, EnterCriticalSection),
    SUMFLOOR_COUNTED (lock, AcquireSRWLockExclusive),
    SUMFLOOR_COUNTED (lock, AcquireSRWLockShared),
    SUMFLOOR_COUNTED (lock, SleepConditionVariableCS),
    SUMFLOOR_COUNTED (lock, SleepConditionVariableSRW),
    SUMFLOOR_COUNTED (lock, WaitForSingleObject),
    SUMFLOOR_COUNTED (lock, WaitForSingleObjectEx),
    SUMFLOOR_COUNTED (lock, WaitForMultipleObjects),
    SUMFLOOR_COUNTED (lock, WaitForMultipleObjectsEx),
    SUMFLOOR_COUNTED (lock, SignalObjectAndWait),
    SUMFLOOR_COUNTED (lock, WaitOnAddress),
};

#undef SUMFLOOR_COUNTED

// Points the import's slot at the counting version. A slot that holds another
// function than the one this program's first rewritten slot of that name held
// is left alone, since the counting version would call that one in its place.
bool rewrite (ULONGLONG& slot, const CountedImport& counted)
{
    auto* function = reinterpret_cast<void*> (slot);

    // Already redirected by an earlier call. Going on would risk keeping the counting version as
    // its own target, which would then call itself forever.
    if (function == counted.counting)
        return true;

    void* kept = nullptr;
    // The first slot of a name stores its function. For later ones the exchange fails and puts the
    // stored address in kept, so a second module importing the same function passes and one
    // importing a different malloc is refused.
    if (! counted.imported->compare_exchange_strong (kept, function) && kept != function)
        return false;

    DWORD protection = 0;
    // The loader usually leaves import tables read-only, so the page is opened for this one write.
    if (! VirtualProtect (&slot, sizeof (slot), PAGE_READWRITE, &protection))
        return false;

    // Written only after the original has been kept, since another thread may call through the
    // slot at once.
    slot = reinterpret_cast<ULONGLONG> (counted.counting);
    // VirtualProtect fails without a place for the old protection, so the variable is used again
    // for it.
    VirtualProtect (&slot, sizeof (slot), protection, &protection);
    return true;
}
} // namespace
#endif

namespace sumfloor::test
{

// Calls must not be nested: an inner one would reset the counters and leave counting off for the
// rest of the outer function.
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

#if defined(_WIN32)
std::vector<std::string> countCallsOf (void* module)
{
    std::vector<std::string> counted;
    auto* base = static_cast<unsigned char*> (module);

    // An HMODULE is the address the image is mapped at, so the headers start there and the image's
    // relative addresses are plain offsets from base.
    if (base == nullptr || reinterpret_cast<const IMAGE_DOS_HEADER*> (base)->e_magic != IMAGE_DOS_SIGNATURE)
        return counted;

    const auto& headers = *reinterpret_cast<const IMAGE_NT_HEADERS*> (base + reinterpret_cast<const IMAGE_DOS_HEADER*> (base)->e_lfanew);
    const auto& imports = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    if (headers.Signature != IMAGE_NT_SIGNATURE || imports.VirtualAddress == 0)
        return counted;

    // The descriptors have no count; one with a zero Name ends them.
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress); library->Name != 0; ++library)
    {
        // Without the table of names the slots cannot be told apart.
        if (library->OriginalFirstThunk == 0)
            continue;

        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + library->OriginalFirstThunk);
        // The two tables run in parallel: the loader overwrote this one with function addresses,
        // while the other still holds the names, so both must advance together.
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*> (base + library->FirstThunk);

        for (; names->u1.AddressOfData != 0; ++names, ++slots)
        {
            // An import by ordinal carries no name to look up.
            if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                continue;

            const auto* name = reinterpret_cast<const char*> (reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData)->Name);
            // Only the function's name is compared, not the library's; rewrite sorts out equal
            // names that lead to different functions.
            const auto* found = std::find_if (std::begin (countedImports), std::end (countedImports),
                                              [name] (const CountedImport& c) { return std::strcmp (c.name, name) == 0; });

            if (found != std::end (countedImports) && rewrite (slots->u1.Function, *found))
                counted.emplace_back (name);
        }
    }

    return counted;
}
#endif

} // namespace sumfloor::test
