// The processor's audio path against the sample-by-sample model in
// SumfloorReference.h: every output sample and both readings of every block must
// be bit-identical, over rates, block sizes, slopes, modes and parameter changes
// made between blocks through the parameter objects, as a host makes them.

#include "SumfloorReference.h"
#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace sumfloor::test;
using sumfloor::reference::BlockParameters;
using sumfloor::reference::Engine;

enum class Action
{
    parameter,   // through the host-facing parameter object
    rawValue,    // straight into the value the audio thread reads (values a parameter cannot hold)
    releaseAndReset
};

struct Change
{
    int beforeBlock;
    const char* id;
    float value;
    Action action = Action::parameter;
};

struct PathCase
{
    std::string name;
    double sampleRate;
    std::vector<int> blockSizes; // cycled
    int totalSamples;
    std::vector<Change> initial; // before preparation
    std::vector<Change> changes;
};

std::ostream& operator<< (std::ostream& stream, const PathCase& c) { return stream << c.name; }

struct StereoSignal
{
    std::vector<float> left, right;
};

// Two different noises over tones below and above the crossover, so that mid and
// side both carry content everywhere in the band.
StereoSignal testSignal (int numSamples, double sampleRate)
{
    StereoSignal signal { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    Noise noiseLeft (17), noiseRight (91);
    const auto low = sine (55.0, sampleRate, 0.4f);
    const auto lowSide = sine (80.0, sampleRate, 0.3f);
    const auto high = sine (1500.0, sampleRate, 0.2f);

    for (int i = 0; i < numSamples; ++i)
    {
        signal.left[(size_t) i] = low (i) + lowSide (i) + high (i) + noiseLeft.next (0.15f);
        signal.right[(size_t) i] = low (i) - lowSide (i) + noiseRight.next (0.15f);
    }

    return signal;
}

BlockParameters parametersAsRead (SumfloorProcessor& processor)
{
    return { rawValue (processor, "freq"), rawValue (processor, "slope"),
             rawValue (processor, "width"), rawValue (processor, "listen") };
}

void apply (ProcessorFixture& fixture, const Change& change)
{
    switch (change.action)
    {
        case Action::parameter:       fixture.set (change.id, change.value); break;
        case Action::rawValue:        fixture.processor->apvts.getRawParameterValue (change.id)->store (change.value); break;
        case Action::releaseAndReset: fixture.processor->releaseResources(); fixture.processor->reset(); break;
    }
}

int largestBlock (const std::vector<int>& sizes)
{
    return *std::max_element (sizes.begin(), sizes.end());
}

// Runs the processor and the model side by side; returns the processor's output.
StereoSignal runAgainstReference (const PathCase& c, const StereoSignal& input)
{
    ProcessorFixture fixture;

    for (const auto& change : c.initial)
        apply (fixture, change);

    fixture.prepare (c.sampleRate, largestBlock (c.blockSizes));

    Engine model;
    model.prepare (c.sampleRate, rawValue (*fixture.processor, "freq"), rawValue (*fixture.processor, "width"));

    StereoSignal output { std::vector<float> ((size_t) c.totalSamples), std::vector<float> ((size_t) c.totalSamples) };
    int position = 0;

    for (int block = 0; position < c.totalSamples; ++block)
    {
        for (const auto& change : c.changes)
            if (change.beforeBlock == block)
                apply (fixture, change);

        const auto n = std::min (c.blockSizes[(size_t) block % c.blockSizes.size()], c.totalSamples - position);
        auto buffer = makeBuffer (2, n);
        buffer.copyFrom (0, 0, input.left.data() + position, n);
        buffer.copyFrom (1, 0, input.right.data() + position, n);

        auto* expectedLeft = output.left.data() + position;
        auto* expectedRight = output.right.data() + position;
        std::copy_n (input.left.data() + position, n, expectedLeft);
        std::copy_n (input.right.data() + position, n, expectedRight);

        fixture.process (buffer);
        model.process (expectedLeft, expectedRight, n, parametersAsRead (*fixture.processor));

        for (int i = 0; i < n; ++i)
        {
            if (std::memcmp (buffer.getReadPointer (0) + i, expectedLeft + i, sizeof (float)) != 0
                || std::memcmp (buffer.getReadPointer (1) + i, expectedRight + i, sizeof (float)) != 0)
            {
                ADD_FAILURE() << "block " << block << " sample " << i << " (stream " << position + i << "): processor "
                              << buffer.getSample (0, i) << ", " << buffer.getSample (1, i) << " model "
                              << expectedLeft[i] << ", " << expectedRight[i];
                return output;
            }
        }

        EXPECT_EQ (fixture.processor->widthBelowIn.load(), model.inputReading()) << "block " << block;
        EXPECT_EQ (fixture.processor->widthBelowOut.load(), model.outputReading()) << "block " << block;

        if (testing::Test::HasFailure())
            return output;

        std::copy_n (buffer.getReadPointer (0), n, output.left.data() + position);
        std::copy_n (buffer.getReadPointer (1), n, output.right.data() + position);
        position += n;
    }

    return output;
}

class BitExactPath : public testing::TestWithParam<PathCase>
{
};

TEST_P (BitExactPath, MatchesReferenceSampleForSample)
{
    const auto& c = GetParam();
    runAgainstReference (c, testSignal (c.totalSamples, c.sampleRate));
}

const PathCase pathCases[] = {
    { "Steady44k1Block512", 44100.0, { 512 }, 6000, {}, {} },
    { "FreqGlideUp48kBlock1", 48000.0, { 1 }, 4000, {}, { { 10, "freq", 500.0f } } },
    { "Slope0FreqGlideDown96kBlock7", 96000.0, { 7 }, 14000, { { 0, "slope", 0.0f } }, { { 5, "freq", 40.0f } } },
    { "Slope2ListenOn48kBlock100", 48000.0, { 100 }, 8000, { { 0, "slope", 2.0f }, { 0, "listen", 1.0f } },
      { { 20, "freq", 300.0f }, { 40, "width", 0.0f } } },
    { "RetargetDuringGlides44k1MixedBlocks", 44100.0, { 100, 37, 512, 1, 250, 16, 33 }, 12000, {},
      { { 2, "freq", 400.0f }, { 8, "freq", 60.0f }, { 12, "width", 0.0f }, { 16, "width", 200.0f },
        { 20, "freq", 20.0f } } },
    { "SlopeChangesMidStream48kBlock333", 48000.0, { 333 }, 9000, { { 0, "slope", 0.0f } },
      { { 3, "slope", 2.0f }, { 4, "freq", 250.0f }, { 6, "slope", 1.0f }, { 9, "slope", 2.0f },
        { 12, "slope", 0.0f }, { 14, "slope", 2.0f } } },
    { "ListenSwitches44k1Block129", 44100.0, { 129 }, 9000, {},
      { { 2, "freq", 90.0f }, { 3, "listen", 1.0f }, { 5, "width", 150.0f }, { 7, "listen", 0.0f },
        { 30, "listen", 1.0f }, { 31, "freq", 480.0f }, { 45, "listen", 0.0f } } },
    { "ZeroLengthBlocks48k", 48000.0, { 64, 0, 17, 0, 200 }, 6000, {},
      { { 1, "freq", 250.0f }, { 3, "width", 40.0f }, { 21, "listen", 1.0f }, { 26, "listen", 0.0f } } },
    { "WidthGlides96kBlock4096", 96000.0, { 4096 }, 40000, {},
      { { 1, "width", 0.0f }, { 3, "width", 200.0f }, { 4, "freq", 33.0f }, { 6, "slope", 0.0f } } },
    { "OutOfRangeSlope48kBlock511", 48000.0, { 511 }, 6000, {},
      { { 0, "slope", 3.0f, Action::rawValue }, { 4, "slope", 7.5f, Action::rawValue }, { 6, "freq", 200.0f },
        { 8, "slope", 0.0f, Action::rawValue } } },
    { "Everything44k1Block15", 44100.0, { 15 }, 12000, { { 0, "slope", 2.0f }, { 0, "freq", 500.0f }, { 0, "width", 0.0f } },
      { { 10, "freq", 20.0f }, { 11, "width", 200.0f }, { 50, "listen", 1.0f }, { 100, "slope", 0.0f },
        { 150, "listen", 0.0f }, { 151, "freq", 500.0f }, { 200, "width", 100.0f }, { 300, "freq", 20.0f },
        { 400, "slope", 1.0f } } },
    { "GlideEndsOffGrid48kBlock1001", 48000.0, { 1001 }, 8000, {},
      { { 0, "freq", 500.0f }, { 4, "freq", 120.0f }, { 4, "width", 50.0f } } },
    { "ReleaseAndResetChangeNothing44k1Block300", 44100.0, { 300 }, 6000, {},
      { { 3, "freq", 350.0f }, { 5, "", 0.0f, Action::releaseAndReset }, { 9, "", 0.0f, Action::releaseAndReset } } },
    { "PreparedAtNonDefaults96kBlock64", 96000.0, { 64 }, 8000,
      { { 0, "freq", 333.0f }, { 0, "width", 170.0f }, { 0, "slope", 0.0f }, { 0, "listen", 1.0f } },
      { { 30, "listen", 0.0f }, { 31, "freq", 21.0f } } },
};

std::string caseName (const testing::TestParamInfo<PathCase>& caseInfo) { return caseInfo.param.name; }

INSTANTIATE_TEST_SUITE_P (Cases, BitExactPath, testing::ValuesIn (pathCases), caseName);

TEST (BitExactPathLifecycle, PreparingAgainAtAnotherRateStartsFresh)
{
    ProcessorFixture fixture (44100.0, 256);
    Engine model;
    model.prepare (44100.0, 120.0f, 100.0f);

    const auto input = testSignal (24 * 256, 96000.0);
    auto runBlocks = [&] (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            auto buffer = makeStereo (256, [&] (int i) { return input.left[(size_t) (block * 256 + i)]; },
                                      [&] (int i) { return input.right[(size_t) (block * 256 + i)]; });
            auto expected = buffer;
            fixture.process (buffer);
            model.process (expected.getWritePointer (0), expected.getWritePointer (1), 256, parametersAsRead (*fixture.processor));

            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (channel), expected.getReadPointer (channel), 256 * sizeof (float)), 0)
                    << "block " << block << " channel " << channel;

            ASSERT_EQ (fixture.processor->widthBelowIn.load(), model.inputReading());
            ASSERT_EQ (fixture.processor->widthBelowOut.load(), model.outputReading());
        }
    };

    fixture.set ("freq", 400.0f);
    runBlocks (6);
    fixture.set ("width", 20.0f);
    fixture.set ("slope", 2.0f);
    runBlocks (2);

    fixture.prepare (96000.0, 256);
    model.prepare (96000.0, rawValue (*fixture.processor, "freq"), rawValue (*fixture.processor, "width"));
    runBlocks (16);
}

// The ramp of a retarget glides from wherever the value is at that moment.
TEST (ReferenceGlide, FreqPassesGeometricMeanHalfwayAndWidthIsLinear)
{
    Engine model;
    model.prepare (48000.0, 120.0f, 100.0f);
    std::vector<float> left (1200, 0.0f), right (1200, 0.0f);

    model.process (left.data(), right.data(), 1200, { 500.0f, 1.0f, 0.0f, 0.0f });
    EXPECT_NEAR (model.freqGlide().value(), std::sqrt (120.0f * 500.0f), 0.05f);
    EXPECT_NEAR (model.widthGlide().value(), 0.5f, 1.0e-4f);

    model.process (left.data(), right.data(), 1199, { 500.0f, 1.0f, 0.0f, 0.0f });
    EXPECT_LT (model.freqGlide().value(), 500.0f);
    EXPECT_GT (model.widthGlide().value(), 0.0f);
    EXPECT_TRUE (model.freqGlide().gliding());

    model.process (left.data(), right.data(), 1, { 500.0f, 1.0f, 0.0f, 0.0f });
    EXPECT_EQ (model.freqGlide().value(), 500.0f);
    EXPECT_EQ (model.widthGlide().value(), 0.0f);
    EXPECT_FALSE (model.freqGlide().gliding());
}

} // namespace
