/*
 * Wraps the Firebird C API for benchmarks: a session holds one attachment from its constructor to
 * its destructor, and Execute and Fetch each run one statement in a transaction of their own.
 * Create makes the file and detaches, so a session has to be opened on it afterwards. Errors
 * passed to Check end the process, so callers get no error codes.
 */
#include "bench/common/FbSession.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

void FbSession::Check(const ISC_STATUS* status, const std::string& what)
{
    // A status vector reports an error when it starts with 1 and a nonzero code follows; a vector
    // holding only warnings passes.
    if (status[0] != 1 || status[1] == 0)
        return;
    std::fprintf(stderr, "%s failed:\n", what.c_str());
    char message[1024];
    const ISC_STATUS* p = status;
    // Each call moves p on to the next message and returns 0 after the last.
    while (fb_interpret(message, sizeof message, &p) > 0)
        std::fprintf(stderr, "  %s\n", message);
    std::exit(2);
}

void FbSession::Create(const std::string& path)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const std::string sql =
        "CREATE DATABASE '" + path + "' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1251";
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr);
    Check(status, "create database");
    isc_detach_database(status, &db);
}

FbSession::FbSession(const std::string& path, int pageBuffers)
{
    std::string dpb{char(isc_dpb_version1)};
    // Each entry is a tag, a length byte and the value, so 6 and 7 must stay the lengths of the
    // texts that follow them.
    dpb += {char(isc_dpb_user_name), 6};
    dpb += "SYSDBA";
    dpb += {char(isc_dpb_lc_ctype), 7};
    dpb += "WIN1251";
    if (pageBuffers > 0) {
        // A page cache that holds the whole table lets a scan measure the functions rather than
        // the reading of pages.
        dpb += {char(isc_dpb_num_buffers), 4};
        // The number goes in low byte first: 40000, which is 0x9C40, becomes 40 9C 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            dpb += char((pageBuffers >> shift) & 0xFF);
    }
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, path.c_str(), &FDb, static_cast<short>(dpb.size()),
                        dpb.data());
    Check(status, "attach " + path);
}

FbSession::~FbSession()
{
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &FDb);
}

void FbSession::Execute(const std::string& sql)
{
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &FDb, 0, nullptr);
    Check(status, "start transaction");
    isc_dsql_execute_immediate(status, &FDb, &tr, 0, sql.c_str(), 3, nullptr);
    Check(status, sql);
    isc_commit_transaction(status, &tr);
    Check(status, "commit");
}

long FbSession::Fetch(const std::string& sql, const std::string& tpb,
                      const std::function<void(const XSQLDA&)>& onRow)
{
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // An empty tpb starts the transaction with Firebird's defaults.
    isc_start_transaction(status, &tr, 1, &FDb, static_cast<unsigned short>(tpb.size()),
                          tpb.empty() ? nullptr : tpb.data());
    Check(status, "start transaction");
    isc_dsql_allocate_statement(status, &FDb, &stmt);
    Check(status, "allocate statement");

    std::vector<char> area(XSQLDA_LENGTH(16));
    auto* out = reinterpret_cast<XSQLDA*>(area.data());
    out->version = SQLDA_VERSION1;
    // Room for 16 columns, the most that a statement passed here may select.
    out->sqln = 16;
    isc_dsql_prepare(status, &tr, &stmt, 0, sql.c_str(), 3, out);
    Check(status, sql);
    // Every column is fetched as text of its own length, with a null flag.
    std::vector<std::vector<char>> data(out->sqld);
    std::vector<short> nulls(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        // The two extra bytes hold the length that precedes the text of a VARCHAR. The column
        // types stay as prepare reported them, so onRow has to read each value by its sqltype.
        data[i].resize(v.sqllen + 2);
        v.sqldata = data[i].data();
        v.sqlind = &nulls[i];
    }
    isc_dsql_execute(status, &tr, &stmt, 1, nullptr);
    Check(status, sql);
    long rows = 0;
    // Every row lands in the same buffers, so onRow must copy what it wants to keep. Without a
    // callback the rows are still fetched and counted.
    while (isc_dsql_fetch(status, &stmt, 1, out) == 0) {
        ++rows;
        if (onRow)
            onRow(*out);
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    Check(status, "commit");
    return rows;
}
