#pragma once

#include <string>

#include "udf/eval/TExpressionContext.h"

namespace VortaEval {

// Turns the definitions scanner's names and values into symbol table entries: a value is
// bound to the name read before it; a value without one is reported.
class TDefinitionsReader
{
public:
    explicit TDefinitionsReader(TExpressionContext& context) : m_context(context) {}

    // Reads the whole definitions text into the context's symbol table.
    void Read(const char* text);

    TExpressionContext& Context() { return m_context; }

    void Name(const char* text);
    void IntegerValue(const char* text, bool hexadecimal);
    void DoubleValue(const char* text);
    void StringValue();
    void DateValue();

private:
    // True when a name waits for its value; reports a value without a name otherwise.
    bool TakeName();
    void Define(const TVariant& value);

    TExpressionContext& m_context;
    std::string m_name;
    bool m_hasName = false;
};

} // namespace VortaEval
