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
    double startSeconds; // faded in from here
};

// 50 Hz in both channels, its right channel in phase with the left until 1.5 s
// (a mono low end) and then moving over half a second to a quarter period
// ahead (equal mid and side energy); 80 Hz in the left only from 2.5 s; one
// high tone on each side throughout.
constexpr Tone tones[] = {
    { 50.0, 0.30, 0.30, 0.0 },
    { 80.0, 0.20, 0.00, 2.5 },
    { 1000.0, 0.12, 0.00, 0.0 },
    { 2500.0, 0.00, 0.10, 0.0 },
};

constexpr double widenFromSeconds = 1.5, widenSeconds = 0.5;

// The right channel's phase relative to the left, radians: 0 for all tones but
// the lowest, which turns from 0 to a quarter period.
double rightPhase (const Tone& tone, double t)
{
    if (&tone != &tones[0])
        return 0.0;

    return juce::MathConstants<double>::halfPi * juce::jlimit (0.0, 1.0, (t - widenFromSeconds) / widenSeconds);
}

// Rises over the fade time from the tone's start and falls over it to the end.
double fadeGain (const Tone& tone, int index, int length)
{
    const auto fadeSamples = fadeSeconds * sampleRate;
    const auto sinceStart = index - tone.startSeconds * sampleRate;

    if (sinceStart < 0.0)
        return 0.0;

    return juce::jmin (1.0, sinceStart / fadeSamples, (length - 1 - index) / fadeSamples);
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
            const auto gain = fadeGain (tone, i, length);
            left += gain * tone.leftLevel * std::sin (phase);
            right += gain * tone.rightLevel * std::sin (phase + rightPhase (tone, t));
        }

        signal.setSample (0, i, (float) left);
        signal.setSample (1, i, (float) right);
    }

    return signal;
}
} // namespace

juce::Result generateTestSignal (const juce::File& output, bool overwrite)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto* format = formats.findFormatForFileExtension (output.getFileExtension());

    if (format == nullptr)
        return juce::Result::fail (output.getFullPathName() + " must end in .wav or .aiff");

    if (const auto checked = checkOutputPath (output, *format); checked.failed())
        return checked;

    if (! overwrite && output.exists())
        return juce::Result::fail (existingFileRefusal (output));

    const auto signal = makeSignal();
    AudioFileOutput file (output);

    if (const auto opened = file.open (*format, sampleRate, signal.getNumChannels(), bitsPerSample, {}, 0); opened.failed())
        return opened;

    if (const auto written = file.write (signal); written.failed())
        return written;

    return file.commit (*format, signal.getNumSamples(), overwrite);
}

} // namespace sumfloor::render
