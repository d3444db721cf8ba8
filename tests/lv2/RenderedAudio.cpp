/*
 * Lets a test hold its own audio against the command-line renderer's. A test can write
 * testSignal's buffer with writeWav, hand that file to renderWithTheRenderer, which runs a child
 * process and loads its result through readWav, and count the mismatches with differingSamples.
 * Failures come back as false or an empty optional, so the result must be checked before the audio
 * is used.
 */
#include "RenderedAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace sumfloor::lv2
{

juce::AudioBuffer<float> testSignal (double sampleRate, int silentSamples, int signalSamples)
{
    juce::AudioBuffer<float> audio (2, silentSamples + signalSamples);
    audio.clear();
    // The fixed seed gives the same noise on every run, so separate renders can be compared sample
    // by sample.
    juce::Random random (20240611);

    for (int i = 0; i < signalSamples; ++i)
    {
        // Added to the left channel and subtracted from the right, the sine cancels in the mono
        // sum. Peaks stay within 0.2 + 0.4 = 0.6.
        const auto low = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * i / sampleRate);

        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, silentSamples + i,
                             0.2f * (2.0f * random.nextFloat() - 1.0f) + (channel == 0 ? low : -low));
    }

    return audio;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // An output stream on an existing file starts at its end, so old content would stay in front
    // of the new.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        return std::nullopt;

    return audio;
}

std::optional<juce::AudioBuffer<float>> renderWithTheRenderer (const juce::File& input, const Settings& settings,
                                                               std::optional<int> blockLength)
{
    const juce::TemporaryFile output (".wav");
    juce::StringArray command { SUMFLOOR_RENDER,
                                input.getFullPathName(),
                                output.getFile().getFullPathName(),
                                "--freq", juce::String (settings.freq),
                                "--slope", juce::String (settings.slopeDb),
                                "--width", juce::String (settings.width) };

    if (settings.listen)
        command.add ("--listen");

    if (blockLength)
        command.addArray ({ "--block", juce::String (*blockLength) });

    juce::ChildProcess renderer;

    if (! renderer.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << SUMFLOOR_RENDER;
        return std::nullopt;
    }

    // Drains the pipe before waiting: a child blocked on a full pipe would never exit.
    const auto messages = renderer.readAllProcessOutput();
    renderer.waitForProcessToFinish (60000);

    if (renderer.getExitCode() != 0)
    {
        ADD_FAILURE() << "the renderer failed: " << messages;
        return std::nullopt;
    }

    auto rendered = readWav (output.getFile());

    if (! rendered)
        ADD_FAILURE() << "cannot read the renderer's output";

    return rendered;
}

// The comparison is exact, and a sample position counts once even if both channels differ. Lengths
// 100 and 90 that agree over the shared 90 give 10. Unless both buffers are stereo, the result is
// the longer length.
int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    const auto common = juce::jmin (a.getNumSamples(), b.getNumSamples());
    int differing = juce::jmax (a.getNumSamples(), b.getNumSamples()) - common;

    if (a.getNumChannels() != 2 || b.getNumChannels() != 2)
        return juce::jmax (a.getNumSamples(), b.getNumSamples());

    for (int i = from; i < common; ++i)
        differing += a.getSample (0, i) != b.getSample (0, i) || a.getSample (1, i) != b.getSample (1, i) ? 1 : 0;

    return differing;
}

} // namespace sumfloor::lv2
