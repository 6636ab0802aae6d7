#pragma once

#include <functional>
#include <string>

#include <ibase.h>

// A bare embedded connection for the benchmarks, as SYSDBA with lc_ctype WIN1251: run
// statements and fetch whole results. Any server error ends the benchmark with its message.
class FbSession
{
public:
    // The page cache the peer benchmark asks for: enough to hold its whole table.
    static constexpr int WholeTableBuffers = 30000;

    static void Create(const std::string& path);
    // pageBuffers 0 keeps the database's own page cache.
    explicit FbSession(const std::string& path, int pageBuffers = WholeTableBuffers);
    ~FbSession();
    FbSession(const FbSession&) = delete;
    FbSession& operator=(const FbSession&) = delete;

    // Runs one statement in a transaction of its own and commits it.
    void Execute(const std::string& sql);
    // Runs a select in a transaction with this parameter block (empty: the default one),
    // fetches every row, hands each to onRow when given, and returns how many there were.
    long Fetch(const std::string& sql, const std::string& tpb = {},
               const std::function<void(const XSQLDA&)>& onRow = {});

private:
    static void Check(const ISC_STATUS* status, const std::string& what);

    isc_db_handle FDb = 0;
};
