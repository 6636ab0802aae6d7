#pragma once

#include <string>

namespace VortaEval {

// The prefix cycle language over whitespace-separated words: "$x" an amount threshold, "n"
// every n-th month, ">=n" from month n on, AND / OR / NOT of operands. The position is the
// 1-based index of the next word and moves past every word read.
class TCycleExpression
{
public:
    TCycleExpression(const char* text, int position);

    // 1 when the words from the position form one valid condition, 0 otherwise.
    int Validate();
    // 1 when the condition holds for the months of the cycle and the amount, 0 otherwise.
    int Evaluate(int months, double amount);

    int Position() const { return static_cast<int>(m_next) + 1; }

    // Number and integer forms of the words, by the server's regional decimal separator.
    static bool ReadNumber(const std::string& text, char decimalSeparator, double& value);
    static bool ReadInteger(const std::string& text, int& value);
    static char ServerDecimalSeparator();

private:
    // Nesting deeper than this is refused rather than risking the server thread's stack.
    static constexpr int kMaxDepth = 1000;

    bool NextWord(std::string& word);
    int ValidateAt(int depth);
    int EvaluateAt(int depth, int months, double amount);

    std::string m_text;
    std::size_t m_next;
};

} // namespace VortaEval
