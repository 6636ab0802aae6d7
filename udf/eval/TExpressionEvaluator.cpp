/*
 * Evaluates in two phases that share one symbol table: the definitions fill it, then the
 * expression is parsed against it, so the order matters. Each phase has its own context, which
 * keeps its messages and texts apart. Scanner and table failures are turned into messages inside
 * their phase, and a single message from either phase replaces the TRUE or FALSE answer.
 */
#include "udf/eval/TExpressionEvaluator.h"

#include <cstring>
#include <memory>
#include <new>

#include "ExpressionParser.h"
#include "ExpressionScanner.h"
#include "udf/eval/TDefinitionsReader.h"
#include "udf/eval/TEvalFatal.h"
#include "udf/eval/TExpressionContext.h"
#include "udf/eval/TVariantSymbolTable.h"

namespace VortaEval {

namespace {

// A failure ends the reading, but entries already added stay and the expression is still parsed,
// so its messages are reported too.
void ReadDefinitions(TExpressionContext& context, const char* definitions)
{
    try {
        TDefinitionsReader(context).Read(definitions);
    } catch (const EVariantSymbolTable& e) {
        context.Message(e.what());
    } catch (const EScannerFatal& e) {
        context.Fatal(e.what());
    }
}

void ParseExpression(TExpressionContext& context, const char* expression)
{
    yyscan_t scanner = nullptr;
    // The context travels as the scanner's extra data, through which the scanner can reach it
    // without globals.
    if (vortaexprlex_init_extra(&context, &scanner) != 0)
        throw std::bad_alloc();
    // Taken straight after the initialisation, so the scanner and its buffers are freed also when
    // parsing throws.
    const std::unique_ptr<void, int (*)(yyscan_t)> guard(scanner, vortaexprlex_destroy);
    try {
        vortaexpr_scan_bytes(expression, static_cast<int>(std::strlen(expression)), scanner);
        vortaexprparse(scanner);
    } catch (const EScannerFatal& e) {
        context.Fatal(e.what());
    }
}

// An empty result means that there was no message, which is what Evaluate tests.
void CollectMessages(const TExpressionContext& context, std::string& result)
{
    for (const std::string& message : context.Messages())
        result += message + "\r\n";
}

} // namespace

std::string TExpressionEvaluator::Evaluate(const char* expression, const char* definitions)
{
    // Cleared first, so an evaluation cut short by lack of memory does not show the diagnostics of
    // the previous one.
    m_diagnostics.clear();
    try {
        TVariantSymbolTable symbols;
        TExpressionContext definitionsPhase(symbols, m_dateFormat);
        ReadDefinitions(definitionsPhase, definitions ? definitions : "");
        TExpressionContext expressionPhase(symbols, m_dateFormat);
        ParseExpression(expressionPhase, expression ? expression : "");
        m_diagnostics = definitionsPhase.Diagnostics() + expressionPhase.Diagnostics();

        // Messages of the definitions are kept before those of the expression: a value that
        // could not be read would otherwise silently turn its name into the empty string.
        std::string result;
        CollectMessages(definitionsPhase, result);
        CollectMessages(expressionPhase, result);
        if (!result.empty())
            return result;
        return expressionPhase.Result() ? "TRUE" : "FALSE";
    } catch (const std::bad_alloc&) {
        // Ends in CR LF like the other messages, so callers can tell it from an answer.
        return "Out of memory\r\n";
    }
}

} // namespace VortaEval
