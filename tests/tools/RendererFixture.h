/*
 * Lets a test feed the same samples and Settings to two paths and compare the results. On one path
 * the test writes a file, argumentsFor turns the settings into options, runRenderer starts the
 * program in a child process, and readAudio loads what it wrote. On the other, processInProcess
 * drives a SumfloorProcessor directly, and expectIdentical then demands sample-for-sample
 * equality. RendererTest holds the format manager and temporary folder that the file helpers
 * share, both set up before each test body. The free functions at the end make input material and
 * alter bytes or chunks in finished files.
 */
#pragma once

// What the renderer's tests share: the built program run as a subprocess, the
// processor run in this process as the reference, and a folder of test files.

#include "AudioFormats.h"
#include "common/ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string_view>
#include <vector>
#include <optional>

namespace sumfloor::test
{

struct ProcessOutcome
{
    // Stays -1, with both strings empty, when the process could not be started.
    int exitCode = -1;
    juce::String out; // what the program wrote to standard output
    juce::String err; // and to standard error
};

// Runs the built renderer with the arguments, standard output and standard error
// kept apart (the error stream through a file, by the shell). The shell runs
// `setUp` first, such as a ulimit for the renderer to inherit.
inline ProcessOutcome runRenderer (const juce::StringArray& arguments, const juce::String& setUp = {})
{
    juce::TemporaryFile errors;
    // The word "sh" after the script becomes $0, so $1 is the error file; shift drops it and
    // leaves the renderer's path and arguments in "$@", whose quoting keeps arguments with spaces
    // whole. Because of exec the renderer replaces the shell, so the exit code read below is the
    // renderer's own.
    juce::StringArray command { "/bin/sh", "-c", setUp + "\nerrors=$1; shift; exec \"$@\" 2>\"$errors\"", "sh",
                                errors.getFile().getFullPathName(), SUMFLOOR_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};

    ProcessOutcome outcome;
    // Reading to the end of the output comes before waiting, since a program that fills the pipe
    // would otherwise block and never finish.
    outcome.out = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    outcome.exitCode = (int) process.getExitCode();
    // Must be read before returning, because the TemporaryFile deletes its file when it goes out
    // of scope.
    outcome.err = errors.getFile().loadFileAsString();
    return outcome;
}

// Parameter values as the renderer's options give them; unset ones keep the defaults.
struct Settings
{
    std::optional<float> freq;
    std::optional<int> slope; // dB per octave
    std::optional<float> width;
    bool listen = false;
    int block = 512;
};

// An unset optional adds no option at all, so the program's own default is exercised; the block
// size is passed even when it is still 512.
inline juce::StringArray argumentsFor (const Settings& settings)
{
    juce::StringArray arguments;

    if (settings.freq)
        arguments.addArray ({ "--freq", juce::String (*settings.freq) });

    if (settings.slope)
        arguments.addArray ({ "--slope", juce::String (*settings.slope) });

    if (settings.width)
        arguments.addArray ({ "--width", juce::String (*settings.width) });

    if (settings.listen)
        arguments.add ("--listen");

    arguments.addArray ({ "--block", juce::String (settings.block) });
    return arguments;
}

// Maps a slope to the parameter's index: 12 gives 0, 24 gives 1, and any other number gives 2.
inline float slopeIndexFor (int dbPerOctave)
{
    return dbPerOctave == 12 ? 0.0f : dbPerOctave == 24 ? 1.0f : 2.0f;
}

struct Rendered
{
    juce::AudioBuffer<float> audio;
    float widthIn = 0.0f;
    float widthOut = 0.0f;
};

// The reference: the processor run here, block by block, as a host would.
inline Rendered processInProcess (juce::AudioBuffer<float> audio, double sampleRate, const Settings& settings)
{
    SumfloorProcessor processor;

    if (settings.freq)
        setParameter (processor, "freq", *settings.freq);

    if (settings.slope)
        setParameter (processor, "slope", slopeIndexFor (*settings.slope));

    if (settings.width)
        setParameter (processor, "width", *settings.width);

    setParameter (processor, "listen", settings.listen ? 1.0f : 0.0f);

    // Channel count, rate and block size are settled before the first processBlock, and the
    // parameters above are set before prepareToPlay. The block size must be above zero, or the
    // loop below would never advance.
    processor.setPlayConfigDetails (2, 2, sampleRate, settings.block);
    processor.prepareToPlay (sampleRate, settings.block);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += settings.block)
    {
        // The last block may be shorter: 1200 samples in blocks of 512 run as 512, 512 and 176.
        const auto length = juce::jmin (settings.block, audio.getNumSamples() - start);
        float* channels[] = { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
        // This buffer only refers to the channel pointers, so processing writes straight back into
        // audio, which must have two channels.
        juce::AudioBuffer<float> block (channels, 2, length);
        processor.processBlock (block, midi);
    }

    return { std::move (audio), processor.widthBelowIn.load(), processor.widthBelowOut.load() };
}

// Samples are held as float whatever the file stores; the bit depth and floatingPoint flag
// describe the file itself.
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String formatName;
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sumfloor::render::registerFormats (formats);
        // A fresh Uuid gives each test its own folder, so tests running at the same time don't
        // touch each other's files.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sumfloor-render-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // The extension of target picks the format. A failed ASSERT returns from this helper only, so
    // the calling test carries on with its failure recorded.
    void writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
    {
        auto* format = formats.findFormatForFileExtension (target.getFileExtension());
        ASSERT_NE (format, nullptr);
        auto stream = target.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream once it has been created, so the unique_ptr lets go here;
        // releasing before the null check would leak the stream on failure, and not releasing
        // would delete it twice.
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    std::optional<AudioFile> readAudio (const juce::File& source)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

        if (reader == nullptr)
            return std::nullopt;

        AudioFile result;
        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = (int) reader->bitsPerSample;
        result.floatingPoint = reader->usesFloatingPointData;
        result.formatName = reader->getFormatName();
        return result;
    }

    // The names and contents of everything in the test folder.
    std::map<juce::String, juce::MemoryBlock> folderContents() const
    {
        std::map<juce::String, juce::MemoryBlock> contents;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            juce::MemoryBlock data;
            // For a subfolder nothing is loaded and data stays empty, but its name still enters
            // the map, so a stray folder shows up in a comparison. Subfolders are not searched.
            entry.getFile().loadFileAsData (data);
            contents[entry.getFile().getFileName()] = data;
        }

        return contents;
    }

    juce::AudioFormatManager formats;
    juce::File folder;
};

// Wide low content, stereo highs and noise, so every part of the processing shows.
inline juce::AudioBuffer<float> testMaterial (double sampleRate, int numSamples)
{
    using namespace sumfloor::test;
    const auto lowLeft = sine (45.0, sampleRate, 0.25f);
    const auto lowRight = sine (70.0, sampleRate, 0.25f);
    const auto high = sine (3000.0, sampleRate, 0.1f);
    // The fixed seed makes the noise repeatable. Both channels draw from this one generator, each
    // adding between -0.025 and 0.025.
    juce::Random random (1234);

    return makeStereo (numSamples,
                       [&] (int i) { return lowLeft (i) + high (i) + 0.05f * (random.nextFloat() - 0.5f); },
                       [&] (int i) { return lowRight (i) - 0.5f * high (i) + 0.05f * (random.nextFloat() - 0.5f); });
}

// Overwrites bytes of a file in place.
inline void patchFile (const juce::File& target, juce::int64 offset, const std::vector<juce::uint8>& bytes)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (target.loadFileAsData (data));
    // The patch must end within the file, so its length never changes.
    ASSERT_LE (offset + (juce::int64) bytes.size(), (juce::int64) data.getSize());
    std::copy (bytes.begin(), bytes.end(), static_cast<juce::uint8*> (data.getData()) + offset);
    ASSERT_TRUE (target.replaceWithData (data.getData(), data.getSize()));
}

// Where the data of a file's first chunk with the given four-letter name begins.
inline juce::int64 chunkData (const juce::File& source, const char* name)
{
    juce::MemoryBlock data;
    source.loadFileAsData (data);
    const std::string_view bytes (static_cast<const char*> (data.getData()), data.getSize());
    const auto found = bytes.find (name);
    // Skips the four-letter name and the four-byte size after it: a name found at byte 36 gives
    // 44. A missing name gives -1.
    return found == std::string_view::npos ? -1 : (juce::int64) found + 8;
}

// Appends a chunk to a WAV (RIFF, sizes little-endian) or AIFF (FORM, sizes
// big-endian) file's outer chunk and grows its size to match.
inline void appendChunk (const juce::File& target, const char* name, const juce::MemoryBlock& content)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (target.loadFileAsData (data));
    const auto littleEndianSizes = data.getSize() >= 4 && std::memcmp (data.getData(), "RIFF", 4) == 0;

    juce::MemoryOutputStream chunk;
    chunk.write (name, 4);

    if (littleEndianSizes)
        chunk.writeInt ((int) content.getSize());
    else
        chunk.writeIntBigEndian ((int) content.getSize());

    chunk.write (content.getData(), content.getSize());
    data.append (chunk.getData(), chunk.getDataSize());
    // The outer size leaves out its own eight-byte header, the name and the size field.
    const auto outerSize = (juce::uint32) data.getSize() - 8;
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    // An outer size of 0x124 is stored at bytes 4 to 7 as 24 01 00 00 in RIFF and as 00 00 01 24
    // otherwise.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (littleEndianSizes ? outerSize >> (8 * i) : outerSize >> (24 - 8 * i));

    ASSERT_TRUE (target.replaceWithData (data.getData(), data.getSize()));
}

// Lowest byte first, for numBytes from 1 to 4; higher bytes are dropped. 44100 (0xAC44) in two
// bytes gives 44 AC.
inline std::vector<juce::uint8> littleEndian (juce::uint32 value, int numBytes)
{
    std::vector<juce::uint8> bytes;

    for (int i = 0; i < numBytes; ++i)
        bytes.push_back ((juce::uint8) (value >> (8 * i)));

    return bytes;
}

// Gives four bytes, highest first: 44100 becomes 00 00 AC 44.
inline std::vector<juce::uint8> bigEndian (juce::uint32 value)
{
    return { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8), (juce::uint8) value };
}

// Compares exactly, without tolerance, and stops at the first difference, so one mismatch doesn't
// flood the log. The size checks come first to keep getSample in range. A NaN fails even against
// another NaN.
inline void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (actual.getSample (channel, i) != expected.getSample (channel, i))
                FAIL() << "channel " << channel << " sample " << i << ": " << actual.getSample (channel, i)
                       << " instead of " << expected.getSample (channel, i);
}

} // namespace sumfloor::test
