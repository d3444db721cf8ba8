// The parameter set as the host and the editor see it, the processor's answers to
// host queries and its bus-layout negotiation.

#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using sumfloor::test::rawValue;
using sumfloor::test::setParameter;

// Looks the parameter up by id in the processor's own state. The reference it returns belongs to
// the processor, so it must not outlive the processor a test created.
juce::RangedAudioParameter& parameter (SumfloorProcessor& processor, const char* id)
{
    auto* found = processor.apvts.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

// The normalised value at which the parameter holds exactly the plain value, found
// among the floats next to the direct conversion (the conversion there and back
// is not exact for every value).
float normalisedHolding (const juce::RangedAudioParameter& param, float plainValue)
{
    // The conversion back uses a power curve for a skewed range, so this first guess can land a
    // float or so beside the wanted plain value.
    auto candidate = param.convertTo0to1 (plainValue);

    // Step 0 tries the guess and the float just above it, and each later step moves one float
    // down, so the search covers 63 floats below the guess. Stepping towards 0 and probing towards
    // 1 keeps a guess within 0..1 inside that range. The comparison is exact on purpose, because
    // callers test rounding at ties.
    for (int step = 0; step < 64; ++step, candidate = std::nextafter (candidate, 0.0f))
        for (auto probe : { candidate, std::nextafter (candidate, 1.0f) })
            if (param.convertFrom0to1 (probe) == plainValue)
                return probe;

    // This marks the test as failed without stopping it, so a value still has to be returned. The
    // 0 stands for the start of the range.
    ADD_FAILURE() << "no normalised value holds " << plainValue;
    return 0.0f;
}

TEST (ParameterLayout, IdsClassesNamesAndOrder)
{
    SumfloorProcessor processor;
    const auto& parameters = processor.getParameters();
    // Fatal, because the loop and the casts below index exactly four entries.
    ASSERT_EQ (parameters.size(), 4);

    struct Expected { const char* id; const char* name; };
    const Expected expected[] = { { "freq", "Sumfloor" }, { "slope", "Slope" },
                                  { "width", "Width above" }, { "listen", "Listen to removed" } };

    for (int index = 0; index < 4; ++index)
    {
        // The processor lists its parameters by a base class that has no id or range, so each is
        // cast before its details are read. A null here has to stop the test, since the next lines
        // dereference it.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->paramID, expected[index].id);
        EXPECT_EQ (ranged->getName (100), expected[index].name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getParameterIndex(), index);
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isOrientationInverted());
    }

    // The checks above would pass for any ranged parameter. The concrete classes are pinned
    // separately, by position, so a reordering fails here too.
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameters[1]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[2]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[3]), nullptr);
}

TEST (ParameterLayout, RangesAndSkew)
{
    SumfloorProcessor processor;

    const auto& freq = parameter (processor, "freq").getNormalisableRange();
    EXPECT_EQ (freq.start, 20.0f);
    EXPECT_EQ (freq.end, 500.0f);
    EXPECT_EQ (freq.interval, 0.0f);
    // The framework raises the normalised value to the power 1/skew, so this skew puts 120 Hz at
    // the middle of the travel: (120 - 20) / (500 - 20) is about 0.2083, and log 0.5 / log 0.2083
    // is about 0.4419. It is worked out in double and rounded to float once, which is what makes
    // an exact comparison possible.
    EXPECT_EQ (freq.skew, (float) (std::log (0.5) / std::log ((120.0 - 20.0) / (500.0 - 20.0))));
    // The literal pins the result independently of the formula above, so a change in either one
    // shows.
    EXPECT_EQ (freq.skew, 0.441884577f);
    EXPECT_FALSE (freq.symmetricSkew);

    const auto& width = parameter (processor, "width").getNormalisableRange();
    EXPECT_EQ (width.start, 0.0f);
    EXPECT_EQ (width.end, 200.0f);
    EXPECT_EQ (width.interval, 1.0f);
    EXPECT_EQ (width.skew, 1.0f);
    EXPECT_FALSE (width.symmetricSkew);

    // Casting to a reference throws if the parameter is of another class, so the test fails here
    // instead of reading through a null pointer.
    auto& slope = dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, "slope"));
    EXPECT_EQ (slope.choices, (juce::StringArray { "12 dB/oct", "24 dB/oct", "48 dB/oct" }));
    // A choice parameter's plain value is the index of its entry, so three choices give the range
    // 0 to 2 in steps of 1.
    EXPECT_EQ (slope.getNormalisableRange().start, 0.0f);
    EXPECT_EQ (slope.getNormalisableRange().end, 2.0f);
    EXPECT_EQ (slope.getNormalisableRange().interval, 1.0f);
}

TEST (ParameterLayout, FreqMapping)
{
    SumfloorProcessor processor;
    const auto& freq = parameter (processor, "freq");

    // The ends of the range must convert exactly, while the midpoint goes through the skew's power
    // function and is only held to one part in a million.
    EXPECT_EQ (freq.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_EQ (freq.convertFrom0to1 (1.0f), 500.0f);
    EXPECT_NEAR (freq.convertFrom0to1 (0.5f), 120.0f, 120.0f * 1.0e-6f);
    EXPECT_NEAR (freq.convertTo0to1 (120.0f), 0.5f, 1.0e-6f);
}

TEST (ParameterLayout, DefaultsAndLabels)
{
    SumfloorProcessor processor;

    // The normalised defaults follow from the ranges: slope index 1 of 0..2 and width 100 of
    // 0..200 both come to 0.5, and freq reaches 0.5 through its skew.
    struct Case { const char* id; float normalised; float plain; const char* label; const char* text; };
    const Case cases[] = { { "freq", 0.5f, 120.0f, "Hz", "120 Hz" },
                           { "slope", 0.5f, 1.0f, "", "24 dB/oct" },
                           { "width", 0.5f, 100.0f, "%", "100 %" },
                           { "listen", 0.0f, 0.0f, "", "Off" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& param = parameter (processor, c.id);
        EXPECT_NEAR (param.getDefaultValue(), c.normalised, 1.0e-6f);
        EXPECT_NEAR (param.getValue(), c.normalised, 1.0e-6f);
        // The tolerance scales with the plain value, so for listen, whose default is 0, it shrinks
        // to nothing and the match must be exact.
        EXPECT_NEAR (rawValue (processor, c.id), c.plain, c.plain * 1.0e-6f);
        EXPECT_EQ (param.getLabel(), c.label);
        EXPECT_EQ (param.getCurrentValueAsText(), c.text);
    }
}

TEST (ParameterText, ValueToText)
{
    SumfloorProcessor processor;

    struct Case { const char* id; float plain; const char* text; };
    // Text shows whole numbers, and exact halves go to the even neighbour: 120.5 reads 120 but
    // 121.5 reads 122. Width needs no such cases because its range already snaps to whole steps.
    const Case cases[] = { { "freq", 20.0f, "20 Hz" },    { "freq", 500.0f, "500 Hz" },
                           { "freq", 119.6f, "120 Hz" },  { "freq", 120.5f, "120 Hz" },
                           { "freq", 121.5f, "122 Hz" },  { "freq", 499.7f, "500 Hz" },
                           { "width", 0.0f, "0 %" },      { "width", 200.0f, "200 %" },
                           { "width", 100.0f, "100 %" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plain));
        const auto& param = parameter (processor, c.id);
        // A plain convertTo0to1 could give a value one float off 120.5, which would no longer be a
        // tie and could round the other way.
        EXPECT_EQ (param.getText (normalisedHolding (param, c.plain), 0), c.text);
    }
}

TEST (ParameterText, MaximumLengthIsIgnored)
{
    SumfloorProcessor processor;
    const auto& freq = parameter (processor, "freq");
    const auto& width = parameter (processor, "width");

    // The full text has six characters although the limit is 4. The direct conversion is good
    // enough here, since a tiny error disappears in the rounding to whole numbers.
    EXPECT_EQ (freq.getText (freq.convertTo0to1 (120.0f), 4), "120 Hz");
    EXPECT_EQ (freq.getText (freq.convertTo0to1 (500.0f), 1), "500 Hz");
    EXPECT_EQ (width.getText (width.convertTo0to1 (200.0f), 2), "200 %");
}

TEST (ParameterText, TextToValue)
{
    SumfloorProcessor processor;

    struct Case { const char* id; const char* text; float plain; };
    // Units are optional, numbers beyond the range end at its nearest limit, and text without a
    // number ends at the range's start: 20 for freq and 0 for width.
    const Case cases[] = { { "freq", "250 Hz", 250.0f }, { "freq", "250", 250.0f },
                           { "freq", "600 Hz", 500.0f }, { "freq", "Hz", 20.0f },
                           { "freq", "abc", 20.0f },     { "freq", "5", 20.0f },
                           { "width", "150 %", 150.0f }, { "width", "250", 200.0f },
                           { "width", "wide", 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");
        const auto& param = parameter (processor, c.id);
        // The parsed text comes back normalised, so it is converted to a plain value before the
        // comparison.
        EXPECT_NEAR (param.convertFrom0to1 (param.getValueForText (c.text)), c.plain, c.plain * 1.0e-5f);
    }
}

TEST (ParameterText, ChoiceAndSwitchUseFrameworkDefaults)
{
    SumfloorProcessor processor;
    auto& slope = parameter (processor, "slope");
    auto& listen = parameter (processor, "listen");

    struct ChoiceCase { float normalised; float index; const char* text; };
    for (const auto& c : { ChoiceCase { 0.0f, 0.0f, "12 dB/oct" }, ChoiceCase { 0.5f, 1.0f, "24 dB/oct" },
                           ChoiceCase { 1.0f, 2.0f, "48 dB/oct" } })
    {
        slope.setValueNotifyingHost (c.normalised);
        EXPECT_EQ (rawValue (processor, "slope"), c.index);
        EXPECT_EQ (slope.getCurrentValueAsText(), c.text);
        EXPECT_EQ (slope.getValueForText (c.text), c.normalised);
    }

    // A label that is not in the list gives the position of the first choice.
    EXPECT_EQ (slope.getValueForText ("96 dB/oct"), 0.0f);

    // The switch turns over at exactly 0.5, which counts as on, while 0.49 counts as off.
    listen.setValueNotifyingHost (0.5f);
    EXPECT_EQ (rawValue (processor, "listen"), 1.0f);
    EXPECT_EQ (listen.getCurrentValueAsText(), "On");
    listen.setValueNotifyingHost (0.49f);
    EXPECT_EQ (rawValue (processor, "listen"), 0.0f);
    EXPECT_EQ (listen.getCurrentValueAsText(), "Off");
}

TEST (ParameterValues, WidthSnapsToWholePercent)
{
    SumfloorProcessor processor;
    auto& width = parameter (processor, "width");

    struct Case { float normalised; float plain; };
    // Each normalised value times 200 is rounded to the nearest whole percent: 0.5012 gives 100.24
    // and so 100, 0.7476 gives 149.52 and so 150, and 0.3333 gives 66.66 and so 67.
    for (const auto& c : { Case { 0.5012f, 100.0f }, Case { 0.0012f, 0.0f }, Case { 0.7476f, 150.0f },
                           Case { 0.9990f, 200.0f }, Case { 0.3333f, 67.0f } })
    {
        width.setValueNotifyingHost (c.normalised);
        EXPECT_EQ (rawValue (processor, "width"), c.plain) << c.normalised;
    }

    // Relies on the last case of the loop having left the width at 67.
    EXPECT_EQ (width.getCurrentValueAsText(), "67 %");
}

TEST (ParameterValues, HostSetterReachesTheAudioThreadValue)
{
    SumfloorProcessor processor;

    // Freq has no step, so the trip through the normalised value may cost a rounding error. The
    // other three snap to whole values and must return exactly.
    EXPECT_NEAR (setParameter (processor, "freq", 300.0f), 300.0f, 300.0f * 1.0e-6f);
    EXPECT_EQ (setParameter (processor, "slope", 2.0f), 2.0f);
    EXPECT_EQ (setParameter (processor, "width", 37.0f), 37.0f);
    EXPECT_EQ (setParameter (processor, "listen", 1.0f), 1.0f);
    // A request above the range ends at its upper limit.
    EXPECT_EQ (setParameter (processor, "freq", 900.0f), 500.0f);
}

TEST (HostQueries, Answers)
{
    SumfloorProcessor processor;

    EXPECT_EQ (processor.getName(), "Sumfloor");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    // Selecting or renaming a program must have no effect, even with an index beyond the single
    // program. The queries below repeat the earlier answers to show it.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (3), "");
}

TEST (HostQueries, Buses)
{
    SumfloorProcessor processor;

    // Fatal, because getBus returns null for a bus that does not exist and the lines below
    // dereference its result.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (HostQueries, BusLayoutNegotiation)
{
    SumfloorProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case { const char* name; juce::Array<Set> inputs; juce::Array<Set> outputs; bool accepted; };
    // An empty array means there is no bus at all, while a disabled set is a bus without channels;
    // both are refused. Mono on both sides and 5.1 on both sides show that matching input and
    // output is not enough.
    const Case cases[] = { { "stereo/stereo", { Set::stereo() }, { Set::stereo() }, true },
                           { "mono/mono", { Set::mono() }, { Set::mono() }, false },
                           { "stereo/mono", { Set::stereo() }, { Set::mono() }, false },
                           { "mono/stereo", { Set::mono() }, { Set::stereo() }, false },
                           { "no input bus", {}, { Set::stereo() }, false },
                           { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
                           { "no output bus", { Set::stereo() }, {}, false },
                           { "5.1/5.1", { Set::create5point1() }, { Set::create5point1() }, false } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // The loop above only asks whether a layout is supported. This part requests a change on a
    // copy of the current layout, and the refusal must leave the processor's input bus in stereo.
    auto refused = processor.getBusesLayout();
    refused.inputBuses.getReference (0) = Set::mono();
    refused.outputBuses.getReference (0) = Set::mono();
    EXPECT_FALSE (processor.setBusesLayout (refused));
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
}

} // namespace
