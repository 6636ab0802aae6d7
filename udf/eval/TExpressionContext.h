#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "udf/eval/EvalDates.h"
#include "udf/eval/TVariantSymbolTable.h"

namespace VortaEval {

// Semantic value of a token or a grammar symbol while parsing an expression. Plain data, so
// that the parser's value stack needs no construction; texts live in the context's pool.
struct TEvalValue
{
    bool isDouble; // for numbers: a double rather than an integer
    std::int32_t integer;
    double number; // the double, or a date's day number
    int text;      // index of a string in the context's pool
    int op;        // comparison operator or date unit
    bool boolean;
};

enum TCompareOp { OpEq, OpNe, OpLe, OpGe, OpGt, OpLt };
enum TDateUnit { UnitDay, UnitMonth, UnitYear };

// Longest value text: quoted values, date texts and strings built by concatenation.
constexpr std::size_t kMaxText = 1023;
// Longest token that the scanners accept.
constexpr std::size_t kMaxToken = 1023;

// Everything one evaluation needs: the symbol table, the messages for the result, the scanner's
// diagnostic stream and the texts of the values being computed. One per call, never shared.
class TExpressionContext
{
public:
    TExpressionContext(TVariantSymbolTable& symbols, const TShortDateFormat& dateFormat)
        : m_symbols(symbols), m_dateFormat(dateFormat)
    {
    }

    TVariantSymbolTable& Symbols() { return m_symbols; }
    const TShortDateFormat& DateFormat() const { return m_dateFormat; }

    // A message that becomes part of the result.
    void Message(const std::string& text) { m_messages.push_back(text); }
    const std::vector<std::string>& Messages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }
    // A scanner failure that ends the scan; its text goes to the diagnostic stream.
    void Fatal(const std::string& text);
    bool Failed() const { return !m_fatal.empty(); }
    const std::string& FatalMessage() const { return m_fatal; }
    void Diagnostic(const std::string& text) { m_diagnostics += text + '\n'; }
    const std::string& Diagnostics() const { return m_diagnostics; }

    void SetResult(bool value) { m_result = value; }
    bool Result() const { return m_result; }

    int AddText(std::string text);
    const std::string& Text(int index) const { return m_texts[static_cast<std::size_t>(index)]; }

    // Text being collected by a scanner between its delimiters.
    void BeginQuoted() { m_quoted.clear(), m_quotedTooLong = false; }
    void AppendQuoted(char c);
    const std::string& Quoted() const { return m_quoted; }

    // Literal conversion; a text that does not convert gives a message and a zero value.
    TEvalValue IntegerLiteral(const char* text, bool hexadecimal);
    TEvalValue DoubleLiteral(const char* text);
    TEvalValue DateLiteral(const std::string& text);
    TEvalValue StringValue(std::string text);
    TEvalValue FromVariant(const TVariant& value);
    static TEvalValue Boolean(bool value);

    // Reduce actions of the grammar.
    TEvalValue Arithmetic(char op, const TEvalValue& a, const TEvalValue& b);
    bool CompareNumbers(int op, const TEvalValue& a, const TEvalValue& b) const;
    bool CompareStrings(int op, const TEvalValue& a, const TEvalValue& b) const;
    bool CompareDates(int op, const TEvalValue& a, const TEvalValue& b) const;
    bool StartsWith(const TEvalValue& a, const TEvalValue& b) const;
    bool Contains(const TEvalValue& a, const TEvalValue& b) const;
    TEvalValue Concatenate(const TEvalValue& a, const TEvalValue& b);
    TEvalValue MoveDate(const TEvalValue& date, int sign, int unit, const TEvalValue& count);

private:
    bool ToInteger(const TEvalValue& value, std::int64_t& result);
    TEvalValue IntegerResult(std::int64_t value);

    TVariantSymbolTable& m_symbols;
    const TShortDateFormat& m_dateFormat;
    std::vector<std::string> m_messages;
    std::string m_diagnostics;
    std::vector<std::string> m_texts;
    std::string m_quoted;
    bool m_quotedTooLong = false;
    std::string m_fatal;
    bool m_result = false;
};

} // namespace VortaEval
