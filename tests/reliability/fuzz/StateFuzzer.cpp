// libFuzzer entry: arbitrary bytes as a saved state for a fresh processor. Any
// illegal parameter value, or a saved state that does not restore to the same
// values, aborts the run like a crash.

#include "StateCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto failure = sumfloor::reliability::checkRestoredState (data, size); ! failure.empty())
    {
        std::fprintf (stderr, "state check failed: %s\n", failure.c_str());
        std::abort();
    }

    return 0;
}
