// libFuzzer target: every numeric entry point on values taken from the input, infinities, NaN,
// the integer limits and the largest doubles included.
#include "udf/MathFncs.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

double Value(FuzzedDataProvider& in)
{
    // ConsumeFloatingPoint yields finite values only, so the infinities and NaN can come from the
    // list alone.
    return in.ConsumeBool()
               ? in.PickValueInArray<double>({0.0, -0.0, 0.5, -0.5, 2147483647.5, -2147483648.5,
                                              1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, HUGE_VAL,
                                              -HUGE_VAL, NAN, 1e15 + 0.5, 123456789.125})
               : in.ConsumeFloatingPoint<double>();
}

int Integer(FuzzedDataProvider& in)
{
    // INT_MIN has no positive counterpart in an int, and dividing it by -1 overflows. The list
    // makes such pairs, and a zero divisor, far likelier for IntegerAbs, Modulo and IsDivisibleBy
    // than random integers would.
    return in.ConsumeBool()
               ? in.PickValueInArray({INT_MIN, INT_MIN + 1, -1, 0, 1, 2, 15, 16, 400, INT_MAX})
               : in.ConsumeIntegral<int>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    double x = Value(in), p = Value(in);
    int n = Integer(in), a = Integer(in), b = Integer(in);
    DollarVal(&x);
    FixedPoint(&x, &n);
    DoubleAbs(&x);
    RoundFloat(&x, &p);
    Truncate(&x);
    IntegerAbs(&a);
    Modulo(&a, &b);
    IsDivisibleBy(&a, &b);
    return 0;
}
