#include "platform/db/ErrorKind.h"

#include "platform/db/Error.h"

#include <ibase.h>

namespace vorta::db {

ErrorKind errorKind(const Error& error)
{
    // A user exception raised by a trigger carries its own message; it is never re-explained,
    // even when it was raised while handling one of the conditions below.
    if (error.hasErrorCode(isc_except) || error.hasErrorCode(isc_except2))
        return ErrorKind::Other;
    if (error.hasErrorCode(isc_foreign_key_references_present))
        return ErrorKind::ReferencedRow;
    if (error.hasErrorCode(isc_foreign_key_target_doesnt_exist))
        return ErrorKind::MissingReference;
    if (error.hasErrorCode(isc_foreign_key))
        return ErrorKind::MissingReference;
    if (error.hasErrorCode(isc_unique_key_violation) || error.hasErrorCode(isc_no_dup))
        return ErrorKind::DuplicateKey;
    if (error.hasErrorCode(isc_not_valid_for) || error.hasErrorCode(isc_not_valid))
        return ErrorKind::NotNull;
    if (error.hasErrorCode(isc_string_truncation))
        return ErrorKind::StringTooLong;
    if (error.hasErrorCode(isc_lock_conflict) || error.hasErrorCode(isc_update_conflict)
        || error.hasErrorCode(isc_deadlock))
        return ErrorKind::LockConflict;
    return ErrorKind::Other;
}

} // namespace vorta::db
