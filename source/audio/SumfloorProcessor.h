#pragma once

#include "../SumfloorParameterSpec.h"
#include "../dsp/CrossoverCascade.h"
#include "../dsp/SmoothedValueCompat.h"
#include "../meter/WidthMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The plug-in's audio processor: below the crossover the side signal is removed
// by a high-pass cascade, above it the side signal is scaled by the width, and
// the low-band width of input and output is measured and published per block.
class SumfloorProcessor : public juce::AudioProcessor
{
public:
    SumfloorProcessor();
    ~SumfloorProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Makes the next block start at the parameters' values instead of gliding to
    // them, as a block after prepareToPlay does: for a host whose first values
    // arrive with the first block (an LV2 host's ports), so that they hold from
    // the first sample. Callable from the audio thread.
    void startNextBlockAtParameterValues() noexcept;

    juce::AudioProcessorValueTreeState apvts;

    // Low-band width of the input and of the output in percent (0 mono, 100 equal
    // mid and side energy, 200 no mid energy), published at the end of each block.
    std::atomic<float> widthBelowIn { 0.0f };
    std::atomic<float> widthBelowOut { 0.0f };

private:
    sumfloor::dsp::CrossoverFilters crossoverFilters() noexcept;
    sumfloor::meter::EnergySums energySums() noexcept;

    std::array<juce::dsp::StateVariableTPTFilter<float>, 4> sideHighPass;
    sumfloor::compat::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> freqSmoothed { 120.0f };
    sumfloor::compat::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> widthSmoothed { 1.0f };

    // Low-passes at the crossover for the meters: mid, input side, output side.
    std::array<juce::dsp::StateVariableTPTFilter<float>, 3> meterLowPass;
    double midLowEnergy = 0.0;
    double sideLowEnergyIn = 0.0;
    double sideLowEnergyOut = 0.0;
    double energyDecay = 0.999;
    std::atomic<bool> nextBlockStartsAtValues { false };

    // The parameters' plain values, read from the parameters themselves.
    const sumfloor::params::PlainValueReader<juce::RangedAudioParameter> parameterValues { apvts };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SumfloorProcessor)
};
