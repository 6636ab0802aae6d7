/*
 * Entry points that connect the database's arguments to the expression classes. EvaluateExpression
 * builds a fresh evaluator for each call but shares one date format among them. The two cycle
 * functions start parsing at *position and write the parser's final position back through the same
 * pointer, so the caller's variable is both input and output.
 */
#include "udf/MiscExpr.h"

#include <ctime>
#include <string>

#include "udf/Common.h"
#include "udf/LibrarySettings.h"
#include "udf/eval/TCycleExpression.h"
#include "udf/eval/TExpressionEvaluator.h"

namespace {

// Whole calendar months from one date to another, days ignored.
int MonthsBetween(ISC_TIMESTAMP* date1, ISC_TIMESTAMP* date2)
{
    std::tm first{}, second{};
    isc_decode_timestamp(date1, &first);
    isc_decode_timestamp(date2, &second);
    // From 30 November 2023 to 1 February 2024 this is 1 * 12 + (1 - 10) = 3. The result is
    // negative when the second date lies in an earlier month.
    return (second.tm_year - first.tm_year) * 12 + (second.tm_mon - first.tm_mon);
}

// The short date format of the evaluator's date texts: the library's setting, else the server's
// regional settings.
const VortaEval::TShortDateFormat& DateFormat()
{
    // Chosen once, on first use, and kept for the life of the process.
    static const VortaEval::TShortDateFormat format = [] {
        const std::string& pattern = TLibrarySettings::Instance().ShortDateFormat;
        return pattern.empty() ? VortaEval::TShortDateFormat::Server()
                               : VortaEval::TShortDateFormat::FromPattern(pattern);
    }();
    return format;
}

} // namespace

char* EvaluateExpression(char* expression, char* definitions)
{
    return UdfGuard(EmptyResult(), [&] {
        VortaEval::TExpressionEvaluator evaluator(DateFormat());
        const std::string result = evaluator.Evaluate(expression, definitions);
        return ReturnString(result.data(), result.size());
    });
}

int EvaluateCycleExpression(char* expression, int* position, ISC_TIMESTAMP* date1,
                            ISC_TIMESTAMP* date2, double* amount)
{
    return UdfGuard(0, [&] {
        VortaEval::TCycleExpression cycle(expression, *position);
        // Must run before Position() is read, since that reports where the parsing ended.
        const int result = cycle.Evaluate(MonthsBetween(date1, date2), *amount);
        *position = cycle.Position();
        return result;
    });
}

int ValidateCycleExpression(char* expression, int* position)
{
    return UdfGuard(0, [&] {
        VortaEval::TCycleExpression cycle(expression, *position);
        const int result = cycle.Validate();
        *position = cycle.Position();
        return result;
    });
}
