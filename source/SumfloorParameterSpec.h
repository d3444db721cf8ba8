#pragma once

// The facts of each parameter, written once: ID, host-visible name, range, skew,
// default, unit and choice labels, and how the audio thread reads the plain
// values. The processor's layout, the editor, the command-line tools, the
// benchmarks and the tests all take them from here.

#include <array>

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

// The four parameters' plain values as the audio thread reads them, from the
// parameter objects, looked up by ID once, when the parameter state exists.
// Each is the plain value of the parameter's normalised value,
// convertFrom0to1 (getValue()): an atomic load and the range's arithmetic. The
// framework's parameter state keeps that same number, but only once the
// parameter's listeners have run, under their locks; reading the parameter also
// hears, with the same bits, a value that a format's entry set on the audio
// thread and whose listeners it calls later on the main thread.
// `Parameter` is the framework's ranged parameter, `State` its parameter state
// (getParameter by ID).
template <typename Parameter>
class PlainValueReader
{
public:
    template <typename State>
    explicit PlainValueReader (State& state)
        : freqParameter (*state.getParameter (freq::id)),
          slopeParameter (*state.getParameter (slope::id)),
          widthParameter (*state.getParameter (width::id)),
          listenParameter (*state.getParameter (listen::id))
    {
    }

    float freq() const noexcept { return plain (freqParameter); }
    float slope() const noexcept { return plain (slopeParameter); }
    float width() const noexcept { return plain (widthParameter); }
    float listen() const noexcept { return plain (listenParameter); }

    // All four, one load each, in the order a block reads them.
    PlainValues read() const noexcept
    {
        const auto slopeNow = slope();
        const auto listenNow = listen();
        const auto freqNow = freq();
        return { slopeNow, listenNow, freqNow, width() };
    }

private:
    static float plain (const Parameter& parameter) noexcept { return parameter.convertFrom0to1 (parameter.getValue()); }

    const Parameter& freqParameter;
    const Parameter& slopeParameter;
    const Parameter& widthParameter;
    const Parameter& listenParameter;
};

} // namespace sumfloor::params
