// EvaluateExpression evaluations per second on one thread and on N threads, N up to the
// machine's cores: with all evaluator state per call, N threads should reach close to N times
// one thread. Prints the rates and the scaling ratio of every thread count measured in this run.
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "MiscExpr.h"

namespace {

// A three-clause condition over named values of three kinds.
const char* const kExpression =
    "QTY >= 10 AND NAME STARTS_WITH 'Ив' AND SHIPPED + MONTH 1 > {01.01.2002}";
const char* const kDefinitions = "QTY 12 NAME 'Иванов' SHIPPED {31.01.2002}";

void BM_EvaluateExpression(benchmark::State& state)
{
    std::string expression = kExpression, definitions = kDefinitions;
    for (auto _ : state) {
        const char* result = EvaluateExpression(expression.data(), definitions.data());
        benchmark::DoNotOptimize(result);
        if (result[0] != 'T') {
            state.SkipWithError("the condition did not evaluate to TRUE");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Collects the evaluation rate of each thread count besides the usual console output.
class ScalingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[static_cast<int>(run.threads)] = it->second.value;
        }
    }
    std::map<int, double> rates;
};

std::vector<int> ThreadCounts()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::vector<int> counts{1};
    for (int n = 2; n < cores; n *= 2)
        counts.push_back(n);
    if (cores > 1)
        counts.push_back(cores);
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    for (const int threads : ThreadCounts())
        benchmark::RegisterBenchmark("EvaluateExpression", BM_EvaluateExpression)
            ->Threads(threads)
            ->UseRealTime()
            ->MinTime(0.5);
    benchmark::Initialize(&argc, argv);
    ScalingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\ncores: %u\n", std::thread::hardware_concurrency());
    const auto one = reporter.rates.find(1);
    if (one == reporter.rates.end() || one->second <= 0)
        return 0;
    std::printf("%-8s %16s %14s %12s\n", "threads", "evaluations/s", "x one thread", "efficiency");
    for (const auto& [threads, rate] : reporter.rates)
        std::printf("%-8d %16.0f %14.2f %11.0f%%\n", threads, rate, rate / one->second,
                    100.0 * rate / one->second / threads);
    return 0;
}
