// The processor driven the way hosts drive it: an audio thread processes blocks
// of varying sizes without pause while the message thread, running JUCE's event
// loop, automates parameters through their objects, saves and restores state and
// opens, paints and closes editors. Built under ThreadSanitizer too.

#include "ParameterChecks.h"
#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
namespace params = sumfloor::params;
using namespace sumfloor::reliability;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 1024;
constexpr auto stressDuration = std::chrono::seconds (3);
// A slow start (the first editor's fonts in a fresh system, a loaded machine)
// can take up most of stressDuration; the stress then goes on until the message
// thread has done each kind of work, but not past this.
constexpr auto longestStress = std::chrono::seconds (60);
constexpr auto editorLifetime = std::chrono::milliseconds (120);

// What the audio thread saw; read only after it has been joined.
struct AudioFindings
{
    std::int64_t blocks = 0;
    std::int64_t samples = 0;
    std::int64_t nonFiniteBlocks = 0;
    std::int64_t readingsOutOfRange = 0;
    std::int64_t illegalParameterBlocks = 0;
};

// Processes noise in blocks of varying sizes, zero among them, up to the size
// announced at preparation, until stopped.
class AudioThread
{
public:
    explicit AudioThread (SumfloorProcessor& processorToRun)
        : processor (processorToRun), thread ([this] { run(); })
    {
    }

    AudioFindings stop()
    {
        running = false;
        thread.join();
        return findings;
    }

private:
    void run()
    {
        static constexpr int blockSizes[] = { 512, 1, 64, 0, maximumBlockSize, 17, 256, 3, 480, 128 };
        juce::AudioBuffer<float> storage { 2, maximumBlockSize };
        juce::MidiBuffer midi;
        sumfloor::test::Noise noise { 11 };

        for (std::size_t n = 0; running.load(); ++n)
        {
            const auto size = blockSizes[n % std::size (blockSizes)];
            juce::AudioBuffer<float> block { storage.getArrayOfWritePointers(), 2, size };

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    block.setSample (channel, i, noise.next (0.5f));

            processor.processBlock (block, midi);
            record (block);
        }
    }

    void record (const juce::AudioBuffer<float>& block)
    {
        ++findings.blocks;
        findings.samples += block.getNumSamples();
        findings.nonFiniteBlocks += allFinite (block) ? 0 : 1;
        findings.readingsOutOfRange += (isReading (processor.widthBelowIn.load()) ? 0 : 1)
                                     + (isReading (processor.widthBelowOut.load()) ? 0 : 1);
        findings.illegalParameterBlocks += isLegal (readParameters (processor)) ? 0 : 1;
    }

    SumfloorProcessor& processor;
    std::atomic<bool> running { true };
    AudioFindings findings;
    std::thread thread;
};

// One step of message-thread work after another, posted through the event loop
// so that the editor's and the parameter state's timers run in between.
class MessageThreadStress
{
public:
    explicit MessageThreadStress (SumfloorProcessor& processorToDrive) : processor (processorToDrive) {}

    void runFor (Clock::duration duration)
    {
        const auto started = Clock::now();
        deadline = started + duration;
        lastDeadline = started + longestStress;
        juce::MessageManager::callAsync ([this] { step(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    std::int64_t steps = 0, parameterChanges = 0, saves = 0, restores = 0;
    std::int64_t editorOpenings = 0, paints = 0, blankPaints = 0, illegalParameterSteps = 0;

private:
    bool finished() const
    {
        const auto now = Clock::now();
        const auto didEachKindOfWork = restores > 0 && editorOpenings > 1 && paints > 0;
        return now >= lastDeadline || (now >= deadline && didEachKindOfWork);
    }

    void step()
    {
        if (finished())
        {
            editor.reset();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }

        automate();

        if (steps % 5 == 0)
            saveState();

        if (steps % 7 == 0)
            restoreState();

        driveEditor();
        illegalParameterSteps += isLegal (readParameters (processor)) ? 0 : 1;

        ++steps;
        juce::MessageManager::callAsync ([this] { step(); });
    }

    // A gesture on one parameter a step, in turn, to a random normalised value
    // and now and then to either end of its range.
    void automate()
    {
        auto* parameter = processor.getParameters()[(int) (steps % 4)];
        const auto choice = random.nextInt (10);
        const auto normalised = choice == 0 ? 0.0f : choice == 1 ? 1.0f : random.nextFloat();

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
        ++parameterChanges;
    }

    void saveState()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        saved[static_cast<std::size_t> (saves) % saved.size()] = blob;
        ++saves;
    }

    void restoreState()
    {
        const auto& blob = saved[(std::size_t) random.nextInt ((int) std::min<std::int64_t> (saves, (std::int64_t) saved.size()))];
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        ++restores;
    }

    // Keeps an editor open for a while, painting it every few steps, then closes
    // it and opens the next.
    void driveEditor()
    {
        if (editor == nullptr)
        {
            editor.reset (processor.createEditorIfNeeded());
            editorOpened = Clock::now();
            ++editorOpenings;
            return;
        }

        if (steps % 4 == 0)
            paintEditor();

        if (Clock::now() - editorOpened >= editorLifetime)
            editor.reset();
    }

    void paintEditor()
    {
        juce::Image image { juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType() };
        {
            juce::Graphics g { image };
            editor->paintEntireComponent (g, true);
        }
        ++paints;
        blankPaints += image.getPixelAt (2, 2).getAlpha() == 255 ? 0 : 1;
    }

    SumfloorProcessor& processor;
    Clock::time_point deadline, lastDeadline;
    juce::Random random { 5 };
    std::vector<juce::MemoryBlock> saved { 8 };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Clock::time_point editorOpened;
};

void prepare (SumfloorProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

juce::AudioBuffer<float> processNoise (SumfloorProcessor& processor)
{
    sumfloor::test::Noise noise { 3 };
    auto buffer = sumfloor::test::makeStereo (maximumBlockSize,
                                              [&] (int) { return noise.next (0.5f); },
                                              [&] (int) { return noise.next (0.5f); });
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;

    return true;
}

// JUCE's event loop can be run once per process, so this is the one test here.
TEST (ThreadsUnderStress, AudioThreadKeepsRunningWhileTheMessageThreadAutomatesRestoresAndOpensEditors)
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    SumfloorProcessor processor;

    sumfloor::test::setParameter (processor, params::freq::id, 333.3f);
    sumfloor::test::setParameter (processor, params::slope::id, 0.0f);
    sumfloor::test::setParameter (processor, params::width::id, 57.0f);
    sumfloor::test::setParameter (processor, params::listen::id, 1.0f);
    const auto knownState = stateOf (processor);
    const auto knownValues = readParameters (processor);

    prepare (processor);
    MessageThreadStress stress { processor };
    const auto started = Clock::now();
    AudioThread audio { processor };
    stress.runFor (stressDuration);
    const auto heard = audio.stop();
    const auto seconds = std::chrono::duration<double> (Clock::now() - started).count();

    std::cout << "[ stress   ] " << seconds << " s: " << heard.blocks << " blocks (" << heard.samples
              << " samples), " << stress.steps << " message-thread steps, " << stress.parameterChanges << " parameter changes, " << stress.saves
              << " saves, " << stress.restores << " restores, " << stress.editorOpenings
              << " editor openings, " << stress.paints << " paints" << std::endl;

    EXPECT_GT (heard.blocks, 0);
    EXPECT_EQ (heard.nonFiniteBlocks, 0);
    EXPECT_EQ (heard.readingsOutOfRange, 0);
    EXPECT_EQ (heard.illegalParameterBlocks, 0);
    EXPECT_GT (stress.restores, 0);
    EXPECT_GT (stress.editorOpenings, 1);
    EXPECT_GT (stress.paints, 0);
    EXPECT_EQ (stress.blankPaints, 0);
    EXPECT_EQ (stress.illegalParameterSteps, 0);

    processor.setStateInformation (knownState.getData(), (int) knownState.getSize());
    EXPECT_TRUE (readParameters (processor) == knownValues) << describe (readParameters (processor));
    EXPECT_TRUE (stateOf (processor) == knownState);

    SumfloorProcessor untouched;
    untouched.setStateInformation (knownState.getData(), (int) knownState.getSize());
    prepare (processor);
    prepare (untouched);
    EXPECT_TRUE (sameSamples (processNoise (processor), processNoise (untouched)));
    EXPECT_EQ (processor.widthBelowIn.load(), untouched.widthBelowIn.load());
    EXPECT_EQ (processor.widthBelowOut.load(), untouched.widthBelowOut.load());
}
} // namespace
