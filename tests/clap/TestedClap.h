#pragma once

// The .clap file the CLAP tests run: the one that $SUMFLOOR_CLAP_FILE names (an
// installed copy, for instance), else the build's. And the plug-in's id in it.

#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sumfloor::clapharness
{

inline constexpr const char* pluginId = "com.quintmere.sumfloor";

// The plug-in's parameter ids, the numbers the VST3 gives the parameters.
inline constexpr clap_id freqId = 3151480, slopeId = 109532587, widthId = 113126854, listenId = 1044975047;

inline std::string testedClapFile()
{
    const auto* given = std::getenv ("SUMFLOOR_CLAP_FILE");
    return given != nullptr && *given != '\0' ? given : SUMFLOOR_CLAP_FILE;
}

// The tested file opened; fails the calling test when it does not open.
inline std::unique_ptr<Library> openTestedClap()
{
    std::string error;
    auto library = Library::open (testedClapFile(), error);
    EXPECT_NE (library, nullptr) << testedClapFile() << ": " << error;
    return library;
}

// The run's audio thread allocated and freed nothing, and took no lock where
// the plug-in's locks are counted.
inline void expectNoAllocationOrLock (const Run& run)
{
    EXPECT_EQ (run.counts.allocations, 0);
    EXPECT_EQ (run.counts.frees, 0);
   #if SUMFLOOR_COUNT_PLUGIN_LOCKS
    EXPECT_EQ (run.counts.locks, 0);
   #endif
}

} // namespace sumfloor::clapharness
