// The Windows .clap carries its own C++ runtime, so the program's counting
// operator new never sees its allocations: the tests' CLAP host counts the
// DLL's imports of the heap, lock and wait functions instead (countCallsOf).
// These show that the counters see the DLL's own calls, so that the host tests'
// count of none on the audio thread means none. Run under Wine.
#include "../clap/TestedClap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>

namespace
{
using namespace sumfloor::clapharness;
using sumfloor::test::countDuring;
using sumfloor::test::Counts;

HMODULE testedModule()
{
    return GetModuleHandleW (juce::String (juce::CharPointer_UTF8 (testedClapFile().c_str())).toWideCharPointer());
}

TEST (ClapDllCounting, TheDllsHeapAndLockImportsAreCounted)
{
    const auto library = openTestedClap();
    ASSERT_NE (library, nullptr);
    const auto counted = sumfloor::test::countCallsOf (testedModule());

    for (const auto* name : { "malloc", "calloc", "realloc", "free", "EnterCriticalSection", "WaitForSingleObject" })
        EXPECT_NE (std::find (counted.begin(), counted.end(), name), counted.end()) << name;

    std::cout << "[ figures  ] " << counted.size() << " imports counted:";
    for (const auto& name : counted)
        std::cout << ' ' << name;
    std::cout << '\n';
}

// Main-thread calls that allocate, free or lock inside the DLL, in a host whose
// callbacks and stream allocate nothing themselves: what counts is the DLL's.
TEST (ClapDllCounting, SeesTheDllAllocateFreeAndLock)
{
    const auto library = openTestedClap();
    ASSERT_NE (library, nullptr);

    clap_host host {};
    host.clap_version = CLAP_VERSION;
    host.name = host.vendor = host.url = host.version = "";
    host.get_extension = [] (const clap_host*, const char*) -> const void* { return nullptr; };
    host.request_restart = host.request_process = host.request_callback = [] (const clap_host*) {};

    static char savedBytes[1 << 16];
    struct Sink
    {
        size_t written = 0;
    } sink;
    const clap_ostream stream { &sink, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
    {
        auto& to = *static_cast<Sink*> (s->ctx);
        const auto count = std::min ((size_t) size, sizeof (savedBytes) - to.written);
        std::memcpy (savedBytes + to.written, data, count);
        to.written += count;
        return (int64_t) count;
    } };

    const clap_plugin* plugin = nullptr;
    struct Step
    {
        const char* name;
        std::function<void()> call;
        Counts atLeast;
    };
    const Step steps[] = {
        { "create_plugin and init", [&]
          {
              plugin = library->factory()->create_plugin (library->factory(), &host, pluginId);
              ASSERT_NE (plugin, nullptr);
              EXPECT_TRUE (plugin->init (plugin));
          }, { 1, 0, 0 } },
        { "the state's save", [&]
          {
              const auto* state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
              ASSERT_NE (state, nullptr);
              EXPECT_TRUE (state->save (plugin, &stream));
          }, { 1, 1, 1 } },
        { "destroy", [&] { plugin->destroy (plugin); }, { 0, 1, 0 } },
    };

    for (const auto& step : steps)
    {
        const auto counts = countDuring (step.call);
        EXPECT_GE (counts.allocations, step.atLeast.allocations) << step.name;
        EXPECT_GE (counts.frees, step.atLeast.frees) << step.name;
        EXPECT_GE (counts.locks, step.atLeast.locks) << step.name;
        std::cout << "[ figures  ] " << step.name << ": " << counts.allocations << " allocations, " << counts.frees
                  << " frees, " << counts.locks << " locks\n";

        if (plugin == nullptr)
            break;
    }

    EXPECT_GT (sink.written, 8u);
}

} // namespace
