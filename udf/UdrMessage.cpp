/*
 * Reads the layout of the engine's messages and writes results into them. Each store function puts
 * a value at its field's offset and sets a separate short flag, 0 for a value and -1 for NULL.
 * FieldMatches checks that a declared type has the form these functions and the argument readers
 * expect.
 */
#include "udf/UdrMessage.h"

#include <cstring>

namespace UdrFunction {

std::vector<TField> Fields(Status* status, ::Firebird::IMessageMetadata* metadata)
{
    std::vector<TField> fields(metadata->getCount(status));
    for (unsigned i = 0; i < fields.size(); ++i) {
        fields[i].Offset = metadata->getOffset(status, i);
        fields[i].NullOffset = metadata->getNullOffset(status, i);
        fields[i].Length = metadata->getLength(status, i);
    }
    return fields;
}

// The vector points into text instead of copying it, so text must live through the setErrors call.
void Fail(Status* status, const std::string& text)
{
    const ISC_STATUS vector[] = {isc_arg_gds, isc_random, isc_arg_string,
                                 reinterpret_cast<ISC_STATUS>(text.c_str()), isc_arg_end};
    status->setErrors(vector);
}

bool FieldMatches(Status* status, ::Firebird::IMessageMetadata* metadata, unsigned index,
                  UdfTable::TKind kind)
{
    // The lowest bit of an SQL type code only marks the field as nullable.
    const unsigned type = metadata->getType(status, index) & ~1u;
    switch (kind) {
    case UdfTable::TKind::Integer:
        // A NUMERIC(9,2) is stored as SQL_LONG too, with 1.50 held as 150, so a scale other than 0
        // is refused.
        return type == SQL_LONG && metadata->getScale(status, index) == 0;
    case UdfTable::TKind::Double:
        return type == SQL_DOUBLE;
    case UdfTable::TKind::CString:
        // Only VARCHAR has the two-byte length in front that StoreString writes.
        return type == SQL_VARYING;
    case UdfTable::TKind::Date:
        return type == SQL_TIMESTAMP;
    case UdfTable::TKind::Blob:
        return type == SQL_BLOB;
    }
    return false;
}

void StoreInteger(unsigned char* out, const TField& f, int value)
{
    std::memcpy(out + f.Offset, &value, sizeof value);
    *reinterpret_cast<short*>(out + f.NullOffset) = 0;
}

void StoreDouble(unsigned char* out, const TField& f, double value)
{
    std::memcpy(out + f.Offset, &value, sizeof value);
    *reinterpret_cast<short*>(out + f.NullOffset) = 0;
}

// Unlike a string result, value must not be null: it is read without a test.
void StoreDate(unsigned char* out, const TField& f, const ISC_TIMESTAMP* value)
{
    std::memcpy(out + f.Offset, value, sizeof *value);
    *reinterpret_cast<short*>(out + f.NullOffset) = 0;
}

void StoreString(Status* status, unsigned char* out, const TField& f, const char* value)
{
    if (value == nullptr) {
        *reinterpret_cast<short*>(out + f.NullOffset) = -1;
        return;
    }
    const std::size_t length = std::strlen(value);
    const std::size_t room = f.Length;
    // Nothing is cut: a text of 12 bytes for a field of 10 sets an error carrying both numbers and
    // leaves the message untouched.
    if (length > room) {
        // What the legacy engine reports for a result longer than its declaration.
        const ISC_STATUS vector[] = {isc_arg_gds,    isc_arith_except,
                                     isc_arg_gds,    isc_string_truncation,
                                     isc_arg_gds,    isc_trunc_limits,
                                     isc_arg_number, static_cast<ISC_STATUS>(room),
                                     isc_arg_number, static_cast<ISC_STATUS>(length),
                                     isc_arg_end};
        status->setErrors(vector);
        return;
    }
    const ISC_USHORT stored = static_cast<ISC_USHORT>(length);
    std::memcpy(out + f.Offset, &stored, sizeof stored);
    // The bytes follow the length without a terminating zero.
    std::memcpy(out + f.Offset + sizeof stored, value, length);
    *reinterpret_cast<short*>(out + f.NullOffset) = 0;
}

} // namespace UdrFunction
