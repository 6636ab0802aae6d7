// Peer comparison: the same queries over a table of 1,000,000 rows through VortaUDFLib (as
// database/udf.sql declares it) and through the Firebird distribution's ib_udf. Prints the time
// of each side and their ratio, measured in this one run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/common/FbSession.h"

namespace {

constexpr int Rows = 1000000;
constexpr int Repeats = 7;

struct Pair
{
    const char* name;
    const char* ours;
    const char* peer;
};

// Through the declarations of database/udf.sql, and through ours declared with exactly the
// peer's argument and result types, so that only the libraries differ.
const Pair Pairs[] = {
    {"absolute value", "SELECT SUM(f_DoubleAbs(X)) FROM BENCHROWS",
     "SELECT SUM(ib_abs(X)) FROM BENCHROWS"},
    {"right trim", "SELECT MAX(f_rTrim(S)) FROM BENCHROWS",
     "SELECT MAX(ib_rtrim(S)) FROM BENCHROWS"},
    {"substring", "SELECT MAX(f_Mid(S, 4, 6)) FROM BENCHROWS",
     "SELECT MAX(ib_substr(S, 5, 10)) FROM BENCHROWS"},
    {"string length", "SELECT SUM(f_StringLength(S)) FROM BENCHROWS",
     "SELECT SUM(ib_strlen(S)) FROM BENCHROWS"},
    {"modulo", "SELECT MAX(f_Modulo(ID, 7)) FROM BENCHROWS",
     "SELECT MAX(ib_mod(ID, 7)) FROM BENCHROWS"},
    {"right trim =", "SELECT MAX(v_rTrim(S)) FROM BENCHROWS",
     "SELECT MAX(ib_rtrim(S)) FROM BENCHROWS"},
    {"substring =", "SELECT MAX(v_Mid(S, 4, 6)) FROM BENCHROWS",
     "SELECT MAX(ib_substr(S, 5, 10)) FROM BENCHROWS"},
    {"string length =", "SELECT SUM(v_StringLength(S)) FROM BENCHROWS",
     "SELECT SUM(ib_strlen(S)) FROM BENCHROWS"},
};

const char* PeerDeclarations[] = {
    "DECLARE EXTERNAL FUNCTION ib_abs DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
    "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_rtrim CSTRING(255) RETURNS CSTRING(255) FREE_IT "
    "ENTRY_POINT 'IB_UDF_rtrim' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_substr CSTRING(255), SMALLINT, SMALLINT RETURNS CSTRING(255) "
    "FREE_IT ENTRY_POINT 'IB_UDF_substr' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_strlen CSTRING(32767) RETURNS INTEGER BY VALUE "
    "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_mod INTEGER, INTEGER RETURNS DOUBLE PRECISION BY VALUE "
    "ENTRY_POINT 'IB_UDF_mod' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION v_rTrim CSTRING(255) RETURNS CSTRING(255) "
    "ENTRY_POINT 'rTrim' MODULE_NAME 'VortaUDFLib'",
    "DECLARE EXTERNAL FUNCTION v_Mid CSTRING(255), INTEGER, INTEGER RETURNS CSTRING(255) "
    "ENTRY_POINT 'Mid' MODULE_NAME 'VortaUDFLib'",
    "DECLARE EXTERNAL FUNCTION v_StringLength CSTRING(32767) RETURNS INTEGER BY VALUE "
    "ENTRY_POINT 'StringLength' MODULE_NAME 'VortaUDFLib'",
};

// The statements of a script whose statements end with ';' at the end of a line.
std::vector<std::string> Statements(const std::string& file)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(2);
    }
    std::vector<std::string> result;
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (line.rfind("--", 0) == 0)
            continue;
        current += line + '\n';
        const auto end = line.find_last_not_of(" \t\r");
        if (end != std::string::npos && line[end] == ';') {
            current.erase(current.rfind(';'));
            result.push_back(current);
            current.clear();
        }
    }
    return result;
}

double CpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The processor time of one query: the embedded engine runs it inside this process, and other
// work on a busy machine disturbs processor time much less than the clock on the wall.
double Milliseconds(FbSession& db, const std::string& sql)
{
    const double start = CpuMilliseconds();
    db.Fetch(sql);
    return CpuMilliseconds() - start;
}

// The least of the rounds: the one least disturbed by the rest of the machine.
double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : Rows;
    // Each line as soon as it is measured: the whole run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The build's own Firebird root, whose UDF access names both libraries.
    setenv("FIREBIRD", VORTA_CLIENT_FBROOT, 0);
    setenv("FIREBIRD_LOCK", VORTA_CLIENT_FBROOT "/lock", 0);

    char folder[] = "/tmp/vorta-udf-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string path = std::string(folder) + "/bench.fdb";
    FbSession::Create(path);
    {
        FbSession db(path);
        for (const std::string& sql : Statements(VORTA_SOURCE_DATABASE_DIR "/udf.sql"))
            db.Execute(sql);
        for (const char* sql : PeerDeclarations)
            db.Execute(sql);
        db.Execute("CREATE TABLE BENCHROWS (ID INTEGER, X DOUBLE PRECISION, S VARCHAR(60))");
        std::ostringstream fill;
        fill << "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " << rows
             << ") DO BEGIN INSERT INTO BENCHROWS VALUES (:I, :I * 0.37 - 185000, "
                "'Row number ' || :I || '    '); I = I + 1; END END";
        db.Execute(fill.str());

        std::printf("%d rows\n%-16s %12s %12s %8s\n", rows, "function", "VortaUDFLib", "ib_udf",
                    "ratio");
        for (const Pair& pair : Pairs) {
            // Warm both paths, then alternate so that both sides see the same machine state.
            Milliseconds(db, pair.ours);
            Milliseconds(db, pair.peer);
            std::vector<double> ours;
            std::vector<double> peer;
            // Each side goes first in every other round, so that neither pays for the other.
            for (int i = 0; i < Repeats; ++i) {
                if (i % 2 == 0) {
                    ours.push_back(Milliseconds(db, pair.ours));
                    peer.push_back(Milliseconds(db, pair.peer));
                } else {
                    peer.push_back(Milliseconds(db, pair.peer));
                    ours.push_back(Milliseconds(db, pair.ours));
                }
            }
            const double a = Least(ours);
            const double b = Least(peer);
            std::printf("%-16s %9.1f ms %9.1f ms %8.3f\n", pair.name, a, b, a / b);
        }
    }
    unlink(path.c_str());
    rmdir(folder);
    return 0;
}
