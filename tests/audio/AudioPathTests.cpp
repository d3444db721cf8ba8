// The processor's audio path against the sample-by-sample model in
// SumfloorReference.h: every output sample and both readings of every block must
// be bit-identical, over rates, block sizes, slopes, modes and parameter changes
// made between blocks through the parameter objects, as a host makes them.

#include "SumfloorReference.h"
#include "common/ProcessorFixture.h"
#include "state/ValueRecall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace params = sumfloor::params;
using namespace sumfloor::test;
using sumfloor::reference::BlockParameters;
using sumfloor::reference::Engine;

// Selects the route by which apply() makes a change between blocks. The first three routes end in
// a parameter write and differ in which form of the value they take; the last one touches no
// parameter.
enum class Action
{
    parameter,   // through the host-facing parameter object
    normalisedValue, // the parameter object's normalised value, set without its listeners
    exactPlainValue, // the parameter set so that the audio thread reads exactly this plain value
    // Uses neither id nor value, so its rows carry "" and 0.0f as fillers.
    releaseAndReset
};

struct Change
{
    // Counts passes of the loop in runAgainstReference from 0, zero-length blocks included.
    // Changes in PathCase::initial are applied without looking at it.
    int beforeBlock;
    const char* id;
    // A plain value such as 500.0f for parameter and exactPlainValue, but a raw normalised one for
    // normalisedValue, where it may lie outside 0 to 1.
    float value;
    Action action = Action::parameter;
};

// An aggregate filled by position in the tables below, so the order of the members is part of each
// row. Only the last member has a default and may be left out.
struct PathCase
{
    std::string name;
    double sampleRate;
    // Needs at least one entry, since the block number is taken modulo the size, and at least one
    // positive entry, since the run ends only when the position reaches totalSamples.
    std::vector<int> blockSizes; // cycled
    // The last block is cut to fit: 6000 samples in blocks of 512 run as eleven full blocks, 5632
    // samples, and one of 368.
    int totalSamples;
    std::vector<Change> initial; // before preparation
    std::vector<Change> changes;
    int announcedBlock = 0; // the block size given to prepareToPlay; 0: the largest block
};

// Lets GoogleTest print a failing parameter by its name instead of dumping the bytes of the
// struct.
std::ostream& operator<< (std::ostream& stream, const PathCase& c) { return stream << c.name; }

struct StereoSignal
{
    std::vector<float> left, right;
};

// Two different noises over tones below and above the crossover, so that mid and
// side both carry content everywhere in the band.
StereoSignal testSignal (int numSamples, double sampleRate)
{
    // The parentheses inside the braces choose the vector constructor that takes a count, giving
    // numSamples zeros per channel.
    StereoSignal signal { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    Noise noiseLeft (17), noiseRight (91);
    const auto low = sine (55.0, sampleRate, 0.4f);
    const auto lowSide = sine (80.0, sampleRate, 0.3f);
    const auto high = sine (1500.0, sampleRate, 0.2f);

    for (int i = 0; i < numSamples; ++i)
    {
        // lowSide enters with opposite signs, so it cancels in the mid and remains in the side,
        // while low does the reverse. high is on the left alone and therefore lands in both.
        signal.left[(size_t) i] = low (i) + lowSide (i) + high (i) + noiseLeft.next (0.15f);
        signal.right[(size_t) i] = low (i) - lowSide (i) + noiseRight.next (0.15f);
    }

    return signal;
}

// Takes the values from the processor's own parameter store, so the model sees whatever the
// processor holds, rounding and out-of-range writes included. Call it after the block's changes
// are applied. The order freq, slope, width, listen must match BlockParameters.
BlockParameters parametersAsRead (SumfloorProcessor& processor)
{
    return { rawValue (processor, params::freq::id), rawValue (processor, params::slope::id),
             rawValue (processor, params::width::id), rawValue (processor, params::listen::id) };
}

void apply (ProcessorFixture& fixture, const Change& change)
{
    switch (change.action)
    {
        case Action::parameter:       fixture.set (change.id, change.value); break;
        // Hands the number over as a normalised value with no conversion from plain units, which
        // is how the cases get 1.5 or -0.25 to the parameter.
        case Action::normalisedValue: fixture.processor->apvts.getParameter (change.id)->setValue (change.value); break;
        case Action::exactPlainValue:
            // The ordinary set comes first because it may already give the wanted float, in which
            // case settleOnRestoredValue returns at once and otherwise corrects the small miss.
            fixture.set (change.id, change.value);
            sumfloor::state::settleOnRestoredValue (*fixture.processor->apvts.getParameter (change.id), change.value,
                                                    *fixture.processor->apvts.getRawParameterValue (change.id));
            // settleOnRestoredValue changes nothing when no normalised value yields the wanted
            // float. This check makes such a miss a failure, so a case cannot quietly run on a
            // neighbouring value.
            EXPECT_EQ (rawValue (*fixture.processor, change.id), change.value) << change.id;
            break;
        case Action::releaseAndReset: fixture.processor->releaseResources(); fixture.processor->reset(); break;
    }
}

// The list must not be empty, because the result of max_element is dereferenced unchecked.
int largestBlock (const std::vector<int>& sizes)
{
    return *std::max_element (sizes.begin(), sizes.end());
}

// Runs the processor and the model side by side; returns the processor's output.
StereoSignal runAgainstReference (const PathCase& c, const StereoSignal& input)
{
    // Initial changes are applied before prepare, so they become the values the run starts from
    // and not targets to glide to.
    ProcessorFixture fixture;

    for (const auto& change : c.initial)
        apply (fixture, change);

    // A case may announce less than it sends: with 256 announced and blocks of 3000, 8192 and 257,
    // the processor has to cope with blocks beyond what it was told.
    fixture.prepare (c.sampleRate, c.announcedBlock > 0 ? c.announcedBlock : largestBlock (c.blockSizes));

    Engine model;
    // The starting freq and width are read back from the processor after the initial changes, so
    // both sides begin at rest on identical floats. Slope and listen reach the model with each
    // block instead.
    model.prepare (c.sampleRate, rawValue (*fixture.processor, params::freq::id), rawValue (*fixture.processor, params::width::id));

    // Serves two purposes: each slice first holds the input that the model processes in place,
    // then, once compared, the processor's result.
    StereoSignal output { std::vector<float> ((size_t) c.totalSamples), std::vector<float> ((size_t) c.totalSamples) };
    int position = 0;

    // Bounded by the position and not by the block number, since a zero-length block raises the
    // number without moving the position.
    for (int block = 0; position < c.totalSamples; ++block)
    {
        // Scans the whole list for each block, so several changes ahead of one block take effect
        // in the order in which they are listed.
        for (const auto& change : c.changes)
            if (change.beforeBlock == block)
                apply (fixture, change);

        // The sizes repeat in a cycle: with seven sizes 100, 37, 512, 1, 250, 16, 33, block 8 uses
        // entry 8 % 7 = 1, that is 37 samples.
        const auto n = std::min (c.blockSizes[(size_t) block % c.blockSizes.size()], c.totalSamples - position);
        auto buffer = makeBuffer (2, n);
        buffer.copyFrom (0, 0, input.left.data() + position, n);
        buffer.copyFrom (1, 0, input.right.data() + position, n);

        auto* expectedLeft = output.left.data() + position;
        auto* expectedRight = output.right.data() + position;
        // The model needs its own copy of the input, as both sides overwrite what they are given.
        std::copy_n (input.left.data() + position, n, expectedLeft);
        std::copy_n (input.right.data() + position, n, expectedRight);

        fixture.process (buffer);
        model.process (expectedLeft, expectedRight, n, parametersAsRead (*fixture.processor));

        for (int i = 0; i < n; ++i)
        {
            // Compares bytes because == would accept 0.0f against -0.0f and would reject two
            // identical NaNs.
            if (std::memcmp (buffer.getReadPointer (0) + i, expectedLeft + i, sizeof (float)) != 0
                || std::memcmp (buffer.getReadPointer (1) + i, expectedRight + i, sizeof (float)) != 0)
            {
                ADD_FAILURE() << "block " << block << " sample " << i << " (stream " << position + i << "): processor "
                              << buffer.getSample (0, i) << ", " << buffer.getSample (1, i) << " model "
                              << expectedLeft[i] << ", " << expectedRight[i];
                // Stops at the first differing sample, since both sides carry state and one
                // deviation would usually drag a long tail of further failures behind it.
                return output;
            }
        }

        // Checked after zero-length blocks too, so the readings must agree even when a block
        // brought no samples.
        EXPECT_EQ (fixture.processor->widthBelowIn.load(), model.inputReading()) << "block " << block;
        EXPECT_EQ (fixture.processor->widthBelowOut.load(), model.outputReading()) << "block " << block;

        // HasFailure covers the whole running test, including a failed check in apply() or in an
        // earlier run of the same test, not just this block.
        if (testing::Test::HasFailure())
            return output;

        // Replaces the model's slice by the processor's samples, so that callers measure what the
        // processor put out.
        std::copy_n (buffer.getReadPointer (0), n, output.left.data() + position);
        std::copy_n (buffer.getReadPointer (1), n, output.right.data() + position);
        position += n;
    }

    return output;
}

// Holds no state of its own; it exists to hand one PathCase to each instance of the test.
class BitExactPath : public testing::TestWithParam<PathCase>
{
};

TEST_P (BitExactPath, MatchesReferenceSampleForSample)
{
    const auto& c = GetParam();
    // The comparison happens inside the call, so the returned signal is not needed here.
    runAgainstReference (c, testSignal (c.totalSamples, c.sampleRate));
}

// Block numbers place a change relative to block borders and running glides. In
// ZeroLengthBlocks48k the changes come before blocks 1, 3, 21 and 26, which all have length 0, so
// targets arrive with no samples to process. In GlideEndsOffGrid48kBlock1001 a glide of 2400
// samples starts at block 0 and ends 398 samples into block 2, which begins at 2002. Keep this in
// mind when altering a size or a number.
const PathCase pathCases[] = {
    { "Steady44k1Block512", 44100.0, { 512 }, 6000, {}, {} },
    { "FreqGlideUp48kBlock1", 48000.0, { 1 }, 4000, {}, { { 10, params::freq::id, 500.0f } } },
    { "Slope0FreqGlideDown96kBlock7", 96000.0, { 7 }, 14000, { { 0, params::slope::id, 0.0f } }, { { 5, params::freq::id, 40.0f } } },
    { "Slope2ListenOn48kBlock100", 48000.0, { 100 }, 8000, { { 0, params::slope::id, 2.0f }, { 0, params::listen::id, 1.0f } },
      { { 20, params::freq::id, 300.0f }, { 40, params::width::id, 0.0f } } },
    { "RetargetDuringGlides44k1MixedBlocks", 44100.0, { 100, 37, 512, 1, 250, 16, 33 }, 12000, {},
      { { 2, params::freq::id, 400.0f }, { 8, params::freq::id, 60.0f }, { 12, params::width::id, 0.0f }, { 16, params::width::id, 200.0f },
        { 20, params::freq::id, 20.0f } } },
    { "SlopeChangesMidStream48kBlock333", 48000.0, { 333 }, 9000, { { 0, params::slope::id, 0.0f } },
      { { 3, params::slope::id, 2.0f }, { 4, params::freq::id, 250.0f }, { 6, params::slope::id, 1.0f }, { 9, params::slope::id, 2.0f },
        { 12, params::slope::id, 0.0f }, { 14, params::slope::id, 2.0f } } },
    { "ListenSwitches44k1Block129", 44100.0, { 129 }, 9000, {},
      { { 2, params::freq::id, 90.0f }, { 3, params::listen::id, 1.0f }, { 5, params::width::id, 150.0f }, { 7, params::listen::id, 0.0f },
        { 30, params::listen::id, 1.0f }, { 31, params::freq::id, 480.0f }, { 45, params::listen::id, 0.0f } } },
    { "ZeroLengthBlocks48k", 48000.0, { 64, 0, 17, 0, 200 }, 6000, {},
      { { 1, params::freq::id, 250.0f }, { 3, params::width::id, 40.0f }, { 21, params::listen::id, 1.0f }, { 26, params::listen::id, 0.0f } } },
    { "WidthGlides96kBlock4096", 96000.0, { 4096 }, 40000, {},
      { { 1, params::width::id, 0.0f }, { 3, params::width::id, 200.0f }, { 4, params::freq::id, 33.0f }, { 6, params::slope::id, 0.0f } } },
    { "OutOfRangeNormalisedValues48kBlock511", 48000.0, { 511 }, 6000, {},
      { { 0, params::slope::id, 1.5f, Action::normalisedValue }, { 2, params::freq::id, -0.25f, Action::normalisedValue },
        { 4, params::width::id, 7.5f, Action::normalisedValue }, { 6, params::freq::id, 200.0f }, { 8, params::slope::id, -1.0f, Action::normalisedValue } } },
    { "Everything44k1Block15", 44100.0, { 15 }, 12000, { { 0, params::slope::id, 2.0f }, { 0, params::freq::id, 500.0f }, { 0, params::width::id, 0.0f } },
      { { 10, params::freq::id, 20.0f }, { 11, params::width::id, 200.0f }, { 50, params::listen::id, 1.0f }, { 100, params::slope::id, 0.0f },
        { 150, params::listen::id, 0.0f }, { 151, params::freq::id, 500.0f }, { 200, params::width::id, 100.0f }, { 300, params::freq::id, 20.0f },
        { 400, params::slope::id, 1.0f } } },
    { "GlideEndsOffGrid48kBlock1001", 48000.0, { 1001 }, 8000, {},
      { { 0, params::freq::id, 500.0f }, { 4, params::freq::id, 120.0f }, { 4, params::width::id, 50.0f } } },
    { "ReleaseAndResetChangeNothing44k1Block300", 44100.0, { 300 }, 6000, {},
      { { 3, params::freq::id, 350.0f }, { 5, "", 0.0f, Action::releaseAndReset }, { 9, "", 0.0f, Action::releaseAndReset } } },
    { "PreparedAtNonDefaults96kBlock64", 96000.0, { 64 }, 8000,
      { { 0, params::freq::id, 333.0f }, { 0, params::width::id, 170.0f }, { 0, params::slope::id, 0.0f }, { 0, params::listen::id, 1.0f } },
      { { 30, params::listen::id, 0.0f }, { 31, params::freq::id, 21.0f } } },
    { "BlocksLargerThanAnnounced48k", 48000.0, { 3000, 8192, 257 }, 40000, {},
      { { 1, params::freq::id, 450.0f }, { 2, params::width::id, 10.0f }, { 4, params::listen::id, 1.0f } }, 256 },
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
std::string caseName (const testing::TestParamInfo<PathCase>& caseInfo) { return caseInfo.param.name; }

// Gives names such as Cases/BitExactPath.MatchesReferenceSampleForSample/Steady44k1Block512, by
// which a single case can be filtered.
INSTANTIATE_TEST_SUITE_P (Cases, BitExactPath, testing::ValuesIn (pathCases), caseName);

// Runs block number `block` of the input through the processor and the model and
// compares both channels bit for bit.
::testing::AssertionResult blockMatchesModel (ProcessorFixture& fixture, Engine& model, const StereoSignal& input,
                                              int block, int blockSize)
{
    // Assumes that all blocks of the input have the same size. The input must hold at least (block
    // + 1) * blockSize samples, as the reads below are unchecked.
    const auto offset = (size_t) (block * blockSize);
    auto buffer = makeStereo (blockSize, [&] (int i) { return input.left[offset + (size_t) i]; },
                              [&] (int i) { return input.right[offset + (size_t) i]; });
    // Copied before processing, so that the model starts from the untouched input.
    auto expected = buffer;
    fixture.process (buffer);
    model.process (expected.getWritePointer (0), expected.getWritePointer (1), blockSize, parametersAsRead (*fixture.processor));

    for (int channel = 0; channel < 2; ++channel)
        if (std::memcmp (buffer.getReadPointer (channel), expected.getReadPointer (channel), (size_t) blockSize * sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "block " << block << " channel " << channel;

    // Covers the samples alone; callers compare the two readings themselves where they matter.
    return ::testing::AssertionSuccess();
}

TEST (BitExactPathLifecycle, PreparingAgainAtAnotherRateStartsFresh)
{
    ProcessorFixture fixture (44100.0, 256);
    Engine model;
    // 120 and 100 have to equal the freq and width the fixture starts with, or the model would
    // begin elsewhere and the first block would differ.
    model.prepare (44100.0, 120.0f, 100.0f);

    // The tones are computed for 96 kHz although the first part runs at 44.1 kHz. That does no
    // harm, as both sides get the same samples and are compared with each other alone.
    const auto input = testSignal (24 * 256, 96000.0);
    // Each call reads the input from block 0 again, while the processor and the model carry their
    // state on. The longest call uses 16 * 256 = 4096 of the 6144 samples.
    auto runBlocks = [&] (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            ASSERT_TRUE (blockMatchesModel (fixture, model, input, block, 256));

            ASSERT_EQ (fixture.processor->widthBelowIn.load(), model.inputReading());
            ASSERT_EQ (fixture.processor->widthBelowOut.load(), model.outputReading());
        }
    };

    fixture.set (params::freq::id, 400.0f);
    runBlocks (6);
    // Changes width and slope while the freq change is recent, so that the second prepare finds
    // filters and ramps in use. Eight blocks, 2048 samples, have run by then; a ramp of 50 ms
    // would take 2205 at this rate.
    fixture.set (params::width::id, 20.0f);
    fixture.set (params::slope::id, 2.0f);
    runBlocks (2);

    fixture.prepare (96000.0, 256);
    // The model is prepared at the parameters' present values, 400 and 20, so the processor must
    // also start there and drop any glide left from the old rate.
    model.prepare (96000.0, rawValue (*fixture.processor, params::freq::id), rawValue (*fixture.processor, params::width::id));
    runBlocks (16);
}

// The ramp of a retarget glides from wherever the value is at that moment.
TEST (ReferenceGlide, FreqPassesGeometricMeanHalfwayAndWidthIsLinear)
{
    // Checks the model without the processor: the bit-exact tests show that the two agree, and
    // this one pins what they agree on.
    Engine model;
    model.prepare (48000.0, 120.0f, 100.0f);
    std::vector<float> left (1200, 0.0f), right (1200, 0.0f);

    // The braces hold freq, slope, width and listen. The ramp is 2400 samples at 48 kHz, so 1200
    // samples are exactly half of it.
    model.process (left.data(), right.data(), 1200, { 500.0f, 1.0f, 0.0f, 0.0f });
    // Freq moves by equal ratios, so halfway it is sqrt (120 * 500), about 244.9 Hz, and not the
    // arithmetic mean of 310.
    EXPECT_NEAR (model.freqGlide().value(), std::sqrt (120.0f * 500.0f), 0.05f);
    // The glide holds width as a factor, 100 being 1.0, so halfway to 0 it reads 0.5.
    EXPECT_NEAR (model.widthGlide().value(), 0.5f, 1.0e-4f);

    // Brings the total to 2399, one sample short of the end, where the glide must still be
    // running.
    model.process (left.data(), right.data(), 1199, { 500.0f, 1.0f, 0.0f, 0.0f });
    EXPECT_LT (model.freqGlide().value(), 500.0f);
    EXPECT_GT (model.widthGlide().value(), 0.0f);
    EXPECT_TRUE (model.freqGlide().gliding());

    model.process (left.data(), right.data(), 1, { 500.0f, 1.0f, 0.0f, 0.0f });
    // Compared exactly: the last step has to land on the target itself, without the rounding
    // gathered along the ramp.
    EXPECT_EQ (model.freqGlide().value(), 500.0f);
    EXPECT_EQ (model.widthGlide().value(), 0.0f);
    EXPECT_FALSE (model.freqGlide().gliding());
}

// A one-channel block is left alone and advances nothing: the stereo blocks around
// it must continue as if it had not been there.
TEST (BitExactPathLifecycle, OneChannelBlocksAreUntouchedAndAdvanceNothing)
{
    ProcessorFixture fixture (48000.0, 1000);
    Engine model;
    model.prepare (48000.0, 120.0f, 100.0f);
    const auto input = testSignal (4000, 48000.0);
    Noise noise (5);

    auto stereoBlock = [&] (int block) { EXPECT_TRUE (blockMatchesModel (fixture, model, input, block, 1000)); };

    // Starts both glides in block 0, which covers 1000 of their 2400 samples. Three one-channel
    // blocks of 1000 would finish them if they advanced anything, and the next stereo block would
    // then differ from the model.
    fixture.set (params::freq::id, 480.0f);
    fixture.set (params::width::id, 0.0f);
    stereoBlock (0);

    // Markers that differ from each other, so that an overwritten or exchanged reading shows up
    // after the one-channel blocks.
    fixture.processor->widthBelowIn = -1.0f;
    fixture.processor->widthBelowOut = -2.0f;

    for (int block = 0; block < 3; ++block)
    {
        auto mono = makeBuffer (1, 1000, { [&] (int) { return noise.next (0.5f); } });
        const auto before = mono;
        fixture.process (mono);
        EXPECT_EQ (std::memcmp (mono.getReadPointer (0), before.getReadPointer (0), 1000 * sizeof (float)), 0);
    }

    EXPECT_EQ (fixture.processor->widthBelowIn.load(), -1.0f);
    EXPECT_EQ (fixture.processor->widthBelowOut.load(), -2.0f);

    // The input goes on at block 1 as if nothing had come between, since the model was not told of
    // the one-channel blocks. The glides end 400 samples into block 2.
    stereoBlock (1);
    stereoBlock (2);
    EXPECT_EQ (fixture.processor->widthBelowIn.load(), model.inputReading());
    EXPECT_EQ (fixture.processor->widthBelowOut.load(), model.outputReading());
}

TEST (BitExactPathLifecycle, OnlyTheFirstTwoOfMoreChannelsAreProcessed)
{
    ProcessorFixture fixture (44100.0, 512);
    Engine model;
    model.prepare (44100.0, 120.0f, 100.0f);
    const auto input = testSignal (512, 44100.0);
    Noise noise (23);

    auto buffer = makeBuffer (3, 512, { [&] (int i) { return input.left[(size_t) i]; },
                                        [&] (int i) { return input.right[(size_t) i]; },
                                        [&] (int) { return noise.next (0.5f); } });
    // The copy includes the third channel, which the model is not given. It therefore still holds
    // the input, and the loop below checks it for being unchanged with the same comparison as the
    // other two.
    auto expected = buffer;
    fixture.process (buffer);
    model.process (expected.getWritePointer (0), expected.getWritePointer (1), 512, parametersAsRead (*fixture.processor));

    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (channel), expected.getReadPointer (channel), 512 * sizeof (float)), 0)
            << "channel " << channel;
}

// slope is the plain value of the slope parameter, cast to float when it is set.
struct MonoCase { double sampleRate; int slope; int blockSize; };

TEST (AudioPathConsequences, MonoInputComesOutIdenticalAtWidth100)
{
    for (const auto& c : { MonoCase { 44100.0, 0, 512 }, MonoCase { 48000.0, 1, 7 }, MonoCase { 96000.0, 2, 1000 } })
    {
        ProcessorFixture fixture;
        fixture.set (params::slope::id, (float) c.slope);
        fixture.prepare (c.sampleRate, c.blockSize);
        // Set after prepare, so the crossover glides while the blocks run and the identity is
        // checked with a moving cutoff as well.
        fixture.set (params::freq::id, 450.0f);
        Noise noise (7);

        for (int block = 0; block < 20; ++block)
        {
            // The offset grows with the block number so that the tone continues across block
            // borders instead of restarting at each one.
            const auto tone = sine (60.0, c.sampleRate, 0.5f, block * c.blockSize);
            auto buffer = makeBuffer (2, c.blockSize);

            for (int i = 0; i < c.blockSize; ++i)
            {
                // Drawn once and written to both channels. A second call to noise.next would give
                // the right channel another value, and the side signal would no longer be exactly
                // zero.
                const auto x = tone (i) + noise.next (0.3f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            const auto input = buffer;
            fixture.process (buffer);

            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (channel), input.getReadPointer (channel),
                                        (size_t) c.blockSize * sizeof (float)), 0)
                    << c.sampleRate << " Hz, slope " << c.slope << ", block " << block << ", channel " << channel;
        }
    }
}

TEST (AudioPathConsequences, InListenModeRightIsExactlyMinusLeft)
{
    for (const auto width : { 0.0f, 37.0f, 100.0f, 200.0f })
    {
        // The width also changes while listening, to its mirror around 100: 0 goes to 200, 37 to
        // 163 and 200 to 0, while 100 stays.
        const PathCase listen { "listen", 48000.0, { 333 }, 6000, { { 0, params::listen::id, 1.0f }, { 0, params::width::id, width } },
                                { { 3, params::freq::id, 300.0f }, { 5, params::slope::id, 2.0f }, { 9, params::width::id, 200.0f - width } } };
        const auto output = runAgainstReference (listen, testSignal (listen.totalSamples, listen.sampleRate));

        for (size_t i = 0; i < output.left.size(); ++i)
        {
            // Negation flips just the sign bit, so the byte comparison demands opposite signs even
            // for zeros: 0.0f on the left needs -0.0f on the right.
            const auto negated = -output.left[i];
            ASSERT_EQ (std::memcmp (&negated, &output.right[i], sizeof (float)), 0) << "width " << width << " sample " << i;
        }
    }
}

// from must be less than the number of samples, as the sum is divided by their difference.
double rms (const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;

    for (auto i = from; i < samples.size(); ++i)
        sum += (double) samples[i] * samples[i];

    return std::sqrt (sum / (double) (samples.size() - from));
}

// A pure side tone two octaves below the crossover: the high-pass cascade removes
// it in normal mode, and listen mode lets it through nearly unchanged. The bound
// follows each slope's attenuation two octaves down (12, 24, 48 dB per octave).
TEST (AudioPathConsequences, LowPureSideSignalIsRemovedAndHeardInListenMode)
{
    struct Case { int slope; double bound; };

    // Two octaves at 12, 24 and 48 dB per octave are 24, 48 and 96 dB, factors of about 0.063,
    // 0.004 and 0.000016. Each bound lies somewhat above its factor.
    for (const auto& c : { Case { 0, 0.08 }, Case { 1, 0.01 }, Case { 2, 1.0e-4 } })
    {
        for (const auto listen : { 0.0f, 1.0f })
        {
            const PathCase run { "side", 48000.0, { 512 }, 48000, { { 0, params::slope::id, (float) c.slope }, { 0, params::listen::id, listen } }, {} };
            StereoSignal input { std::vector<float> (48000), std::vector<float> (48000) };
            const auto tone = sine (30.0, 48000.0, 0.5f);

            for (int i = 0; i < 48000; ++i)
            {
                input.left[(size_t) i] = tone (i);
                // Exactly opposite channels leave nothing in the mid, so what is measured comes
                // from the side alone.
                input.right[(size_t) i] = -tone (i);
            }

            const auto output = runAgainstReference (run, input);
            // Skips the first half second, so that the filters' starting transient does not count.
            const size_t settled = 24000;
            std::vector<float> difference (output.left.size());

            for (size_t i = 0; i < difference.size(); ++i)
                difference[i] = output.left[i] - input.left[i];

            // In normal mode this is what remains of the tone. In listen mode it is the error
            // against the input, which takes in a shift in phase as well as a change in level, so
            // that the same bound can serve both.
            const auto measured = listen > 0.5f ? rms (difference, settled) : rms (output.left, settled);
            EXPECT_LT (measured / rms (input.left, settled), c.bound) << "slope " << c.slope << " listen " << listen;
        }
    }
}

// A target within one float epsilon (relative) of the present one starts no
// glide. With an exact comparison the smoother would glide to the new value and,
// after the ramp, push a cutoff whose coefficient differs, so the output would
// differ from the model's.
TEST (AudioPathConsequences, FreqChangeWithinToleranceStartsNoGlide)
{
    // A one-ulp nudge of the crossover lies within the tolerance; find one near
    // 25 Hz, where the parameter can hold each float, that moves the filter
    // coefficient, so that a glide would show.
    sumfloor::reference::SvfFilter filter (sumfloor::reference::SvfFilter::Type::highpass);
    // One filter is reused for all cutoffs, so each call sets the cutoff anew before it reads the
    // coefficient.
    auto coefficientAt = [&filter] (float hz)
    {
        filter.setCutoff (hz, 48000.0);
        return filter.coefficientG();
    };

    auto startValue = 25.0f;
    auto nearbyValue = std::nextafter (startValue, 500.0f);

    // Neighbouring cutoffs can round to the same coefficient, so the pair moves up float by float
    // until the two differ. A step near 25 Hz is about 0.0000019 Hz, so 1000 steps stay within
    // 0.002 Hz of the start.
    for (int step = 0; step < 1000 && coefficientAt (nearbyValue) == coefficientAt (startValue); ++step)
    {
        startValue = nearbyValue;
        nearbyValue = std::nextafter (startValue, 500.0f);
    }

    ASSERT_NE (coefficientAt (nearbyValue), coefficientAt (startValue));
    // Confirms that the pair lies within the tolerance: near 25 Hz it is about 0.000003, more than
    // the one step of 0.0000019.
    ASSERT_LE (std::abs (nearbyValue - startValue), 1.1920929e-07f * std::max (nearbyValue, startValue));

    // Both values need exactPlainValue, as an ordinary set may land on a neighbouring float and
    // undo the choice of the pair. The change comes at sample 512, so a 2400-sample glide would
    // end at 2912 and leave 5280 samples in which the other coefficient could show.
    const PathCase tiny { "tiny", 48000.0, { 256 }, 8192, { { 0, params::freq::id, startValue, Action::exactPlainValue } },
                          { { 2, params::freq::id, nearbyValue, Action::exactPlainValue } } };
    runAgainstReference (tiny, testSignal (tiny.totalSamples, tiny.sampleRate));
}

TEST (CompatSmoothedValue, IgnoresTargetsApproximatelyEqualToThePresentOne)
{
    using Multiplicative = sumfloor::compat::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using Linear = sumfloor::compat::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct Case { float present; float next; bool glides; };
    // At 120 the tolerance is about 0.0000143 and one float step 0.0000076, so the nudge is
    // ignored, while four epsilons, about 0.000057, are beyond it. The row at 500 tries the same
    // from above.
    const Case multiplicativeCases[] = { { 120.0f, std::nextafter (120.0f, 500.0f), false },
                                         { 500.0f, std::nextafter (500.0f, 0.0f), false },
                                         { 120.0f, 120.0f * (1.0f + 4.0f * 1.1920929e-07f), true },
                                         { 120.0f, 500.0f, true } };

    for (const auto& c : multiplicativeCases)
    {
        Multiplicative smoother;
        // Must precede setTargetValue: without a ramp length the target would be taken at once and
        // isSmoothing would be false for every row.
        smoother.reset (48000.0, 0.05);
        smoother.setCurrentAndTargetValue (c.present);
        smoother.setTargetValue (c.next);
        EXPECT_EQ (smoother.isSmoothing(), c.glides) << c.present << " -> " << c.next;
        // An ignored target is not stored either, so the smoother still reports the old one.
        EXPECT_EQ (smoother.getTargetValue(), c.glides ? c.next : c.present);

        // The framework's own smoother: 7.0.5 compares exactly, so any change
        // glides; from 7.0.6 on it follows the same rule as this one.
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> framework;
        framework.reset (48000.0, 0.05);
        framework.setCurrentAndTargetValue (c.present);
        framework.setTargetValue (c.next);
        // No row has two equal values, so an exact comparison glides in all of them, which is why
        // the expectation is simply true for the older versions.
        EXPECT_EQ (framework.isSmoothing(), JUCE_VERSION < 0x070006 || c.glides);
    }

    // Near zero a relative tolerance vanishes, so the smallest normal float, about 1.18e-38,
    // serves as the limit: 1e-39 is ignored and 2e-38 glides. Equal infinities need a test for
    // equality, since their difference is NaN. These rows use the linear kind because a
    // multiplicative ramp cannot start from zero.
    const Case linearCases[] = { { 0.0f, 1.0e-39f, false },
                                 { 0.0f, 2.0e-38f, true },
                                 { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), false },
                                 { 1.0f, 1.0f + 1.1920929e-07f, false },
                                 { 1.0f, 1.01f, true } };

    for (const auto& c : linearCases)
    {
        Linear smoother;
        smoother.reset (48000.0, 0.05);
        smoother.setCurrentAndTargetValue (c.present);
        smoother.setTargetValue (c.next);
        EXPECT_EQ (smoother.isSmoothing(), c.glides) << c.present << " -> " << c.next;
    }
}

TEST (CompatSmoothedValue, WithoutARampTakesNewTargetsAtOnce)
{
    // Built from a value with no call to reset, so there is no ramp length and a target becomes
    // the current value straight away.
    sumfloor::compat::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> freq { 120.0f };
    freq.setTargetValue (500.0f);
    EXPECT_FALSE (freq.isSmoothing());
    EXPECT_EQ (freq.getCurrentValue(), 500.0f);
    EXPECT_EQ (freq.getNextValue(), 500.0f);
}

} // namespace
