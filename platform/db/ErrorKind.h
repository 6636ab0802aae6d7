#pragma once

namespace vorta::db {

class Error;

// What kind of refusal a server error is, read from the error codes of its status vector, so
// that callers can explain ordinary refusals without parsing the server's English text.
enum class ErrorKind {
    Other,
    ReferencedRow,    // a delete or key change of a row that other rows still refer to
    MissingReference, // an insert or update naming a row that does not exist
    DuplicateKey,     // a primary or unique key already taken
    NotNull,          // a column that must have a value got none
    StringTooLong,    // a text longer than its column
    LockConflict,     // another transaction holds or changed the row
};

ErrorKind errorKind(const Error& error);

} // namespace vorta::db
