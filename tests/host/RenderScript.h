#pragma once

// A scripted run of stereo blocks with parameter changes between them, written to
// a file by a host test and replayed by sumfloor-host-reference through the
// processor in its own process. Only juce_core is used, so both sides can read it.
//
// Script file: "SFRS", sample rate (double), announced block size, block count,
// then per block its length, its changes (parameter index, normalised value) and
// its left and right samples. Output file: per block, left then right samples.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sumfloor::host
{

struct ParameterChange
{
    int parameterIndex = 0;
    float normalisedValue = 0.0f;
};

// A block's samples, planar: left is samples[0 .. n), right samples[n .. 2n).
struct ScriptedBlock
{
    std::vector<ParameterChange> changes; // applied before the block is processed
    std::vector<float> samples;

    int numSamples() const { return (int) samples.size() / 2; }
    float* channel (int index) { return samples.data() + index * numSamples(); }
    const float* channel (int index) const { return samples.data() + index * numSamples(); }
};

struct RenderScript
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::vector<ScriptedBlock> blocks;
};

inline constexpr const char* renderScriptMagic = "SFRS";

inline void writeSamples (juce::OutputStream& out, const std::vector<float>& samples)
{
    out.write (samples.data(), samples.size() * sizeof (float));
}

inline bool readSamples (juce::InputStream& in, std::vector<float>& samples)
{
    const auto bytes = (int) (samples.size() * sizeof (float));
    return in.read (samples.data(), bytes) == bytes;
}

inline bool writeScript (const RenderScript& script, const juce::File& file)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
        return false;

    out.write (renderScriptMagic, 4);
    out.writeDouble (script.sampleRate);
    out.writeInt (script.blockSize);
    out.writeInt ((int) script.blocks.size());

    for (const auto& block : script.blocks)
    {
        out.writeInt (block.numSamples());
        out.writeInt ((int) block.changes.size());

        for (const auto& change : block.changes)
        {
            out.writeInt (change.parameterIndex);
            out.writeFloat (change.normalisedValue);
        }

        writeSamples (out, block.samples);
    }

    out.flush();
    return out.getStatus().wasOk();
}

inline std::optional<RenderScript> readScript (const juce::File& file)
{
    juce::FileInputStream in (file);
    char magic[4] {};

    if (! in.openedOk() || in.read (magic, 4) != 4 || std::memcmp (magic, renderScriptMagic, 4) != 0)
        return std::nullopt;

    RenderScript script;
    script.sampleRate = in.readDouble();
    script.blockSize = in.readInt();
    const auto numBlocks = in.readInt();

    for (int b = 0; b < numBlocks && ! in.isExhausted(); ++b)
    {
        ScriptedBlock block;
        const auto numSamples = in.readInt();
        const auto numChanges = in.readInt();

        if (numSamples < 0 || numChanges < 0)
            return std::nullopt;

        for (int c = 0; c < numChanges; ++c)
        {
            const auto index = in.readInt();
            block.changes.push_back ({ index, in.readFloat() });
        }

        block.samples.resize ((size_t) numSamples * 2);

        if (! readSamples (in, block.samples))
            return std::nullopt;

        script.blocks.push_back (std::move (block));
    }

    if ((int) script.blocks.size() != numBlocks)
        return std::nullopt;

    return script;
}

// The processed blocks, in the layout of the script's blocks.
inline bool writeOutput (const std::vector<ScriptedBlock>& blocks, const juce::File& file)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
        return false;

    for (const auto& block : blocks)
        writeSamples (out, block.samples);

    out.flush();
    return out.getStatus().wasOk();
}

// Reads output for blocks of the lengths the script gives.
inline std::optional<std::vector<ScriptedBlock>> readOutput (const RenderScript& script, const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    std::vector<ScriptedBlock> blocks;

    for (const auto& scripted : script.blocks)
    {
        ScriptedBlock block;
        block.samples.resize (scripted.samples.size());

        if (! readSamples (in, block.samples))
            return std::nullopt;

        blocks.push_back (std::move (block));
    }

    return blocks;
}

} // namespace sumfloor::host
