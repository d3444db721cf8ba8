#pragma once

// The four parameters as the LV2 description's control ports, in their order
// after the framework's ports: what the description declares (Lv2ControlPorts.cpp)
// and what the plug-in's LV2 entry reads (Lv2Entry.cpp). Each value comes from the
// parameters' own facts.

#include "SumfloorParameterSpec.h"

#include <array>
#include <cstddef>

namespace sumfloor::lv2
{

struct ParameterPort
{
    const char* id; // the port's symbol and the parameter's ID
    const char* name;
    float minimum, maximum, defaultValue; // plain values, as the parameter has them
    const char* unit;       // an LV2 unit, or none
    const char* properties; // LV2 port properties, or none
    const char* const* scalePoints; // labels of the values minimum, minimum + 1, ..., or none
    std::size_t numScalePoints;
};

inline constexpr std::array<ParameterPort, 4> parameterPorts { {
    { params::freq::id, params::freq::name, params::freq::minimum, params::freq::maximum,
      params::freq::defaultValue, "units:hz", "pprop:logarithmic", nullptr, 0 },
    { params::slope::id, params::slope::name, 0.0f, (float) params::slope::choices.size() - 1.0f,
      (float) params::slope::defaultIndex, nullptr, "lv2:integer , lv2:enumeration",
      params::slope::choices.data(), params::slope::choices.size() },
    { params::width::id, params::width::name, params::width::minimum, params::width::maximum,
      params::width::defaultValue, "units:pc", nullptr, nullptr, 0 },
    { params::listen::id, params::listen::name, 0.0f, 1.0f, params::listen::defaultValue ? 1.0f : 0.0f,
      nullptr, "lv2:toggled", nullptr, 0 },
} };

} // namespace sumfloor::lv2
