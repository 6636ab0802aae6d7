#pragma once

#include <string>
#include <vector>

#include <ibase.h>

// The status wrapper the UDR header's templates use: engine errors arrive as exceptions.
#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

#include "udf/FunctionTable.h"

// The engine's messages as the UDR wrappers read and write them: where each field lies, whether
// a declaration has the kinds the function table names, and the results stored.
namespace UdrFunction {

using Status = ::Firebird::ThrowStatusWrapper;

// Where one field of a message lies.
struct TField
{
    unsigned Offset = 0;
    unsigned NullOffset = 0;
    unsigned Length = 0;
};

// The fields of a message, read from the engine's metadata.
std::vector<TField> Fields(Status* status, ::Firebird::IMessageMetadata* metadata);
// Puts an error with this text into the status (the engine raises it as an SQL error).
void Fail(Status* status, const std::string& text);
// The SQL kind a message field must have for the table's kind, and whether it has it.
bool FieldMatches(Status* status, ::Firebird::IMessageMetadata* metadata, unsigned index,
                  UdfTable::TKind kind);

// Stores an entry point's result into the output message.
void StoreInteger(unsigned char* out, const TField& f, int value);
void StoreDouble(unsigned char* out, const TField& f, double value);
void StoreDate(unsigned char* out, const TField& f, const ISC_TIMESTAMP* value);
void StoreString(Status* status, unsigned char* out, const TField& f, const char* value);

} // namespace UdrFunction
