// sumfloor-render on many files in one call: a folder of outputs, one report a
// file, a bad file that does not stop the others, processes that change nothing,
// and the readings as JSON.

#include "RendererFixture.h"

namespace
{
using namespace sumfloor::test;

// Three inputs of a batch, the second one bad in the way the case names.
struct BadFileCase
{
    const char* name;
    // Resolved against the test's folder by batchArguments, so a path with a subfolder such as
    // "other/first.wav" works too.
    const char* secondInput;
    // Looked for anywhere in the single error line, so it may be just a part of the message.
    const char* expectedError;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo (const BadFileCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class Batch : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_TRUE (file ("out").createDirectory());
        writeAudio (file ("first.wav"), testMaterial (48000.0, 9000), 48000.0, 32);
        writeAudio (file ("last.flac"), testMaterial (44100.0, 7000), 44100.0, 24);
        writeAudio (file ("mono.wav"), makeBuffer (1, 4800), 48000.0, 24);
        ASSERT_TRUE (file ("noise.wav").replaceWithText ("this is not audio"));
        ASSERT_TRUE (file ("other").createDirectory());
        // Shares its file name with first.wav, so under --out-dir both would be written to
        // out/first.wav.
        writeAudio (file ("other/first.wav"), testMaterial (48000.0, 5000), 48000.0, 16);
        // Already lies in the output folder, so as an input its output path would be its own path.
        writeAudio (file ("out/taken.wav"), testMaterial (48000.0, 5000), 48000.0, 16);
        ASSERT_TRUE (file ("out/taken.wav").loadFileAsData (takenBefore));
    }

    // The second input goes between two good ones, so a run has to carry on past it. The order
    // also fixes the numbers the tests expect: first.wav is [1/3], the second input [2/3] and
    // last.flac [3/3].
    juce::StringArray batchArguments (const juce::String& secondInput, const juce::StringArray& options) const
    {
        juce::StringArray arguments { file ("first.wav").getFullPathName(), folder.getChildFile (secondInput).getFullPathName(),
                                      file ("last.flac").getFullPathName(), "--out-dir", file ("out").getFullPathName() };
        arguments.addArray (options);
        return arguments;
    }

    // Folders and hidden files are listed too, so a leftover partial file would show up in the
    // comparison. The names are sorted because directory iteration promises no order.
    juce::StringArray outputNames() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (file ("out"), false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    juce::MemoryBlock takenBefore; // an input that sits in the output folder
};

class BatchWithABadFile : public Batch, public ::testing::WithParamInterface<BadFileCase> {};

// The two good files are rendered as they would be one at a time; the bad one
// is reported on a line of its own naming it, leaves no output, and makes the
// exit status non-zero.
TEST_P (BatchWithABadFile, RendersTheOthersAndReportsIt)
{
    const auto& testCase = GetParam();
    // With two jobs the third file may finish before the second, yet the report lines are expected
    // in the order of the inputs.
    const auto outcome = runRenderer (batchArguments (testCase.secondInput, { "--jobs", "2" }));

    EXPECT_EQ (outcome.exitCode, 1);

    // Without trimEnd the final newline would add an empty last line and the count would be one
    // too high.
    const auto errorLines = juce::StringArray::fromLines (outcome.err.trimEnd());
    ASSERT_EQ (errorLines.size(), 1) << outcome.err;
    EXPECT_TRUE (errorLines[0].startsWith ("sumfloor-render: [2/3] ")) << errorLines[0];
    EXPECT_TRUE (errorLines[0].contains (testCase.expectedError)) << errorLines[0];

    const auto reportLines = juce::StringArray::fromLines (outcome.out.trimEnd());
    ASSERT_EQ (reportLines.size(), 2) << outcome.out;
    EXPECT_TRUE (reportLines[0].startsWith ("[1/3] " + file ("first.wav").getFullPathName() + " -> "
                                            + file ("out/first.wav").getFullPathName() + ": low-band width: input "));
    EXPECT_TRUE (reportLines[1].startsWith ("[3/3] " + file ("last.flac").getFullPathName() + " -> "));

    // The list is the same for each case: two rendered files and taken.wav, which SetUp put there.
    EXPECT_EQ (outputNames(), (juce::StringArray { "first.wav", "last.flac", "taken.wav" }));

    // Rendering each file alone with default settings gives the reference. In the case of
    // other/first.wav this also shows that out/first.wav came from the first input, which has 9000
    // frames and not 5000.
    for (const auto* name : { "first.wav", "last.flac" })
    {
        const auto alone = file (juce::String ("alone-") + name);
        ASSERT_EQ (runRenderer ({ file (name).getFullPathName(), alone.getFullPathName() }).exitCode, 0);
        EXPECT_TRUE (file ("out").getChildFile (name).hasIdenticalContentTo (alone)) << name;
    }

    juce::MemoryBlock takenAfter;
    ASSERT_TRUE (file ("out/taken.wav").loadFileAsData (takenAfter));
    EXPECT_TRUE (takenAfter == takenBefore);
}

// For "out/taken.wav" the output would be out/taken.wav, the input itself; for "other/first.wav"
// it would be out/first.wav, which the first input has claimed. The lambda turns each name into
// the test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Renderer, BatchWithABadFile, ::testing::Values (
    BadFileCase { "Missing", "missing.wav", "missing.wav: no such file" },
    BadFileCase { "Mono", "mono.wav", "mono.wav has 1 channel: Sumfloor is stereo only" },
    BadFileCase { "Unreadable", "noise.wav", "noise.wav: not a WAV, AIFF, FLAC or Ogg Vorbis file" },
    BadFileCase { "OutputWouldOverwriteTheInput", "out/taken.wav", "is the input file" },
    BadFileCase { "OutputWouldOverwriteAnotherOutput", "other/first.wav", "would overwrite the output of" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// One process or four at once, each output (and each plot) is the same to the byte.
TEST_F (Batch, OutputsAreTheSameWhateverTheNumberOfJobs)
{
    juce::StringArray inputs;

    // Makes take0.wav with 6000 frames up to take5.flac with 11000, alternating between 32-bit WAV
    // and 24-bit FLAC.
    for (int i = 0; i < 6; ++i)
    {
        const auto input = file ("take" + juce::String (i) + (i % 2 == 0 ? ".wav" : ".flac"));
        writeAudio (input, testMaterial (48000.0, 6000 + 1000 * i), 48000.0, i % 2 == 0 ? 32 : 24);
        inputs.add (input.getFullPathName());
    }

    for (const auto* jobs : { "1", "4" })
    {
        ASSERT_TRUE (file (juce::String ("jobs") + jobs).createDirectory());
        auto arguments = inputs;
        // Some lengths are not multiples of the block size: 7000 frames are 23 blocks of 300 with
        // 100 left over.
        arguments.addArray ({ "--out-dir", file (juce::String ("jobs") + jobs).getFullPathName(), "--jobs", jobs,
                              "--plots", "--width", "140", "--block", "300" });
        const auto outcome = runRenderer (arguments);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    }

    int compared = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (file ("jobs1"), false))
    {
        const auto name = entry.getFile().getFileName();
        EXPECT_TRUE (entry.getFile().hasIdenticalContentTo (file ("jobs4").getChildFile (name))) << name;
        ++compared;
    }

    // Guards against a loop that passes because it found few files or none to compare.
    EXPECT_EQ (compared, 12); // six outputs and six plots
}

// Each --json line parses as an object with the file's paths, settings, frames,
// the same readings as the words give, and the status; a failed file's object
// holds its error. Nothing but the objects goes to standard output.
TEST_F (Batch, JsonHoldsWhatTheWordsSay)
{
    const auto options = juce::StringArray { "--freq", "90", "--slope", "48", "--width", "120.4", "--block", "256" };
    const auto words = runRenderer (batchArguments ("mono.wav", options));
    // The second run writes to the same paths without --overwrite, so the first run's outputs have
    // to go or they would be refused.
    ASSERT_TRUE (file ("out").deleteRecursively() && file ("out").createDirectory());

    auto jsonOptions = options;
    jsonOptions.add ("--json");
    const auto json = runRenderer (batchArguments ("mono.wav", jsonOptions));

    EXPECT_EQ (json.exitCode, 1);
    // Only standard output may change with --json; the error line for mono.wav stays the same.
    EXPECT_EQ (json.err, words.err);

    const auto wordLines = juce::StringArray::fromLines (words.out.trimEnd());
    const auto jsonLines = juce::StringArray::fromLines (json.out.trimEnd());
    ASSERT_EQ (wordLines.size(), 2) << words.out;
    // One more than the lines in words, since the failed file has an object here but no report
    // line there.
    ASSERT_EQ (jsonLines.size(), 3) << json.out;

    const juce::String inputs[] { file ("first.wav").getFullPathName(), file ("mono.wav").getFullPathName(), file ("last.flac").getFullPathName() };
    const juce::int64 frames[] { 9000, 4800, 7000 };

    for (int i = 0; i < 3; ++i)
    {
        juce::var object;
        ASSERT_TRUE (juce::JSON::parse (jsonLines[i], object).wasOk()) << jsonLines[i];
        ASSERT_TRUE (object.isObject()) << jsonLines[i];

        EXPECT_EQ (object["input"].toString(), inputs[i]);
        // Checked for the failed file as well, whose object still names the output it would have
        // had.
        EXPECT_EQ (object["output"].toString(), file ("out").getChildFile (juce::File (inputs[i]).getFileName()).getFullPathName());

        const auto settings = object["settings"];
        EXPECT_FLOAT_EQ ((float) settings["freq"], 90.0f);
        EXPECT_EQ ((int) settings["slope"], 48);
        EXPECT_FLOAT_EQ ((float) settings["width"], 120.0f); // the parameter's whole-percent steps
        EXPECT_FALSE ((bool) settings["listen"]);
        EXPECT_EQ ((int) settings["block"], 256);

        if (i == 1)
        {
            EXPECT_EQ (object["status"].toString(), "failed");
            EXPECT_TRUE (object["error"].toString().contains ("Sumfloor is stereo only"));
            // Reading a property that an object lacks gives a void var, so these two pass when the
            // keys are absent.
            EXPECT_TRUE (object["readings"].isVoid());
            EXPECT_TRUE (object["frames"].isVoid());
            continue;
        }

        EXPECT_EQ (object["status"].toString(), "ok");
        EXPECT_EQ ((juce::int64) object["frames"], frames[i]);
        EXPECT_EQ ((double) object["sampleRate"], i == 0 ? 48000.0 : 44100.0);
        EXPECT_FALSE (object.hasProperty ("error"));
        // The words skip the failed file, so the third JSON line (i = 2) pairs with the second
        // line of words.
        const auto& line = wordLines[i == 0 ? 0 : 1];
        const auto inWords = line.fromFirstOccurrenceOf ("low-band width: input ", false, false);
        // getFloatValue reads the number at the start of the text and ignores what follows. The
        // tolerance of 0.05 is the most that rounding to one decimal can move a value.
        EXPECT_NEAR ((float) object["readings"]["in"], inWords.getFloatValue(), 0.05f) << line;
        EXPECT_NEAR ((float) object["readings"]["out"], inWords.fromFirstOccurrenceOf ("output ", false, false).getFloatValue(), 0.05f) << line;
        // A missing reading and a missing phrase would both convert to 0 and agree above; this
        // rules that out.
        EXPECT_GT ((float) object["readings"]["in"], 10.0f);
    }
}

} // namespace
