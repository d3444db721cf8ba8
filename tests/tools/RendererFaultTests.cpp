// sumfloor-render against hostile files and a failing system: a decoder that
// crashes, a disk that fills up, headers that lie, signals, leftovers of dead
// runs, existing outputs and samples that clip.

#include "RendererFixture.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using namespace sumfloor::test;

juce::StringArray lines (const juce::String& text)
{
    return juce::StringArray::fromLines (text.trimEnd());
}

// The Ogg page checksum: CRC-32 with the polynomial 0x04c11db7, unreflected,
// over the page with its checksum field zeroed.
juce::uint32 oggChecksum (const juce::uint8* page, size_t size)
{
    juce::uint32 crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= (juce::uint32) page[i] << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    return crc;
}

// Damages one byte of the Vorbis setup header in the renderer's Ogg encoding of
// its own test signal, and mends the page's checksum so that the damage reaches
// the decoder: libvorbis then divides by zero while decoding. The byte and its
// value were found by mutating that file; the original byte is checked so that
// another encoder's output fails here rather than passing unseen.
void writeOggThatCrashesTheDecoder (const juce::File& target)
{
    const auto signal = target.getSiblingFile ("signal.wav");
    ASSERT_EQ (runRenderer ({ "--generate", signal.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRenderer ({ signal.getFullPathName(), target.getFullPathName(), "--format", "ogg" }).exitCode, 0);
    ASSERT_TRUE (signal.deleteFile());

    juce::MemoryBlock data;
    ASSERT_TRUE (target.loadFileAsData (data));
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    const std::string_view text (static_cast<const char*> (data.getData()), data.getSize());
    const auto setup = text.find ("\x05vorbis");
    ASSERT_NE (setup, std::string_view::npos);
    constexpr size_t damagedByte = 1779;
    ASSERT_EQ (bytes[setup + damagedByte], 85);
    bytes[setup + damagedByte] = 1;

    for (size_t page = 0; page + 27 < data.getSize();)
    {
        const auto segments = bytes[page + 26];
        auto size = (size_t) 27 + segments;

        for (int s = 0; s < segments; ++s)
            size += bytes[page + 27 + (size_t) s];

        if (page <= setup + damagedByte && setup + damagedByte < page + size)
        {
            std::fill (bytes + page + 22, bytes + page + 26, (juce::uint8) 0);
            const auto crc = littleEndian (oggChecksum (bytes + page, size), 4);
            std::copy (crc.begin(), crc.end(), bytes + page + 22);
        }

        page += size;
    }

    ASSERT_TRUE (target.replaceWithData (data.getData(), data.getSize()));
}

// A file that crashes the decoder, in a batch of five run two at a time, fails
// alone: its line names the signal (or, in a sanitized build, the sanitizer's
// exit), every other file is rendered, and nothing else is left in the folder.
TEST_F (RendererTest, ADecoderThatCrashesCostsOnlyItsFile)
{
    ASSERT_TRUE (file ("out").createDirectory());
    writeOggThatCrashesTheDecoder (file ("damaged.ogg"));
    juce::StringArray arguments;

    for (int i = 0; i < 5; ++i)
    {
        const auto input = i == 2 ? file ("damaged.ogg") : file ("take" + juce::String (i) + ".wav");

        if (i != 2)
            writeAudio (input, testMaterial (48000.0, 4800), 48000.0, 24);

        arguments.add (input.getFullPathName());
    }

    arguments.addArray ({ "--out-dir", file ("out").getFullPathName(), "--jobs", "2" });
    const auto outcome = runRenderer (arguments);

    EXPECT_EQ (outcome.exitCode, 1);
    juce::StringArray errors; // the renderer's own lines, without a sanitizer's report

    for (const auto& line : lines (outcome.err))
        if (line.startsWith ("sumfloor-render: "))
            errors.add (line);

    ASSERT_EQ (errors.size(), 1) << outcome.err;
    EXPECT_TRUE (errors[0].startsWith ("sumfloor-render: [3/5] rendering " + file ("damaged.ogg").getFullPathName() + " failed: its process "))
        << errors[0];
    EXPECT_TRUE (errors[0].endsWith ("was killed by SIGFPE (Floating point exception)") || errors[0].contains ("ended with status"))
        << errors[0];
    EXPECT_EQ (lines (outcome.out).size(), 4) << outcome.out;

    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (file ("out"), false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray { "take0.wav", "take1.wav", "take3.wav", "take4.wav" }));
}

// Mounted as a 64 KiB tmpfs where this process may mount (as root), so that the
// disk really fills up; elsewhere the renderer runs under a file size limit of
// 64 KiB, where writes fail the same way with another reason.
class SmallDisk : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_TRUE (disk().createDirectory());
        mounted = ::geteuid() == 0 && ::mount ("tmpfs", disk().getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0;
        writeAudio (file ("long.wav"), testMaterial (48000.0, 48000), 48000.0, 24);
    }

    void TearDown() override
    {
        if (mounted)
            ::umount (disk().getFullPathName().toRawUTF8());

        RendererTest::TearDown();
    }

    juce::File disk() const { return file ("disk"); }
    juce::String limit() const { return mounted ? juce::String() : "ulimit -f 128"; } // in 512-byte blocks
    juce::String reason() const { return mounted ? "No space left on device" : "File too large"; }

    bool mounted = false;
};

// An output that does not fit fails with the system's reason, and leaves
// nothing on the disk: in each format the renderer writes without loss, and on
// a disk that is full before the first write.
TEST_F (SmallDisk, AnOutputThatDoesNotFitFailsWithTheReasonAndLeavesNothing)
{
    for (const auto* format : { "wav", "aiff", "flac" })
    {
        SCOPED_TRACE (format);
        const auto output = disk().getChildFile (juce::String ("out.") + format);
        const auto outcome = runRenderer ({ file ("long.wav").getFullPathName(), output.getFullPathName(), "--format", format }, limit());

        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_EQ (outcome.err.trimEnd(), "sumfloor-render: cannot write " + output.getFullPathName() + ": " + reason());
        EXPECT_TRUE (outcome.out.isEmpty()) << outcome.out;
        EXPECT_EQ (disk().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    if (! mounted)
        return; // a file size limit has no "full from the start"

    juce::MemoryBlock filler (60 * 1024);
    juce::File full = disk().getChildFile ("filler");
    full.replaceWithData (filler.getData(), filler.getSize());
    const auto output = disk().getChildFile ("out.wav");
    const auto outcome = runRenderer ({ file ("long.wav").getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.err.trimEnd(), "sumfloor-render: cannot write " + output.getFullPathName() + ": " + reason());
    EXPECT_EQ (disk().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// An input whose header claims more than the file holds, made from a stereo file
// of 4800 frames; or one that carries more metadata than is copied.
struct LyingInputCase
{
    const char* name;
    const char* fileName;
    void (*lie) (const juce::File&);
    const char* warning;
    bool truncated;
    int framesHeld;
};

void PrintTo (const LyingInputCase& testCase, std::ostream* stream) { *stream << testCase.name; }

void claimFourGigabytesOfData (const juce::File& wav)
{
    patchFile (wav, chunkData (wav, "data") - 4, littleEndian (0xffffffffu, 4));
}

void cutTheLastThousandFrames (const juce::File& wav)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (wav.loadFileAsData (data));
    data.setSize (data.getSize() - 1000 * 6); // 24-bit stereo frames
    ASSERT_TRUE (wav.replaceWithData (data.getData(), data.getSize()));
}

// STREAMINFO's total sample count, 36 bits from the low nibble of byte 21 of the file on.
void claimTwoToThe36Samples (const juce::File& flac)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (flac.loadFileAsData (data));
    const auto nibble = (juce::uint8) (static_cast<const juce::uint8*> (data.getData())[21] | 0x0f);
    patchFile (flac, 21, { nibble, 0xff, 0xff, 0xff, 0xff });
}

// A COMT chunk of 65,535 notes of two letters each, appended to the AIFF form.
void addSixtyFiveThousandNotes (const juce::File& aiff)
{
    juce::MemoryOutputStream notes;
    notes.writeShortBigEndian ((short) 0xffff);

    for (int note = 0; note < 65535; ++note)
    {
        notes.writeIntBigEndian (0);
        notes.writeShortBigEndian (0);
        notes.writeShortBigEndian (2);
        notes.write ("ab", 2);
    }

    appendChunk (aiff, "COMT", notes.getMemoryBlock());
}

// A chunk of 28 bytes of text after the audio, which ends the file.
void appendListChunk (const juce::File& target)
{
    appendChunk (target, "LIST", juce::MemoryBlock ("INFOICMT\x10\0\0\0a take, mastered", 28));
}

void claimFourThousandMoreBytesBeforeAList (const juce::File& wav)
{
    appendListChunk (wav);
    patchFile (wav, chunkData (wav, "data") - 4, littleEndian (4800 * 6 + 4000, 4));
}

void claimAHundredMoreFramesBeforeAComment (const juce::File& aiff)
{
    appendChunk (aiff, "COMT", juce::MemoryBlock ("\0\0", 2)); // no notes
    patchFile (aiff, chunkData (aiff, "COMM") + 2, bigEndian (4900));
}

void claimTwoToThe31Frames (const juce::File& aiff)
{
    patchFile (aiff, chunkData (aiff, "COMM") + 2, bigEndian (0x80000000u));
}

void claimAllOnesOfSoundDataBeforeAMarker (const juce::File& aiff)
{
    appendChunk (aiff, "MARK", juce::MemoryBlock ("\0\0", 2)); // no markers
    patchFile (aiff, chunkData (aiff, "SSND") - 4, bigEndian (0xffffffffu));
    patchFile (aiff, chunkData (aiff, "COMM") + 2, bigEndian (0xffffffffu));
}

void keepNoFrames (const juce::File& wav)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (wav.loadFileAsData (data));
    data.setSize ((size_t) chunkData (wav, "data"));
    ASSERT_TRUE (wav.replaceWithData (data.getData(), data.getSize()));
}

class LyingInput : public RendererTest, public ::testing::WithParamInterface<LyingInputCase> {};

// The file renders up to its last real frame, exactly as the processor renders
// those frames, with one warning line, and its JSON line says whether it was
// truncated; no silence is added.
TEST_P (LyingInput, RendersWhatTheFileHoldsAndSaysSo)
{
    const auto& testCase = GetParam();
    const auto input = file (testCase.fileName), output = file ("out" + input.getFileExtension());
    writeAudio (input, testMaterial (48000.0, 4800), 48000.0, 24);
    const auto written = readAudio (input);
    ASSERT_TRUE (written.has_value());
    juce::AudioBuffer<float> held (2, testCase.framesHeld);

    for (int channel = 0; channel < 2; ++channel)
        held.copyFrom (channel, 0, written->audio, channel, 0, testCase.framesHeld);

    testCase.lie (input);
    const auto outcome = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--json" });

    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    const auto errors = lines (outcome.err);
    ASSERT_EQ (errors.size(), 1) << outcome.err;
    EXPECT_TRUE (errors[0].startsWith ("sumfloor-render: warning: ")) << errors[0];
    EXPECT_TRUE (errors[0].contains (input.getFullPathName())) << errors[0];
    EXPECT_TRUE (errors[0].contains (testCase.warning)) << errors[0];

    juce::var report;
    ASSERT_TRUE (juce::JSON::parse (outcome.out, report).wasOk()) << outcome.out;
    EXPECT_EQ ((bool) report["truncated"], testCase.truncated);
    EXPECT_EQ ((juce::int64) report["frames"], testCase.framesHeld);
    EXPECT_EQ (juce::JSON::toString (report["warnings"], true),
               juce::JSON::toString (juce::Array<juce::var> { errors[0].fromFirstOccurrenceOf ("warning: ", false, false) }, true));

    // The processor's output of the frames held, through the output's own writer.
    const auto expected = file ("expected" + input.getFileExtension());
    writeAudio (expected, processInProcess (held, 48000.0, {}).audio, 48000.0, 24);
    const auto rendered = readAudio (output), reference = readAudio (expected);
    ASSERT_TRUE (rendered.has_value() && reference.has_value());
    expectIdentical (rendered->audio, reference->audio);
}

INSTANTIATE_TEST_SUITE_P (Renderer, LyingInput, ::testing::Values (
    LyingInputCase { "WavDataSizeAllOnes", "lying.wav", claimFourGigabytesOfData, "holds 4800 frames of the", true, 4800 },
    LyingInputCase { "WavCutShort", "cut.wav", cutTheLastThousandFrames, "holds 3800 frames of the 4800 its header claims", true, 3800 },
    LyingInputCase { "WavHoldsNoFrames", "empty.wav", keepNoFrames, "holds 0 frames of the 4800 its header claims", true, 0 },
    LyingInputCase { "FlacTotalSamplesAllOnes", "lying.flac", claimTwoToThe36Samples, "holds 4800 frames of the ", true, 4800 },
    LyingInputCase { "AiffWith65535Notes", "notes.aiff", addSixtyFiveThousandNotes, "was not copied: 196607 entries", false, 4800 },
    LyingInputCase { "WavDataClaimsMoreBeforeAList", "list.wav", claimFourThousandMoreBytesBeforeAList,
                     "holds 4800 frames of the 5466 its header claims", true, 4800 },
    LyingInputCase { "AiffFramesClaimMoreBeforeAComment", "comment.aiff", claimAHundredMoreFramesBeforeAComment,
                     "holds 4800 frames of the 4900 its header claims", true, 4800 },
    LyingInputCase { "AiffClaimsTwoToThe31Frames", "huge.aiff", claimTwoToThe31Frames,
                     "holds 4800 frames of the 2147483648 its header claims", true, 4800 },
    LyingInputCase { "AiffSoundDataAllOnesBeforeAMarker", "marker.aiff", claimAllOnesOfSoundDataBeforeAMarker,
                     "holds 4800 frames of the 4294967295 its header claims", true, 4800 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A float WAV with one non-finite sample, rendered at a block size.
struct NonFiniteCase
{
    const char* name;
    float value;
    int frame;
    int block;
};

void PrintTo (const NonFiniteCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class NonFiniteInput : public RendererTest, public ::testing::WithParamInterface<NonFiniteCase> {};

// The block that holds the sample comes out as silence, never as NaN; the
// blocks before it are the processor's output of the clean file, to the bit,
// and the blocks after it are finite and carry the audio again.
TEST_P (NonFiniteInput, ItsBlockGoesOutAsSilence)
{
    const auto& testCase = GetParam();
    constexpr int frames = 4800;
    const auto clean = testMaterial (48000.0, frames);
    auto poisoned = clean;
    poisoned.setSample (1, testCase.frame, testCase.value);
    writeAudio (file ("in.wav"), poisoned, 48000.0, 32);

    auto arguments = juce::StringArray { file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() };
    arguments.addArray ({ "--block", juce::String (testCase.block) });
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_TRUE (rendered.has_value());
    ASSERT_EQ (rendered->audio.getNumSamples(), frames);
    Settings settings;
    settings.block = testCase.block;
    const auto reference = processInProcess (clean, 48000.0, settings).audio;
    const auto blockStart = testCase.frame / testCase.block * testCase.block;
    const auto blockEnd = juce::jmin (frames, blockStart + testCase.block);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
        {
            const auto sample = rendered->audio.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (sample)) << "channel " << channel << " frame " << i;

            const auto expected = i < blockStart ? reference.getSample (channel, i) : 0.0f;

            if (i < blockEnd)
            {
                ASSERT_EQ (sample, expected) << "channel " << channel << " frame " << i;
            }
        }

    EXPECT_GT (rendered->audio.getMagnitude (blockEnd, frames - blockEnd), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Renderer, NonFiniteInput, ::testing::Values (
    NonFiniteCase { "NaNAtBlock512", std::numeric_limits<float>::quiet_NaN(), 1920, 512 },
    NonFiniteCase { "InfinityAtBlock4096", std::numeric_limits<float>::infinity(), 2944, 4096 },
    NonFiniteCase { "MinusInfinityAtABlocksLastFrame", -std::numeric_limits<float>::infinity(), 1023, 512 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The renderer started with standard error to a file, for signalling it.
struct RunningRenderer
{
    explicit RunningRenderer (const juce::StringArray& arguments, const juce::File& errors)
    {
        std::vector<std::string> words { SUMFLOOR_RENDER_PATH };

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        started = posix_spawn (&pid, SUMFLOOR_RENDER_PATH, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    // The exit status once it has ended within the time, or nothing.
    std::optional<int> waitFor (double milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        for (int status = 0; juce::Time::getMillisecondCounterHiRes() < end; juce::Thread::sleep (5))
            if (::waitpid (pid, &status, WNOHANG) == pid)
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

        return std::nullopt;
    }

    pid_t pid = 0;
    bool started = false;
};

// SIGTERM or SIGINT in the middle of a batch ends the run within a second: each
// file not finished gets its line, and only complete outputs are left.
TEST_F (RendererTest, ASignalEndsTheRunWithinASecond)
{
    ASSERT_TRUE (file ("out").createDirectory());
    juce::StringArray arguments;

    for (int i = 0; i < 4; ++i)
    {
        writeAudio (file ("long" + juce::String (i) + ".wav"), testMaterial (48000.0, 48000 * 4), 48000.0, 24);
        arguments.add (file ("long" + juce::String (i) + ".wav").getFullPathName());
    }

    arguments.addArray ({ "--out-dir", file ("out").getFullPathName(), "--jobs", "2", "--block", "1" });

    for (const auto signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal == SIGTERM ? "SIGTERM" : "SIGINT");
        ASSERT_TRUE (file ("out").deleteRecursively() && file ("out").createDirectory());
        RunningRenderer renderer (arguments, file ("errors.txt"));
        ASSERT_TRUE (renderer.started);

        // Until both children are writing.
        for (int wait = 0; wait < 400 && file ("out").getNumberOfChildFiles (juce::File::findFiles) < 2; ++wait)
            juce::Thread::sleep (5);

        ASSERT_EQ (::kill (renderer.pid, signal), 0);
        const auto status = renderer.waitFor (1000.0);
        ASSERT_TRUE (status.has_value()) << "still running a second after the signal";
        EXPECT_EQ (*status, 1);

        const auto errors = lines (file ("errors.txt").loadFileAsString());
        EXPECT_EQ (errors.size(), 4) << errors.joinIntoString ("\n");

        for (const auto& line : errors)
            EXPECT_TRUE (line.endsWith ("was interrupted")) << line;

        EXPECT_EQ (file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

// With --overwrite, a plot that cannot be moved into place once the output has
// replaced the old one (its path became a folder while the file rendered) fails
// the file, names the plot, and leaves the new output: never neither file.
TEST_F (RendererTest, APlotThatCannotBeMovedIntoPlaceLeavesTheOutput)
{
    constexpr int frames = 48000 * 16; // long enough at one frame a block to change the plot's path meanwhile
    writeAudio (file ("long.wav"), testMaterial (48000.0, frames), 48000.0, 24);
    ASSERT_TRUE (file ("out.wav").replaceWithText ("an earlier take"));
    ASSERT_TRUE (file ("plot.png").replaceWithText ("an earlier plot"));
    RunningRenderer renderer ({ file ("long.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--plot",
                                file ("plot.png").getFullPathName(), "--overwrite", "--block", "1" },
                              file ("errors.txt"));
    ASSERT_TRUE (renderer.started);

    // Until the output is being written.
    const auto rendering = [this]
    {
        return juce::RangedDirectoryIterator (folder, false, ".out.wav.sumfloor-*.partial", juce::File::findFiles) != juce::RangedDirectoryIterator();
    };

    for (int wait = 0; wait < 400 && ! rendering(); ++wait)
        juce::Thread::sleep (5);

    ASSERT_TRUE (rendering());
    ASSERT_TRUE (file ("plot.png").deleteFile() && file ("plot.png/inside").create());
    const auto status = renderer.waitFor (120000.0);
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (*status, 1);

    const auto errors = lines (file ("errors.txt").loadFileAsString());
    ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
    EXPECT_TRUE (errors[0].startsWith ("sumfloor-render: cannot write " + file ("plot.png").getFullPathName() + ": ")) << errors[0];
    EXPECT_TRUE (errors[0].endsWith ("(the output " + file ("out.wav").getFullPathName() + " was written)")) << errors[0];

    const auto output = readAudio (file ("out.wav"));
    ASSERT_TRUE (output.has_value());
    EXPECT_EQ (output->audio.getNumSamples(), frames);
}

// A staged file whose process is gone, or has ended and waits as a zombie for
// its parent (this test) to collect it, is removed by the next run into its
// folder; one of a process that still runs (this test's) is left alone.
TEST_F (RendererTest, StagedFilesOfDeadRunsAreRemovedAndThoseOfLiveOnesKept)
{
    juce::ChildProcess shortLived;
    ASSERT_TRUE (shortLived.start (juce::StringArray { "/bin/sh", "-c", "echo $$" }));
    const auto deadPid = shortLived.readAllProcessOutput().trim();
    ASSERT_TRUE (shortLived.waitForProcessToFinish (5000));
    ASSERT_TRUE (deadPid.containsOnly ("0123456789") && deadPid.isNotEmpty()) << deadPid;

    const auto zombiePid = ::fork();

    if (zombiePid == 0)
        ::_exit (0);

    ASSERT_GT (zombiePid, 0);
    siginfo_t ended {};
    ASSERT_EQ (::waitid (P_PID, (id_t) zombiePid, &ended, WEXITED | WNOWAIT), 0); // ended, not collected

    const auto dead = file (".left.wav.sumfloor-" + deadPid + ".partial");
    const auto zombie = file (".right.wav.sumfloor-" + juce::String (zombiePid) + ".partial");
    const auto live = file (".other.wav.sumfloor-" + juce::String (::getpid()) + ".partial");
    const auto unrelated = file (".notes.sumfloor-12.txt");

    for (const auto& staged : { dead, zombie, live, unrelated })
        ASSERT_TRUE (staged.replaceWithText ("partial"));

    writeAudio (file ("in.wav"), testMaterial (48000.0, 4800), 48000.0, 24);
    const auto exitCode = runRenderer ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() }).exitCode;
    ::waitpid (zombiePid, nullptr, 0);
    ASSERT_EQ (exitCode, 0);

    EXPECT_FALSE (dead.exists());
    EXPECT_FALSE (zombie.exists());
    EXPECT_TRUE (live.exists());
    EXPECT_TRUE (unrelated.exists());
}

// --overwrite replaces an output and a plot with files of the same permission
// bits, whatever they were.
TEST_F (RendererTest, OverwriteKeepsThePermissionBits)
{
    writeAudio (file ("in.wav"), testMaterial (48000.0, 4800), 48000.0, 24);

    for (const auto mode : { 0444, 0600, 0640, 0755 })
    {
        SCOPED_TRACE (juce::String::toHexString (mode));

        for (const auto& existing : { file ("out.wav"), file ("plot.png") })
        {
            ASSERT_TRUE (existing.replaceWithText ("an earlier take")); // by a rename, whatever its mode
            ASSERT_EQ (::chmod (existing.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
        }

        const auto outcome = runRenderer ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--plot",
                                            file ("plot.png").getFullPathName(), "--overwrite" });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

        for (const auto& replaced : { file ("out.wav"), file ("plot.png") })
        {
            struct stat status {};
            ASSERT_EQ (::stat (replaced.getFullPathName().toRawUTF8(), &status), 0);
            EXPECT_EQ (status.st_mode & 07777, (mode_t) mode) << replaced.getFileName();
            EXPECT_NE (replaced.loadFileAsString(), "an earlier take") << replaced.getFileName();
        }
    }
}

// Without --overwrite an existing output, read-only or not, is refused and left
// as it is, while the rest of the batch renders; with it, the output is replaced
// by the same file a first render writes.
TEST_F (RendererTest, AnExistingOutputIsReplacedOnlyWithOverwrite)
{
    ASSERT_TRUE (file ("out").createDirectory());
    writeAudio (file ("first.wav"), testMaterial (48000.0, 4800), 48000.0, 24);
    writeAudio (file ("second.wav"), testMaterial (44100.0, 4000), 44100.0, 16);
    ASSERT_TRUE (file ("out/first.wav").replaceWithText ("an earlier take"));
    ASSERT_TRUE (file ("out/first.wav").setReadOnly (true));
    const juce::StringArray batch { file ("first.wav").getFullPathName(), file ("second.wav").getFullPathName(),
                                    "--out-dir", file ("out").getFullPathName() };

    const auto refused = runRenderer (batch);
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_EQ (refused.err.trimEnd(), "sumfloor-render: [1/2] cannot write " + file ("out/first.wav").getFullPathName()
                                          + ": the file exists (--overwrite replaces it)");
    EXPECT_EQ (file ("out/first.wav").loadFileAsString(), "an earlier take");
    EXPECT_TRUE (file ("out/second.wav").existsAsFile());

    auto replacing = batch;
    replacing.add ("--overwrite");
    const auto replaced = runRenderer (replacing);
    EXPECT_EQ (replaced.exitCode, 0) << replaced.err;
    ASSERT_EQ (runRenderer ({ file ("first.wav").getFullPathName(), file ("alone.wav").getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (file ("out/first.wav").hasIdenticalContentTo (file ("alone.wav")));
}

// A bass in antiphase at full scale comes out 6 dB louder at 200 % width above a
// crossover below it. Written as 16-bit, the samples beyond full scale are
// counted and the peak given, in words and in JSON; a floating-point output
// does not clip and has neither.
TEST_F (RendererTest, ClippingOfAnIntegerOutputIsReported)
{
    const auto bass = sine (200.0, 48000.0, 0.99f);
    const auto audio = makeStereo (4800, bass, [&] (int i) { return -bass (i); });
    writeAudio (file ("antiphase.wav"), audio, 48000.0, 16);
    writeAudio (file ("antiphase-float.wav"), audio, 48000.0, 32);
    const Settings loud { 20.0f, std::nullopt, 200.0f };

    // What the processor puts out before a writer clips it.
    const auto input = readAudio (file ("antiphase.wav"));
    ASSERT_TRUE (input.has_value());
    const auto expected = processInProcess (input->audio, 48000.0, loud).audio;
    juce::int64 beyondFullScale = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            beyondFullScale += std::abs (expected.getSample (channel, i)) > 1.0f ? 1 : 0;

    const auto peakDb = 20.0 * std::log10 ((double) expected.getMagnitude (0, expected.getNumSamples()));
    ASSERT_GT (beyondFullScale, 1000);
    ASSERT_GT (peakDb, 5.0);

    auto words = juce::StringArray { file ("antiphase.wav").getFullPathName(), file ("words.wav").getFullPathName() };
    words.addArray (argumentsFor (loud));
    const auto inWords = runRenderer (words);
    ASSERT_EQ (inWords.exitCode, 0) << inWords.err;
    EXPECT_TRUE (inWords.out.trimEnd().endsWith ("; peak +" + juce::String (peakDb, 1) + " dBFS, " + juce::String (beyondFullScale) + " samples clipped"))
        << inWords.out;

    auto json = juce::StringArray { file ("antiphase.wav").getFullPathName(), file ("json.wav").getFullPathName(), "--json" };
    json.addArray (argumentsFor (loud));
    juce::var report;
    ASSERT_TRUE (juce::JSON::parse (runRenderer (json).out, report).wasOk());
    EXPECT_EQ ((juce::int64) report["clipped_samples"], beyondFullScale);
    EXPECT_NEAR ((double) report["peak_dbfs"], peakDb, 1e-4);

    auto floating = juce::StringArray { file ("antiphase-float.wav").getFullPathName(), file ("float.wav").getFullPathName(), "--json" };
    floating.addArray (argumentsFor (loud));
    juce::var floatReport;
    ASSERT_TRUE (juce::JSON::parse (runRenderer (floating).out, floatReport).wasOk());
    EXPECT_EQ (floatReport["status"].toString(), "ok");
    EXPECT_FALSE (floatReport.hasProperty ("clipped_samples"));
    EXPECT_FALSE (floatReport.hasProperty ("peak_dbfs"));
}

} // namespace
