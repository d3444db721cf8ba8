#include "BenchmarkCounters.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace
{
// Prints the counters as the plain numbers they are (ns per frame, µs per paint):
// the library has already divided the rates by the measured time, and the console
// would only append "/s" to them. Beside each it prints the instances (or editors)
// one core could keep up with, derived from that row's own figure, so that the
// fastest run's row shows the most instances. Of the statistics over repetitions
// it prints the median and the fastest run.
class PlainCounterReporter : public benchmark::ConsoleReporter
{
public:
    PlainCounterReporter() : benchmark::ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;

        for (auto run : runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median" && run.aggregate_name != "min")
                continue;

            for (auto& counter : run.counters)
                counter.second.flags = benchmark::Counter::kDefaults;

            using namespace sumfloor::bench;

            if (const auto ns = run.counters.find (nsPerFrame); ns != run.counters.end())
                run.counters[instancesPerCore] = instancesAt48k (ns->second.value);

            if (const auto us = run.counters.find (usPerPaint); us != run.counters.end())
                run.counters[editorsPerCore] = editorsAt20Hz (us->second.value);

            shown.push_back (run);
        }

        if (! shown.empty())
            benchmark::ConsoleReporter::ReportRuns (shown);
    }
};
} // namespace

// The editor benchmarks need the framework's message manager and fonts.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    PlainCounterReporter console;
    benchmark::RunSpecifiedBenchmarks (&console);
    benchmark::Shutdown();
    return 0;
}
