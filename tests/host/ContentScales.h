#pragma once

// The scales of high-density screens that hosts give the editor (125 %, 150 %
// and 200 %), each with the editor's 620 x 314 logical pixels in device pixels
// as both framework versions' plug-in wrappers round its scaled bounds: to the
// smallest whole rectangle that contains them.

namespace sumfloor::host
{

struct ContentScale
{
    float scale;
    int width, height;
};

inline constexpr ContentScale highDensityScales[] {
    { 1.25f, 775, 393 },
    { 1.5f, 930, 471 },
    { 2.0f, 1240, 628 },
};

} // namespace sumfloor::host
