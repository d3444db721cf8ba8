#include "TestSignal.h"

#include "AudioFileOutput.h"

#include <cmath>

namespace sumfloor::render
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double lengthSeconds = 4.0;
constexpr double fadeSeconds = 0.01;
constexpr int bitsPerSample = 24;

struct Tone
{
    double hz;
    double leftLevel;
    double rightLevel;
    double rightPhase; // radians relative to the left channel
};

// 50 Hz in quadrature between the channels (equal mid and side energy), 80 Hz in
// the left only, and one high tone on each side.
constexpr Tone tones[] = {
    { 50.0, 0.30, 0.30, juce::MathConstants<double>::halfPi },
    { 80.0, 0.20, 0.00, 0.0 },
    { 1000.0, 0.12, 0.00, 0.0 },
    { 2500.0, 0.00, 0.10, 0.0 },
};

double fadeGain (int index, int length)
{
    const auto fadeSamples = fadeSeconds * sampleRate;
    return juce::jmin (1.0, index / fadeSamples, (length - 1 - index) / fadeSamples);
}

juce::AudioBuffer<float> makeSignal()
{
    const auto length = (int) (lengthSeconds * sampleRate);
    juce::AudioBuffer<float> signal (2, length);

    for (int i = 0; i < length; ++i)
    {
        double left = 0.0, right = 0.0;
        const auto t = i / sampleRate;

        for (const auto& tone : tones)
        {
            const auto phase = juce::MathConstants<double>::twoPi * tone.hz * t;
            left += tone.leftLevel * std::sin (phase);
            right += tone.rightLevel * std::sin (phase + tone.rightPhase);
        }

        const auto gain = fadeGain (i, length);
        signal.setSample (0, i, (float) (gain * left));
        signal.setSample (1, i, (float) (gain * right));
    }

    return signal;
}
} // namespace

juce::Result generateTestSignal (const juce::File& output)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto* format = formats.findFormatForFileExtension (output.getFileExtension());

    if (format == nullptr)
        return juce::Result::fail (output.getFullPathName() + " must end in .wav or .aiff");

    if (const auto checked = checkOutputPath (output, *format); checked.failed())
        return checked;

    const auto signal = makeSignal();
    AudioFileOutput file (output);

    if (const auto opened = file.open (*format, sampleRate, signal.getNumChannels(), bitsPerSample, {}, 0); opened.failed())
        return opened;

    if (! file.write (signal))
        return juce::Result::fail ("writing " + output.getFullPathName() + " failed");

    return file.commit (*format, signal.getNumSamples());
}

} // namespace sumfloor::render
