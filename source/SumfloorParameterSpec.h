#pragma once

// The facts of each parameter, written once: ID, host-visible name, range, skew,
// default, unit and choice labels, and the atomic plain values the audio thread
// reads. The processor's layout, the editor, the command-line tools, the
// benchmarks and the tests all take them from here.

#include <array>
#include <atomic>

namespace sumfloor::params
{

// Version hint of every parameter ID, as the host sees it.
inline constexpr int versionHint = 1;

namespace freq
{
inline constexpr const char* id = "freq";
inline constexpr const char* name = "Sumfloor";
inline constexpr const char* label = "Hz";
inline constexpr const char* unitSuffix = " Hz";
inline constexpr float minimum = 20.0f;
inline constexpr float maximum = 500.0f;
inline constexpr float centre = 120.0f; // the range's skew puts this value at the middle
inline constexpr float defaultValue = 120.0f;
} // namespace freq

namespace slope
{
inline constexpr const char* id = "slope";
inline constexpr const char* name = "Slope";
inline constexpr std::array<const char*, 3> choices { "12 dB/oct", "24 dB/oct", "48 dB/oct" };
inline constexpr std::array<int, 3> decibelsPerOctave { 12, 24, 48 };
inline constexpr int defaultIndex = 1;
} // namespace slope

namespace width
{
inline constexpr const char* id = "width";
inline constexpr const char* name = "Width above";
inline constexpr const char* label = "%";
inline constexpr const char* unitSuffix = " %";
inline constexpr float minimum = 0.0f;
inline constexpr float maximum = 200.0f;
inline constexpr float step = 1.0f;
inline constexpr float defaultValue = 100.0f;
} // namespace width

namespace listen
{
inline constexpr const char* id = "listen";
inline constexpr const char* name = "Listen to removed";
inline constexpr bool defaultValue = false;
} // namespace listen

// The IDs in the order the layout adds the parameters (their index order).
inline constexpr std::array<const char*, 4> ids { freq::id, slope::id, width::id, listen::id };

// The four plain values as the audio thread reads them for one block.
struct PlainValues
{
    float slope, listen, freq, width;
};

// The atomic plain values of the four parameters, looked up by ID once, when
// the parameter state exists, so that reading them later needs no lookup.
// `State` is the framework's parameter state (getRawParameterValue by ID).
class RawValues
{
public:
    template <typename State>
    explicit RawValues (State& state)
        : freqValue (*state.getRawParameterValue (freq::id)),
          slopeValue (*state.getRawParameterValue (slope::id)),
          widthValue (*state.getRawParameterValue (width::id)),
          listenValue (*state.getRawParameterValue (listen::id))
    {
    }

    float freq() const noexcept { return freqValue.load(); }
    float slope() const noexcept { return slopeValue.load(); }
    float width() const noexcept { return widthValue.load(); }
    float listen() const noexcept { return listenValue.load(); }

    // All four, one load each, in the order a block reads them.
    PlainValues read() const noexcept
    {
        const auto slopeNow = slope();
        const auto listenNow = listen();
        const auto freqNow = freq();
        return { slopeNow, listenNow, freqNow, width() };
    }

private:
    const std::atomic<float>& freqValue;
    const std::atomic<float>& slopeValue;
    const std::atomic<float>& widthValue;
    const std::atomic<float>& listenValue;
};

} // namespace sumfloor::params
