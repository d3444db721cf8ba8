#pragma once

// The facts of each parameter, written once: ID, host-visible name, range, skew,
// default, unit and choice labels. The processor's layout, the editor, the
// command-line tools and the benchmarks all read them from here.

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

} // namespace sumfloor::params
