#pragma once

// A state restored into a processor that already holds other values: the values
// it holds before, the values the tests' valid states carry (every one differs
// from the one held), and what the processor holds once the state is restored.

#include "ParameterChecks.h"
#include "common/ProcessorFixture.h"

#include <cstddef>

namespace sumfloor::reliability
{

inline const ParameterValues before { 250.0f, 0.0f, 40.0f, 1.0f };
inline const ParameterValues carried { 80.0f, 2.0f, 150.0f, 0.0f };

struct Restore
{
    ParameterValues held, restored;
};

// The values a fresh processor set to `before` held, and those it holds once the
// blob is restored.
inline Restore restoreInto (const void* data, std::size_t size)
{
    SumfloorProcessor processor;
    sumfloor::test::setParameter (processor, params::freq::id, before.freq);
    sumfloor::test::setParameter (processor, params::slope::id, before.slope);
    sumfloor::test::setParameter (processor, params::width::id, before.width);
    sumfloor::test::setParameter (processor, params::listen::id, before.listen);

    const auto held = readParameters (processor);
    processor.setStateInformation (data, static_cast<int> (size));
    return { held, readParameters (processor) };
}

} // namespace sumfloor::reliability
