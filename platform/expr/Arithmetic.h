#pragma once

#include "platform/expr/Value.h"

#include <optional>

namespace vorta::expr {

// The arithmetic of expression values. Null passes through; a string added to anything joins
// their texts; decimals stay exact while the
// result fits 64 bits and 18 decimals and fall back to double otherwise. A division by zero, a
// result that is not a finite number or operands that do not go together throw Error without
// a position (the evaluator adds the operator's).
class Arithmetic
{
public:
    static Value add(const Value& a, const Value& b);
    static Value subtract(const Value& a, const Value& b);
    static Value multiply(const Value& a, const Value& b);
    static Value divide(const Value& a, const Value& b);
    static Value negate(const Value& a);
    // -1, 0 or 1; nullopt when either is null. Numbers with numbers, dates with dates, and
    // anything with a string by text; other pairs throw.
    static std::optional<int> compare(const Value& a, const Value& b);

    // A double as a value; NaN and infinities are refused.
    static Value finite(double d);
};

} // namespace vorta::expr
