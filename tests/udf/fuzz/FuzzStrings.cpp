// libFuzzer target: every string entry point on texts and counts taken from the input.
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "udf/StrFncs.h"

namespace {

// Counts around the interesting edges, not the sizes that only test the allocator.
int Count(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-3, 300)
                            : in.PickValueInArray({INT32_MIN, -1, 0, 1, 4095, 4096, INT32_MAX});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string a = in.ConsumeRandomLengthString(2000);
    std::string b = in.ConsumeRandomLengthString(100);
    int n = Count(in), m = Count(in), code = in.ConsumeIntegral<int>();
    Character(&code);
    CRLF();
    FindNthWord(a.data(), &n);
    FindWord(a.data(), &n);
    FindWordIndex(a.data(), &n);
    Left(a.data(), &n);
    Right(a.data(), &n);
    LineWrap(a.data(), &n, &m);
    Mid(a.data(), &n, &m);
    lrTrim(a.data());
    lTrim(a.data());
    rTrim(a.data());
    ProperCase(a.data());
    PadLeft(a.data(), b.data(), &n);
    PadRight(b.data(), a.data(), &m);
    StringLength(a.data());
    StripString(a.data(), b.data());
    SubStr(b.data(), a.data());
    return 0;
}
