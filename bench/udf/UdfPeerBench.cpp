// Peer comparison of the server functions over a table of 1,000,000 rows, in one run: the
// engine's built-in, a PSQL function, VortaUDFLib (database/udf.sql), the distribution's ib_udf
// and VortaUDR (database/udr.sql), each under the stock configuration (BugcheckAbort = 0) and
// with BugcheckAbort = 1. The setting is read once per process, so each configuration is measured
// in a child process of its own over its own Firebird root. Prints the per-call cost in
// microseconds, after subtracting the same query's cost without the call, and the ratios.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/common/FbSession.h"

namespace {

constexpr int Rows = 1000000;
constexpr int Repeats = 3;

enum TSide { BuiltIn, Psql, Legacy, Peer, Udr, Sides };
const char* const SideNames[Sides] = {"built-in", "PSQL", "VortaUDFLib", "ib_udf", "VortaUDR"};

// One function: the query's aggregate over a bare column (the baseline) and the expression of
// each side. VortaUDR's routines are declared under the prefix u_ beside the legacy f_ ones;
// v_ and w_ are ours (legacy, UDR) declared with ib_udf's string lengths.
struct TCase
{
    const char* name;
    const char* baseline;
    const char* expressions[Sides];
};

const TCase Cases[] = {
    {"call (x+1)",
     "SUM(ID)",
     {"SUM(ID + 1)", "SUM(p_add1(ID))", "SUM(f_IntegerAbs(ID))", "SUM(ib_bin_or(ID, 0))",
      "SUM(u_IntegerAbs(ID))"}},
    {"abs",
     "SUM(X)",
     {"SUM(ABS(X))", "SUM(p_abs(X))", "SUM(f_DoubleAbs(X))", "SUM(ib_abs(X))",
      "SUM(u_DoubleAbs(X))"}},
    {"mod",
     "SUM(ID)",
     {"SUM(MOD(ID, 7))", "SUM(p_mod(ID, 7))", "SUM(f_Modulo(ID, 7))", "SUM(ib_mod(ID, 7))",
      "SUM(u_Modulo(ID, 7))"}},
    {"strlen",
     "MAX(S)",
     {"SUM(CHAR_LENGTH(S))", "SUM(p_strlen(S))", "SUM(f_StringLength(S))", "SUM(ib_strlen(S))",
      "SUM(u_StringLength(S))"}},
    {"substr",
     "MAX(S)",
     {"MAX(SUBSTRING(S FROM 5 FOR 6))", "MAX(p_substr(S))", "MAX(f_Mid(S, 4, 6))",
      "MAX(ib_substr(S, 5, 10))", "MAX(u_Mid(S, 4, 6))"}},
    {"rtrim",
     "MAX(S)",
     {"MAX(TRIM(TRAILING FROM S))", "MAX(p_rtrim(S))", "MAX(f_rTrim(S))", "MAX(ib_rtrim(S))",
      "MAX(u_rTrim(S))"}},
    // The same two with every side's strings declared 255 long, as ib_udf declares them: what
    // the declared length costs the engine, whoever's function it calls.
    {"substr 255",
     "MAX(S)",
     {"MAX(SUBSTRING(S FROM 5 FOR 6))", "MAX(p_substr255(S))", "MAX(v_Mid(S, 4, 6))",
      "MAX(ib_substr(S, 5, 10))", "MAX(w_Mid(S, 4, 6))"}},
    {"rtrim 255",
     "MAX(S)",
     {"MAX(TRIM(TRAILING FROM S))", "MAX(p_rtrim255(S))", "MAX(v_rTrim(S))", "MAX(ib_rtrim(S))",
      "MAX(w_rTrim(S))"}},
};

// The distribution's own declarations (as its ib_udf.sql has them), the PSQL functions and ours
// with the distribution's string lengths.
const char* const ExtraDeclarations[] = {
    "DECLARE EXTERNAL FUNCTION ib_abs DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
    "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_bin_or INTEGER, INTEGER RETURNS INTEGER BY VALUE "
    "ENTRY_POINT 'IB_UDF_bin_or' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_rtrim CSTRING(255) RETURNS CSTRING(255) FREE_IT "
    "ENTRY_POINT 'IB_UDF_rtrim' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_substr CSTRING(255), SMALLINT, SMALLINT RETURNS CSTRING(255) "
    "FREE_IT ENTRY_POINT 'IB_UDF_substr' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_strlen CSTRING(32767) RETURNS INTEGER BY VALUE "
    "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf'",
    "DECLARE EXTERNAL FUNCTION ib_mod INTEGER, INTEGER RETURNS DOUBLE PRECISION BY VALUE "
    "ENTRY_POINT 'IB_UDF_mod' MODULE_NAME 'ib_udf'",
    "CREATE FUNCTION p_add1 (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X + 1; END",
    "CREATE FUNCTION p_abs (X DOUBLE PRECISION) RETURNS DOUBLE PRECISION AS BEGIN "
    "RETURN ABS(X); END",
    "CREATE FUNCTION p_mod (A INTEGER, B INTEGER) RETURNS INTEGER AS BEGIN RETURN MOD(A, B); END",
    "CREATE FUNCTION p_strlen (S VARCHAR(8190)) RETURNS INTEGER AS BEGIN "
    "RETURN CHAR_LENGTH(S); END",
    "CREATE FUNCTION p_substr (S VARCHAR(8190)) RETURNS VARCHAR(8190) AS BEGIN "
    "RETURN SUBSTRING(S FROM 5 FOR 6); END",
    "CREATE FUNCTION p_rtrim (S VARCHAR(8190)) RETURNS VARCHAR(8190) AS BEGIN "
    "RETURN TRIM(TRAILING FROM S); END",
    "CREATE FUNCTION p_substr255 (S VARCHAR(255)) RETURNS VARCHAR(255) AS BEGIN "
    "RETURN SUBSTRING(S FROM 5 FOR 6); END",
    "CREATE FUNCTION p_rtrim255 (S VARCHAR(255)) RETURNS VARCHAR(255) AS BEGIN "
    "RETURN TRIM(TRAILING FROM S); END",
    "DECLARE EXTERNAL FUNCTION v_Mid CSTRING(255), INTEGER, INTEGER RETURNS CSTRING(255) "
    "ENTRY_POINT 'Mid' MODULE_NAME 'VortaUDFLib'",
    "DECLARE EXTERNAL FUNCTION v_rTrim CSTRING(255) RETURNS CSTRING(255) "
    "ENTRY_POINT 'rTrim' MODULE_NAME 'VortaUDFLib'",
    "CREATE FUNCTION w_Mid (P1 VARCHAR(255), P2 INTEGER, P3 INTEGER) RETURNS VARCHAR(255) "
    "EXTERNAL NAME 'VortaUDR.so!Mid' ENGINE UDR",
    "CREATE FUNCTION w_rTrim (P1 VARCHAR(255)) RETURNS VARCHAR(255) "
    "EXTERNAL NAME 'VortaUDR.so!rTrim' ENGINE UDR",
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

std::string Query(const std::string& aggregate)
{
    return "SELECT " + aggregate + " FROM BENCHROWS";
}

// The database with every side declared and the rows; made once, by the first configuration.
void MakeDatabase(const std::string& path, int rows)
{
    FbSession::Create(path);
    FbSession db(path);
    for (const std::string& sql : Statements(VORTA_SOURCE_DATABASE_DIR "/udf.sql"))
        db.Execute(sql);
    for (std::string sql : Statements(VORTA_SOURCE_DATABASE_DIR "/udr.sql")) {
        sql.replace(sql.find("FUNCTION f_"), 11, "FUNCTION u_");
        db.Execute(sql);
    }
    for (const char* sql : ExtraDeclarations)
        db.Execute(sql);
    db.Execute("CREATE TABLE BENCHROWS (ID INTEGER, X DOUBLE PRECISION, S VARCHAR(60))");
    std::ostringstream fill;
    fill << "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " << rows
         << ") DO BEGIN INSERT INTO BENCHROWS VALUES (:I, :I * 0.37 - 185000, "
            "'Row number ' || :I || '    '); I = I + 1; END END";
    db.Execute(fill.str());
}

// Per-call microseconds of every case and side, written as "case side value" lines. The sides
// take turns starting a round, so that none always pays for the machine's state after another.
void Measure(const std::string& path, int rows, FILE* out)
{
    FbSession db(path);
    for (std::size_t c = 0; c < std::size(Cases); ++c) {
        const TCase& one = Cases[c];
        std::vector<std::string> queries{Query(one.baseline)};
        for (const char* expression : one.expressions)
            queries.push_back(Query(expression));
        std::vector<double> least(queries.size(), 1e300);
        for (const std::string& sql : queries)
            Milliseconds(db, sql);
        for (int round = 0; round < Repeats; ++round)
            for (std::size_t k = 0; k < queries.size(); ++k) {
                const std::size_t q = (k + round) % queries.size();
                least[q] = std::min(least[q], Milliseconds(db, queries[q]));
            }
        for (int side = 0; side < Sides; ++side) {
            const double perCall = (least[side + 1] - least[0]) * 1000.0 / rows;
            std::fprintf(out, "%zu %d %.4f\n", c, side, std::max(perCall, 0.0));
        }
        std::fflush(out);
    }
}

using TFigures = std::map<std::pair<std::size_t, int>, double>;

// Runs the measurement in a child process over the Firebird root given; its figures.
TFigures InChild(const char* root, const std::string& path, int rows, bool make)
{
    int channel[2];
    if (pipe(channel) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        setenv("FIREBIRD", root, 1);
        setenv("FIREBIRD_LOCK", (std::string(root) + "/lock").c_str(), 1);
        if (make)
            MakeDatabase(path, rows);
        FILE* out = fdopen(channel[1], "w");
        Measure(path, rows, out);
        std::fclose(out);
        _exit(0);
    }
    close(channel[1]);
    TFigures figures;
    FILE* in = fdopen(channel[0], "r");
    std::size_t c = 0;
    int side = 0;
    double value = 0;
    while (std::fscanf(in, "%zu %d %lf", &c, &side, &value) == 3)
        figures[{c, side}] = value;
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the measurement over %s failed\n", root);
        std::exit(2);
    }
    return figures;
}

void PrintCosts(const TFigures& stock, const TFigures& abort)
{
    std::printf("\nper-call cost, us          stock configuration      |      BugcheckAbort = 1\n");
    std::printf("%-11s", "function");
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* side : SideNames)
            std::printf(" %8.8s", side);
        std::printf(pass == 0 ? " |" : "\n");
    }
    for (std::size_t c = 0; c < std::size(Cases); ++c) {
        std::printf("%-11s", Cases[c].name);
        for (const TFigures* figures : {&stock, &abort}) {
            for (int side = 0; side < Sides; ++side)
                std::printf(" %8.2f", figures->at({c, side}));
            std::printf(figures == &stock ? " |" : "\n");
        }
    }
}

// A ratio of two per-call costs; the built-in's can be below the clock's resolution.
double Ratio(double a, double b)
{
    return a / std::max(b, 0.01);
}

void PrintRatios(const TFigures& stock, const TFigures& abort)
{
    std::printf("\nratios (built-in per-call costs below 0.01 us are taken as 0.01)\n");
    std::printf("%-11s %16s %16s %16s %16s %18s\n", "function", "UDFLib/built-in", "UDR/built-in",
                "UDR/UDFLib", "UDFLib stock/BA1", "ib_udf stock/UDFLib");
    for (std::size_t c = 0; c < std::size(Cases); ++c) {
        const auto at = [c](const TFigures& f, TSide side) { return f.at({c, side}); };
        std::printf(
            "%-11s %16.2f %16.2f %16.2f %16.2f %18.2f\n", Cases[c].name,
            Ratio(at(abort, Legacy), at(abort, BuiltIn)), Ratio(at(abort, Udr), at(abort, BuiltIn)),
            Ratio(at(abort, Udr), at(abort, Legacy)), Ratio(at(stock, Legacy), at(abort, Legacy)),
            Ratio(at(stock, Peer), at(abort, Legacy)));
    }
    std::printf("(UDFLib and UDR columns with BugcheckAbort = 1; the last column compares the\n"
                " stock-configured server's own library with ours under the setting)\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : Rows;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: udf_peer_bench [ROWS]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char folder[] = "/tmp/vorta-udf-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string path = std::string(folder) + "/bench.fdb";
    std::printf("%d rows, least of %d rounds, processor time after the query's own baseline\n",
                rows, Repeats);
    std::printf("measuring with BugcheckAbort = 1 (%s)\n", VORTA_CLIENT_FBROOT);
    const TFigures abort = InChild(VORTA_CLIENT_FBROOT, path, rows, true);
    std::printf("measuring with the stock configuration (%s)\n", VORTA_STOCK_FBROOT);
    const TFigures stock = InChild(VORTA_STOCK_FBROOT, path, rows, false);
    PrintCosts(stock, abort);
    PrintRatios(stock, abort);
    unlink(path.c_str());
    rmdir(folder);
    return 0;
}
