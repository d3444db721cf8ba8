// The fuzzer's seed corpus replayed as tests: each seed has the effect its name
// promises on a processor holding other values, and keeps the fuzzed property.

#include "RestoreOverHeld.h"
#include "StateCheck.h"

#include <gtest/gtest.h>

namespace
{
using sumfloor::reliability::before;
using sumfloor::reliability::carried;
using sumfloor::reliability::ParameterValues;

// What a seed does to a processor holding `before`; a parameter named after "allBut" keeps its
// held value.
enum class Effect { nothing, allCarried, allButWidth, allButFreq };

struct Seed
{
    const char* file;
    Effect effect;
};

// For example, allButWidth gives 80 Hz, slope 2, width 40 and listen 0: only the width comes from
// `before`.
ParameterValues expectedAfter (Effect effect)
{
    switch (effect)
    {
        case Effect::nothing:     return before;
        case Effect::allCarried:  return carried;
        case Effect::allButWidth: return { carried.freq, carried.slope, before.width, carried.listen };
        case Effect::allButFreq:  return { before.freq, carried.slope, carried.width, carried.listen };
    }

    // An effect without a case would end here with a frequency of 0, which no processor in range
    // can match, so its test fails.
    return {};
}

juce::MemoryBlock readSeed (const char* file)
{
    juce::MemoryBlock data;
    const auto path = juce::File (SUMFLOOR_STATE_CORPUS_DIR).getChildFile (file);
    // GoogleTest's ASSERT macros need a void function, so a failed load is only recorded here; the
    // caller's size check then stops the test.
    EXPECT_TRUE (path.loadFileAsData (data)) << path.getFullPathName();
    return data;
}

class StateSeed : public ::testing::TestWithParam<Seed> {};

TEST_P (StateSeed, HasItsEffectAndKeepsTheFuzzedProperty)
{
    const auto data = readSeed (GetParam().file);
    ASSERT_GT (data.getSize(), 0u);

    const auto actual = sumfloor::reliability::restoreInto (data.getData(), data.getSize()).restored;
    const auto expected = expectedAfter (GetParam().effect);
    // The frequency gets a tolerance because it passes through float conversions on a skewed
    // range; the other three are whole numbers and must match exactly.
    EXPECT_NEAR (actual.freq, expected.freq, 0.01f);
    EXPECT_EQ (actual.slope, expected.slope);
    EXPECT_EQ (actual.width, expected.width);
    EXPECT_EQ (actual.listen, expected.listen);

    EXPECT_EQ (sumfloor::reliability::checkRestoredState (data.getData(), data.getSize()), "");
}

// Each row needs a file of that name in the corpus directory and each file there needs a row, or
// the last test fails.
const Seed seeds[] = {
    { "valid", Effect::allCarried },
    { "root-other-case", Effect::allCarried },
    { "length-beyond-data", Effect::allCarried },
    { "short-8-bytes", Effect::nothing },
    { "wrong-magic", Effect::nothing },
    { "length-zero", Effect::nothing },
    { "length-top-bit", Effect::nothing },
    { "malformed-xml", Effect::nothing },
    { "cut-inside-character", Effect::nothing },
    { "overlong-name", Effect::nothing },
    { "repeated-attribute", Effect::nothing },
    { "binary-value-of-any-size", Effect::nothing },
    { "instruction-inside", Effect::nothing },
    { "entity-refers-to-itself", Effect::nothing },
    { "nested-too-deep", Effect::nothing },
    { "reference-cut", Effect::nothing },
    { "other-root", Effect::nothing },
    { "unknown-id", Effect::nothing },
    { "missing-width", Effect::allButWidth },
    { "nan-value", Effect::allButFreq },
};

// Test names allow no hyphens, so "short-8-bytes" becomes "short_8_bytes". Two files differing
// only in that character would clash.
std::string seedName (const ::testing::TestParamInfo<Seed>& info)
{
    auto name = std::string (info.param.file);

    for (auto& c : name)
        if (c == '-')
            c = '_';

    return name;
}

INSTANTIATE_TEST_SUITE_P (Corpus, StateSeed, ::testing::ValuesIn (seeds), seedName);

// An equal count and the presence of each listed file together prove that both sets match,
// provided no row repeats a file. Subdirectories are not searched.
TEST (StateSeedCorpus, HoldsExactlyTheSeedsTested)
{
    const auto files = juce::File (SUMFLOOR_STATE_CORPUS_DIR).findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (files.size(), static_cast<int> (std::size (seeds)));

    for (const auto& seed : seeds)
        EXPECT_TRUE (juce::File (SUMFLOOR_STATE_CORPUS_DIR).getChildFile (seed.file).existsAsFile()) << seed.file;
}
} // namespace
