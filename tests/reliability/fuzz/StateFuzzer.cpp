// libFuzzer entry: arbitrary bytes as a saved state, through the state codec of
// a fresh processor. Any illegal parameter value, a saved state that does not
// restore to the same values, or a break of the codec's contract (an accepted
// text the framework does not parse, a written state it refuses) aborts the run
// like a crash.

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
