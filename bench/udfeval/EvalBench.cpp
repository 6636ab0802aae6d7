// EvaluateExpression evaluations per second on one thread and on N threads, N up to the
// machine's cores: with all evaluator state per call, N threads should reach close to N times
// one thread. Prints the rates and the scaling ratio of every thread count measured in this run.
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "udf/MiscExpr.h"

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

// Collects, for each thread count, the evaluation rate and the CPU time the threads used,
// besides the usual console output.
class ScalingReporter : public benchmark::ConsoleReporter
{
public:
    struct Measure
    {
        double rate = 0;       // evaluations per second of real time
        double busyCores = 0;  // CPU seconds the threads used per second of real time
        double perCpuRate = 0; // evaluations per CPU second
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end() || run.run_type != Run::RT_Iteration)
                continue;
            Measure& m = measures[static_cast<int>(run.threads)];
            m.rate = it->second.value;
            if (run.real_accumulated_time > 0)
                m.busyCores = run.cpu_accumulated_time / run.real_accumulated_time;
            if (run.cpu_accumulated_time > 0)
                m.perCpuRate = static_cast<double>(run.iterations) / run.cpu_accumulated_time;
        }
    }
    std::map<int, Measure> measures;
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
    const auto one = reporter.measures.find(1);
    if (one == reporter.measures.end() || one->second.rate <= 0)
        return 0;
    // "x one thread" is the scaling ratio (ideal: the thread count). A busy machine lowers it by
    // lending fewer cores ("cores busy"); a lock inside the evaluator would lower "per CPU-s"
    // (spinning) or leave cores idle that the machine had free.
    std::printf("%-8s %14s %13s %11s %11s %14s\n", "threads", "evaluations/s", "x one thread",
                "efficiency", "cores busy", "per CPU-s");
    for (const auto& [threads, m] : reporter.measures)
        std::printf("%-8d %14.0f %13.2f %10.0f%% %11.1f %14.0f\n", threads, m.rate,
                    m.rate / one->second.rate, 100.0 * m.rate / one->second.rate / threads,
                    m.busyCores, m.perCpuRate);
    return 0;
}
