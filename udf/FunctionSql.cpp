/*
 * Turns the function table into the texts of two SQL scripts. The table macro is expanded once
 * into a list of rows, and Declarations walks that list in table order, writing headings itself
 * and handing each function row to the formatter its caller chose. Both formatters take their type
 * names from TypeText, so the two scripts list the same functions in the same order. The texts are
 * returned as strings; nothing is written to disk here.
 */
#include "udf/FunctionSql.h"

#include <vector>

#include "udf/FunctionTable.h"

namespace {

using UdfTable::TKind;
using UdfTable::TType;

// Either a heading or a function: one of Heading and Name is null, and Result and Arguments mean
// nothing in a heading row.
struct TRow
{
    const char* Heading;
    const char* Name;
    TType Result;
    std::vector<TType> Arguments;
};

// The table as data: heading rows carry only their heading.
const std::vector<TRow>& Rows()
{
    using namespace UdfTable;
#define VORTA_UDF_HEADING(heading) {heading, nullptr, Int, {}},
// The table wraps each argument list in parentheses so that its commas do not split the macro
// call. Put in front of such a list, this name turns (Date, Int) into {Date, Int} and () into an
// empty list.
#define VORTA_UDF_ARGS(...)                                                                        \
    {                                                                                              \
        __VA_ARGS__                                                                                \
    }
#define VORTA_UDF_ROW(name, result, arguments) {nullptr, #name, result, VORTA_UDF_ARGS arguments},
    static const std::vector<TRow> rows = {VORTA_UDF_FUNCTIONS(VORTA_UDF_HEADING, VORTA_UDF_ROW)};
#undef VORTA_UDF_ROW
#undef VORTA_UDF_ARGS
#undef VORTA_UDF_HEADING
    return rows;
}

// The type as SQL writes it; strings are CSTRING for the legacy form, VARCHAR for UDR, both in
// the database's default character set.
std::string TypeText(const TType& type, bool udr)
{
    switch (type.Kind) {
    case TKind::Integer:
        return "INTEGER";
    case TKind::Double:
        return "DOUBLE PRECISION";
    case TKind::Date:
        return "TIMESTAMP";
    case TKind::Blob:
        return "BLOB";
    case TKind::CString:
        return (udr ? "VARCHAR(" : "CSTRING(") + std::to_string(type.Length) + ")";
    }
    return {};
}

// AddMonth gives "f_AddMonth TIMESTAMP, INTEGER". Legacy arguments have no parentheses, so the
// first one brings its own leading space and CRLF, which has none, ends at its name.
std::string LegacyFunction(const TRow& row)
{
    std::string arguments;
    for (const TType& type : row.Arguments)
        arguments += (arguments.empty() ? " " : ", ") + TypeText(type, false);
    std::string result;
    switch (row.Result.Kind) {
    case TKind::Integer:
    case TKind::Double:
        result = TypeText(row.Result, false) + " BY VALUE";
        break;
    case TKind::Blob:
        // The server creates the result blob and passes it as one more argument.
        arguments += (arguments.empty() ? " " : ", ") + std::string("BLOB");
        // Positions count from 1: StrBlob has one argument of its own, so its result is PARAMETER
        // 2.
        result = "PARAMETER " + std::to_string(row.Arguments.size() + 1);
        break;
    default:
        result = TypeText(row.Result, false);
    }
    return "DECLARE EXTERNAL FUNCTION f_" + std::string(row.Name) + arguments + "\n  RETURNS " +
           result + "\n  ENTRY_POINT '" + row.Name + "' MODULE_NAME 'VortaUDFLib';\n";
}

// Parameters are named by position: AddMonth gets (P1 TIMESTAMP, P2 INTEGER), CRLF gets (). A blob
// result is a plain RETURNS BLOB here, with no extra parameter.
std::string UdrFunction(const TRow& row)
{
    std::string parameters;
    for (std::size_t i = 0; i < row.Arguments.size(); ++i)
        parameters += (i == 0 ? "" : ", ") + std::string("P") + std::to_string(i + 1) + " " +
                      TypeText(row.Arguments[i], true);
    return "CREATE FUNCTION f_" + std::string(row.Name) + " (" + parameters + ")\n  RETURNS " +
           TypeText(row.Result, true) + "\n  EXTERNAL NAME 'VortaUDR.so!" + row.Name +
           "' ENGINE UDR;\n";
}

// The formatter must see function rows only, since it builds a std::string from Name, which is
// null in a heading row.
std::string Declarations(const std::string& header, std::string (*function)(const TRow&))
{
    std::string text = header;
    for (const TRow& row : Rows()) {
        if (row.Heading != nullptr)
            text += std::string("\n-- ") + row.Heading + "\n";
        else
            text += function(row);
    }
    return text;
}

} // namespace

namespace UdfSql {

std::string LegacyDeclarations()
{
    return Declarations(
        "-- The entry points of the server library VortaUDFLib, declared as external functions.\n"
        "-- Each function is named f_ and its entry point. String and date results live in "
        "buffers\n"
        "-- the library owns (no FREE_IT); integers and doubles come back by value.\n"
        "-- Made from udf/FunctionTable.h: rebuild with `cmake --build build --target "
        "vorta_udf_sql`.\n",
        LegacyFunction);
}

std::string UdrDeclarations()
{
    return Declarations(
        "-- The same functions as database/udf.sql, as UDR routines of the module VortaUDR.so, "
        "for\n"
        "-- servers that run no legacy external functions. The engine looks for the module, by "
        "this\n"
        "-- exact file name, in the UDR folder that its plugins.conf names. Names, arguments and\n"
        "-- results are those of udf.sql; a NULL argument reaches the function as the legacy\n"
        "-- engine passes it (0, an empty string, the zero date), so both forms answer alike.\n"
        "-- Made from udf/FunctionTable.h: rebuild with `cmake --build build --target "
        "vorta_udf_sql`.\n",
        UdrFunction);
}

} // namespace UdfSql
