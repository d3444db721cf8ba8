// sumfloor-render as its users meet it: the built program run as a subprocess on
// real files, its output compared with the processor run in this process.

#include "common/ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
using sumfloor::test::setParameter;

struct ProcessOutcome
{
    int exitCode = -1;
    juce::String text; // what the program wrote to the stream that was captured
};

enum class Capture { standardOutput = juce::ChildProcess::wantStdOut, standardError = juce::ChildProcess::wantStdErr };

ProcessOutcome runRenderer (const juce::StringArray& arguments, Capture capture)
{
    juce::StringArray command { SUMFLOOR_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, (int) capture))
        return {};

    ProcessOutcome outcome;
    outcome.text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    outcome.exitCode = (int) process.getExitCode();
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

juce::StringArray argumentsFor (const Settings& settings)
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

float slopeIndexFor (int dbPerOctave)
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
Rendered processInProcess (juce::AudioBuffer<float> audio, double sampleRate, const Settings& settings)
{
    SumfloorProcessor processor;

    if (settings.freq)
        setParameter (processor, "freq", *settings.freq);

    if (settings.slope)
        setParameter (processor, "slope", slopeIndexFor (*settings.slope));

    if (settings.width)
        setParameter (processor, "width", *settings.width);

    setParameter (processor, "listen", settings.listen ? 1.0f : 0.0f);

    processor.setPlayConfigDetails (2, 2, sampleRate, settings.block);
    processor.prepareToPlay (sampleRate, settings.block);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += settings.block)
    {
        const auto length = juce::jmin (settings.block, audio.getNumSamples() - start);
        float* channels[] = { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
        juce::AudioBuffer<float> block (channels, 2, length);
        processor.processBlock (block, midi);
    }

    return { std::move (audio), processor.widthBelowIn.load(), processor.widthBelowOut.load() };
}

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
        formats.registerBasicFormats();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sumfloor-render-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    void writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
    {
        auto* format = formats.findFormatForFileExtension (target.getFileExtension());
        ASSERT_NE (format, nullptr);
        auto stream = target.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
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
            entry.getFile().loadFileAsData (data);
            contents[entry.getFile().getFileName()] = data;
        }

        return contents;
    }

    juce::AudioFormatManager formats;
    juce::File folder;
};

// Wide low content, stereo highs and noise, so every part of the processing shows.
juce::AudioBuffer<float> testMaterial (double sampleRate, int numSamples)
{
    using namespace sumfloor::test;
    const auto lowLeft = sine (45.0, sampleRate, 0.25f);
    const auto lowRight = sine (70.0, sampleRate, 0.25f);
    const auto high = sine (3000.0, sampleRate, 0.1f);
    juce::Random random (1234);

    return makeStereo (numSamples,
                       [&] (int i) { return lowLeft (i) + high (i) + 0.05f * (random.nextFloat() - 0.5f); },
                       [&] (int i) { return lowRight (i) - 0.5f * high (i) + 0.05f * (random.nextFloat() - 0.5f); });
}

void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (actual.getSample (channel, i) != expected.getSample (channel, i))
                FAIL() << "channel " << channel << " sample " << i << ": " << actual.getSample (channel, i)
                       << " instead of " << expected.getSample (channel, i);
}

struct RenderCase
{
    const char* name;
    const char* extension;
    int bits; // 32 is floating point
    double sampleRate;
    Settings settings;
};

void PrintTo (const RenderCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class RenderMatchesProcessor : public RendererTest, public ::testing::WithParamInterface<RenderCase> {};

// The output equals the processor's own output on the same input, sample for
// sample; for integer formats both go through the same writer's quantisation.
TEST_P (RenderMatchesProcessor, SampleForSample)
{
    const auto& testCase = GetParam();
    const auto input = file (juce::String ("in") + testCase.extension);
    const auto output = file (juce::String ("out") + testCase.extension);
    const auto reference = file (juce::String ("reference") + testCase.extension);
    const auto length = (int) testCase.sampleRate + 77; // ends in a partial block

    writeAudio (input, testMaterial (testCase.sampleRate, length), testCase.sampleRate, testCase.bits);
    const auto source = readAudio (input);
    ASSERT_TRUE (source.has_value());

    auto arguments = argumentsFor (testCase.settings);
    arguments.insert (0, input.getFullPathName());
    arguments.insert (1, output.getFullPathName());
    const auto outcome = runRenderer (arguments, Capture::standardError);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.text;

    const auto expected = processInProcess (source->audio, testCase.sampleRate, testCase.settings);
    writeAudio (reference, expected.audio, testCase.sampleRate, testCase.bits);
    const auto rendered = readAudio (output);
    const auto quantised = readAudio (reference);
    ASSERT_TRUE (rendered.has_value());
    ASSERT_TRUE (quantised.has_value());

    EXPECT_EQ (rendered->formatName, source->formatName);
    EXPECT_EQ (rendered->sampleRate, testCase.sampleRate);
    EXPECT_EQ (rendered->bitsPerSample, source->bitsPerSample);
    EXPECT_EQ (rendered->floatingPoint, source->floatingPoint);
    expectIdentical (rendered->audio, quantised->audio);

    if (testCase.bits == 32)
        expectIdentical (rendered->audio, expected.audio);
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderMatchesProcessor, ::testing::Values (
    RenderCase { "FloatWavDefaults", ".wav", 32, 48000.0, {} },
    RenderCase { "FloatWavAllParameters", ".wav", 32, 44100.0, { 250.5f, 48, 150.0f, false, 100 } },
    RenderCase { "FloatWavListenOneSampleBlocks", ".wav", 32, 48000.0, { 40.0f, 12, std::nullopt, true, 1 } },
    RenderCase { "Pcm24WavMonoHighs", ".wav", 24, 96000.0, { std::nullopt, 24, 0.0f, false, 4096 } },
    RenderCase { "Pcm16AiffWide", ".aiff", 16, 44100.0, { 80.0f, 48, 200.0f, false, 333 } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The printed readings are the processor's own after the last block.
TEST_F (RendererTest, ReportsTheProcessorsWidthReadings)
{
    const auto input = file ("in.wav");
    writeAudio (input, testMaterial (48000.0, 48000), 48000.0, 32);
    const auto source = readAudio (input);
    ASSERT_TRUE (source.has_value());

    const auto outcome = runRenderer ({ input.getFullPathName(), file ("out.wav").getFullPathName() }, Capture::standardOutput);
    ASSERT_EQ (outcome.exitCode, 0);

    const auto expected = processInProcess (source->audio, 48000.0, {});
    const auto reported = outcome.text.fromFirstOccurrenceOf ("input", false, false);
    EXPECT_NEAR (reported.getFloatValue(), expected.widthIn, 0.05f) << outcome.text;
    EXPECT_NEAR (reported.fromFirstOccurrenceOf ("output", false, false).getFloatValue(), expected.widthOut, 0.05f) << outcome.text;
    EXPECT_GT (expected.widthIn, expected.widthOut + 50.0f);
}

float sideLevel (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;

    for (int i = 0; i < audio.getNumSamples(); ++i)
        sum += juce::square (0.5 * (audio.getSample (0, i) - audio.getSample (1, i)));

    return (float) std::sqrt (sum / audio.getNumSamples());
}

// The demo's test signal is stereo with a wide low band that the defaults narrow.
TEST_F (RendererTest, GeneratedTestSignalHasAWideLowBand)
{
    const auto signal = file ("demo.wav");
    ASSERT_EQ (runRenderer ({ "--generate", signal.getFullPathName() }, Capture::standardError).exitCode, 0);

    const auto generated = readAudio (signal);
    ASSERT_TRUE (generated.has_value());
    EXPECT_EQ (generated->audio.getNumChannels(), 2);

    const auto processed = processInProcess (generated->audio, generated->sampleRate, {});
    EXPECT_GT (processed.widthIn, 80.0f);
    EXPECT_LT (processed.widthOut, 5.0f);
    EXPECT_GT (sideLevel (processed.audio), 0.04f); // the highs stay stereo
}

TEST_F (RendererTest, HelpGivesEveryOptionWithItsRangeAndDefault)
{
    const auto outcome = runRenderer ({ "--help" }, Capture::standardOutput);
    EXPECT_EQ (outcome.exitCode, 0);

    for (const auto* text : { "--freq HZ", "20 to 500 Hz (default 120)", "--slope", "12, 24 or 48 dB/oct (default 24)",
                              "--width", "0 to 200 % (default 100", "--listen", "--block", "1 to 65536 (default 512)",
                              "WAV", "AIFF", "no FLAC" })
        EXPECT_TRUE (outcome.text.contains (text)) << text;
}

struct BadInputCase
{
    const char* name;
    std::vector<const char*> arguments; // IN and OUT stand for the input and output paths
    const char* expectedError;
};

void PrintTo (const BadInputCase& testCase, std::ostream* stream) { *stream << testCase.name; }

// Inputs the bad cases use: a valid stereo file and a link to it, a mono file, a
// six-channel one, one that is not audio and a folder.
class BadInput : public RendererTest, public ::testing::WithParamInterface<BadInputCase>
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        writeAudio (file ("stereo.wav"), testMaterial (48000.0, 4800), 48000.0, 24);
        writeAudio (file ("mono.wav"), sumfloor::test::makeBuffer (1, 4800), 48000.0, 24);
        writeAudio (file ("six.wav"), sumfloor::test::makeBuffer (6, 4800), 48000.0, 24);
        ASSERT_TRUE (file ("noise.wav").replaceWithText ("this is not audio"));
        ASSERT_TRUE (file ("folder.wav").createDirectory());
        ASSERT_TRUE (file ("stereo.wav").createSymbolicLink (file ("link.wav"), false));
    }

    juce::StringArray resolve (const std::vector<const char*>& arguments) const
    {
        juce::StringArray resolved;

        for (const juce::String argument : arguments)
            resolved.add (argument.startsWith ("-") || argument.containsOnly ("0123456789.") ? argument
                                                                                           : file (argument).getFullPathName());

        return resolved;
    }
};

// Each bad input gets one line naming the problem on stderr, a non-zero exit, and
// leaves the folder as it was: no output file, no temporary file, input intact.
TEST_P (BadInput, FailsWithoutLeavingAnOutputFile)
{
    const auto& testCase = GetParam();
    const auto before = folderContents();

    const auto outcome = runRenderer (resolve (testCase.arguments), Capture::standardError);

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_TRUE (outcome.text.contains (testCase.expectedError)) << outcome.text;
    EXPECT_EQ (outcome.text.trimEnd().indexOfChar ('\n'), -1) << outcome.text;
    EXPECT_TRUE (folderContents() == before);
}

INSTANTIATE_TEST_SUITE_P (Renderer, BadInput, ::testing::Values (
    BadInputCase { "MissingInput", { "missing.wav", "out.wav" }, "no such file" },
    BadInputCase { "UnreadableInput", { "noise.wav", "out.wav" }, "not a WAV or AIFF file" },
    BadInputCase { "InputIsAFolder", { "folder.wav", "out.wav" }, "is a folder" },
    BadInputCase { "MonoInput", { "mono.wav", "out.wav" }, "1 channel: Sumfloor is stereo only" },
    BadInputCase { "SixChannelInput", { "six.wav", "out.wav" }, "6 channels: Sumfloor is stereo only" },
    BadInputCase { "FreqBelowRange", { "stereo.wav", "out.wav", "--freq", "19.9" }, "must be 20 to 500 Hz" },
    BadInputCase { "FreqAboveRange", { "stereo.wav", "out.wav", "--freq", "500.5" }, "must be 20 to 500 Hz" },
    BadInputCase { "FreqNotANumber", { "stereo.wav", "out.wav", "--freq", "nan" }, "--freq needs a number" },
    BadInputCase { "WidthBelowRange", { "stereo.wav", "out.wav", "--width", "-1" }, "must be 0 to 200 %" },
    BadInputCase { "WidthAboveRange", { "stereo.wav", "out.wav", "--width", "201" }, "must be 0 to 200 %" },
    BadInputCase { "SlopeNotAChoice", { "stereo.wav", "out.wav", "--slope", "36" }, "must be 12, 24 or 48" },
    BadInputCase { "BlockZero", { "stereo.wav", "out.wav", "--block", "0" }, "from 1 to 65536" },
    BadInputCase { "BlockAbsurd", { "stereo.wav", "out.wav", "--block", "100000000" }, "from 1 to 65536" },
    BadInputCase { "BlockFractional", { "stereo.wav", "out.wav", "--block", "2.5" }, "from 1 to 65536" },
    BadInputCase { "MissingValue", { "stereo.wav", "out.wav", "--freq" }, "--freq needs a value" },
    BadInputCase { "MissingOutput", { "stereo.wav" }, "needs an input and an output file" },
    BadInputCase { "OutputFolderMissing", { "stereo.wav", "nowhere/out.wav" }, "does not exist" },
    BadInputCase { "OutputIsAFolder", { "stereo.wav", "folder.wav" }, "is a folder" },
    BadInputCase { "OutputOfAnotherFormat", { "stereo.wav", "out.aiff" }, "must be a WAV file" },
    BadInputCase { "OutputIsTheInput", { "stereo.wav", "stereo.wav" }, "is the input file" },
    BadInputCase { "OutputIsTheInputSpelledOtherwise", { "stereo.wav", "link.wav" }, "is the input file" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
