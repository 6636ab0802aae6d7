/*
 * Runs definition text through a scanner and stores names with their values in the context's
 * symbol table. The reader hands itself to the scanner, and one name at a time waits for its
 * value: Name() sets it, and the value methods take it before converting, so a value without a
 * waiting name only leaves a message.
 */
#include "udf/eval/TDefinitionsReader.h"

#include <cstring>
#include <memory>

#include "DefinitionsScanner.h"

namespace VortaEval {

void TDefinitionsReader::Read(const char* text)
{
    yyscan_t scanner = nullptr;
    if (vortadeflex_init_extra(this, &scanner) != 0)
        throw EVariantSymbolTable("Out of symbol table space.");
    // From here on the scanner is destroyed even when an exception leaves the scan.
    const std::unique_ptr<void, int (*)(yyscan_t)> guard(scanner, vortadeflex_destroy);
    vortadef_scan_bytes(text, static_cast<int>(std::strlen(text)), scanner);
    vortadeflex(scanner);
}

void TDefinitionsReader::Name(const char* text)
{
    // A name followed by another name has no value; the newer one waits instead.
    m_name = text;
    for (char& c : m_name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    m_hasName = true;
}

// The name is used up even if its value then proves unreadable, so it cannot attach itself to the
// next value.
bool TDefinitionsReader::TakeName()
{
    if (!m_hasName) {
        m_context.Message("No symbol name provided.");
        return false;
    }
    m_hasName = false;
    return true;
}

void TDefinitionsReader::Define(const TVariant& value)
{
    m_context.Symbols().Add(m_name, value);
}

void TDefinitionsReader::IntegerValue(const char* text, bool hexadecimal)
{
    if (!TakeName())
        return;
    // An unchanged message count is taken as a successful conversion; otherwise the symbol is not
    // defined.
    const std::size_t before = m_context.Messages().size();
    const TEvalValue v = m_context.IntegerLiteral(text, hexadecimal);
    if (m_context.Messages().size() == before)
        Define(TVariant{TVariant::Integer, v.integer, 0.0, {}});
}

void TDefinitionsReader::DoubleValue(const char* text)
{
    if (!TakeName())
        return;
    const std::size_t before = m_context.Messages().size();
    const TEvalValue v = m_context.DoubleLiteral(text);
    if (m_context.Messages().size() == before)
        Define(TVariant{TVariant::Double, 0, v.number, {}});
}

void TDefinitionsReader::StringValue()
{
    if (TakeName())
        Define(TVariant{TVariant::String, 0, 0.0, m_context.Quoted()});
}

void TDefinitionsReader::DateValue()
{
    if (!TakeName())
        return;
    const std::size_t before = m_context.Messages().size();
    const TEvalValue v = m_context.DateLiteral(m_context.Quoted());
    if (m_context.Messages().size() == before)
        Define(TVariant{TVariant::Date, 0, v.number, {}});
}

} // namespace VortaEval
