/*
 * Supplies the values and operations that an expression is computed with: literals and table
 * entries become TEvalValue, and the operators combine them. A TEvalValue is plain data, so a
 * string is held as an index into m_texts, which grows and is not trimmed; an index therefore
 * stays good as long as the context. Errors do not stop the work. They add a message and hand back
 * a usable value, and the evaluator then returns the messages in place of TRUE or FALSE.
 */
#include "udf/eval/TExpressionContext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace VortaEval {

namespace {

// The 32-bit limits are kept as 64-bit numbers, so a wide result is compared with them before it
// is narrowed.
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Every 32-bit integer converts to double exactly. A date has isDouble false and its day number in
// number, so it must not pass through here.
double AsDouble(const TEvalValue& v)
{
    return v.isDouble ? v.number : v.integer;
}

template <typename T> bool Compare(int op, const T& a, const T& b)
{
    switch (op) {
    case OpEq:
        return a == b;
    case OpNe:
        return a != b;
    case OpLe:
        return a <= b;
    case OpGe:
        return a >= b;
    case OpGt:
        return a > b;
    // OpLt is handled here, together with any value outside the enum.
    default:
        return a < b;
    }
}

// Byte-wise order with bytes taken as unsigned, as the server's 8-bit texts are.
int CompareBytes(const std::string& a, const std::string& b)
{
    // The common length is compared first and the length breaks a tie: "ab" and "abc" agree over 2
    // bytes, so the shorter gives -1.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

void TExpressionContext::Fatal(const std::string& text)
{
    Diagnostic(text);
    // The first failure is kept and becomes a message; later ones reach just the diagnostic
    // stream.
    if (m_fatal.empty()) {
        m_fatal = text;
        // The rest of the text is lost, so the failure is reported with the other messages:
        // otherwise a cut-off condition would read as a valid TRUE or FALSE.
        Message(text);
    }
}

int TExpressionContext::AddText(std::string text)
{
    // Growing the pool may move the strings, so a reference from Text() must not be used after
    // this call, while indexes remain valid.
    m_texts.push_back(std::move(text));
    return static_cast<int>(m_texts.size() - 1);
}

void TExpressionContext::AppendQuoted(char c)
{
    if (m_quoted.size() < kMaxText) {
        m_quoted += c;
    } else if (!m_quotedTooLong) {
        // The flag limits this to one message per quoted text; further bytes are dropped until
        // BeginQuoted resets it.
        m_quotedTooLong = true;
        Message("String too long");
    }
}

TEvalValue TExpressionContext::Boolean(bool value)
{
    TEvalValue v{};
    v.boolean = value;
    return v;
}

TEvalValue TExpressionContext::IntegerResult(std::int64_t value)
{
    TEvalValue v{};
    // Sums, differences and products of two 32-bit operands fit in 64 bits, so the check sees the
    // true result. For example, -2147483648 divided by -1 gives 2147483648, which is reported.
    if (value < kIntMin || value > kIntMax) {
        Message("Integer overflow");
        return v;
    }
    v.integer = static_cast<std::int32_t>(value);
    return v;
}

TEvalValue TExpressionContext::IntegerLiteral(const char* text, bool hexadecimal)
{
    // from_chars accepts no base prefix, so the one leading character of a hexadecimal text is
    // skipped.
    const char* first = hexadecimal ? text + 1 : text;
    const char* last = text + std::strlen(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, hexadecimal ? 16 : 10);
    TEvalValue v{};
    // The whole text must be consumed. Hexadecimal digits are not read as a sign pattern: FFFFFFFF
    // is 4294967295, above kIntMax, and is refused rather than becoming -1.
    if (error != std::errc() || end != last || value < kIntMin || value > kIntMax) {
        Message(std::string("'") + text + "' is not a valid integer value");
        return v;
    }
    v.integer = static_cast<std::int32_t>(value);
    return v;
}

TEvalValue TExpressionContext::DoubleLiteral(const char* text)
{
    TEvalValue v{};
    v.isDouble = true;
    const char* last = text + std::strlen(text);
    const auto [end, error] = std::from_chars(text, last, v.number);
    // from_chars ignores the locale and also accepts "inf" and "nan", which isfinite rejects. The
    // value stays a double even after a failure.
    if (error != std::errc() || end != last || !std::isfinite(v.number)) {
        Message(std::string("'") + text + "' is not a valid floating point value");
        v.number = 0.0;
    }
    return v;
}

TEvalValue TExpressionContext::DateLiteral(const std::string& text)
{
    TEvalValue v{};
    if (!StrToDayNumber(text, m_dateFormat, v.number)) {
        Message("'" + text + "' is not a valid date");
        // Resets the day number whatever the failed conversion left in it.
        v.number = 0.0;
    }
    return v;
}

TEvalValue TExpressionContext::StringValue(std::string text)
{
    TEvalValue v{};
    v.text = AddText(std::move(text));
    return v;
}

TEvalValue TExpressionContext::FromVariant(const TVariant& value)
{
    TEvalValue v{};
    switch (value.kind) {
    case TVariant::Integer:
        v.integer = value.integer;
        break;
    case TVariant::Double:
        v.isDouble = true;
        v.number = value.number;
        break;
    case TVariant::Date:
        // isDouble stays false for a date; CompareDates and MoveDate read number directly.
        v.number = value.number;
        break;
    case TVariant::String:
        v.text = AddText(value.text);
        break;
    }
    return v;
}

bool TExpressionContext::ToInteger(const TEvalValue& value, std::int64_t& result)
{
    if (!value.isDouble) {
        result = value.integer;
        return true;
    }
    // A double operand of an integer operation is truncated towards zero.
    const double t = std::trunc(value.number);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused before
    // the cast.
    if (!(t >= static_cast<double>(kIntMin) && t <= static_cast<double>(kIntMax))) {
        Message("Integer overflow");
        return false;
    }
    result = static_cast<std::int64_t>(t);
    return true;
}

TEvalValue TExpressionContext::Arithmetic(char op, const TEvalValue& a, const TEvalValue& b)
{
    TEvalValue v{};
    // Integer quotient and remainder. Operands are truncated first, so 7.9 'D' 2 is 3, and a
    // divisor of 0.5 counts as zero. The remainder takes the sign of the left operand: -7 'M' 2 is
    // -1.
    if (op == 'D' || op == 'M') {
        std::int64_t x = 0, y = 0;
        if (!ToInteger(a, x) || !ToInteger(b, y))
            return v;
        if (y == 0) {
            Message("Division by zero");
            return v;
        }
        return IntegerResult(op == 'D' ? x / y : x % y);
    }
    if (op == '/') {
        // Division gives a double even for two integers, and also when it fails.
        v.isDouble = true;
        if (AsDouble(b) == 0.0) {
            Message("Division by zero");
            return v;
        }
        v.number = AsDouble(a) / AsDouble(b);
        return v;
    }
    // Two integers stay an integer with a range check; one double operand makes the result double,
    // as in 2 + 0.5 = 2.5.
    if (!a.isDouble && !b.isDouble) {
        const std::int64_t x = a.integer, y = b.integer;
        return IntegerResult(op == '+' ? x + y : op == '-' ? x - y : x * y);
    }
    v.isDouble = true;
    const double x = AsDouble(a), y = AsDouble(b);
    v.number = op == '+' ? x + y : op == '-' ? x - y : x * y;
    return v;
}

bool TExpressionContext::CompareNumbers(int op, const TEvalValue& a, const TEvalValue& b) const
{
    if (!a.isDouble && !b.isDouble)
        return Compare(op, a.integer, b.integer);
    return Compare(op, AsDouble(a), AsDouble(b));
}

bool TExpressionContext::CompareStrings(int op, const TEvalValue& a, const TEvalValue& b) const
{
    // The byte order is reduced to a number compared with 0, so each operator works unchanged:
    // "ab" < "abc" becomes -1 < 0.
    return Compare(op, CompareBytes(Text(a.text), Text(b.text)), 0);
}

bool TExpressionContext::CompareDates(int op, const TEvalValue& a, const TEvalValue& b) const
{
    return Compare(op, a.number, b.number);
}

bool TExpressionContext::StartsWith(const TEvalValue& a, const TEvalValue& b) const
{
    const std::string& s = Text(a.text);
    const std::string& prefix = Text(b.text);
    // An empty prefix would match every string, so it is ruled out first. A prefix longer than the
    // text compares unequal.
    return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

bool TExpressionContext::Contains(const TEvalValue& a, const TEvalValue& b) const
{
    const std::string& part = Text(b.text);
    // find reports an empty part at position 0, hence the separate test.
    return !part.empty() && Text(a.text).find(part) != std::string::npos;
}

TEvalValue TExpressionContext::Concatenate(const TEvalValue& a, const TEvalValue& b)
{
    // A new string is built, so the pooled operands keep their contents and are no longer
    // referenced when StringValue extends the pool.
    std::string joined = Text(a.text) + Text(b.text);
    if (joined.size() > kMaxText) {
        Message("String too long");
        joined.resize(kMaxText);
    }
    return StringValue(std::move(joined));
}

TEvalValue TExpressionContext::MoveDate(const TEvalValue& date, int sign, int unit,
                                        const TEvalValue& count)
{
    TEvalValue v = date;
    if (count.isDouble) {
        Message("Double not permitted");
        return v;
    }
    // Widened before the sign is applied, so negating -2147483648 and multiplying by 12 both stay
    // in range.
    const std::int64_t n = sign * static_cast<std::int64_t>(count.integer);
    if (unit == UnitDay) {
        v.number += static_cast<double>(n);
        return v;
    }
    // Years move like twelve months, so 29 February lands on 28 February in a common year.
    if (MoveByMonths(v.number, unit == UnitMonth ? n : n * 12) != TMoveResult::Ok) {
        Message("Date out of range");
        v.number = date.number;
    }
    return v;
}

} // namespace VortaEval
