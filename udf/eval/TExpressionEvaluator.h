#pragma once

#include <string>

#include "udf/eval/EvalDates.h"

namespace VortaEval {

// Evaluates a condition text over the named values of a definitions text: "TRUE", "FALSE" or
// the messages, each followed by CR LF. Every call has state of its own; nothing is shared.
class TExpressionEvaluator
{
public:
    explicit TExpressionEvaluator(const TShortDateFormat& dateFormat = TShortDateFormat::Server())
        : m_dateFormat(dateFormat)
    {
    }

    std::string Evaluate(const char* expression, const char* definitions);
    // What the scanners wrote to their diagnostic stream during the last evaluation.
    const std::string& Diagnostics() const { return m_diagnostics; }

private:
    TShortDateFormat m_dateFormat;
    std::string m_diagnostics;
};

} // namespace VortaEval
