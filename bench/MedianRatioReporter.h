#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints the usual console table, then the ratios of chosen medians, so that
// figures compared side by side come from the same run.
class TMedianRatioReporter : public benchmark::ConsoleReporter {
public:
    // Each pair: numerator and denominator benchmark names (without the
    // "_median" suffix).
    explicit TMedianRatioReporter(std::vector<std::pair<std::string, std::string>> ratios)
        : m_ratios(std::move(ratios))
    { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[withoutRepeats(run.run_name.str())] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [num, den] : m_ratios) {
            const auto n = m_medians.find(num);
            const auto d = m_medians.find(den);
            if (n == m_medians.end() || d == m_medians.end() || d->second == 0) continue;
            std::printf("ratio of medians  %s / %s = %.3f\n", num.c_str(), den.c_str(), n->second / d->second);
        }
    }

private:
    static std::string withoutRepeats(std::string name)
    {
        const auto at = name.find("/repeats:");
        return at == std::string::npos ? name : name.substr(0, at);
    }

    std::vector<std::pair<std::string, std::string>> m_ratios;
    std::map<std::string, double> m_medians;
};
