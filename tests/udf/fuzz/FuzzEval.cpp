// libFuzzer target: the expression evaluator on a condition and a definitions text, and the
// cycle conditions on the same condition text.
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "udf/MiscExpr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string definitions = in.ConsumeRandomLengthString(3000);
    int position = in.ConsumeIntegralInRange(-2, 50);
    double amount = in.ConsumeFloatingPoint<double>();
    std::string expression = in.ConsumeRemainingBytesAsString();
    EvaluateExpression(expression.data(), definitions.data());
    ISC_TIMESTAMP first{static_cast<ISC_DATE>(position * 40 + 50000), 0}, second{58000, 0};
    int p = position;
    ValidateCycleExpression(expression.data(), &p);
    p = position;
    EvaluateCycleExpression(expression.data(), &p, &first, &second, &amount);
    return 0;
}
