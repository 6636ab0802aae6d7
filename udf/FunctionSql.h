#pragma once

#include <string>

// The SQL texts that declare the library's functions inside a database, made from the one
// function table: database/udf.sql (legacy external functions of VortaUDFLib) and
// database/udr.sql (the same functions as UDR routines of VortaUDR.so).
namespace UdfSql {
std::string LegacyDeclarations();
std::string UdrDeclarations();
} // namespace UdfSql
