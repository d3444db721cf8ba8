#pragma once

// sumfloor-render's settings (--freq HZ, --slope 12|24|48, --width PCT) as a
// host's text entry enters them: the host-visible parameter's name and the text
// appended to the number a user types. The hosting tools enter them so, and
// --listen as the on value of "Listen to removed".

#include <algorithm>
#include <iterator>

namespace sumfloor::test
{

struct SettingText
{
    const char* option;
    const char* parameterName;
    const char* unitText;
};

inline constexpr SettingText settingTexts[] = {
    { "--freq", "Sumfloor", "" },
    { "--slope", "Slope", " dB/oct" },
    { "--width", "Width above", "" },
};

inline constexpr const char* listenParameterName = "Listen to removed";

// The setting of the option, or null.
template <typename Text>
const SettingText* settingTextFor (const Text& option)
{
    const auto* found = std::find_if (std::begin (settingTexts), std::end (settingTexts),
                                      [&] (const SettingText& s) { return option == s.option; });
    return found == std::end (settingTexts) ? nullptr : found;
}

} // namespace sumfloor::test
