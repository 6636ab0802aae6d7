#pragma once

#include "platform/db/Charset.h"
#include "platform/db/Error.h"

#include <ibase.h>

// Private to platform/db: the one place where the status vector becomes an Error.
namespace vorta::db::detail {

static_assert(sizeof(FB_API_HANDLE) == sizeof(unsigned int), "handles are kept as unsigned int");

// An Error with the status vector's first code, its SQL code, every cluster's code and the
// interpreted message (user exception texts arrive in the connection's character set).
Error statusError(const ISC_STATUS* status, const Charset& charset);

inline bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

// Throws the status vector's error when the call failed.
inline void check(const ISC_STATUS* status, const Charset& charset)
{
    if (failed(status))
        throw statusError(status, charset);
}

} // namespace vorta::db::detail
