// The built bundle's description as the LV2 validator (lv2_validate, from the
// LV2 project's own package) judges it against the installed LV2 vocabularies.
// Every error it reports must be one of those pinned below, all written by the
// framework's LV2 wrapper; a new one, or a pinned one that is gone, fails the test,
// so that the list, and what each error means for a host, is looked at again.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
const std::string bundle = SUMFLOOR_LV2_BUNDLE;
const std::string pluginUri = SUMFLOOR_LV2_URI;

struct Finding
{
    std::string message, subject, predicate, object;

    bool operator< (const Finding& other) const
    {
        return std::tie (message, subject, predicate, object)
             < std::tie (other.message, other.subject, other.predicate, other.object);
    }
};

std::ostream& operator<< (std::ostream& out, const Finding& f)
{
    return out << "{ " << f.message << " | " << f.subject << " | " << f.predicate << " | " << f.object << " }";
}

// The plug-in's URI as "<plugin>" and blank nodes, whose names change from run
// to run, as "_:".
std::string normalised (std::string term)
{
    const auto start = term.find_first_not_of (' ');
    term = start == std::string::npos ? "" : term.substr (start);

    if (term.compare (0, pluginUri.size(), pluginUri) == 0)
        return "<plugin>" + term.substr (pluginUri.size());

    if (term.size() > 1 && term[0] == 'b' && term.find_first_not_of ("0123456789", 1) == std::string::npos)
        return "_:";

    return term;
}

struct Report
{
    int exitCode = -1;
    std::string text;
};

Report runValidator()
{
    const auto command = "lv2_validate '" + bundle + "/manifest.ttl' '" + bundle + "/dsp.ttl' '" + bundle + "/ui.ttl' 2>&1";
    Report report;

    if (auto* pipe = popen (command.c_str(), "r"))
    {
        std::array<char, 4096> chunk {};

        for (size_t n; (n = std::fread (chunk.data(), 1, chunk.size(), pipe)) > 0;)
            report.text.append (chunk.data(), n);

        const auto status = pclose (pipe);
        report.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    return report;
}

// Each error is a line "error: MESSAGE" and the subject, predicate and object on
// the next non-empty lines.
std::multiset<Finding> errorsIn (const std::string& text)
{
    std::vector<std::string> lines;

    for (size_t start = 0; start < text.size();)
    {
        const auto end = std::min (text.find ('\n', start), text.size());

        if (end > start)
            lines.push_back (text.substr (start, end - start));

        start = end + 1;
    }

    std::multiset<Finding> errors;
    const std::string errorPrefix = "error: ";

    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare (0, errorPrefix.size(), errorPrefix) == 0 && i + 3 < lines.size())
            errors.insert ({ lines[i].substr (errorPrefix.size()), normalised (lines[i + 1]),
                             normalised (lines[i + 2]), normalised (lines[i + 3]) });

    return errors;
}

const std::string doap = "http://usefulinc.com/ns/doap#", lv2 = "http://lv2plug.in/ns/lv2core#";

// What the framework's wrapper writes and the validator refuses.
const std::multiset<Finding> pinned {
    // The plug-in's maintainer and release, properties of a doap:Project, which
    // the description does not declare the plug-in to be.
    { "Subject not in domain <" + doap + "Project>", "<plugin>", doap + "maintainer", "_:" },
    { "Subject not in domain <" + doap + "Project>", "<plugin>", doap + "release", "_:" },
    // The UI names a feature as extension data and an extension as a feature.
    { "Object not in range <" + lv2 + "ExtensionData>", "<plugin>:UI", lv2 + "extensionData",
      "http://lv2plug.in/ns/extensions/ui#noUserResize" },
    { "Object not in range <" + lv2 + "Feature>", "<plugin>:UI", lv2 + "optionalFeature",
      "http://lv2plug.in/ns/ext/options#interface" },
    // The default program's preset stores a property that is defined nowhere.
    { "Use of undefined property", "_:", "<plugin>:Program", "0" },
    { "Property <" + pluginUri + ":Program> has no label", "_:", "<plugin>:Program", "0" },
};

TEST (Lv2Validation, ReportsOnlyThePinnedFrameworkErrors)
{
    const auto report = runValidator();
    ASSERT_NE (report.text.find ("Found "), std::string::npos) << "the validator did not run:\n" << report.text;

    const auto errors = errorsIn (report.text);

    for (const auto& error : errors)
        EXPECT_EQ (pinned.count (error), 1u) << "not pinned: " << error;

    for (const auto& error : pinned)
        EXPECT_EQ (errors.count (error), 1u) << "pinned but no longer reported: " << error;

    EXPECT_NE (report.text.find ("Found " + std::to_string (pinned.size()) + " errors"), std::string::npos) << report.text;
    EXPECT_EQ (report.exitCode, 1);
}

} // namespace
