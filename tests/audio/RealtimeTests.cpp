// The audio path's real-time rules: processBlock allocates, frees and locks
// nothing, and it flushes denormals for its duration and then gives the caller back its own
// floating-point control register.
//
// The program links the allocation and lock counter
// (tests/common/AllocationCounting.h).

#include "common/AllocationCounting.h"
#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
namespace params = sumfloor::params;
using namespace sumfloor::test;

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

#if SUMFLOOR_COUNT_MALLOC
TEST (LockCounting, SeesEachKindOfLockOnThisThreadOnly)
{
    std::mutex mutex;
    std::shared_mutex shared;
    juce::CriticalSection section;
    juce::ReadWriteLock readWrite;
    juce::WaitableEvent event;

    struct Case { const char* name; std::function<void()> lock; };
    const Case cases[] {
        { "std::mutex", [&] { const std::scoped_lock held (mutex); } },
        { "std::shared_mutex, shared", [&] { const std::shared_lock held (shared); } },
        { "std::shared_mutex, exclusive", [&] { const std::unique_lock held (shared); } },
        { "critical section", [&] { const juce::ScopedLock held (section); } },
        { "read-write lock", [&] { const juce::ScopedReadLock held (readWrite); } },
        { "waitable event", [&] { event.signal(); } },
    };

    for (const auto& c : cases)
        EXPECT_GE (countDuring (c.lock).locks, 1) << c.name;

    EXPECT_EQ (countDuring ([] { sink = nullptr; }).locks, 0);

    const auto counts = countDuring ([&]
    {
        std::thread other ([&] { const juce::ScopedLock held (section); });
        other.join();
    });
    EXPECT_EQ (counts.locks, 0) << "another thread's lock";
}
#endif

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

TEST (RealtimeSafety, ProcessBlockAllocatesFreesAndLocksNothing)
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
            EXPECT_EQ (counts.locks, 0) << where;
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
