// Writes database/udf.sql and database/udr.sql from the function table.
//   vorta-udf-sql DATABASE_FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "udf/FunctionSql.h"

namespace {

bool Write(const std::string& path, const std::string& text)
{
    // Binary mode writes the line ends as they are in the text. The folder must exist, since
    // opening a file does not create it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Catches a failed open too, because output to such a stream leaves it failed.
    if (!out) {
        std::fprintf(stderr, "vorta-udf-sql: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorta-udf-sql DATABASE_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // A failure on the first file skips the second.
    const bool ok = Write(folder + "/udf.sql", UdfSql::LegacyDeclarations()) &&
                    Write(folder + "/udr.sql", UdfSql::UdrDeclarations());
    return ok ? 0 : 1;
}
