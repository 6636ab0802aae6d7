/*
 * Reads a prefix condition word by word and either checks its form or works out whether it holds.
 * Both public calls run a recursive walk of the same shape: a word is taken, its first character
 * picks the case, and an operator calls the walk again for its operands. The recursion shares
 * m_next, which only moves forward, so a second call on the same object goes on behind the first
 * condition. Evaluation recognises operators by their first letter alone, so the spelling is
 * checked only by validation.
 */
#include "udf/eval/TCycleExpression.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <locale.h>

namespace VortaEval {

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only word is converted to capitals, so keyword must be given in capitals. The conversion covers
// ASCII letters and does not depend on the locale.
bool SameWord(const std::string& word, const char* keyword)
{
    if (word.size() != std::strlen(keyword))
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

} // namespace

// A null text reads as empty, and positions of 0 or less start at the first character as 1 does. A
// position past the end yields no word.
TCycleExpression::TCycleExpression(const char* text, int position)
    : m_text(text ? text : ""), m_next(position <= 0 ? 0 : static_cast<std::size_t>(position) - 1)
{
}

char TCycleExpression::ServerDecimalSeparator()
{
    static const char separator = [] {
        locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr))
            return '.';
        const char* radix = nl_langinfo_l(RADIXCHAR, locale);
        // Words are compared byte by byte, so a separator longer than one byte cannot be used and
        // '.' takes its place. The character is copied before the locale that owns the string is
        // freed.
        const char read = radix && radix[0] && !radix[1] ? radix[0] : '.';
        freelocale(locale);
        return read;
    }();
    return separator;
}

bool TCycleExpression::ReadInteger(const std::string& text, int& value)
{
    std::size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // Catches both empty text and a lone sign.
    if (start == text.size())
        return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return false;
    std::int64_t parsed = 0;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    // Parsing in 64 bits lets "2147483648" be read and then refused by the range test; longer runs
    // of digits fail through error. value is left alone on failure.
    if (error != std::errc() || end != text.data() + text.size() ||
        parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Rewrites the text into the form from_chars expects, with '.' as separator and no leading plus.
// With ',' as the separator "+1,5e3" becomes "1.5e3", which is 1500, whereas "1.5" stops at the
// point and is refused.
bool TCycleExpression::ReadNumber(const std::string& text, char decimalSeparator, double& value)
{
    // Sign, digits with at most one decimal separator, an optional exponent.
    std::string normal;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        normal += text[i++] == '-' ? "-" : "";
    int digits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            ++digits;
            normal += text[i];
        } else if (text[i] == decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            normal += '.';
        } else {
            break;
        }
    }
    // ".5" and "5." each have a digit and pass when '.' is the separator; a lone sign or separator
    // does not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            normal += text[i++];
        const std::size_t expStart = i;
        while (i < text.size() && IsDigit(text[i]))
            normal += text[i++];
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" fail.
        if (i == expStart)
            return false;
    }
    if (i != text.size())
        return false;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // A number too large for a double, such as 1e999, fails with a range error.
    return error == std::errc() && end == normal.data() + normal.size() && std::isfinite(value);
}

bool TCycleExpression::NextWord(std::string& word)
{
    while (m_next < m_text.size() && IsSeparator(m_text[m_next]))
        ++m_next;
    if (m_next >= m_text.size())
        return false;
    const std::size_t start = m_next;
    while (m_next < m_text.size() && !IsSeparator(m_text[m_next]))
        ++m_next;
    // m_next now stands just behind the word: after reading "12" from the start of "12 AND",
    // Position() gives 3.
    word.assign(m_text, start, m_next - start);
    return true;
}

int TCycleExpression::Validate()
{
    return ValidateAt(0);
}

int TCycleExpression::Evaluate(int months, double amount)
{
    if (m_text.empty())
        return 0;
    return EvaluateAt(0, months, amount);
}

int TCycleExpression::ValidateAt(int depth)
{
    std::string word;
    // An operator short of operands ends here: in "AND 3" the second operand finds no word, and
    // the condition is invalid.
    if (depth > kMaxDepth || !NextWord(word))
        return 0;
    double number = 0.0;
    int integer = 0;
    // NextWord never delivers an empty word, so word[0] exists.
    switch (word[0]) {
    case '$':
        return ReadNumber(word.substr(1), ServerDecimalSeparator(), number) ? 1 : 0;
    case '>':
        return word.size() > 1 && word[1] == '=' && ReadInteger(word.substr(2), integer) ? 1 : 0;
    case 'A':
    case 'a':
    case 'O':
    case 'o': {
        if (!SameWord(word, word[0] == 'A' || word[0] == 'a' ? "AND" : "OR"))
            return 0;
        // Both operands are always read so that the position moves past them.
        const int left = ValidateAt(depth + 1);
        const int right = ValidateAt(depth + 1);
        return left && right ? 1 : 0;
    }
    case 'N':
    case 'n':
        return SameWord(word, "NOT") ? ValidateAt(depth + 1) : 0;
    default:
        // A bare count must begin with a digit, so "+3" is invalid although ReadInteger would take
        // it. "0" is valid here but never holds when evaluated.
        return IsDigit(word[0]) && ReadInteger(word, integer) ? 1 : 0;
    }
}

// "AND 3 >=6" with months 9 gives 1, since 9 is divisible by 3 and not below 6; with months 3 the
// second operand fails and the result is 0.
int TCycleExpression::EvaluateAt(int depth, int months, double amount)
{
    std::string word;
    if (depth > kMaxDepth || !NextWord(word))
        return 0;
    double number = 0.0;
    int n = 0;
    switch (word[0]) {
    case '$':
        // The threshold itself counts: "$100" holds for an amount of exactly 100.
        return ReadNumber(word.substr(1), ServerDecimalSeparator(), number) && amount >= number;
    case '>':
        return word.size() > 1 && word[1] == '=' && ReadInteger(word.substr(2), n) && months >= n;
    case 'A':
    case 'a': {
        const int left = EvaluateAt(depth + 1, months, amount);
        const int right = EvaluateAt(depth + 1, months, amount);
        return left && right ? 1 : 0;
    }
    case 'O':
    case 'o': {
        // Both results are fetched before they are combined. In "OR 3 6 $5", stopping after a true
        // 3 would leave 6 as the next word instead of $5.
        const int left = EvaluateAt(depth + 1, months, amount);
        const int right = EvaluateAt(depth + 1, months, amount);
        return left || right ? 1 : 0;
    }
    case 'N':
    case 'n':
        return EvaluateAt(depth + 1, months, amount) ? 0 : 1;
    default:
        // A cycle of 0 months never comes round.
        if (!IsDigit(word[0]) || !ReadInteger(word, n) || n == 0)
            return 0;
        // For "3", month 6 holds and month 7 does not. Month 0 holds for every n that gets this
        // far.
        return static_cast<std::int64_t>(months) % n == 0 ? 1 : 0;
    }
}

} // namespace VortaEval
