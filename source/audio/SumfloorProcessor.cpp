#include "SumfloorProcessor.h"

#include "../editor/SumfloorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
constexpr float butterworthQ = 0.70710677f;
constexpr double glideSeconds = 0.05;
constexpr double meterTimeConstantSeconds = 0.3;
constexpr double silenceThreshold = 1e-12;

int stagesForSlope (float slopeIndex)
{
    switch (static_cast<int> (slopeIndex))
    {
        case 0:  return 1;
        case 1:  return 2;
        default: return 4;
    }
}

// juce::dsp::StateVariableTPTFilter keeps its coefficients and its per-channel
// state private, and its processSample is an out-of-line call that reads and
// writes the state in a heap vector, so the recursions of seven filters would go
// through memory and a call at every sample. The processing loop works on the
// filters' own members instead, reached through the rule that access checking
// does not apply to names in an explicit instantiation ([temp.spec]). The filter
// objects stay the only place where coefficients and state are kept: a block
// reads the state into vector registers and writes it back at its end, and reads
// the coefficients after each cutoff push. A JUCE whose filter names or types
// these members differently fails to compile here.
template <typename Tag, typename Tag::Pointer member>
struct PrivateMember
{
    friend typename Tag::Pointer memberOf (Tag) { return member; }
};

using Filter = juce::dsp::StateVariableTPTFilter<float>;

struct FilterG { using Pointer = float Filter::*; friend Pointer memberOf (FilterG); };
struct FilterH { using Pointer = float Filter::*; friend Pointer memberOf (FilterH); };
struct FilterR2 { using Pointer = float Filter::*; friend Pointer memberOf (FilterR2); };
struct FilterS1 { using Pointer = std::vector<float> Filter::*; friend Pointer memberOf (FilterS1); };
struct FilterS2 { using Pointer = std::vector<float> Filter::*; friend Pointer memberOf (FilterS2); };

template struct PrivateMember<FilterG, &Filter::g>;
template struct PrivateMember<FilterH, &Filter::h>;
template struct PrivateMember<FilterR2, &Filter::R2>;
template struct PrivateMember<FilterS1, &Filter::s1>;
template struct PrivateMember<FilterS2, &Filter::s2>;

// The cutoff-dependent coefficients as the framework computes them in
// setCutoffFrequency, with g + R2 formed once (processSample forms the same float
// at every sample).
struct Coefficients
{
    float g, h, gPlusR2;
};

Coefficients coefficientsOf (Filter& filter)
{
    const auto g = filter.*memberOf (FilterG {});
    return { g, filter.*memberOf (FilterH {}), g + filter.*memberOf (FilterR2 {}) };
}

float& state1Of (Filter& filter) { return (filter.*memberOf (FilterS1 {}))[0]; }
float& state2Of (Filter& filter) { return (filter.*memberOf (FilterS2 {}))[0]; }

// Four floats in one vector register. Arithmetic on them works lane by lane, and
// each lane is rounded exactly as the same scalar operation would be, so four
// filters run side by side give the same bits as four filters run one by one.
using Lanes = float __attribute__ ((vector_size (16)));
using LanePair = float __attribute__ ((vector_size (8)));
using EnergyPair = double __attribute__ ((vector_size (16)));
using LaneFlags = std::int32_t __attribute__ ((vector_size (16)));

// Lane k moves to lane k + 1, the last lane drops out and `first` enters lane 0.
Lanes shiftIn (Lanes lanes, float first)
{
    auto shifted = __builtin_shufflevector (lanes, Lanes {}, 4, 0, 1, 2);
    shifted[0] = first;
    return shifted;
}

// The sample each lane holds at step t of the pipeline below: lane k holds t - k.
LaneFlags samplesAt (int t)
{
    return t - LaneFlags { 0, 1, 2, 3 };
}

struct CoefficientLanes
{
    Lanes g, h, gPlusR2;

    static CoefficientLanes uniform (const Coefficients& k)
    {
        return { Lanes {} + k.g, Lanes {} + k.h, Lanes {} + k.gPlusR2 };
    }

    // Lane by lane, a where `which` is set and b elsewhere.
    static CoefficientLanes select (LaneFlags which, const CoefficientLanes& a, const CoefficientLanes& b)
    {
        return { which ? a.g : b.g, which ? a.h : b.h, which ? a.gPlusR2 : b.gPlusR2 };
    }
};

// The state of four filters, one a lane, and the framework's processSample run on
// all four at once: the same operations in the same order as in
// juce::dsp::StateVariableTPTFilter.
struct FilterLanes
{
    Lanes s1, s2;

    // Returns the high-pass outputs and leaves the low-pass outputs in lowPass.
    Lanes step (const CoefficientLanes& k, Lanes x, Lanes& lowPass)
    {
        const Lanes yHP = k.h * (x - s1 * k.gPlusR2 - s2);
        const Lanes yBP = yHP * k.g + s1;
        s1 = yHP * k.g + yBP;
        lowPass = yBP * k.g + s2;
        s2 = yBP * k.g + lowPass;
        return yHP;
    }

    // The same, but only the lanes flagged in `active` take their new state.
    Lanes step (const CoefficientLanes& k, Lanes x, Lanes& lowPass, LaneFlags active)
    {
        auto next = *this;
        const auto yHP = next.step (k, x, lowPass);
        s1 = active ? next.s1 : s1;
        s2 = active ? next.s2 : s2;
        return yHP;
    }
};

// A leaky energy sum, d × E + x² in double precision, for one sum or a pair.
template <typename Energy>
Energy accumulateEnergy (Energy energy, double decay, Energy widenedSample)
{
    return decay * energy + widenedSample * widenedSample;
}

float widthReading (double midEnergy, double sideEnergy)
{
    const auto sum = midEnergy + sideEnergy;
    return sum > silenceThreshold ? static_cast<float> ((sideEnergy * 200.0) / sum) : 0.0f;
}

// The text that getXmlFromBinary parses: after the magic and the length field,
// as much as both the field and the data allow, up to its first zero byte.
std::string_view xmlTextOf (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto* end = text + juce::jmin (sizeInBytes - 8, length);
    return { text, static_cast<std::size_t> (std::find (text, end, '\0') - text) };
}

// Whether the bytes are UTF-8: each character in its shortest form, none of them
// a surrogate or beyond U+10FFFF.
bool isUtf8 (std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;

        if (length == 0 || length > text.size() - i)
            return false;

        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char> (text[i + k]) & 0xc0) != 0x80)
                return false;

        const auto second = length > 1 ? static_cast<unsigned char> (text[i + 1]) : 0;

        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f)
            || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
            return false;

        i += length;
    }

    return true;
}

// Whether the text after a '&' begins with one of the references XML has without
// a document type: a predefined entity, or a character reference with digits.
bool isReference (std::string_view rest)
{
    for (const std::string_view entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (rest.substr (0, entity.size()) == entity)
            return true;

    if (rest.empty() || rest[0] != '#')
        return false;

    const auto hex = rest.size() > 1 && rest[1] == 'x';
    const auto digits = rest.substr (hex ? 2 : 1);
    const auto end = digits.find_first_not_of (hex ? "0123456789abcdefABCDEF" : "0123456789");
    return end != std::string_view::npos && end > 0 && digits[end] == ';';
}

// True unless the text reaches a flaw of the framework's XML parser. None of
// them is reached by a state this plug-in writes, which is the declaration and
// five elements, one level deep:
// - bytes that are not UTF-8: the parser steps over the continuation bytes that
//   a lead byte announces without looking at them, and so past the text's end.
//   The framework's own check lets overlong forms pass, which it reads as the
//   characters they stand for: its process-wide pool of names then hands such a
//   name to any instance that restores the same name in its shortest form, and
//   the states those instances save carry bytes that are not UTF-8;
// - a document type: the parser expands an entity that refers to itself until
//   the stack is exhausted;
// - a processing instruction once the root element has begun: followed by
//   text, it makes the parser loop for ever;
// - a reference that is not one of XML's own: after "&#x" and any hex digits
//   the parser steps over the character that follows, which may be the end;
// - deep nesting: the parser recurses once a level, and some thousands of
//   levels exhaust a thread's stack. Every element begins where a '<' is not
//   followed by '/', '?' or '!', so counting those places bounds the depth.
bool isSafeToParse (std::string_view text)
{
    constexpr std::size_t mostElements = 1000;

    if (! isUtf8 (text) || text.find ("<!DOCTYPE") != std::string_view::npos)
        return false;

    std::size_t elements = 0;
    bool rootBegun = false;

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '&' && ! isReference (text.substr (i + 1)))
            return false;

        if (text[i] != '<' || i + 1 == text.size())
            continue;

        const auto next = text[i + 1];

        if (next == '?' && rootBegun)
            return false;

        if (next != '/' && next != '?' && next != '!')
        {
            rootBegun = true;

            if (++elements > mostElements)
                return false;
        }
    }

    return true;
}

// Whether every element names each of its attributes once, none of them with
// the prefix "base64:". An element naming an attribute twice is no well-formed
// XML, yet the framework parses it and would restore the first value but save
// the last. An attribute "base64:name" it turns into binary data of a size that
// it reads from the value without a bound, so a damaged one asks for memory of
// any size.
bool holdsOnlyPlainAttributes (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        juce::StringArray names;

        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            const auto& name = element->getAttributeName (i);

            if (name.startsWith ("base64:"))
                return false;

            names.add (name);
        }

        names.sort (false);

        for (int i = 1; i < names.size(); ++i)
            if (names[i] == names[i - 1])
                return false;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return true;
}

// The framework sets a restored value v through its normalised form, as
// value = from (to (v)), and the plain value the audio thread reads is then
// from (to (value)). On the skewed crossover range these float round trips can
// move v by a step, so a state saved from the plain value would not restore to
// it. Where that happens, the normalised value whose round trips give v itself
// is looked for by bisection (both conversions rise with their argument) over
// the bit patterns of the floats 0 to 1, which are ordered like the floats.
void settleOnRestoredValue (juce::RangedAudioParameter& parameter, float wanted, std::atomic<float>& plain)
{
    if (plain.load() == wanted)
        return;

    const auto plainFor = [&parameter] (std::uint32_t bits)
    {
        float normalised;
        std::memcpy (&normalised, &bits, sizeof normalised);
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
    };

    std::uint32_t low = 0, high = 0x3f800000; // 0.0f and 1.0f

    while (low < high)
    {
        const auto middle = low + (high - low) / 2;

        if (plainFor (middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }

    if (plainFor (low) == wanted)
    {
        float normalised;
        std::memcpy (&normalised, &low, sizeof normalised);
        sumfloor::compat::setValueExactly (parameter, normalised, plain);
    }
}

// A restored value that is not a finite number would leave its parameter
// undefined; such an entry is dropped so the parameter keeps its value.
juce::ValueTree withoutNonFiniteValues (juce::ValueTree state)
{
    static const juce::Identifier valueProperty { "value" };

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);

        if (child.hasProperty (valueProperty) && ! std::isfinite (static_cast<double> (child[valueProperty])))
            state.removeChild (i, nullptr);
    }

    return state;
}
} // namespace

SumfloorProcessor::SumfloorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Sumfloor", createLayout())
{
}

SumfloorProcessor::~SumfloorProcessor() = default;

const juce::String SumfloorProcessor::getName() const { return "Sumfloor"; }

void SumfloorProcessor::prepareFilter (Filter& filter, const juce::dsp::ProcessSpec& spec,
                                       juce::dsp::StateVariableTPTFilterType type, float cutoff)
{
    filter.prepare (spec);
    filter.setType (type);
    filter.setResonance (butterworthQ);
    filter.setCutoffFrequency (cutoff);
    filter.reset();
}

void SumfloorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto f0 = apvts.getRawParameterValue ("freq")->load();
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (juce::jmax (0, maximumExpectedSamplesPerBlock)), 1 };

    for (auto& stage : sideHighPass)
        prepareFilter (stage, spec, juce::dsp::StateVariableTPTFilterType::highpass, f0);

    for (auto& meter : meterLowPass)
        prepareFilter (meter, spec, juce::dsp::StateVariableTPTFilterType::lowpass, f0);

    freqSmoothed.reset (sampleRate, glideSeconds);
    freqSmoothed.setCurrentAndTargetValue (f0);

    widthSmoothed.reset (sampleRate, glideSeconds);
    widthSmoothed.setCurrentAndTargetValue (apvts.getRawParameterValue ("width")->load() / 100.0f);

    resetMeters (sampleRate);
}

void SumfloorProcessor::resetMeters (double sampleRate)
{
    midLowEnergy = 0.0;
    sideLowEnergyIn = 0.0;
    sideLowEnergyOut = 0.0;
    energyDecay = std::exp (-1.0 / (sampleRate * meterTimeConstantSeconds));
}

void SumfloorProcessor::releaseResources() {}

// A filter that already has this cutoff would recompute the very same
// coefficients from it (rate and resonance change only in preparation), so it is
// left as it is: a block that does not glide pushes its unchanged cutoff at
// sample 0 and costs no tangents.
void SumfloorProcessor::pushCutoff (float cutoff)
{
    const auto push = [cutoff] (Filter& filter)
    {
        if (filter.getCutoffFrequency() != cutoff)
            filter.setCutoffFrequency (cutoff);
    };

    for (auto& stage : sideHighPass)
        push (stage);

    for (auto& meter : meterLowPass)
        push (meter);
}

void SumfloorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2)
        return;

    const auto stages = stagesForSlope (apvts.getRawParameterValue ("slope")->load());
    const auto listen = apvts.getRawParameterValue ("listen")->load() > 0.5f;
    const auto freq = apvts.getRawParameterValue ("freq")->load();
    const auto width = apvts.getRawParameterValue ("width")->load();

    freqSmoothed.setTargetValue (freq);
    widthSmoothed.setTargetValue (width / 100.0f);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto numSamples = buffer.getNumSamples();

    // Stage count and mode hold for the whole block, so each pair has its own loop.
    switch (stages)
    {
        case 1:  listen ? processSamples<1, true> (left, right, numSamples) : processSamples<1, false> (left, right, numSamples); break;
        case 2:  listen ? processSamples<2, true> (left, right, numSamples) : processSamples<2, false> (left, right, numSamples); break;
        default: listen ? processSamples<4, true> (left, right, numSamples) : processSamples<4, false> (left, right, numSamples); break;
    }

    publishReadings();
}

// The four high-pass stages run as a pipeline across the lanes of one vector:
// at step t lane 0 (stage 1) takes sample t, and lane k takes sample t - k, which
// lane k - 1 put out at the step before. The stages' recursions then run side by
// side instead of one after the other. The sample that leaves the last active
// stage at step t, t - lag, goes through the three meter filters (a second
// vector: mid, input side, output side) and out at the same step.
//
// Cutoffs are pushed at the first sample of each run of 16, so for a few steps
// after a push the lanes behind it still work on samples of the run before, with
// the coefficients before the push; and in the first and the last lag steps of a
// block some lanes hold no sample, and their state must stay as it is. Those
// steps take the general path; all others the steady one, where every lane holds
// a sample and uses the latest coefficients. Stages beyond the active ones run on
// in their lanes, but their state is not written back.
template <size_t numStages, bool listen>
void SumfloorProcessor::processSamples (float* left, float* right, int numSamples)
{
    constexpr int lag = (int) numStages - 1;

    FilterLanes cascade { { state1Of (sideHighPass[0]), state1Of (sideHighPass[1]), state1Of (sideHighPass[2]), state1Of (sideHighPass[3]) },
                          { state2Of (sideHighPass[0]), state2Of (sideHighPass[1]), state2Of (sideHighPass[2]), state2Of (sideHighPass[3]) } };
    FilterLanes meters { { state1Of (meterLowPass[0]), state1Of (meterLowPass[1]), state1Of (meterLowPass[2]), 0.0f },
                         { state2Of (meterLowPass[0]), state2Of (meterLowPass[1]), state2Of (meterLowPass[2]), 0.0f } };

    // All seven filters are prepared and pushed together, so they always hold the
    // same coefficients; the lanes take stage 1's. Samples from latestFrom on use
    // the latest ones, earlier samples the previous ones.
    auto latest = CoefficientLanes::uniform (coefficientsOf (sideHighPass[0]));
    auto previous = latest;
    int latestFrom = 0;

    // The width glide, like the filter state, runs in a local copy for the block
    // (so that the stores to the output cannot make it go through memory).
    auto width = widthSmoothed;
    Lanes highPass {};
    EnergyPair inputEnergy { midLowEnergy, sideLowEnergyIn };
    auto outputEnergy = sideLowEnergyOut;
    const auto decay = energyDecay;

    const auto step = [&] (int t, auto general)
    {
        const auto entering = t < numSamples ? (left[t] - right[t]) * 0.5f : 0.0f;
        const auto x = shiftIn (highPass, entering);
        const auto i = t - lag;
        Lanes unusedLowPass;

        if constexpr (decltype (general)::value)
        {
            const auto samples = samplesAt (t);
            const auto stageCoefficients = CoefficientLanes::select (samples >= latestFrom, latest, previous);
            highPass = cascade.step (stageCoefficients, x, unusedLowPass, (samples >= 0) & (samples < numSamples));
        }
        else
        {
            highPass = cascade.step (latest, x, unusedLowPass);
        }

        if (i < 0)
            return;

        const auto hi = highPass[lag];
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f;
        const auto w = width.getNextValue();
        const auto s = listen ? 0.0f : w * hi;

        Lanes lowPass;
        meters.step (decltype (general)::value && i < latestFrom ? previous : latest,
                     __builtin_shufflevector (LanePair { mid, side }, LanePair { s, 0.0f }, 0, 1, 2, 3), lowPass);
        inputEnergy = accumulateEnergy (inputEnergy, decay, __builtin_convertvector (__builtin_shufflevector (lowPass, lowPass, 0, 1), EnergyPair));

        if constexpr (listen)
        {
            const auto removed = side - hi;
            left[i] = removed;
            right[i] = -removed;
        }
        else
        {
            outputEnergy = accumulateEnergy (outputEnergy, decay, (double) lowPass[2]);
            left[i] = mid + s;
            right[i] = mid - s;
        }
    };

    for (int runStart = 0; runStart < numSamples + lag; runStart += cutoffUpdateInterval)
    {
        if (runStart < numSamples && advanceCrossover (runStart, juce::jmin (runStart + cutoffUpdateInterval, numSamples)))
        {
            previous = latest;
            latest = CoefficientLanes::uniform (coefficientsOf (sideHighPass[0]));
            latestFrom = runStart;
        }

        const auto runEnd = juce::jmin (runStart + cutoffUpdateInterval, numSamples + lag);
        const auto steadyFrom = juce::jmax (runStart, latestFrom + lag), steadyTo = juce::jmin (runEnd, numSamples);
        int t = runStart;

        for (; t < runEnd && (t < steadyFrom || t >= steadyTo); ++t)
            step (t, std::true_type {});

        for (; t < steadyTo; ++t)
            step (t, std::false_type {});

        for (; t < runEnd; ++t)
            step (t, std::true_type {});
    }

    for (size_t k = 0; k < numStages; ++k)
    {
        state1Of (sideHighPass[k]) = cascade.s1[k];
        state2Of (sideHighPass[k]) = cascade.s2[k];
    }

    for (size_t k = 0; k < (listen ? 2 : 3); ++k)
    {
        state1Of (meterLowPass[k]) = meters.s1[k];
        state2Of (meterLowPass[k]) = meters.s2[k];
    }

    widthSmoothed = width;
    midLowEnergy = inputEnergy[0];
    sideLowEnergyIn = inputEnergy[1];

    if constexpr (! listen)
        sideLowEnergyOut = outputEnergy;
}

// The crossover glide over one run of up to 16 samples: at its first sample the
// glide advances and the seven cutoffs follow (at sample 0 of a block also when it
// does not glide); at the others it only advances, and not at all once it has
// arrived. Returns whether the cutoffs were pushed.
bool SumfloorProcessor::advanceCrossover (int start, int end)
{
    const auto push = freqSmoothed.isSmoothing() || start == 0;

    if (push)
        pushCutoff (freqSmoothed.getNextValue());

    for (int i = start + 1; i < end && freqSmoothed.isSmoothing(); ++i)
        freqSmoothed.getNextValue();

    return push;
}

void SumfloorProcessor::publishReadings()
{
    widthBelowIn.store (widthReading (midLowEnergy, sideLowEnergyIn));
    widthBelowOut.store (widthReading (midLowEnergy, sideLowEnergyOut));
}

double SumfloorProcessor::getTailLengthSeconds() const { return 0.0; }
bool SumfloorProcessor::acceptsMidi() const { return false; }
bool SumfloorProcessor::producesMidi() const { return false; }
bool SumfloorProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* SumfloorProcessor::createEditor() { return new SumfloorEditor (*this); }
bool SumfloorProcessor::hasEditor() const { return true; }

int SumfloorProcessor::getNumPrograms() { return 1; }
int SumfloorProcessor::getCurrentProgram() { return 0; }
void SumfloorProcessor::setCurrentProgram (int) {}
const juce::String SumfloorProcessor::getProgramName (int) { return {}; }
void SumfloorProcessor::changeProgramName (int, const juce::String&) {}

void SumfloorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void SumfloorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isSafeToParse (xmlTextOf (data, sizeInBytes)))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()) || ! holdsOnlyPlainAttributes (*xml))
        return;

    const auto restored = withoutNonFiniteValues (juce::ValueTree::fromXml (*xml));

    // The value the state names for each parameter, taken before replaceState
    // writes the ones the framework arrived at back into the tree; of several
    // "PARAM" children with one ID, the last counts, as in the framework.
    static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };
    std::vector<std::pair<juce::RangedAudioParameter*, std::optional<float>>> named;

    for (const auto& child : restored)
    {
        auto* parameter = child.hasType (paramType) ? apvts.getParameter (child[idProperty].toString()) : nullptr;

        if (parameter == nullptr)
            continue;

        const auto value = child.hasProperty (valueProperty) ? std::optional<float> (static_cast<float> (child[valueProperty]))
                                                             : std::nullopt;
        const auto entry = std::find_if (named.begin(), named.end(), [parameter] (const auto& e) { return e.first == parameter; });

        if (entry == named.end())
            named.emplace_back (parameter, value);
        else
            entry->second = value;
    }

    sumfloor::compat::replaceState (apvts, restored);

    for (const auto& [parameter, value] : named)
        if (value.has_value())
            settleOnRestoredValue (*parameter, *value, *apvts.getRawParameterValue (parameter->paramID));
}

bool SumfloorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SumfloorProcessor();
}
