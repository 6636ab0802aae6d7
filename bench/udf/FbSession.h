#pragma once

#include <string>

#include <ibase.h>

// A bare embedded connection for the peer benchmark: run statements and time one-row queries.
// Any server error ends the benchmark with its message.
class FbSession
{
public:
    static void Create(const std::string& path);
    explicit FbSession(const std::string& path);
    ~FbSession();
    FbSession(const FbSession&) = delete;
    FbSession& operator=(const FbSession&) = delete;

    // Runs one statement in a transaction of its own and commits it.
    void Execute(const std::string& sql);
    // Runs a select, fetches every row and returns how many there were.
    long Fetch(const std::string& sql);

private:
    static void Check(const ISC_STATUS* status, const std::string& what);

    isc_db_handle FDb = 0;
};
