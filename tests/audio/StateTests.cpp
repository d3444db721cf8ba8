// The processor's saved state: the blob a new processor writes, byte by byte; a
// round trip; how the length field bounds the text read; and restored trees that
// lack children or carry values that are not finite numbers, which keep the
// present values and leave the state tree with one child per parameter.

#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
namespace params = sumfloor::params;
using sumfloor::test::rawValue;
using sumfloor::test::setParameter;

const auto& parameterIds = params::ids;

struct Values
{
    float freq, slope, width, listen;

    float of (const juce::String& id) const
    {
        return id == params::freq::id ? freq : id == params::slope::id ? slope : id == params::width::id ? width : listen;
    }
};

void setAll (SumfloorProcessor& processor, const Values& values)
{
    for (const auto* id : parameterIds)
        setParameter (processor, id, values.of (id));
}

// freq goes through the parameter's normalised value, so it is compared within a
// small relative margin; the other three hold whole numbers exactly.
void expectValues (SumfloorProcessor& processor, const Values& expected)
{
    EXPECT_NEAR (rawValue (processor, params::freq::id), expected.freq, expected.freq * 1.0e-5f);
    EXPECT_EQ (rawValue (processor, params::slope::id), expected.slope);
    EXPECT_EQ (rawValue (processor, params::width::id), expected.width);
    EXPECT_EQ (rawValue (processor, params::listen::id), expected.listen);
}

juce::MemoryBlock stateOf (SumfloorProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void restore (SumfloorProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

juce::MemoryBlock blobFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    const auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr) << xmlText;

    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    return blob;
}

juce::uint32 lengthField (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    return (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
         | ((juce::uint32) bytes[7] << 24);
}

void setLengthField (juce::MemoryBlock& blob, juce::uint32 length)
{
    for (size_t byte = 0; byte < 4; ++byte)
        blob[(int) (4 + byte)] = static_cast<char> ((length >> (8 * byte)) & 0xff);
}

// The state tree holds exactly one PARAM child per parameter, and that child holds
// the parameter's present value.
void expectOneChildPerParameterHoldingItsValue (SumfloorProcessor& processor)
{
    const auto tree = processor.apvts.copyState();
    EXPECT_EQ (tree.getNumChildren(), 4);

    for (const auto* id : parameterIds)
    {
        int matches = 0;

        for (const auto& child : tree)
        {
            if (child.hasType ("PARAM") && child["id"].toString() == id)
            {
                ++matches;
                ASSERT_TRUE (child.hasProperty ("value")) << id;
                EXPECT_EQ ((float) child["value"], rawValue (processor, id)) << id;
            }
        }

        EXPECT_EQ (matches, 1) << id;
    }
}

TEST (StateBlob, NewProcessorWritesMagicLengthOneLineXmlAndTrailingZero)
{
    SumfloorProcessor processor;

    // Whatever the block held before is replaced, not appended to.
    juce::MemoryBlock blob (1000, true);
    blob.fillWith (0x5a);
    processor.getStateInformation (blob);

    const std::string expectedXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sumfloor>"
                                    "<PARAM id=\"freq\" value=\"120.0\"/>"
                                    "<PARAM id=\"listen\" value=\"0.0\"/>"
                                    "<PARAM id=\"slope\" value=\"1.0\"/>"
                                    "<PARAM id=\"width\" value=\"100.0\"/>"
                                    "</Sumfloor>";

    ASSERT_EQ (blob.getSize(), 8 + expectedXml.size() + 1);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (lengthField (blob), blob.getSize() - 9);
    EXPECT_EQ (std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9), expectedXml);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    EXPECT_EQ (stateOf (processor), blob);
}

TEST (StateBlob, RoundTripBringsAllFourBack)
{
    SumfloorProcessor processor;
    const Values saved { 333.0f, 2.0f, 17.0f, 1.0f };
    setAll (processor, saved);
    const auto blob = stateOf (processor);

    setAll (processor, { 45.0f, 0.0f, 190.0f, 0.0f });
    restore (processor, blob);
    expectValues (processor, saved);

    // The values come back exactly, so saving again writes the same blob.
    EXPECT_EQ (stateOf (processor), blob);

    SumfloorProcessor other;
    restore (other, blob);
    expectValues (other, saved);
}

TEST (StateBlob, EightBytesOrFewerChangeNothing)
{
    SumfloorProcessor source;
    setAll (source, { 80.0f, 2.0f, 150.0f, 0.0f });
    const auto blob = stateOf (source);
    const Values before { 250.0f, 0.0f, 40.0f, 1.0f };

    for (size_t size = 0; size <= 8; ++size)
    {
        SCOPED_TRACE (size);
        SumfloorProcessor processor;
        setAll (processor, before);
        processor.setStateInformation (blob.getData(), static_cast<int> (size));
        expectValues (processor, before);
    }
}

// The text read is the shorter of the length field and the data after it.
TEST (StateBlob, LengthFieldBoundsTheTextRead)
{
    SumfloorProcessor source;
    const Values carried { 80.0f, 2.0f, 150.0f, 0.0f };
    setAll (source, carried);
    const auto saved = stateOf (source);
    const auto textLength = lengthField (saved);
    const Values before { 250.0f, 0.0f, 40.0f, 1.0f };

    struct Case { const char* name; juce::uint32 length; size_t extraBytes; bool applied; };
    const Case cases[] = { { "bytes after the text are not read", textLength, 64, true },
                           { "a length that ends inside a child", 80, 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto blob = saved;
        setLengthField (blob, c.length);
        blob.append (std::string (c.extraBytes, '<').data(), c.extraBytes);

        SumfloorProcessor processor;
        setAll (processor, before);
        restore (processor, blob);
        expectValues (processor, c.applied ? carried : before);
    }
}

// A parameter without a usable child in the restored tree keeps its present value
// and gets a child holding it, whatever the framework does with a missing child.
TEST (StateRestore, ParametersWithoutAUsableChildKeepTheirValuesAndGetAChild)
{
    const Values before { 250.0f, 0.0f, 40.0f, 1.0f };
    const auto child = [] (const char* id, const char* value)
    {
        return juce::String ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
    };

    struct Case { const char* name; juce::String children; Values expected; };
    const Case cases[] = {
        { "no width child", child ("freq", "80.0") + child ("listen", "0.0") + child ("slope", "2.0"),
          { 80.0f, 2.0f, before.width, 0.0f } },
        { "only a slope child", child ("slope", "2.0"), { before.freq, 2.0f, before.width, before.listen } },
        { "no children", "", before },
        { "width nan", child ("width", "nan") + child ("slope", "2.0"), { before.freq, 2.0f, before.width, before.listen } },
        { "freq inf", child ("freq", "inf") + child ("width", "150.0"), { before.freq, before.slope, 150.0f, before.listen } },
        { "freq -inf", child ("freq", "-inf"), before },
        { "width without value", "<PARAM id=\"width\"/>", { before.freq, before.slope, 100.0f, before.listen } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SumfloorProcessor processor;
        setAll (processor, before);
        restore (processor, blobFromXml ("<Sumfloor>" + c.children + "</Sumfloor>"));

        expectValues (processor, c.expected);
        expectOneChildPerParameterHoldingItsValue (processor);

        // What is saved now restores to the same values in a new processor.
        SumfloorProcessor fresh;
        restore (fresh, stateOf (processor));
        expectValues (fresh, c.expected);
    }
}

TEST (StateRestore, TheStateTreeGainsAChildForAMissingParameter)
{
    SumfloorProcessor processor;
    setParameter (processor, params::width::id, 40.0f);
    restore (processor, blobFromXml ("<Sumfloor><PARAM id=\"freq\" value=\"80.0\"/></Sumfloor>"));

    const auto width = processor.apvts.state.getChildWithProperty ("id", "width");
    ASSERT_TRUE (width.isValid());
    EXPECT_TRUE (width.hasType ("PARAM"));
    EXPECT_EQ ((float) width["value"], 40.0f);
    EXPECT_EQ (rawValue (processor, params::width::id), 40.0f);
    EXPECT_NEAR (rawValue (processor, params::freq::id), 80.0f, 80.0f * 1.0e-5f);
}

} // namespace
