#include "CrossoverCascade.h"

#include "Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace sumfloor::dsp
{
namespace
{
constexpr float butterworthQ = 0.70710677f;

// juce::dsp::StateVariableTPTFilter keeps its coefficients and its per-channel
// state private, and its processSample is an out-of-line call that reads and
// writes the state in a heap vector, so the recursions of seven filters would
// go through memory and a call at every sample; and each of the seven would
// compute the tangent of the same cutoff again. This file therefore works on
// the filters' own members, reached through the rule that access checking does
// not apply to names in an explicit instantiation ([temp.spec]), and no other
// code does. The filter objects stay the only place where coefficients and
// state are kept: a block reads the state into registers and writes it back at
// its end, and reads the coefficients after each cutoff push. The members are
// the same in JUCE 7.0.5 and 8.0.6; a JUCE whose filter names or types them
// differently fails to compile here.
template <typename Tag, typename Tag::Pointer member>
struct PrivateMember
{
    friend typename Tag::Pointer memberOf (Tag) { return member; }
};

struct FilterG { using Pointer = float Filter::*; friend Pointer memberOf (FilterG); };
struct FilterH { using Pointer = float Filter::*; friend Pointer memberOf (FilterH); };
struct FilterR2 { using Pointer = float Filter::*; friend Pointer memberOf (FilterR2); };
struct FilterCutoff { using Pointer = float Filter::*; friend Pointer memberOf (FilterCutoff); };
struct FilterRate { using Pointer = double Filter::*; friend Pointer memberOf (FilterRate); };
struct FilterS1 { using Pointer = std::vector<float> Filter::*; friend Pointer memberOf (FilterS1); };
struct FilterS2 { using Pointer = std::vector<float> Filter::*; friend Pointer memberOf (FilterS2); };

template struct PrivateMember<FilterG, &Filter::g>;
template struct PrivateMember<FilterH, &Filter::h>;
template struct PrivateMember<FilterR2, &Filter::R2>;
template struct PrivateMember<FilterCutoff, &Filter::cutoffFrequency>;
template struct PrivateMember<FilterRate, &Filter::sampleRate>;
template struct PrivateMember<FilterS1, &Filter::s1>;
template struct PrivateMember<FilterS2, &Filter::s2>;

float& state1Of (Filter& filter) { return (filter.*memberOf (FilterS1 {}))[0]; }
float& state2Of (Filter& filter) { return (filter.*memberOf (FilterS2 {}))[0]; }

// The cutoff and the two coefficients that depend on it. For a filter's rate and
// resonance (R2 = 1 / Q, which only preparation changes) they are computed with
// the operations of the framework's setCutoffFrequency, in its order and
// precisions: g = tan (pi × cutoff / rate) in double, stored as a float, and
// h = 1 / (1 + R2 × g + g × g), the products in float, the sums and the
// quotient in double. So they are its bits, and the same for every filter of
// that rate and resonance.
struct CutoffCoefficients
{
    float cutoff, g, h;

    static CutoffCoefficients compute (Filter& filter, float cutoff)
    {
        const auto rate = filter.*memberOf (FilterRate {});
        const auto r2 = filter.*memberOf (FilterR2 {});
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / rate));
        return { cutoff, g, static_cast<float> (1.0 / (1.0 + r2 * g + g * g)) };
    }

    void copyTo (Filter& filter) const
    {
        filter.*memberOf (FilterCutoff {}) = cutoff;
        filter.*memberOf (FilterG {}) = g;
        filter.*memberOf (FilterH {}) = h;
    }
};

using lanes::Lanes;

// A filter's coefficients in every lane, with g + R2 formed once (processSample
// forms the same float at every sample).
struct CoefficientLanes
{
    Lanes g, h, gPlusR2;

    static CoefficientLanes of (Filter& filter)
    {
        const auto g = filter.*memberOf (FilterG {});
        return { lanes::broadcast (g), lanes::broadcast (filter.*memberOf (FilterH {})),
                 lanes::broadcast (g + filter.*memberOf (FilterR2 {})) };
    }

    // Lane by lane, a where `which` is set and b elsewhere.
    static CoefficientLanes select (const lanes::Flags& which, const CoefficientLanes& a, const CoefficientLanes& b)
    {
        return { lanes::select (which, a.g, b.g), lanes::select (which, a.h, b.h), lanes::select (which, a.gPlusR2, b.gPlusR2) };
    }
};

// The state of four filters, one a lane, and the framework's processSample run on
// all four at once: the same operations in the same order as in
// juce::dsp::StateVariableTPTFilter.
struct FilterLanes
{
    Lanes s1, s2;

    template <size_t count, typename Filters>
    static FilterLanes read (Filters& filters)
    {
        FilterLanes result { lanes::broadcast (0.0f), lanes::broadcast (0.0f) };

        for (size_t k = 0; k < count; ++k)
        {
            result.s1[(int) k] = state1Of (filters[k]);
            result.s2[(int) k] = state2Of (filters[k]);
        }

        return result;
    }

    template <typename Filters>
    void write (Filters& filters, size_t count) const
    {
        for (size_t k = 0; k < count; ++k)
        {
            state1Of (filters[k]) = s1[(int) k];
            state2Of (filters[k]) = s2[(int) k];
        }
    }

    // Returns the high-pass outputs and leaves the low-pass outputs in lowPass.
    Lanes step (const CoefficientLanes& k, const Lanes& x, Lanes& lowPass)
    {
        const Lanes yHP = k.h * (x - s1 * k.gPlusR2 - s2);
        const Lanes yBP = yHP * k.g + s1;
        s1 = yHP * k.g + yBP;
        lowPass = yBP * k.g + s2;
        s2 = yBP * k.g + lowPass;
        return yHP;
    }

    // The same, but only the lanes flagged in `active` take their new state.
    Lanes step (const CoefficientLanes& k, const Lanes& x, Lanes& lowPass, const lanes::Flags& active)
    {
        auto next = *this;
        const auto yHP = next.step (k, x, lowPass);
        s1 = lanes::select (active, next.s1, s1);
        s2 = lanes::select (active, next.s2, s2);
        return yHP;
    }
};

// The crossover glide over one run of up to 16 samples: at its first sample the
// glide advances and the cutoffs follow (at sample 0 of a block also when it does
// not glide); at the others it only advances, and not at all once it has arrived.
// Inlined, so that the block's copy of the glide can stay in registers.
forcedinline void advanceCrossover (const CrossoverFilters& filters, CrossoverGlide& crossover, int start, int end)
{
    if (crossover.isSmoothing() || start == 0)
        setCutoff (filters, crossover.getNextValue());

    for (int i = start + 1; i < end && crossover.isSmoothing(); ++i)
        crossover.getNextValue();
}

// The meters' low-passed outputs of a block's last 16 samples, by sample index;
// each is written before it is read.
class MeterTaps
{
public:
    Lanes& operator[] (int i) noexcept { return outputs[i & mask]; }

private:
    static constexpr int size = 16;
    static constexpr int mask = size - 1;
    Lanes outputs[size];
};

// The four high-pass stages run as a pipeline across the lanes of one lane set:
// at step t lane 0 (stage 1) takes sample t, and lane k takes sample t - k, which
// lane k - 1 put out at the step before. The stages' recursions then run side by
// side instead of one after the other. The sample that left the last active
// stage at the step before, t - lag - 1, goes through the three meter filters (a
// second lane set: mid, input side, output side) and out; taking it a step late
// lets the meters' recursions run beside the cascade's rather than after them.
//
// Cutoffs are pushed at the first sample of each run of 16, so for a few steps
// after a push the lanes behind it still work on samples of the run before, with
// the coefficients before the push; and in the first and the last steps of a
// block some lanes hold no sample, and their state must stay as it is. Those
// steps take the general path; all others the steady one, where every lane holds
// a sample and uses the latest coefficients. Stages beyond the active ones run on
// in their lanes, but their state is not written back.
template <size_t numStages, bool listen>
void processSamples (const CrossoverFilters& filters, CrossoverGlide& crossoverGlide, WidthGlide& widthGlide,
                     meter::EnergySums sums, const StereoBlock& block)
{
    constexpr int lag = (int) numStages - 1;
    constexpr int delay = lag + 1; // from a sample's entry to its output
    auto* const left = block.left;
    auto* const right = block.right;
    const auto numSamples = block.numSamples;

    auto cascade = FilterLanes::read<4> (filters.sideHighPass);
    auto meters = FilterLanes::read<3> (filters.meterLowPass);

    // All seven filters hold the same coefficients; the lanes take stage 1's.
    // Samples from latestFrom on use the latest ones, earlier samples the
    // previous ones.
    auto latest = CoefficientLanes::of (filters.sideHighPass[0]);
    auto previous = latest;
    int latestFrom = 0;

    // The glides, like the filter state, run in local copies for the block, so
    // that their values stay in registers rather than going through memory at
    // every step.
    auto crossover = crossoverGlide;
    auto width = widthGlide;
    MeterTaps meterTaps;
    Lanes highPass = lanes::broadcast (0.0f);
    // The energy sums in two pairs, the meters' lanes widened: mid and input
    // side, then output side (beside an unused lane).
    auto midAndSideInEnergy = lanes::Wide { sums.mid, sums.sideIn };
    auto sideOutEnergy = lanes::Wide { sums.sideOut, 0.0 };
    const auto decay = lanes::broadcastWide (sums.decay);

    // The energy sums take each low-passed sample that the meters leave in the
    // ring a few steps after it was made, so that their operations do not wait
    // for the filters, and only those few remain after the block's last step.
    constexpr int energyLag = 8;
    static_assert (energyLag < 16, "the ring keeps the meters' outputs of the last 16 samples");

    const auto accumulate = [&] (int i)
    {
        const auto& lowPass = meterTaps[i];
        midAndSideInEnergy = meter::accumulate (midAndSideInEnergy, decay, lanes::widenLow (lowPass));

        if constexpr (! listen)
            sideOutEnergy = meter::accumulate (sideOutEnergy, decay, lanes::widenHigh (lowPass));
    };

    // One step at t. A general step adds the sample energyLag behind its own to
    // the energy sums where there is one; a steady step where `accumulates` says.
    const auto step = [&] (int t, auto general, auto accumulates)
    {
        const auto entering = t < numSamples ? (left[t] - right[t]) * 0.5f : 0.0f;
        const auto x = lanes::shiftIn (highPass, entering);
        const auto i = t - delay;
        const auto hi = highPass[lag];
        Lanes unusedLowPass;

        if constexpr (decltype (general)::value)
        {
            const auto samples = lanes::descendingFrom (t);
            const auto stageCoefficients = CoefficientLanes::select (samples >= latestFrom, latest, previous);

            // Past the pipeline's first steps and before its last ones, every lane
            // holds a sample and takes its new state.
            if (t >= lag && t < numSamples)
                highPass = cascade.step (stageCoefficients, x, unusedLowPass);
            else
                highPass = cascade.step (stageCoefficients, x, unusedLowPass, (samples >= 0) & (samples < numSamples));
        }
        else
        {
            highPass = cascade.step (latest, x, unusedLowPass);
        }

        if constexpr (decltype (general)::value)
            if (i < 0)
                return;

        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f;
        const auto w = width.getNextValue();
        const auto s = listen ? 0.0f : w * hi;

        meters.step (decltype (general)::value && i < latestFrom ? previous : latest, lanes::make (mid, side, s, s), meterTaps[i]);

        if constexpr (decltype (general)::value)
        {
            if (i >= energyLag)
                accumulate (i - energyLag);
        }
        else if constexpr (decltype (accumulates)::value)
        {
            accumulate (i - energyLag);
        }

        if constexpr (listen)
        {
            const auto removed = side - hi;
            left[i] = removed;
            right[i] = -removed;
        }
        else
        {
            left[i] = mid + s;
            right[i] = mid - s;
        }
    };

    // The glide and the cutoff push of each run are worked out while the run
    // before it is processed (they depend on no sample), so that the tangent's
    // latency lies beside the filters' rather than between two runs.
    const auto pushForRun = [&] (int start, CoefficientLanes& coefficients)
    {
        const auto cutoffBefore = filters.sideHighPass[0].getCutoffFrequency();
        advanceCrossover (filters, crossover, start, std::min (start + cutoffUpdateInterval, numSamples));

        if (filters.sideHighPass[0].getCutoffFrequency() == cutoffBefore)
            return false;

        coefficients = CoefficientLanes::of (filters.sideHighPass[0]);
        return true;
    };

    auto upcoming = latest;
    auto upcomingChanged = numSamples > 0 && pushForRun (0, upcoming);

    for (int runStart = 0, runEnd = 0; runStart < numSamples + delay; runStart = runEnd)
    {
        const auto nextStart = runStart + cutoffUpdateInterval;

        if (runStart < numSamples)
        {
            if (upcomingChanged)
            {
                previous = latest;
                latest = upcoming;
                latestFrom = runStart;
            }

            upcomingChanged = nextStart < numSamples && pushForRun (nextStart, upcoming);
        }

        // Once the glide has arrived and no push is coming, the rest of the block
        // is one run.
        runEnd = upcomingChanged || crossover.isSmoothing() ? std::min (nextStart, numSamples + delay) : numSamples + delay;
        const auto steadyFrom = std::max (runStart, latestFrom + delay), steadyTo = std::min (runEnd, numSamples);

        // Steady steps from accumulateFrom on have a sample energyLag behind theirs.
        constexpr int accumulateFrom = delay + energyLag;
        int t = runStart;

        for (; t < runEnd && (t < steadyFrom || t >= steadyTo); ++t)
            step (t, std::true_type {}, std::false_type {});

        for (; t < std::min (steadyTo, accumulateFrom); ++t)
            step (t, std::false_type {}, std::false_type {});

        for (; t < steadyTo; ++t)
            step (t, std::false_type {}, std::true_type {});

        for (; t < runEnd; ++t)
            step (t, std::true_type {}, std::false_type {});
    }

    for (int i = std::max (0, numSamples - energyLag); i < numSamples; ++i)
        accumulate (i);

    crossoverGlide = crossover;
    widthGlide = width;
    cascade.write (filters.sideHighPass, numStages);
    meters.write (filters.meterLowPass, listen ? 2 : 3);

    sums.mid = midAndSideInEnergy[0];
    sums.sideIn = midAndSideInEnergy[1];

    if constexpr (! listen)
        sums.sideOut = sideOutEnergy[0];
}
} // namespace

void prepare (const CrossoverFilters& filters, const juce::dsp::ProcessSpec& spec, float cutoff)
{
    const auto prepareOne = [&spec, cutoff] (Filter& filter, juce::dsp::StateVariableTPTFilterType type)
    {
        filter.prepare (spec);
        filter.setType (type);
        filter.setResonance (butterworthQ);
        filter.setCutoffFrequency (cutoff);
        filter.reset();
    };

    for (auto& stage : filters.sideHighPass)
        prepareOne (stage, juce::dsp::StateVariableTPTFilterType::highpass);

    for (auto& meter : filters.meterLowPass)
        prepareOne (meter, juce::dsp::StateVariableTPTFilterType::lowpass);
}

// The filters share rate and resonance from their preparation on, so one
// computation gives the coefficients of all seven. Filters that already have the
// cutoff are left alone: a block that does not glide pushes its unchanged cutoff
// at sample 0 and costs no tangent.
void setCutoff (const CrossoverFilters& filters, float cutoff)
{
    if (filters.sideHighPass[0].getCutoffFrequency() == cutoff)
        return;

    const auto coefficients = CutoffCoefficients::compute (filters.sideHighPass[0], cutoff);

    for (auto& stage : filters.sideHighPass)
        coefficients.copyTo (stage);

    for (auto& meter : filters.meterLowPass)
        coefficients.copyTo (meter);
}

int stagesForSlope (float slopeIndex) noexcept
{
    switch (static_cast<int> (slopeIndex))
    {
        case 0:  return 1;
        case 1:  return 2;
        default: return 4;
    }
}

void process (const CrossoverFilters& filters, CrossoverGlide& crossover, WidthGlide& width,
              meter::EnergySums sums, const StereoBlock& block, int stages, bool listen) noexcept
{
    // Stage count and mode hold for the whole block, so each pair has its own loop.
    switch (stages)
    {
        case 1:  listen ? processSamples<1, true> (filters, crossover, width, sums, block)
                        : processSamples<1, false> (filters, crossover, width, sums, block); break;
        case 2:  listen ? processSamples<2, true> (filters, crossover, width, sums, block)
                        : processSamples<2, false> (filters, crossover, width, sums, block); break;
        default: listen ? processSamples<4, true> (filters, crossover, width, sums, block)
                        : processSamples<4, false> (filters, crossover, width, sums, block); break;
    }

    clearIfNonFinite (filters, sums);
}

void clearIfNonFinite (const CrossoverFilters& filters, const meter::EnergySums& sums) noexcept
{
    // x - x is 0 for a finite x and NaN for an infinity or a NaN, so the sum of
    // the differences is finite exactly when every value is, and a single
    // branch decides. The build keeps IEEE semantics, so none of it folds away.
    auto probe = (sums.mid - sums.mid) + (sums.sideIn - sums.sideIn) + (sums.sideOut - sums.sideOut);
    const auto addState = [&probe] (Filter& filter)
    {
        const auto s1 = state1Of (filter), s2 = state2Of (filter);
        probe += (double) ((s1 - s1) + (s2 - s2));
    };

    std::for_each (filters.sideHighPass.begin(), filters.sideHighPass.end(), addState);
    std::for_each (filters.meterLowPass.begin(), filters.meterLowPass.end(), addState);

    if (std::isfinite (probe))
        return;

    for (auto& stage : filters.sideHighPass)
        stage.reset();

    for (auto& meter : filters.meterLowPass)
        meter.reset();

    sums.mid = sums.sideIn = sums.sideOut = 0.0;
}

namespace
{
// A float is infinite or not a number when its exponent bits are all ones.
// Adding one to the exponent field carries into the sign bit for those alone,
// so an OR over the channel, which the compiler vectorises, decides.
bool holdsNonFinite (const float* samples, int numSamples) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u, exponentOne = 0x00800000u, signBit = 0x80000000u;
    std::uint32_t carried = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        carried |= (bits & exponentBits) + exponentOne;
    }

    return (carried & signBit) != 0;
}
} // namespace

void silenceIfNonFinite (const StereoBlock& block) noexcept
{
    if (! holdsNonFinite (block.left, block.numSamples) && ! holdsNonFinite (block.right, block.numSamples))
        return;

    std::fill (block.left, block.left + block.numSamples, 0.0f);
    std::fill (block.right, block.right + block.numSamples, 0.0f);
}

} // namespace sumfloor::dsp
