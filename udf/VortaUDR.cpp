// VortaUDR: the library's functions for the engine's UDR plugin. Every row of the function table
// becomes a factory registered under its entry point's name ('VortaUDR.so!Left'), wrapping the
// same C++ entry point that VortaUDFLib exports.
#include "udf/UdrFunction.h"

#include "udf/BlobFncs.h"
#include "udf/Encrypt.h"
#include "udf/MathFncs.h"
#include "udf/Misc.h"
#include "udf/MiscDebug.h"
#include "udf/MiscExpr.h"
#include "udf/StrFncs.h"
#include "udf/TimeFncs.h"
#include "udf/User.h"

FB_UDR_IMPLEMENT_ENTRY_POINT

namespace UdrFunction {

namespace {

constexpr unsigned char BlobInfoItems[] = {isc_info_blob_num_segments, isc_info_blob_max_segment,
                                           isc_info_blob_total_length};

} // namespace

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

void Fail(Status* status, const std::string& text)
{
    const ISC_STATUS vector[] = {isc_arg_gds, isc_random, isc_arg_string,
                                 reinterpret_cast<ISC_STATUS>(text.c_str()), isc_arg_end};
    status->setErrors(vector);
}

bool FieldMatches(Status* status, ::Firebird::IMessageMetadata* metadata, unsigned index,
                  UdfTable::TKind kind)
{
    const unsigned type = metadata->getType(status, index) & ~1u;
    switch (kind) {
    case UdfTable::TKind::Integer:
        return type == SQL_LONG && metadata->getScale(status, index) == 0;
    case UdfTable::TKind::Double:
        return type == SQL_DOUBLE;
    case UdfTable::TKind::CString:
        return type == SQL_VARYING;
    case UdfTable::TKind::Date:
        return type == SQL_TIMESTAMP;
    case UdfTable::TKind::Blob:
        return type == SQL_BLOB;
    }
    return false;
}

::Firebird::IAttachment* TContextHandles::Attachment()
{
    if (FAttachment == nullptr)
        FAttachment = FContext->getAttachment(FStatus);
    return FAttachment;
}

::Firebird::ITransaction* TContextHandles::Transaction()
{
    if (FTransaction == nullptr)
        FTransaction = FContext->getTransaction(FStatus);
    return FTransaction;
}

TContextHandles::~TContextHandles()
{
    if (FTransaction != nullptr)
        FTransaction->release();
    if (FAttachment != nullptr)
        FAttachment->release();
}

TBlobRecord::TBlobRecord(Status* status, TContextHandles& handles, ISC_QUAD* id, bool isNull,
                         bool create)
    : FStatus(status)
{
    FRecord.blob_get_segment = &TBlobRecord::GetSegment;
    FRecord.blob_put_segment = &TBlobRecord::PutSegment;
    if (create) {
        FBlob = handles.Attachment()->createBlob(status, handles.Transaction(), id, 0, nullptr);
    } else if (!isNull) {
        FBlob = handles.Attachment()->openBlob(status, handles.Transaction(), id, 0, nullptr);
        ReadInfo();
    }
    // A NULL blob is a record without a handle, as the legacy engine passes it.
    FRecord.blob_handle = FBlob != nullptr ? this : nullptr;
}

TBlobRecord::~TBlobRecord()
{
    if (FBlob != nullptr)
        FBlob->release();
}

void TBlobRecord::ReadInfo()
{
    unsigned char info[64] = {};
    FBlob->getInfo(FStatus, sizeof BlobInfoItems, BlobInfoItems, sizeof info, info);
    for (unsigned pos = 0; pos + 3 <= sizeof info && info[pos] != isc_info_end;) {
        const unsigned char item = info[pos];
        const short length =
            static_cast<short>(isc_vax_integer(reinterpret_cast<char*>(info + pos + 1), 2));
        if (length < 0 || pos + 3 + length > sizeof info)
            break;
        const ISC_LONG value = isc_vax_integer(reinterpret_cast<char*>(info + pos + 3), length);
        if (item == isc_info_blob_num_segments)
            FRecord.blob_number_segments = value;
        else if (item == isc_info_blob_max_segment)
            FRecord.blob_max_segment = value;
        else if (item == isc_info_blob_total_length)
            FRecord.blob_total_length = value;
        pos += 3 + length;
    }
}

void TBlobRecord::Finish()
{
    if (FBlob != nullptr) {
        // close releases the blob when it succeeds.
        FBlob->close(FStatus);
        FBlob = nullptr;
    }
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
}

short TBlobRecord::GetSegment(void* handle, ISC_UCHAR* buffer, ISC_USHORT size, ISC_USHORT* got)
{
    auto* self = static_cast<TBlobRecord*>(handle);
    *got = 0;
    if (self->FError)
        return blb_got_eof;
    try {
        unsigned length = 0;
        const int result = self->FBlob->getSegment(self->FStatus, size, buffer, &length);
        *got = static_cast<ISC_USHORT>(length);
        if (result == ::Firebird::IStatus::RESULT_OK)
            return blb_got_full_segment;
        if (result == ::Firebird::IStatus::RESULT_SEGMENT)
            return blb_got_fragment;
        return blb_got_eof;
    } catch (...) {
        self->FError = std::current_exception();
        return blb_got_eof;
    }
}

void TBlobRecord::PutSegment(void* handle, const ISC_UCHAR* buffer, ISC_USHORT size)
{
    auto* self = static_cast<TBlobRecord*>(handle);
    if (self->FError)
        return;
    try {
        self->FBlob->putSegment(self->FStatus, size, buffer);
    } catch (...) {
        self->FError = std::current_exception();
    }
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
    std::memcpy(out + f.Offset + sizeof stored, value, length);
    *reinterpret_cast<short*>(out + f.NullOffset) = 0;
}

} // namespace UdrFunction

namespace {

using namespace UdfTable;

// One static factory per row, checked at compile time against the entry point's C++ type.
#define VORTA_UDR_HEADING(heading)
#define VORTA_UDR_ARGS(...)                                                                        \
    {                                                                                              \
        __VA_ARGS__                                                                                \
    }
#define VORTA_UDR_ROW(name, result, arguments)                                                     \
    static_assert(UdrFunction::TSignature<&::name>::Matches(result, VORTA_UDR_ARGS arguments),     \
                  #name " differs from its row in udf/FunctionTable.h");                           \
    UdrFunction::TFactory<&::name> name##Factory(#name, result, VORTA_UDR_ARGS arguments);
VORTA_UDF_FUNCTIONS(VORTA_UDR_HEADING, VORTA_UDR_ROW)
#undef VORTA_UDR_ROW
#undef VORTA_UDR_ARGS
#undef VORTA_UDR_HEADING

} // namespace
