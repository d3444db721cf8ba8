#include "SumfloorProcessor.h"

#include "../editor/SumfloorEditor.h"

#include <cmath>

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

double accumulateEnergy (double energy, double decay, float sample)
{
    const auto widened = static_cast<double> (sample);
    return decay * energy + widened * widened;
}

float widthReading (double midEnergy, double sideEnergy)
{
    const auto sum = midEnergy + sideEnergy;
    return sum > silenceThreshold ? static_cast<float> ((sideEnergy * 200.0) / sum) : 0.0f;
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

void SumfloorProcessor::pushCutoff (float cutoff)
{
    for (auto& stage : sideHighPass)
        stage.setCutoffFrequency (cutoff);

    for (auto& meter : meterLowPass)
        meter.setCutoffFrequency (cutoff);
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

    for (int i = 0; i < numSamples; ++i)
    {
        if (freqSmoothed.isSmoothing() || i == 0)
        {
            const auto f = freqSmoothed.getNextValue();

            if (i % cutoffUpdateInterval == 0)
                pushCutoff (f);
        }

        const auto w = widthSmoothed.getNextValue();
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f;

        auto hi = side;

        for (int k = 0; k < stages; ++k)
            hi = sideHighPass[(size_t) k].processSample (0, hi);

        midLowEnergy = accumulateEnergy (midLowEnergy, energyDecay, meterLowPass[0].processSample (0, mid));
        sideLowEnergyIn = accumulateEnergy (sideLowEnergyIn, energyDecay, meterLowPass[1].processSample (0, side));

        if (listen)
        {
            const auto removed = side - hi;
            left[i] = removed;
            right[i] = -removed;
        }
        else
        {
            const auto s = w * hi;
            sideLowEnergyOut = accumulateEnergy (sideLowEnergyOut, energyDecay, meterLowPass[2].processSample (0, s));
            left[i] = mid + s;
            right[i] = mid - s;
        }
    }

    publishReadings();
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
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (apvts.state.getType()))
        sumfloor::compat::replaceState (apvts, withoutNonFiniteValues (juce::ValueTree::fromXml (*xml)));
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
