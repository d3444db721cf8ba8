// The built bundle under a host that breaks the rules: it processes before it
// prepares and after it releases, prepares again and again at other rates and
// block sizes, sends empty blocks, slams every parameter between its extremes
// at every block, and restores state that is truncated, empty, huge, foreign or
// random. Nothing may crash; state that is not the plug-in's leaves every
// parameter as it was; otherwise every parameter stays legal and finite input
// gives finite output.
//
// Where JUCE's hosting layer will not misbehave (it drops blocks while the
// plug-in is not active), the component's IAudioProcessor is called directly.
// What a host's restore hands the plug-in is the component chunk inside the
// host's state, so the bad blobs are sent both as the host's own state and as
// a component chunk inside a well-formed host state.
//
// Two things a host could do are left out because they break the framework's
// wrapper before any code of the plug-in runs (JUCE 7.0.5): blocks longer than
// the size announced at preparation, which the wrapper copies into scratch
// buffers of the announced size, writing past their end; and a component chunk
// that ends in the wrapper's "JUCEPrivateData" marker with a size field larger
// than the chunk, which makes the wrapper read far outside it.

#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <iostream>

namespace
{
using namespace sumfloor::host;

constexpr int numChannels = 2;

struct MisbehavingHostTest : ::testing::Test
{
    void SetUp() override
    {
        hosted = createHostedInstance();
        ASSERT_NE (hosted, nullptr);
    }

    void prepare (double sampleRate, int blockSize)
    {
        hosted->setRateAndBufferSizeDetails (sampleRate, blockSize);
        hosted->prepareToPlay (sampleRate, blockSize);
    }

    // A block of noise through the hosting layer; true when the output is finite.
    bool processNoise (int numSamples, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        fillWithNoise (buffer, ++seed, amplitude);
        hosted->processBlock (buffer, midi);
        return allFinite (buffer);
    }

    // A block of noise handed straight to the component's process call, which the
    // hosting layer would not have made. Returns how many samples the plug-in
    // changed, or -1 when the call failed or the output is not finite.
    int processNoiseDirectly (int numSamples)
    {
        auto* component = hostedComponent();
        Steinberg::Vst::IAudioProcessor* processor = nullptr;

        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk)
        {
            ADD_FAILURE() << "the hosted component offers no IAudioProcessor";
            return -1;
        }

        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        fillWithNoise (buffer, ++seed, 0.5f);
        const juce::AudioBuffer<float> input (buffer);
        float* channels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };

        Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = outputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = outputBus.channelBuffers32 = channels;

        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        const auto result = processor->process (data);
        processor->release();

        if (result != Steinberg::kResultOk || ! allFinite (buffer))
            return -1;

        int changed = 0;

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                changed += buffer.getSample (channel, i) != input.getSample (channel, i) ? 1 : 0;

        return changed;
    }

    Steinberg::Vst::IComponent* hostedComponent()
    {
        struct ComponentFinder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } finder;

        hosted->getExtensions (finder);
        return finder.component;
    }

    void setAll (float normalisedValue)
    {
        for (auto* parameter : hosted->getParameters())
            parameter->setValueNotifyingHost (normalisedValue);
    }

    std::unique_ptr<juce::AudioPluginInstance> hosted;
    juce::MidiBuffer midi;
    juce::int64 seed = 0;
};

TEST_F (MisbehavingHostTest, ProcessingBeforePreparingAndAfterReleasing)
{
    // The buses are switched on, as hosts do first, but the component is never
    // activated. The plug-in changes every block it is handed (noise has side
    // content to remove).
    auto* component = hostedComponent();
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true), Steinberg::kResultOk);
    ASSERT_EQ (component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true), Steinberg::kResultOk);

    for (int b = 0; b < 8; ++b)
        EXPECT_GT (processNoiseDirectly (b % 2 == 0 ? 512 : 1), 0) << "unprepared block " << b;

    prepare (48000.0, 256);

    for (int b = 0; b < 8; ++b)
        EXPECT_TRUE (processNoise (256));

    hosted->releaseResources();

    for (int b = 0; b < 8; ++b)
        EXPECT_GT (processNoiseDirectly (b % 2 == 0 ? 256 : 7), 0) << "released block " << b;

    prepare (48000.0, 256);

    for (int b = 0; b < 8; ++b)
        EXPECT_TRUE (processNoise (256));

    EXPECT_TRUE (areLegal (pluginParameterValues (*hosted)));
}

TEST_F (MisbehavingHostTest, PreparingAgainAtOtherRatesAndBlockSizes)
{
    struct Preparation
    {
        double sampleRate;
        int blockSize;
        bool releaseFirst;
    };

    static constexpr Preparation preparations[] = {
        { 44100.0, 512, false }, { 96000.0, 64, false },  { 22050.0, 2048, true }, { 192000.0, 1, false },
        { 8000.0, 4096, true },  { 48000.0, 480, false }, { 48000.0, 480, false }, { 176400.0, 33, true },
    };

    int blocks = 0;

    for (const auto& preparation : preparations)
    {
        SCOPED_TRACE (juce::String (preparation.sampleRate) + " Hz, " + juce::String (preparation.blockSize));

        if (preparation.releaseFirst)
            hosted->releaseResources();

        prepare (preparation.sampleRate, preparation.blockSize);
        EXPECT_EQ (hosted->getLatencySamples(), 0);

        // Blocks up to the announced size, of uneven lengths.
        for (const auto length : { preparation.blockSize, 1, preparation.blockSize / 2 + 1, preparation.blockSize })
        {
            EXPECT_TRUE (processNoise (juce::jmin (length, preparation.blockSize)));
            ++blocks;
        }
    }

    EXPECT_TRUE (areLegal (pluginParameterValues (*hosted)));
    std::cout << "[ figures  ] " << std::size (preparations) << " preparations, " << blocks << " blocks\n";
}

TEST_F (MisbehavingHostTest, EmptyBlocksBetweenAndInsteadOfAudio)
{
    prepare (48000.0, 512);

    for (int b = 0; b < 64; ++b)
        EXPECT_TRUE (processNoise (b % 4 == 0 ? 512 : 0));

    hosted->releaseResources();
    EXPECT_EQ (processNoiseDirectly (0), 0);
    prepare (48000.0, 512);
    EXPECT_TRUE (processNoise (0));
    EXPECT_TRUE (processNoise (512));
    EXPECT_TRUE (areLegal (pluginParameterValues (*hosted)));
}

TEST_F (MisbehavingHostTest, EveryParameterSlammedBetweenItsExtremesAtEveryBlock)
{
    prepare (44100.0, 64);
    int blocks = 0;

    for (const auto amplitude : { 1.0f, 1.0e-30f, 1000.0f })
    {
        SCOPED_TRACE (amplitude);

        for (int b = 0; b < 300; ++b, ++blocks)
        {
            // Every block flips all five, the bypass among them, between 0 and 1;
            // every seventh block keeps them, so some blocks run at an extreme.
            if (b % 7 != 0)
                setAll ((b % 2 == 0) ? 0.0f : 1.0f);

            ASSERT_TRUE (processNoise (b % 5 == 0 ? 17 : 64, amplitude)) << "block " << b;

            if (b % 50 == 0)
                ASSERT_TRUE (areLegal (pluginParameterValues (*hosted))) << "block " << b;
        }
    }

    // The last change set everything to its top: the automation reached the plug-in.
    const std::map<juce::String, double> top { { "freq", 500.0 }, { "slope", 2.0 }, { "width", 200.0 }, { "listen", 1.0 } };
    EXPECT_EQ (pluginParameterValues (*hosted), top);
    std::cout << "[ figures  ] " << blocks << " automated blocks\n";
}

//==============================================================================
// State that is not the plug-in's.

juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
{
    juce::MemoryBlock bytes (size);
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char) random.nextInt (256);

    return bytes;
}

// The processor's framing around arbitrary text: magic, length field, text, zero.
juce::MemoryBlock framed (const juce::String& text, juce::uint32 lengthField)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) lengthField);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock framed (const juce::String& text)
{
    return framed (text, (juce::uint32) text.getNumBytesAsUTF8());
}

juce::MemoryBlock prefix (const juce::MemoryBlock& block, size_t size)
{
    return { block.getData(), juce::jmin (size, block.getSize()) };
}

// A well-formed state tree of the right type whose children name no parameter.
juce::String hugeStateOfUnknownParameters (int children)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sumfloor>";

    for (int i = 0; i < children; ++i)
        out << "<PARAM id=\"p" << i << "\" value=\"" << (i % 500) << "\"/>";

    out << "</Sumfloor>";
    return out.toString();
}

// The plug-in's own parameters with other values, under another root.
juce::String foreignState (const juce::String& root, int repeats)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" << root << ">";

    for (int i = 0; i < repeats; ++i)
        out << "<PARAM id=\"freq\" value=\"20\"/><PARAM id=\"slope\" value=\"2\"/>"
               "<PARAM id=\"width\" value=\"0\"/><PARAM id=\"listen\" value=\"0\"/>";

    out << "</" << root << ">";
    return out.toString();
}

struct Blob
{
    juce::String name;
    juce::MemoryBlock bytes;
};

// Every blob twice: as the host's own state, and as the component's chunk inside
// a well-formed host state.
std::vector<Blob> badStates (const juce::MemoryBlock& hostState)
{
    const auto chunk = componentChunk (hostState);
    const auto textLength = (size_t) chunk.getSize() > 8 ? (size_t) juce::ByteOrder::littleEndianInt (chunk.begin() + 4) : 0;
    const auto componentTextStart = (size_t) juce::String::fromUTF8 (hostState.begin(), (int) hostState.getSize()).indexOf ("<IComponent>");

    std::vector<Blob> raw {
        { "empty", {} },
        { "zero byte", juce::MemoryBlock (1, true) },
        { "eight zero bytes", juce::MemoryBlock (8, true) },
        { "magic only", juce::MemoryBlock ("VC2!", 4) },
        { "length field 0", framed ("<Sumfloor/>", 0) },
        { "length field 2^31", framed ("<Sumfloor/>", 0x80000000u) },
        { "length field all ones", framed ("<Sumfloor/>", 0xffffffffu) },
        { "length field beyond a broken text", framed ("<Sumfloor><PARAM id=\"width\" value=", 1000000) },
        { "plain XML without framing", juce::MemoryBlock (foreignState ("Sumfloor", 1).toRawUTF8(), (size_t) foreignState ("Sumfloor", 1).getNumBytesAsUTF8()) },
        { "another plug-in's state", framed (foreignState ("OtherPluginState", 1)) },
        { "another plug-in's huge state", framed (foreignState ("PRESET", 30000)) },
        { "huge state of unknown parameters", framed (hugeStateOfUnknownParameters (40000)) },
        { "huge length field on huge garbage", framed (randomBytes (1 << 20, 7).toBase64Encoding(), 0x7fffffffu) },
        { "not XML", framed ("Sumfloor freq=20 width=0") },
        { "unclosed root", framed ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sumfloor><PARAM id=\"freq\" value=\"20\"/>") },
        { "host state cut after 1 byte", prefix (hostState, 1) },
        { "host state cut after 9 bytes", prefix (hostState, 9) },
        { "host state cut inside the component's chunk", prefix (hostState, componentTextStart + 40) },
        { "random 4 MB", randomBytes (4 << 20, 1) },
    };

    // The processor's blob cut before its root is closed. (The framework's parser
    // takes any "</" as the end of an element, so a cut inside the closing tag
    // still gives the whole state.)
    const auto closingTagLength = (size_t) juce::String ("</Sumfloor>").length();

    for (const auto cut : { (size_t) 1, (size_t) 4, (size_t) 8, (size_t) 9, (size_t) 12, 8 + textLength / 2,
                            8 + textLength - closingTagLength - 1, 8 + textLength - closingTagLength })
        raw.push_back ({ "component state cut after " + juce::String ((int) cut) + " bytes", prefix (chunk, cut) });

    for (const auto size : { 1, 7, 8, 9, 13, 64, 1000, 4096, 65536 })
        for (const juce::int64 seed : { 11, 12 })
            raw.push_back ({ "random " + juce::String (size) + " bytes, seed " + juce::String (seed),
                             randomBytes ((size_t) size, seed * size) });

    std::vector<Blob> blobs;

    for (const auto& blob : raw)
    {
        blobs.push_back ({ "host state: " + blob.name, blob.bytes });
        blobs.push_back ({ "component state: " + blob.name, hostStateCarrying (blob.bytes) });
    }

    return blobs;
}

TEST_F (MisbehavingHostTest, StateThatIsNotThePluginsLeavesEveryParameterAsItWas)
{
    // A state to cut up, saved with other values than the instance under test holds.
    const auto other = createHostedInstance();
    ASSERT_NE (other, nullptr);

    for (auto* parameter : other->getParameters())
        parameter->setValueNotifyingHost (0.1f);

    juce::MemoryBlock otherState;
    other->getStateInformation (otherState);

    // The instance under test holds values that are neither defaults nor the other's.
    const float chosen[] = { 0.73f, 1.0f, 0.64f, 1.0f, 0.0f };

    for (int i = 0; i < (int) std::size (chosen); ++i)
        hosted->getParameters()[i]->setValueNotifyingHost (chosen[i]);

    // Restoring its own state first brings the host's view of the values in line
    // with the plug-in's.
    juce::MemoryBlock ownState;
    hosted->getStateInformation (ownState);
    hosted->setStateInformation (ownState.getData(), (int) ownState.getSize());

    const auto hostValues = hostParameterValues (*hosted);
    const auto pluginValues = pluginParameterValues (*hosted);
    ASSERT_TRUE (areLegal (pluginValues));
    ASSERT_NE (pluginValues, pluginParameterValues (*other));

    prepare (48000.0, 256);
    const auto blobs = badStates (otherState);
    size_t bytesFed = 0;

    for (const auto& blob : blobs)
    {
        SCOPED_TRACE (blob.name);
        hosted->setStateInformation (blob.bytes.getData(), (int) blob.bytes.getSize());
        bytesFed += blob.bytes.getSize();

        ASSERT_EQ (pluginParameterValues (*hosted), pluginValues);
        ASSERT_EQ (hostParameterValues (*hosted), hostValues);
        ASSERT_TRUE (processNoise (256));

        // A state tree of the right type is kept with whatever children it brought
        // (a huge one would slow every later check), so the own state goes back.
        hosted->setStateInformation (ownState.getData(), (int) ownState.getSize());
    }

    // The same host state, whole, is taken: the blobs above were refused for
    // what they are, not because restoring does nothing.
    hosted->setStateInformation (otherState.getData(), (int) otherState.getSize());
    EXPECT_EQ (pluginParameterValues (*hosted), pluginParameterValues (*other));

    std::cout << "[ figures  ] " << blobs.size() << " state blobs fed, " << bytesFed << " bytes\n";
}

} // namespace
