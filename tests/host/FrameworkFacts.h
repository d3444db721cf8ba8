#pragma once

// What the framework's VST3 layers show of the plug-in where the framework
// versions differ and the plug-in cannot change it. One row per framework
// version the project is tested with; built against any other version, the tests
// that read these rows fail until that version's row is added, from what it was
// seen to do.

#include <string_view>

namespace sumfloor::host
{

struct FrameworkFacts
{
    const char* version;
    // kVstVersionString of the VST3 SDK the framework bundles and builds its wrapper with.
    const char* sdkVersion;
    // Whether the wrapper's factory has a "Plugin Compatibility Class" besides the
    // component and the controller.
    bool hasCompatibilityClass;
    // The channel counts a scan through the framework's VST3 host layer reports:
    // JUCE 7.0.5 creates the component and reads its buses; JUCE 8 reads the
    // bundle's moduleinfo.json, which its build writes and which has no buses.
    int scannedChannels;
};

inline constexpr FrameworkFacts testedFrameworks[] {
    { "7.0.5", "VST 3.7.2", false, 2 },
    { "8.0.6", "VST 3.7.12", true, 0 },
};

// The row of the framework this build uses (SUMFLOOR_JUCE_VERSION, given by the
// build), or nullptr.
inline const FrameworkFacts* frameworkFacts()
{
    for (const auto& facts : testedFrameworks)
        if (std::string_view (facts.version) == SUMFLOOR_JUCE_VERSION)
            return &facts;

    return nullptr;
}

} // namespace sumfloor::host
