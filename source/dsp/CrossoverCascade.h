#pragma once

// The filters that the crossover drives (the side high-pass stages and the
// meters' low-passes) and the loop that runs one block of audio through them:
// mid and side, the high-pass cascade, the width, the listen output and the
// meters' energy sums, sample by sample.

#include "../meter/WidthMeter.h"
#include "SmoothedValueCompat.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace sumfloor::dsp
{

using Filter = juce::dsp::StateVariableTPTFilter<float>;
using HighPassStages = std::array<Filter, 4>;
using MeterLowPasses = std::array<Filter, 3>;
using CrossoverGlide = compat::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
using WidthGlide = compat::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// The cutoffs follow a gliding crossover at the first sample of every run of 16.
inline constexpr int cutoffUpdateInterval = 16;

// The seven filters, which always hold the same rate, resonance and cutoff.
struct CrossoverFilters
{
    HighPassStages& sideHighPass;
    MeterLowPasses& meterLowPass;
};

// Prepares every filter alike for one channel at the crossover: rate, type,
// Butterworth resonance, cutoff, zeroed state.
void prepare (const CrossoverFilters& filters, const juce::dsp::ProcessSpec& spec, float cutoff);

// Gives all seven filters a cutoff, computing its coefficients once.
void setCutoff (const CrossoverFilters& filters, float cutoff);

// The stage count a slope index selects: 1, 2, or 4 for any index but 0 and 1.
int stagesForSlope (float slopeIndex) noexcept;

struct StereoBlock
{
    float* left;
    float* right;
    int numSamples;
};

// Processes a block in place. The crossover glides and pushes the cutoffs every
// 16 samples (at sample 0 also when it does not glide), the width glides at every
// sample; in listen mode the output is the removed side content and the output
// meter rests. The energy sums that sums refers to are carried on through the
// block. A block that leaves any filter state or energy sum non-finite ends with
// all of them cleared (clearIfNonFinite).
void process (const CrossoverFilters& filters, CrossoverGlide& crossover, WidthGlide& width,
              meter::EnergySums sums, const StereoBlock& block, int stages, bool listen) noexcept;

// Zeroes the state of all seven filters and the three energy sums when any of
// them is infinite or not a number. One such input sample would otherwise stay
// in the recursions for good, and every later output sample and reading would be
// non-finite. The glides are not touched, so the crossover and the width keep
// their values and targets; finite state is left exactly as it is. One test of
// all seventeen values together.
void clearIfNonFinite (const CrossoverFilters& filters, const meter::EnergySums& sums) noexcept;

// Clears both channels of a block that holds an infinite or not-a-number
// sample, and leaves any other block exactly as it is. The processor runs it on
// its output: a NaN passed on would reach every processor after this one, and
// many never recover from it. One pass over the samples and one branch a block.
void silenceIfNonFinite (const StereoBlock& block) noexcept;

} // namespace sumfloor::dsp
