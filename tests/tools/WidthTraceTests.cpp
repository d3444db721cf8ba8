// The renderer's trace of the low-band width: the editor's 20 Hz timer and its
// smoothing, replayed against the blocks of a file.

#include "WidthTrace.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using sumfloor::render::WidthReadings;
using sumfloor::render::WidthTrace;

// What the editor's meters show after ticks that loaded these readings: each
// tick closes 30 % of the gap, starting from 0.
std::vector<float> shownAfter (const std::vector<float>& loaded)
{
    std::vector<float> shown;
    float value = 0.0f;

    for (const auto reading : loaded)
    {
        value = value + (reading - value) * 0.3f;
        shown.push_back (value);
    }

    return shown;
}

struct TraceCase
{
    const char* name;
    int blockSize;
    int length;
    std::vector<float> loaded; // what each tick loads: the number of the last block done by then
};

void PrintTo (const TraceCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class Trace : public ::testing::TestWithParam<TraceCase> {};

// At 48 kHz a tick falls every 2400 samples. Block n (from 1) publishes n as the
// input reading and 2n as the output reading when it ends; a tick loads what
// the last block that ended at or before it published.
TEST_P (Trace, TicksLoadTheLastPublishedReadings)
{
    const auto& testCase = GetParam();
    WidthTrace trace (48000.0);

    for (int end = testCase.blockSize, n = 1; end - testCase.blockSize < testCase.length; end += testCase.blockSize, ++n)
        trace.blockPublished (std::min (end, testCase.length), { (float) n, 2.0f * (float) n });

    trace.finish (testCase.length);

    std::vector<float> loadedOut;

    for (const auto reading : testCase.loaded)
        loadedOut.push_back (2.0f * reading);

    const auto expectedIn = shownAfter (testCase.loaded);
    const auto expectedOut = shownAfter (loadedOut);
    ASSERT_EQ (trace.shown().size(), expectedIn.size());

    for (size_t i = 0; i < expectedIn.size(); ++i)
    {
        EXPECT_EQ (trace.shown()[i].in, expectedIn[i]) << "tick " << i + 1;
        EXPECT_EQ (trace.shown()[i].out, expectedOut[i]) << "tick " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P (WidthTrace, Trace, ::testing::Values (
    TraceCase { "BlocksBetweenTicks", 1000, 10000, { 2, 4, 7, 9 } },
    TraceCase { "BlocksEndingOnTicks", 2400, 9600, { 1, 2, 3, 4 } },
    TraceCase { "BlocksLongerThanTicks", 5000, 12000, { 0, 0, 1, 1, 3 } },
    TraceCase { "ShorterThanATick", 512, 2000, {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
