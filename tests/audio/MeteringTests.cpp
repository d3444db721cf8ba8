// The two published low-band width readings for steady signals, in listen mode,
// through silence, for empty blocks and across a new preparation. The sample-exact
// values are covered against the reference model; these tests check what the
// readings mean.

#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace
{
namespace params = sumfloor::params;
using namespace sumfloor::test;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int oneSecond = 48000;

// A signal as a function of the sample index counted from the start of playback.
using Signal = std::function<float (int)>;

Signal tone (double frequency, float amplitude) { return sine (frequency, rate, amplitude); }
Signal scaled (Signal signal, float factor) { return [=] (int i) { return factor * signal (i); }; }
Signal negated (Signal signal) { return scaled (std::move (signal), -1.0f); }
const Signal silence = [] (int) { return 0.0f; };

struct Readings
{
    float in, out;
};

Readings readings (const ProcessorFixture& fixture)
{
    return { fixture.processor->widthBelowIn.load(), fixture.processor->widthBelowOut.load() };
}

// Feeds numSamples of the two signals in blocks, continuing from `position`.
class Player
{
public:
    explicit Player (ProcessorFixture& f) : fixture (f) {}

    Readings play (int numSamples, const Signal& left, const Signal& right)
    {
        for (int done = 0; done < numSamples;)
        {
            const auto n = std::min (blockSize, numSamples - done);
            const auto start = position + done;
            auto buffer = makeStereo (n, [&] (int i) { return left (start + i); },
                                      [&] (int i) { return right (start + i); });
            fixture.process (buffer);
            done += n;
        }

        position += numSamples;
        return readings (fixture);
    }

private:
    ProcessorFixture& fixture;
    int position = 0;
};

struct Range
{
    float lowest, highest;
};

constexpr Range exactly (float value) { return { value, value }; }
constexpr Range near (float value, float margin) { return { value - margin, value + margin }; }

void expectWithin (float reading, Range range, const char* what)
{
    if (range.lowest == range.highest)
        EXPECT_EQ (reading, range.lowest) << what;
    else
        EXPECT_TRUE (reading >= range.lowest && reading <= range.highest)
            << what << " " << reading << " outside " << range.lowest << ".." << range.highest;
}

struct SteadyCase
{
    const char* name;
    float width;
    Signal left, right;
    Range in, out;
};

void PrintTo (const SteadyCase& c, std::ostream* os) { *os << c.name; }

// Two seconds at the defaults (crossover 120 Hz, 24 dB/oct) after a preparation.
class SteadyReadings : public testing::TestWithParam<SteadyCase> {};

TEST_P (SteadyReadings, MeanWhatTheyShould)
{
    const auto& c = GetParam();
    ProcessorFixture fixture (rate, blockSize);
    fixture.set (params::width::id, c.width);
    fixture.prepare (rate, blockSize);

    // Values the processor can never publish, so the readings must come from it.
    fixture.processor->widthBelowIn = -1.0f;
    fixture.processor->widthBelowOut = -1.0f;

    const auto result = Player (fixture).play (2 * oneSecond, c.left, c.right);
    expectWithin (result.in, c.in, "input reading");
    expectWithin (result.out, c.out, "output reading");
}

// Two signals made with the same seed are the same signal.
Signal noise (std::uint32_t seed)
{
    auto generator = std::make_shared<Noise> (seed);
    return [generator] (int) { return generator->next (0.5f); };
}

const Signal low = tone (40.0, 0.5f);
const Signal high = tone (2000.0, 0.5f);

const SteadyCase steadyCases[] = {
    { "Silence", 100.0f, silence, silence, exactly (0.0f), exactly (0.0f) },
    { "MonoNoise", 100.0f, noise (11), noise (11), exactly (0.0f), exactly (0.0f) },
    { "LowToneLeftOnly", 100.0f, low, silence, near (100.0f, 0.01f), { 0.0f, 0.1f } },
    { "LowToneRightOnly", 100.0f, silence, low, near (100.0f, 0.01f), { 0.0f, 0.1f } },
    { "LowToneOutOfPhase", 100.0f, low, negated (low), exactly (200.0f), exactly (200.0f) },
    { "HighToneLeftOnly", 100.0f, high, silence, near (100.0f, 0.01f), near (100.0f, 0.1f) },
    { "HighToneLeftOnlyWidth0", 0.0f, high, silence, near (100.0f, 0.01f), exactly (0.0f) },
    { "HighToneLeftOnlyWidth200", 200.0f, high, silence, near (100.0f, 0.01f), near (160.0f, 0.1f) },
    { "IndependentNoise", 100.0f, noise (3), noise (4), near (100.0f, 5.0f), { 15.0f, 45.0f } },
};

std::string steadyName (const testing::TestParamInfo<SteadyCase>& caseInfo) { return caseInfo.param.name; }

INSTANTIATE_TEST_SUITE_P (Cases, SteadyReadings, testing::ValuesIn (steadyCases), steadyName);

// In listen mode the output tap stands still: with the mid energy steady the
// output reading stays where it was, and it moves inversely with the mid energy.
// Leaving listen mode lets the output side energy decay again.
TEST (ListenReadings, OutputTapFreezesAndResumes)
{
    ProcessorFixture fixture (rate, blockSize);
    Player player (fixture);
    const auto x = tone (200.0, 0.5f);

    const auto before = player.play (3 * oneSecond, x, silence);
    ASSERT_NEAR (before.in, 100.0f, 0.01f);
    ASSERT_GT (before.out, 50.0f);
    ASSERT_LT (before.out, 95.0f);

    // The same mid signal with no side signal at all.
    const auto mono = scaled (x, 0.5f);
    fixture.set (params::listen::id, 1.0f);
    const auto frozen = player.play (oneSecond, mono, mono);
    EXPECT_LT (frozen.in, 10.0f);
    EXPECT_NEAR (frozen.out, before.out, before.out * 0.01f);

    // A quarter of the mid energy.
    const auto quieter = scaled (x, 0.25f);
    const auto risen = player.play (2 * oneSecond, quieter, quieter);
    EXPECT_GT (risen.out, before.out * 1.5f);

    fixture.set (params::listen::id, 0.0f);
    const auto resumed = player.play (oneSecond, mono, mono);
    EXPECT_LT (resumed.out, before.out * 0.1f);
}

// During silence both sums of a reading decay alike, so the reading holds; once
// the sum of its energies is down to 1e-12 it reads exactly 0.
TEST (SilenceReadings, HoldThenFallToExactlyZero)
{
    ProcessorFixture fixture (rate, blockSize);
    Player player (fixture);
    const auto last = player.play (oneSecond, tone (200.0, 0.5f), silence);
    ASSERT_GT (last.out, 50.0f);

    int zeroIn = -1, zeroOut = -1;

    for (int block = 0; block < 20 * oneSecond / blockSize; ++block)
    {
        const auto now = player.play (blockSize, silence, silence);

        for (auto [reading, held, zeroAt] : { std::tuple { now.in, last.in, &zeroIn }, std::tuple { now.out, last.out, &zeroOut } })
        {
            if (*zeroAt < 0 && reading != 0.0f)
                ASSERT_NEAR (reading, held, held * 0.02f) << "block " << block;
            else if (*zeroAt < 0)
                *zeroAt = block;
            else
                ASSERT_EQ (reading, 0.0f) << "block " << block;
        }
    }

    // From about 450 the sums need some nine seconds to decay to 1e-12.
    for (auto zeroAt : { zeroIn, zeroOut })
    {
        EXPECT_GT (zeroAt * blockSize, 5 * oneSecond);
        EXPECT_LT (zeroAt * blockSize, 15 * oneSecond);
    }
}

TEST (EmptyBlockReadings, RepublishTheSameValues)
{
    ProcessorFixture fixture (rate, blockSize);
    const auto playing = Player (fixture).play (oneSecond, tone (200.0, 0.5f), silence);
    ASSERT_GT (playing.in, 0.0f);
    ASSERT_GT (playing.out, 0.0f);

    fixture.processor->widthBelowIn = -1.0f;
    fixture.processor->widthBelowOut = -1.0f;
    auto empty = makeBuffer (2, 0);
    fixture.process (empty);

    EXPECT_EQ (readings (fixture).in, playing.in);
    EXPECT_EQ (readings (fixture).out, playing.out);
}

// A preparation clears the sums but leaves the published readings alone until the
// next block, which reflects only what came after the preparation.
TEST (PreparationReadings, SumsRestartFromZero)
{
    ProcessorFixture fixture (rate, blockSize);
    Player player (fixture);
    const auto wide = player.play (oneSecond, tone (40.0, 0.5f), negated (tone (40.0, 0.5f)));
    ASSERT_EQ (wide.in, 200.0f);

    fixture.prepare (96000.0, blockSize);
    EXPECT_EQ (readings (fixture).in, wide.in);
    EXPECT_EQ (readings (fixture).out, wide.out);

    const auto mono = tone (40.0, 0.5f);
    const auto after = player.play (blockSize, mono, mono);
    EXPECT_EQ (after.in, 0.0f);
    EXPECT_EQ (after.out, 0.0f);
}

} // namespace
