// The two declaration scripts in database/ are what the function table makes of itself, so the
// legacy functions, the UDR routines and the module's wrappers cannot drift apart.
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "udf/FunctionSql.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t Count(const std::string& text, const std::string& pattern)
{
    const std::regex re(pattern);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(FunctionSql, TheScriptsAreMadeFromTheTable)
{
    const std::string legacy = UdfSql::LegacyDeclarations();
    const std::string udr = UdfSql::UdrDeclarations();
    EXPECT_EQ(Count(legacy, "DECLARE EXTERNAL FUNCTION f_\\w+"), 75u);
    EXPECT_EQ(Count(udr, "CREATE FUNCTION f_\\w+ \\("), 75u);
    EXPECT_EQ(Count(udr, "EXTERNAL NAME 'VortaUDR\\.so!\\w+' ENGINE UDR;"), 75u);
    // The result blob of StrBlob: the legacy form passes it as a last argument.
    EXPECT_NE(legacy.find("f_StrBlob CSTRING(32765), BLOB\n  RETURNS PARAMETER 2"),
              std::string::npos);
    EXPECT_NE(udr.find("f_StrBlob (P1 VARCHAR(32765))\n  RETURNS BLOB"), std::string::npos);
    EXPECT_EQ(ReadFile(VORTA_SOURCE_DATABASE_DIR "/udf.sql"), legacy)
        << "database/udf.sql is out of date: cmake --build build --target vorta_udf_sql";
    EXPECT_EQ(ReadFile(VORTA_SOURCE_DATABASE_DIR "/udr.sql"), udr)
        << "database/udr.sql is out of date: cmake --build build --target vorta_udf_sql";
}

} // namespace
