// The cost of direct calls of a few entry points, as the server makes them.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "udf/Misc.h"
#include "udf/StrFncs.h"
#include "udf/TimeFncs.h"

namespace {

void BM_Left(benchmark::State& state)
{
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    // Half of the text is asked for, so the lengths 16, 255 and 8000 give 8, 127 and 4000.
    int n = static_cast<int>(state.range(0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(Left(text.data(), &n));
}
BENCHMARK(BM_Left)->Arg(16)->Arg(255)->Arg(8000);

void BM_AddMonth(benchmark::State& state)
{
    std::tm t{};
    // Years count from 1900 and months from 0, so this is 31 January 2002. Thirteen months on is
    // February 2003, which has no 31st.
    t.tm_year = 102;
    t.tm_mon = 0;
    t.tm_mday = 31;
    ISC_TIMESTAMP d{};
    isc_encode_date(&t, reinterpret_cast<ISC_QUAD*>(&d));
    int n = 13;
    for (auto _ : state)
        benchmark::DoNotOptimize(AddMonth(&d, &n));
}
BENCHMARK(BM_AddMonth);

void BM_GenerateSndxIndex(benchmark::State& state)
{
    // An array rather than a pointer to the literal, giving the call a writable buffer.
    char name[] = "Washington-Tymczak";
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateSndxIndex(name));
}
BENCHMARK(BM_GenerateSndxIndex);

} // namespace

BENCHMARK_MAIN();
