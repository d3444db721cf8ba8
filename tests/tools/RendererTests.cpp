// sumfloor-render as its users meet it: the built program run as a subprocess on
// real files, its output compared with the processor run in this process.

#include "RendererFixture.h"

#include <FLAC/stream_encoder.h>

#include <cmath>
#include <memory>
#include <unistd.h>

namespace
{
using namespace sumfloor::test;

// One row of the Formats table. Rows fill the fields by position, so a change in field order must
// be carried into the table; an empty {} at the end leaves the settings at their own initial
// values.
struct RenderCase
{
    // Becomes the last part of the test's name through the lambda at the table, so it must be
    // unique there and made of characters that GoogleTest accepts in a name.
    const char* name;
    // Carries its leading dot, because it is appended directly to "in", "out" and "reference".
    const char* extension;
    int bits; // 32 is floating point
    double sampleRate;
    Settings settings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RenderCase. Without it a failure would show the row as raw bytes.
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
    // At 44100 Hz this is 44177 samples, which leaves 77 after the last whole block of 100; at
    // 48000 Hz it is 48077, which leaves 461 after 93 blocks of 512.
    const auto length = (int) testCase.sampleRate + 77; // ends in a partial block

    writeAudio (input, testMaterial (testCase.sampleRate, length), testCase.sampleRate, testCase.bits);
    // The expected output is computed from the file as read back, not from the generated material,
    // because writing at 16 or 24 bits has already rounded the samples and the renderer sees the
    // rounded ones.
    const auto source = readAudio (input);
    ASSERT_TRUE (source.has_value());

    // The option arguments come first and the two paths are then put in front of them. Inserting
    // at 0 and then at 1 gives input, output, options.
    auto arguments = argumentsFor (testCase.settings);
    arguments.insert (0, input.getFullPathName());
    arguments.insert (1, output.getFullPathName());
    const auto outcome = runRenderer (arguments);
    // Fatal, since a failed run leaves no output worth reading; the renderer's stderr is printed
    // as the reason.
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto expected = processInProcess (source->audio, testCase.sampleRate, testCase.settings);
    // The in-process result takes the same trip through a file as the renderer's, so rounding to
    // the bit depth affects both sides alike and an exact comparison is possible.
    writeAudio (reference, expected.audio, testCase.sampleRate, testCase.bits);
    const auto rendered = readAudio (output);
    const auto quantised = readAudio (reference);
    ASSERT_TRUE (rendered.has_value());
    ASSERT_TRUE (quantised.has_value());

    // The expected properties are those the reader reports for the input, so the test asks that
    // the renderer keeps them rather than repeating format names in the table.
    EXPECT_EQ (rendered->formatName, source->formatName);
    EXPECT_EQ (rendered->sampleRate, testCase.sampleRate);
    EXPECT_EQ (rendered->bitsPerSample, source->bitsPerSample);
    EXPECT_EQ (rendered->floatingPoint, source->floatingPoint);
    expectIdentical (rendered->audio, quantised->audio);

    // Floating point needs no rounding, so here the output must also equal the samples that never
    // went through a file. This would catch a change that writing and reading make to both files
    // alike, which the comparison above cannot see.
    if (testCase.bits == 32)
        expectIdentical (rendered->audio, expected.audio);
}

// The rows vary container, depth, rate and settings together instead of crossing them, which keeps
// the number of subprocess runs small. A std::nullopt leaves that setting without a value, and the
// rows with 1, 100, 333 and 1000 in last place use sizes that are not powers of two or are the
// smallest possible.
INSTANTIATE_TEST_SUITE_P (Formats, RenderMatchesProcessor, ::testing::Values (
    RenderCase { "FloatWavDefaults", ".wav", 32, 48000.0, {} },
    RenderCase { "FloatWavAllParameters", ".wav", 32, 44100.0, { 250.5f, 48, 150.0f, false, 100 } },
    RenderCase { "FloatWavListenOneSampleBlocks", ".wav", 32, 48000.0, { 40.0f, 12, std::nullopt, true, 1 } },
    RenderCase { "Pcm24WavMonoHighs", ".wav", 24, 96000.0, { std::nullopt, 24, 0.0f, false, 4096 } },
    RenderCase { "Pcm16AiffWide", ".aiff", 16, 44100.0, { 80.0f, 48, 200.0f, false, 333 } },
    RenderCase { "Pcm16Flac", ".flac", 16, 44100.0, { 60.0f, 12, 50.0f, false, 256 } },
    RenderCase { "Pcm24FlacListen", ".flac", 24, 96000.0, { 300.0f, 48, std::nullopt, true, 1000 } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A 24-bit FLAC renders, sample for sample, to what the same audio as a 24-bit
// WAV renders to, and stays a 24-bit FLAC.
TEST_F (RendererTest, Flac24RendersLikeTheSameAudioAsWav)
{
    // The extra 123 samples keep the length from being a whole number of 512-sample blocks: 48123
    // is 93 blocks and 507 samples.
    const auto material = testMaterial (48000.0, 48000 + 123);
    writeAudio (file ("in.wav"), material, 48000.0, 24);
    writeAudio (file ("in.flac"), material, 48000.0, 24);

    // Both runs get the same arguments apart from the extension, so a difference in the results
    // can come only from the container. A width of 150 moves away from the default of 100, so the
    // option has to take effect in both.
    for (const auto* extension : { ".wav", ".flac" })
    {
        const auto outcome = runRenderer ({ file (juce::String ("in") + extension).getFullPathName(),
                                            file (juce::String ("out") + extension).getFullPathName(), "--width", "150" });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    }

    const auto fromWav = readAudio (file ("out.wav"));
    const auto fromFlac = readAudio (file ("out.flac"));
    ASSERT_TRUE (fromWav.has_value());
    ASSERT_TRUE (fromFlac.has_value());
    // The FLAC's own properties are checked before its samples, because equal samples alone would
    // not show that the file kept its format and depth.
    EXPECT_EQ (fromFlac->formatName, "FLAC file");
    EXPECT_EQ (fromFlac->bitsPerSample, 24);
    EXPECT_EQ (fromFlac->sampleRate, 48000.0);
    expectIdentical (fromFlac->audio, fromWav->audio);
}

// Root mean square of the sample differences over two channels taken together. A constant
// difference of 0.01 in one channel and none in the other gives sqrt (0.0001 / 2), about 0.0071.
// The length comes from a, so b must be at least as long and both need two channels. An empty a
// gives 0 / 0, a NaN, which fails an EXPECT_LT.
float rmsOfDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            sum += juce::square ((double) a.getSample (channel, i) - b.getSample (channel, i));

    return (float) std::sqrt (sum / (2.0 * a.getNumSamples()));
}

// An Ogg Vorbis input is processed into an Ogg Vorbis output that decodes to the
// processor's output on the decoded input, within the codec's error, with its
// low band made mono.
TEST_F (RendererTest, OggInputIsProcessedAndItsOutputDecodes)
{
    writeAudio (file ("in.ogg"), testMaterial (44100.0, 88200), 44100.0, 16);
    // Vorbis is lossy, so the decoded input differs from the generated material. The expected
    // output has to start from the decoded samples, which are what the renderer processes.
    const auto source = readAudio (file ("in.ogg"));
    ASSERT_TRUE (source.has_value());

    const auto outcome = runRenderer ({ file ("in.ogg").getFullPathName(), file ("out.ogg").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto rendered = readAudio (file ("out.ogg"));
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (rendered->formatName, "Ogg-Vorbis file");
    EXPECT_EQ (rendered->sampleRate, 44100.0);
    ASSERT_EQ (rendered->audio.getNumChannels(), 2);
    // Fatal, together with the channel check above, because rmsOfDifference indexes both buffers
    // by the length of the first.
    ASSERT_EQ (rendered->audio.getNumSamples(), source->audio.getNumSamples());

    const auto expected = processInProcess (source->audio, 44100.0, {});
    // Encoding the output adds an error of its own, so the comparison is a bound on the RMS
    // difference rather than equality.
    EXPECT_LT (rmsOfDifference (rendered->audio, expected.audio), 0.01f);
    // Shows that the input's low band was wide to begin with; without this the check on the output
    // below could pass on material that was already mono.
    EXPECT_GT (expected.widthIn, 50.0f);
    // The processor serves as a meter here: the rendered file is run through it again and its
    // input reading tells how wide the file's low band is.
    EXPECT_LT (processInProcess (rendered->audio, 44100.0, {}).widthIn, 5.0f);
}

// One row of the --format table, filled by position like RenderCase. The input's extension and
// depth go in; the format name and depth that the reader should report come out.
struct FormatCase
{
    const char* name;
    const char* inputExtension;
    int inputBits;
    // Has no dot, unlike inputExtension, because the same text is the value of --format and the
    // ending added to "out." and "reference.".
    const char* format;
    const char* expectedFormatName;
    // Differs from inputBits where the chosen format lacks that depth: 32 becomes 24 and 8 becomes
    // 16 for FLAC in the table below.
    int expectedBits;
};

void PrintTo (const FormatCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class FormatOption : public RendererTest, public ::testing::WithParamInterface<FormatCase> {};

// --format writes the chosen format at the input's bit depth if it has it, else
// at the nearest it has, with the same samples as the input's own format would
// hold at that depth.
TEST_P (FormatOption, WritesTheChosenFormatAtTheNearestBitDepth)
{
    const auto& testCase = GetParam();
    const auto input = file (juce::String ("in") + testCase.inputExtension);
    const auto output = file (juce::String ("out.") + testCase.format);
    writeAudio (input, testMaterial (48000.0, 24000), 48000.0, testCase.inputBits);
    // Reading the input back matters most for the 8-bit row, where the rounding is coarsest: the
    // reference must be processed from those rounded samples.
    const auto source = readAudio (input);
    ASSERT_TRUE (source.has_value());

    const auto outcome = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--format", testCase.format });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto rendered = readAudio (output);
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (rendered->formatName, testCase.expectedFormatName);
    EXPECT_EQ (rendered->bitsPerSample, testCase.expectedBits);

    // The reference is written straight to the chosen format at the expected depth. A renderer
    // that first rounded to the input's depth and then converted would differ from it.
    const auto reference = file (juce::String ("reference.") + testCase.format);
    writeAudio (reference, processInProcess (source->audio, 48000.0, {}).audio, 48000.0, testCase.expectedBits);
    expectIdentical (rendered->audio, readAudio (reference)->audio);
}

// Two rows keep the input's depth while changing the container, and two force a change of depth,
// one down from 32 bits and one up from 8.
INSTANTIATE_TEST_SUITE_P (Renderer, FormatOption, ::testing::Values (
    FormatCase { "FloatWavToFlac", ".wav", 32, "flac", "FLAC file", 24 },
    FormatCase { "Pcm16AiffToWav", ".aiff", 16, "wav", "WAV file", 16 },
    FormatCase { "Pcm24FlacToAiff", ".flac", 24, "aiff", "AIFF file", 24 },
    FormatCase { "Pcm8WavToFlac", ".wav", 8, "flac", "FLAC file", 16 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// After "--" every argument is a file, one named like an option too; before
// it, options may stand anywhere.
TEST_F (RendererTest, DoubleDashEndsTheOptions)
{
    writeAudio (file ("take.wav"), testMaterial (48000.0, 4800), 48000.0, 24);
    // The copy has no audio extension, so the run can succeed only if the renderer recognises the
    // input by something other than its name.
    ASSERT_TRUE (file ("take.wav").copyFileTo (file ("--json")));
    // The quotes keep a space in the folder's path from splitting the argument of cd in the shell
    // command.
    const auto quoted = "'" + folder.getFullPathName() + "'";
    // The file names must be relative for this test: a full path starts with a slash and could not
    // be mistaken for an option. That is why the command first changes to the folder.
    const auto outcome = runRenderer ({ "--width", "50", "--", "--json", "--plot.wav" }, "cd " + quoted);

    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    // The plain text report shows that "--json" was taken as a file name and did not switch the
    // output to JSON.
    EXPECT_TRUE (outcome.out.startsWith ("Low-band width: ")) << outcome.out;
    const auto rendered = readAudio (file ("--plot.wav"));
    ASSERT_TRUE (rendered.has_value());
    // The reference uses a width of 50, so the comparison also proves that the option standing
    // before "--" was applied.
    Settings narrower;
    narrower.width = 50.0f;
    writeAudio (file ("reference.wav"), processInProcess (readAudio (file ("take.wav"))->audio, 48000.0, narrower).audio, 48000.0, 24);
    expectIdentical (rendered->audio, readAudio (file ("reference.wav"))->audio);
}

// The rates at the edge of what each format holds are written: the limits that
// the refusals name are those of the libraries on this machine.
TEST_F (RendererTest, EachFormatIsWrittenUpToTheLimitItsRefusalNames)
{
    // These are the accepted neighbours of rates that BadInput has refused: 1 Hz for AIFF, 700000
    // and 192001 for FLAC, 200001 for Ogg Vorbis. 65540 is the first whole ten above 65535, the
    // point from which FLAC takes only tens of hertz.
    const struct { int rate; const char* format; } edges[] = { { 2, "aiff" }, { 655350, "flac" }, { 65540, "flac" }, { 200000, "ogg" } };

    for (const auto& edge : edges)
    {
        // Names the rate and format in a failure message, since the loop runs through the same
        // assertions for each edge.
        SCOPED_TRACE (juce::String (edge.rate) + " Hz " + edge.format);
        const auto input = file ("at" + juce::String (edge.rate) + ".wav"), output = file (juce::String ("out.") + edge.format);
        writeAudio (input, testMaterial ((double) edge.rate, 4800), (double) edge.rate, 16);
        // Two of the edges are FLAC and share the name out.flac, so without --overwrite the second
        // of them would be refused because the file exists.
        const auto outcome = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--format", edge.format, "--overwrite" });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
        const auto rendered = readAudio (output);
        ASSERT_TRUE (rendered.has_value());
        EXPECT_EQ (rendered->sampleRate, (double) edge.rate);
    }
}

// A FLAC file of the given depth, which the framework's writer does not write,
// made with libFLAC itself (outside the streamable subset, as 32 bits are).
void writeFlacOfDepth (const juce::File& target, const juce::AudioBuffer<float>& audio, int bits)
{
    // The assertions below return from this function early when they fail; the smart pointer then
    // still deletes the encoder. Such a return leaves only this function, not the calling test,
    // which goes on to its own check of the file.
    const std::unique_ptr<FLAC__StreamEncoder, decltype (&FLAC__stream_encoder_delete)> encoder { FLAC__stream_encoder_new(),
                                                                                                  &FLAC__stream_encoder_delete };
    ASSERT_NE (encoder, nullptr);
    // The settings have to be made before the encoder is initialised, because libFLAC rejects
    // changes to them afterwards.
    FLAC__stream_encoder_set_channels (encoder.get(), 2);
    FLAC__stream_encoder_set_bits_per_sample (encoder.get(), (unsigned) bits);
    FLAC__stream_encoder_set_sample_rate (encoder.get(), 48000);
    FLAC__stream_encoder_set_streamable_subset (encoder.get(), false);
    ASSERT_EQ (FLAC__stream_encoder_init_file (encoder.get(), target.getFullPathName().toRawUTF8(), nullptr, nullptr),
               FLAC__STREAM_ENCODER_INIT_STATUS_OK);

    // The largest positive integer of the depth: 127 for 8 bits, 2047 for 12, 2147483647 for 32.
    // It is a double because a float cannot hold the 32-bit value exactly and would round it up
    // past the range of a 32-bit integer.
    const auto fullScale = std::ldexp (1.0, bits - 1) - 1.0;
    std::vector<FLAC__int32> interleaved;

    // Samples run on the outside and channels on the inside, which gives the left, right, left,
    // right order that the interleaved call expects. At 8 bits a sample of 0.5 becomes 63.5 and is
    // rounded to 64.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            interleaved.push_back ((FLAC__int32) std::lround (audio.getSample (channel, i) * fullScale));

    // The count is in samples per channel, half the size of the vector.
    ASSERT_TRUE (FLAC__stream_encoder_process_interleaved (encoder.get(), interleaved.data(), (unsigned) audio.getNumSamples()));
    // Finishing writes out what the encoder still buffers and completes the file's header, so it
    // must succeed before the file is read.
    ASSERT_TRUE (FLAC__stream_encoder_finish (encoder.get()));
}

// A depth that FLAC can store, paired with the depth the renderer is expected to write for it.
struct FlacDepthCase
{
    int inputBits;
    int writtenBits;
};

void PrintTo (const FlacDepthCase& testCase, std::ostream* stream) { *stream << testCase.inputBits << " bits"; }

class FlacDepth : public RendererTest, public ::testing::WithParamInterface<FlacDepthCase> {};

// A FLAC input of a depth that FLAC is not written at comes out as FLAC at the
// nearest depth it is written at, with the processor's samples.
TEST_P (FlacDepth, IsWrittenAtTheNearestDepthFlacHas)
{
    const auto& testCase = GetParam();
    writeFlacOfDepth (file ("in.flac"), testMaterial (48000.0, 4800), testCase.inputBits);
    const auto source = readAudio (file ("in.flac"));
    ASSERT_TRUE (source.has_value());
    // Makes sure that the file really has the unusual depth as the reader sees it; otherwise the
    // test could pass on an ordinary file.
    ASSERT_EQ (source->bitsPerSample, testCase.inputBits);

    const auto outcome = runRenderer ({ file ("in.flac").getFullPathName(), file ("out.flac").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto rendered = readAudio (file ("out.flac"));
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (rendered->bitsPerSample, testCase.writtenBits);
    // Processing starts from the samples at the input's depth, and they are rounded once, to the
    // written depth, by the same writer as in the other tests.
    writeAudio (file ("reference.flac"), processInProcess (source->audio, 48000.0, {}).audio, 48000.0, testCase.writtenBits);
    expectIdentical (rendered->audio, readAudio (file ("reference.flac"))->audio);
}

// Covers depths below and above those written: 8 and 12 go up to 16, and 32 goes down to 24. The
// depth of the input alone names the test, so it must not occur twice.
INSTANTIATE_TEST_SUITE_P (Renderer, FlacDepth, ::testing::Values (FlacDepthCase { 8, 16 }, FlacDepthCase { 12, 16 }, FlacDepthCase { 32, 24 }),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.inputBits) + "Bits"; });

// The libraries a program asks the dynamic loader for, as readelf lists them.
juce::StringArray neededLibraries (const juce::String& program)
{
    juce::ChildProcess readelf;

    // The arguments are passed as separate strings, so a space in the program's path does no harm.
    // If readelf cannot be started the list is empty, a result the caller has to tell apart from a
    // program that needs no libraries.
    if (! readelf.start (juce::StringArray { "readelf", "--dynamic", program }))
        return {};

    juce::StringArray needed;

    // Takes the text between the square brackets: a line with "(NEEDED)" and "Shared library:
    // [libogg.so]" gives "libogg.so". Such entries are the program's direct dependencies, not
    // those of the libraries it loads.
    for (const auto& line : juce::StringArray::fromLines (readelf.readAllProcessOutput()))
        if (line.contains ("(NEEDED)"))
            needed.add (line.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));

    return needed;
}

// Only the renderer links the codec libraries; the plug-in links none of them.
TEST (CodecLibraries, TheRendererLinksThemAndThePlugInDoesNot)
{
    const auto renderer = neededLibraries (SUMFLOOR_RENDER_PATH);
    const auto plugin = neededLibraries (SUMFLOOR_PLUGIN_BINARY_PATH);
    // An empty list would satisfy the checks that the plug-in lacks each library, so a readelf
    // that failed to run must stop the test here.
    ASSERT_FALSE (plugin.isEmpty());

    for (const auto* library : { "libFLAC.so", "libvorbis.so", "libvorbisenc.so", "libvorbisfile.so", "libogg.so" })
    {
        // Compares by prefix, so a version number after ".so" does not matter. The ".so" in the
        // prefix does: without it "libvorbis" would also match libvorbisenc and libvorbisfile.
        const auto linked = [library] (const juce::StringArray& needed)
        {
            for (const auto& name : needed)
                if (name.startsWith (library))
                    return true;

            return false;
        };

        EXPECT_TRUE (linked (renderer)) << library;
        EXPECT_FALSE (linked (plugin)) << library;
    }
}

// The printed readings are the processor's own after the last block.
TEST_F (RendererTest, ReportsTheProcessorsWidthReadings)
{
    const auto input = file ("in.wav");
    writeAudio (input, testMaterial (48000.0, 48000), 48000.0, 32);
    const auto source = readAudio (input);
    ASSERT_TRUE (source.has_value());

    const auto outcome = runRenderer ({ input.getFullPathName(), file ("out.wav").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0);

    const auto expected = processInProcess (source->audio, 48000.0, {});
    // Cuts the report just after the first "input" and reads the number there; the next lines
    // search the rest for "output". The parsing therefore relies on the input reading being
    // printed first.
    const auto reported = outcome.out.fromFirstOccurrenceOf ("input", false, false);
    // A tolerance of 0.05 is half a step of the first decimal, enough for rounding to that place:
    // 63.27 shown as 63.3 is 0.03 off.
    EXPECT_NEAR (reported.getFloatValue(), expected.widthIn, 0.05f) << outcome.out;
    EXPECT_NEAR (reported.fromFirstOccurrenceOf ("output", false, false).getFloatValue(), expected.widthOut, 0.05f) << outcome.out;
    // Keeps the two readings far apart, so that a report with them swapped could not pass within
    // the tolerance.
    EXPECT_GT (expected.widthIn, expected.widthOut + 50.0f);
}

// Root mean square of half the difference between left and right. Equal channels give 0, and a
// constant 0.1 on the left with -0.1 on the right gives 0.1. The buffer needs two channels and at
// least one sample.
float sideLevel (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;

    for (int i = 0; i < audio.getNumSamples(); ++i)
        sum += juce::square (0.5 * (audio.getSample (0, i) - audio.getSample (1, i)));

    return (float) std::sqrt (sum / audio.getNumSamples());
}

// The demo's test signal is stereo, its low band mono for 1.5 s and then wide,
// which the defaults narrow.
TEST_F (RendererTest, GeneratedTestSignalHasAWideLowBand)
{
    const auto signal = file ("demo.wav");
    ASSERT_EQ (runRenderer ({ "--generate", signal.getFullPathName() }).exitCode, 0);

    const auto generated = readAudio (signal);
    ASSERT_TRUE (generated.has_value());
    EXPECT_EQ (generated->audio.getNumChannels(), 2);

    // Works on a copy, because the whole signal is needed again below. The last argument of
    // setSize keeps the samples, so the copy becomes the first 1.4 s and ends 0.1 s before the low
    // band widens.
    auto opening = generated->audio;
    opening.setSize (2, (int) (1.4 * generated->sampleRate), true);
    EXPECT_LT (processInProcess (opening, generated->sampleRate, {}).widthIn, 5.0f);

    const auto processed = processInProcess (generated->audio, generated->sampleRate, {});
    // The reading is taken at the end of the signal, where the low band is wide, so the mono
    // opening does not pull it down.
    EXPECT_GT (processed.widthIn, 80.0f);
    EXPECT_LT (processed.widthOut, 5.0f);
    EXPECT_GT (sideLevel (processed.audio), 0.04f); // the highs stay stereo
}

TEST_F (RendererTest, HelpGivesEveryOptionWithItsRangeAndDefault)
{
    const auto outcome = runRenderer ({ "--help" });
    EXPECT_EQ (outcome.exitCode, 0);

    // Looks for fragments, so the help may change its layout and order freely. The width text
    // stops before the closing bracket, which leaves room for a unit after the default. The ranges
    // are the ones whose outer neighbours BadInput tests, such as 19.9 and 500.5 for --freq.
    for (const auto* text : { "--freq HZ", "20 to 500 Hz (default 120)", "--slope", "12, 24 or 48 dB/oct (default 24)",
                              "--width", "0 to 200 % (default 100", "--listen", "--block", "1 to 65536 (default 512)",
                              "--format F", "wav, aiff, flac or ogg", "--out-dir DIR", "--jobs N", "1 to 256",
                              "--plot FILE", "--plots", "--json", "WAV, AIFF, FLAC and Ogg Vorbis" })
        EXPECT_TRUE (outcome.out.contains (text)) << text;
}

// One refused command line and the part of the message that must appear for it.
struct BadInputCase
{
    const char* name;
    std::vector<const char*> arguments; // IN and OUT stand for the input and output paths
    // Searched for within stderr, so a row can give just the words that tell its problem from the
    // others, without the path in front.
    const char* expectedError;
};

void PrintTo (const BadInputCase& testCase, std::ostream* stream) { *stream << testCase.name; }

// Inputs the bad cases use: a valid stereo file, a link and a hard link to it and
// a link to its folder, a mono file, a six-channel one, one that is not audio, a
// folder, two WAVs whose headers claim what no writer holds, an AIFF whose
// sample size no reader reads and one without its sound chunk.
class BadInput : public RendererTest, public ::testing::WithParamInterface<BadInputCase>
{
protected:
    // Builds the whole set of files for each case, though a case uses few of them. The files are
    // there before the test takes its picture of the folder, so a change to one of them would
    // show.
    void SetUp() override
    {
        RendererTest::SetUp();
        writeAudio (file ("stereo.wav"), testMaterial (48000.0, 4800), 48000.0, 24);
        writeAudio (file ("mono.wav"), sumfloor::test::makeBuffer (1, 4800), 48000.0, 24);
        writeAudio (file ("six.wav"), sumfloor::test::makeBuffer (6, 4800), 48000.0, 24);
        ASSERT_TRUE (file ("noise.wav").replaceWithText ("this is not audio"));
        ASSERT_TRUE (file ("noise.png").replaceWithText ("this is not a plot"));
        // The name ends in .wav so that an extension check cannot be what refuses it; it also
        // serves as an existing folder for --out-dir.
        ASSERT_TRUE (file ("folder.wav").createDirectory());
        ASSERT_TRUE (file ("stereo.wav").createSymbolicLink (file ("link.wav"), false));
        // A link inside the folder that points back to it, so "here/stereo.wav" is another path to
        // stereo.wav.
        ASSERT_TRUE (folder.createSymbolicLink (file ("here"), false));
        // A hard link is a second name for the same file, with no link to follow. Comparing
        // resolved paths would not reveal it; the identity of the file has to be compared.
        ASSERT_EQ (::link (file ("stereo.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);

        // A rate no writer holds, and a WAV header that claims 255 channels.
        writeAudio (file ("fast.wav"), testMaterial (48000.0, 480), 48000.0, 16);
        // In a WAV "fmt " chunk the sample rate is the four bytes at offset 4, low byte first.
        // 0x7fffffff is 2147483647, the number the expected message repeats.
        patchFile (file ("fast.wav"), chunkData (file ("fast.wav"), "fmt ") + 4, littleEndian (0x7fffffff, 4));
        writeAudio (file ("wide.wav"), testMaterial (48000.0, 480), 48000.0, 24);
        // The channel count is the two bytes at offset 2 of the same chunk. The audio data stays
        // as it was, so only the header's claim is wrong.
        patchFile (file ("wide.wav"), chunkData (file ("wide.wav"), "fmt ") + 2, littleEndian (255, 2));
        writeAudio (file ("deep.aiff"), testMaterial (48000.0, 480), 48000.0, 16);
        // The sample size sits at offset 6 of the COMM chunk, after two bytes of channels and four
        // of frame count, high byte first. 0xfdef is 65007, or -529 when signed.
        patchFile (file ("deep.aiff"), chunkData (file ("deep.aiff"), "COMM") + 6, { 0xfd, 0xef }); // the reader takes it as a signed 16-bit number
        writeAudio (file ("mute.aiff"), testMaterial (48000.0, 480), 48000.0, 16);
        // Eight bytes before the chunk's data is its four-letter name, followed by a four-byte
        // size. Changing the first letter makes it "WSND", while the COMM chunk goes on claiming
        // 480 frames.
        patchFile (file ("mute.aiff"), chunkData (file ("mute.aiff"), "SSND") - 8, { 'W' }); // the sound chunk renamed
        writeAudio (file ("notes.aiff"), testMaterial (48000.0, 480), 48000.0, 16);
        // A COMT chunk begins with a two-byte count, and here that count is its entire content.
        // The explicit length of 2 leaves out the string's terminator.
        appendChunk (file ("notes.aiff"), "COMT", juce::MemoryBlock ("\xff\xff", 2)); // 65535 notes, none of them there

        // Rates that some output formats cannot hold.
        for (const auto rate : { 1, 192001, 200001, 700000 })
            writeAudio (file ("at" + juce::String (rate) + ".wav"), testMaterial ((double) rate, 480), (double) rate, 16);
    }

    // Turns a row's short names into full paths in the test's folder and passes the rest through.
    // { "stereo.wav", "out.wav", "--freq", "19.9" } becomes two full paths followed by "--freq"
    // and "19.9". The leading dash also keeps the value "-1" as it is. A new row whose option
    // value is a word needs a rule here, as --format has.
    juce::StringArray resolve (const std::vector<const char*>& arguments) const
    {
        juce::StringArray resolved;

        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const juce::String argument = arguments[i];
            // The test for i > 0 comes first because i is unsigned and i - 1 would wrap round at
            // the first argument. Without this rule "mp3" or "flac" would be turned into a path.
            const auto isFormatName = i > 0 && juce::String (arguments[i - 1]) == "--format";
            resolved.add (argument.startsWith ("-") || argument.containsOnly ("0123456789.") || isFormatName
                              ? argument
                              : file (argument).getFullPathName());
        }

        return resolved;
    }
};

// Each bad input gets one line naming the problem on stderr, a non-zero exit, and
// leaves the folder as it was: no output file, no temporary file, input intact.
TEST_P (BadInput, FailsWithoutLeavingAnOutputFile)
{
    const auto& testCase = GetParam();
    // Taken after SetUp has made the files and before the renderer starts, so a difference
    // afterwards comes from the run.
    const auto before = folderContents();

    const auto outcome = runRenderer (resolve (testCase.arguments));

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_TRUE (outcome.err.contains (testCase.expectedError)) << outcome.err;
    // The trim removes the newline that ends the message, so one that remains means a second line.
    // An empty stderr would pass this line, but not the search for the expected text above.
    EXPECT_EQ (outcome.err.trimEnd().indexOfChar ('\n'), -1) << outcome.err;
    EXPECT_TRUE (outcome.out.isEmpty()) << outcome.out;
    EXPECT_TRUE (folderContents() == before);
}

// Several rows whose output is the input under another name add --overwrite, so the refusal must
// come from recognising the file and not from its existence. The rows without it expect "is the
// input file" although the file exists, which fixes which message wins. The rate rows read a WAV
// and choose the format with --format, because the limits belong to the output; their messages
// also name a format that would work.
INSTANTIATE_TEST_SUITE_P (Renderer, BadInput, ::testing::Values (
    BadInputCase { "MissingInput", { "missing.wav", "out.wav" }, "no such file" },
    BadInputCase { "UnreadableInput", { "noise.wav", "out.wav" }, "not a WAV, AIFF, FLAC or Ogg Vorbis file" },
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
    BadInputCase { "OutputIsTheInputSpelledOtherwise", { "stereo.wav", "link.wav" }, "is the input file" },
    BadInputCase { "OutputThroughALinkedFolder", { "stereo.wav", "here/stereo.wav", "--overwrite" }, "is the input file" },
    BadInputCase { "OutputIsAHardLinkOfTheInput", { "stereo.wav", "hard.wav", "--overwrite" }, "is the input file" },
    BadInputCase { "OutDirIsTheInputsFolderThroughALink", { "stereo.wav", "--out-dir", "here", "--overwrite" }, "is the input file" },
    BadInputCase { "ExistingOutput", { "stereo.wav", "mono.wav" }, "mono.wav: the file exists (--overwrite replaces it)" },
    BadInputCase { "ExistingPlot", { "stereo.wav", "out.wav", "--plot", "noise.png" }, "noise.png: the file exists (--overwrite replaces it)" },
    BadInputCase { "SampleRateNoWriterHolds", { "fast.wav", "out.wav" }, "has a sample rate of 2147483647 Hz: it must be 1 Hz to 768 kHz" },
    BadInputCase { "WavHeaderClaims255Channels", { "wide.wav", "out.wav" }, "255 channels: Sumfloor is stereo only" },
    BadInputCase { "AiffCommentChunkClaims65535NotesInTwoBytes", { "notes.aiff", "out.aiff" }, "its comment chunk claims 65535 notes, more than its 2 bytes hold" },
    BadInputCase { "AiffWithoutASoundChunk", { "mute.aiff", "out.aiff" }, "its header claims 480 frames, and it has no sound data chunk" },
    BadInputCase { "AiffHeaderClaimsASampleSizeNoReaderReads", { "deep.aiff", "out.aiff" }, "-bit samples: AIFF file is read at 8, 16, 24 or 32 bits" },
    BadInputCase { "AiffAtOneHertz", { "at1.wav", "out.aiff", "--format", "aiff" }, "out.aiff: AIFF is written at 2 Hz or more, not 1 Hz; use --format wav" },
    BadInputCase { "FlacAbove655350Hertz", { "at700000.wav", "out.flac", "--format", "flac" }, "out.flac: FLAC stores at most 655,350 Hz, not 700,000 Hz; use --format wav" },
    BadInputCase { "FlacAbove65535HertzNotInTens", { "at192001.wav", "out.flac", "--format", "flac" },
                   "out.flac: FLAC stores rates above 65,535 Hz in whole tens of hertz only, not 192,001 Hz; use --format wav" },
    BadInputCase { "OggAbove200000Hertz", { "at200001.wav", "out.ogg", "--format", "ogg" }, "out.ogg: Ogg Vorbis stores at most 200,000 Hz, not 200,001 Hz; use --format wav" },
    BadInputCase { "UnknownFormat", { "stereo.wav", "out.mp3", "--format", "mp3" }, "unknown format 'mp3': must be wav, aiff, flac or ogg" },
    BadInputCase { "ExtensionDisagreesWithFormat", { "stereo.wav", "out.wav", "--format", "flac" }, "must be a FLAC file (.flac)" },
    BadInputCase { "FormatMissing", { "stereo.wav", "out.wav", "--format" }, "--format needs a value" },
    BadInputCase { "PlotInAMissingFolder", { "stereo.wav", "out.wav", "--plot", "nowhere/plot.png" }, "does not exist" },
    BadInputCase { "PlotNotPng", { "stereo.wav", "out.wav", "--plot", "plot.jpg" }, "must end in .png" },
    BadInputCase { "PlotOfOneFileWithOutDir", { "stereo.wav", "--plot", "plot.png", "--out-dir", "folder.wav" },
                   "--plot FILE is for one input; with --out-dir, --plots writes a plot beside each output" },
    BadInputCase { "PlotsWithoutOutDir", { "stereo.wav", "out.wav", "--plots" }, "--plots is for --out-dir; for one input, --plot FILE writes its plot" },
    BadInputCase { "JobsZero", { "stereo.wav", "out.wav", "--jobs", "0" }, "--jobs 0 is out of range: must be a whole number from 1 to 256" },
    BadInputCase { "JobsFractional", { "stereo.wav", "out.wav", "--jobs", "1.5" }, "from 1 to 256" },
    BadInputCase { "SeveralInputsWithoutOutDir", { "stereo.wav", "stereo.wav", "out.wav" }, "several input files need --out-dir" },
    BadInputCase { "OutDirMissing", { "stereo.wav", "--out-dir", "nowhere" }, "does not exist" },
    BadInputCase { "OutDirWithoutInputs", { "--out-dir", "folder.wav" }, "needs at least one input file" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
