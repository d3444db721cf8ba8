// The audio path's real-time rules: processBlock allocates and frees nothing, and
// it flushes denormals for its duration and then gives the caller back its own
// floating-point control register.
//
// This program replaces the global operator new and delete (every form) and, on
// glibc without a sanitizer, malloc, calloc, realloc and free, with versions that
// count the calls made on the calling thread while counting is switched on.

#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

#if defined(_WIN32)
 #include <malloc.h>
#endif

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

namespace
{
namespace params = sumfloor::params;
// Thread-local, so allocations made by other threads never count.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long frees = 0;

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
#endif

namespace
{
using namespace sumfloor::test;

struct Counts
{
    long allocations, frees;
};

template <typename Function>
Counts countDuring (Function&& function)
{
    allocations = 0;
    frees = 0;
    counting = true;
    function();
    counting = false;
    return { allocations, frees };
}

// Keeps the compiler from leaving out an allocation whose result is not used.
void* volatile sink = nullptr;

struct alignas (64) Wide
{
    float values[16];
};

TEST (AllocationCounting, SeesEveryFormOnThisThreadOnly)
{
    struct Case { const char* name; std::function<void()> allocateAndFree; };
    std::vector<Case> cases {
        { "new", [] { sink = new int (1); delete static_cast<int*> (sink); } },
        { "new[]", [] { sink = new int[3]; delete[] static_cast<int*> (sink); } },
        { "nothrow new", [] { sink = new (std::nothrow) int (1); delete static_cast<int*> (sink); } },
        { "aligned new", [] { sink = new Wide(); delete static_cast<Wide*> (sink); } },
        { "aligned new[]", [] { sink = new Wide[2]; delete[] static_cast<Wide*> (sink); } },
        { "vector", [] { std::vector<float> values (100); sink = values.data(); } },
    };

   #if SUMFLOOR_COUNT_MALLOC
    cases.push_back ({ "malloc", [] { sink = std::malloc (8); std::free (sink); } });
    cases.push_back ({ "calloc", [] { sink = std::calloc (2, 8); std::free (sink); } });
    cases.push_back ({ "realloc", [] { sink = std::realloc (nullptr, 8); std::free (sink); } });
    cases.push_back ({ "heap block", [] { juce::HeapBlock<float> block (100); sink = block.get(); } });
    cases.push_back ({ "audio buffer", [] { juce::AudioBuffer<float> buffer (2, 64); sink = buffer.getWritePointer (0); } });
   #endif

    for (const auto& c : cases)
    {
        const auto counts = countDuring (c.allocateAndFree);
        EXPECT_GE (counts.allocations, 1) << c.name;
        EXPECT_GE (counts.frees, 1) << c.name;
    }

    std::atomic<bool> go { false }, done { false };
    std::thread other ([&]
    {
        while (! go.load())
            std::this_thread::yield();

        sink = new int (2);
        delete static_cast<int*> (sink);
        done = true;
    });

    const auto counts = countDuring ([&]
    {
        go = true;

        while (! done.load())
            std::this_thread::yield();
    });

    other.join();
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
}

constexpr double rate = 48000.0;
constexpr int maximumBlock = 4096;

// One block as the host may hand it over: its channel count and length, and
// whether its first sample is a NaN (which the processor then clears away).
struct Block
{
    int channels, samples;
    bool startsWithNaN = false;
};

const Block blocks[] = { { 2, 1 }, { 2, 7 }, { 2, 512 }, { 2, maximumBlock }, { 2, 0 }, { 1, 512 }, { 2, 64, true }, { 2, 7 } };

// Before each round of blocks one parameter changes through its parameter object,
// as host automation or the editor changes it; the freq and width changes start
// glides that run across the blocks of the round.
struct Change
{
    const char* id;
    float value;
};

const Change changes[] = { { "", 0.0f },        { params::freq::id, 500.0f }, { params::width::id, 0.0f },  { params::slope::id, 0.0f },
                           { params::listen::id, 1.0f },  { params::freq::id, 20.0f },  { params::width::id, 200.0f }, { params::slope::id, 2.0f },
                           { params::listen::id, 0.0f },  { params::freq::id, 300.0f }, { params::slope::id, 1.0f },  { params::width::id, 100.0f },
                           { params::listen::id, 1.0f },  { params::freq::id, 45.0f },  { params::listen::id, 0.0f }, { params::freq::id, 120.0f } };

TEST (RealtimeSafety, ProcessBlockAllocatesAndFreesNothing)
{
    ProcessorFixture fixture (rate, maximumBlock);
    Noise noise (7);

    std::vector<juce::AudioBuffer<float>> sources, buffers;

    for (const auto& block : blocks)
    {
        sources.push_back (makeBuffer (block.channels, block.samples,
                                       { [&] (int) { return noise.next (0.5f); }, [&] (int) { return noise.next (0.5f); } }));

        if (block.startsWithNaN)
            sources.back().setSample (0, 0, std::numeric_limits<float>::quiet_NaN());

        buffers.push_back (sources.back());
    }

    long blocksProcessed = 0;

    for (const auto& change : changes)
    {
        if (*change.id != 0)
            fixture.set (change.id, change.value);

        for (size_t b = 0; b < std::size (blocks); ++b)
        {
            for (int channel = 0; channel < blocks[b].channels; ++channel)
                buffers[b].copyFrom (channel, 0, sources[b], channel, 0, blocks[b].samples);

            auto& buffer = buffers[b];
            const auto counts = countDuring ([&] { fixture.process (buffer); });
            ++blocksProcessed;

            const auto where = std::string ("after changing ") + (*change.id != 0 ? change.id : "nothing") + ", block of "
                             + std::to_string (blocks[b].channels) + " channels, " + std::to_string (blocks[b].samples) + " samples";
            EXPECT_EQ (counts.allocations, 0) << where;
            EXPECT_EQ (counts.frees, 0) << where;
        }
    }

    EXPECT_EQ (blocksProcessed, (long) (std::size (changes) * std::size (blocks)));
}

#if defined(__SSE2__)

constexpr unsigned int flushBits = 0x8040; // flush-to-zero and denormals-are-zero

// Puts the caller's control register back whatever a test did to it.
struct ControlRegisterGuard
{
    ~ControlRegisterGuard() { _mm_setcsr (saved); }
    const unsigned int saved = _mm_getcsr();
};

// Prepared at width 0, the processor outputs the mid signal (L + R) / 2 in both
// channels exactly, so the flushing shows in the output:
// - 2^-126 in the left channel only: the mid is the denormal 2^-127, which
//   flush-to-zero turns into 0;
// - 2^-140 (a denormal) left with 2^-124 right: the mid is 2^-125 + 2^-141,
//   or 2^-125 when denormals-are-zero reads the left input as 0.
TEST (RealtimeDenormals, FlushedDuringProcessBlockAndTheRegisterRestoredAfter)
{
    const ControlRegisterGuard guard;
    const auto ftzLeft = std::ldexp (1.0f, -126), ftzMid = std::ldexp (1.0f, -127);
    const auto dazLeft = std::ldexp (1.0f, -140), dazRight = std::ldexp (1.0f, -124);
    const auto dazMid = std::ldexp (1.0f, -125) + std::ldexp (1.0f, -141), dazFlushedMid = std::ldexp (1.0f, -125);

    const unsigned int plain = guard.saved & ~flushBits;
    const unsigned int towardZero = plain | 0x6000;
    const unsigned int before[] = { plain, plain | flushBits, towardZero };

    for (const auto callersRegister : before)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) callersRegister).toStdString());
        ProcessorFixture fixture;
        fixture.set (params::width::id, 0.0f);
        fixture.prepare (rate, 64);

        auto buffer = makeStereo (64, [&] (int i) { return i < 32 ? ftzLeft : dazLeft; },
                                  [&] (int i) { return i < 32 ? 0.0f : dazRight; });

        _mm_setcsr (callersRegister);

        if ((callersRegister & flushBits) == 0)
        {
            // Outside the call the same arithmetic keeps its denormals.
            const volatile float a = ftzLeft, b = 0.0f, c = dazLeft, d = dazRight;
            ASSERT_EQ ((a + b) * 0.5f, ftzMid);
            ASSERT_EQ ((c + d) * 0.5f, dazMid);
        }

        // Again, since that arithmetic raised the register's sticky status flags.
        _mm_setcsr (callersRegister);
        fixture.process (buffer);
        const auto afterStereo = _mm_getcsr();

        auto oneChannel = makeBuffer (1, 64);
        fixture.process (oneChannel);
        const auto afterOneChannel = _mm_getcsr();

        auto empty = makeBuffer (2, 0);
        fixture.process (empty);
        const auto afterEmpty = _mm_getcsr();

        _mm_setcsr (guard.saved);
        EXPECT_EQ (afterStereo, callersRegister);
        EXPECT_EQ (afterOneChannel, callersRegister);
        EXPECT_EQ (afterEmpty, callersRegister);

        for (int i = 0; i < 64; ++i)
        {
            const auto expected = i < 32 ? 0.0f : dazFlushedMid;
            ASSERT_EQ (buffer.getSample (0, i), expected) << "left " << i;
            ASSERT_EQ (buffer.getSample (1, i), expected) << "right " << i;
        }
    }
}

#endif

} // namespace
