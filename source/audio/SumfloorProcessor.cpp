/*
 * Connects the host's calls to the crossover, meter and state code, which work on members this
 * class owns. prepareToPlay has to run before the first block, since the filters, glides and meter
 * decay all depend on the sample rate. Each block then reads the parameters once, sets the glide
 * targets, processes the buffer in place and publishes the low-band widths.
 */
#include "SumfloorProcessor.h"

#include "../state/StateCodec.h"
#include "SumfloorBuses.h"

namespace
{
constexpr double glideSeconds = 0.05;
} // namespace

SumfloorProcessor::SumfloorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", sumfloor::busChannels(), true)
                                .withOutput ("Output", sumfloor::busChannels(), true)),
      apvts (*this, nullptr, "Sumfloor", createLayout())
{
}

SumfloorProcessor::~SumfloorProcessor() = default;

const juce::String SumfloorProcessor::getName() const { return "Sumfloor"; }

// A bundle of references, so the filters' state and coefficients persist in the members between
// blocks.
sumfloor::dsp::CrossoverFilters SumfloorProcessor::crossoverFilters() noexcept
{
    return { sideHighPass, meterLowPass };
}

sumfloor::meter::EnergySums SumfloorProcessor::energySums() noexcept
{
    return { midLowEnergy, sideLowEnergyIn, sideLowEnergyOut, energyDecay };
}

void SumfloorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Filters and glide start from the same cutoff, so the first block has no ramp from an old
    // value.
    const auto f0 = parameterValues.freq();
    // A negative block size would become a huge unsigned number, hence the clamp to 0. Each filter
    // carries one signal, hence one channel.
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (juce::jmax (0, maximumExpectedSamplesPerBlock)), 1 };
    sumfloor::dsp::prepare (crossoverFilters(), spec, f0);

    freqSmoothed.reset (sampleRate, glideSeconds);
    freqSmoothed.setCurrentAndTargetValue (f0);

    widthSmoothed.reset (sampleRate, glideSeconds);
    // Percent becomes a gain on the side signal: 100 gives 1.0, 200 gives 2.0.
    widthSmoothed.setCurrentAndTargetValue (parameterValues.width() / 100.0f);

    midLowEnergy = 0.0;
    sideLowEnergyIn = 0.0;
    sideLowEnergyOut = 0.0;
    energyDecay = sumfloor::meter::decayFor (sampleRate);
}

void SumfloorProcessor::releaseResources() {}

void SumfloorProcessor::startNextBlockAtParameterValues() noexcept
{
    // Only leaves a request, which the next block of at least two channels takes.
    nextBlockStartsAtValues.store (true);
}

void SumfloorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Decaying filter states and energy sums would otherwise reach denormal numbers, which are
    // slow on many processors.
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2)
        return;

    const auto values = parameterValues.read();
    const auto stages = sumfloor::dsp::stagesForSlope (values.slope);
    const auto listen = values.listen > 0.5f;

    // The exchange reads and clears the request in one step, so it serves one block and a request
    // made just afterwards is kept for the next.
    if (nextBlockStartsAtValues.exchange (false))
    {
        freqSmoothed.setCurrentAndTargetValue (values.freq);
        widthSmoothed.setCurrentAndTargetValue (values.width / 100.0f);
    }
    else
    {
        freqSmoothed.setTargetValue (values.freq);
        widthSmoothed.setTargetValue (values.width / 100.0f);
    }

    const sumfloor::dsp::StereoBlock block { buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples() };
    sumfloor::dsp::process (crossoverFilters(), freqSmoothed, widthSmoothed, energySums(), block, stages, listen);
    // process has already reset filters and sums that became non-finite; this clears the samples,
    // so neither the output nor later blocks carry the bad values on.
    sumfloor::dsp::silenceIfNonFinite (block);

    sumfloor::meter::publish (energySums(), widthBelowIn, widthBelowOut);
}

double SumfloorProcessor::getTailLengthSeconds() const { return 0.0; }
bool SumfloorProcessor::acceptsMidi() const { return false; }
bool SumfloorProcessor::producesMidi() const { return false; }
bool SumfloorProcessor::isMidiEffect() const { return false; }

int SumfloorProcessor::getNumPrograms() { return 1; }
int SumfloorProcessor::getCurrentProgram() { return 0; }
void SumfloorProcessor::setCurrentProgram (int) {}
const juce::String SumfloorProcessor::getProgramName (int) { return {}; }
void SumfloorProcessor::changeProgramName (int, const juce::String&) {}

void SumfloorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    sumfloor::state::save (apvts, destData);
}

void SumfloorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    sumfloor::state::restore (apvts, data, sizeInBytes);
}

bool SumfloorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The processing needs a left and a right channel to form mid and side, so mono on either bus
    // is refused.
    return layouts.getMainInputChannelSet() == sumfloor::busChannels()
        && layouts.getMainOutputChannelSet() == sumfloor::busChannels();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SumfloorProcessor();
}
