/*
 * Lets C callbacks read and write an engine blob. The record handed to the library carries the
 * object itself as its handle, which the static callbacks turn back into the object. An engine
 * error inside a callback is stored, later callbacks then transfer no data, and Finish raises it
 * once the library has returned.
 */
#include "udf/UdrBlobRecord.h"

#include <utility>

namespace UdrFunction {

namespace {

constexpr unsigned char BlobInfoItems[] = {isc_info_blob_num_segments, isc_info_blob_max_segment,
                                           isc_info_blob_total_length};

} // namespace

TBlobRecord::TBlobRecord(Status* status, TContextHandles& handles, ISC_QUAD* id, bool isNull,
                         bool create)
    : FStatus(status)
{
    FRecord.blob_get_segment = &TBlobRecord::GetSegment;
    FRecord.blob_put_segment = &TBlobRecord::PutSegment;
    // Creating fills in the id, while opening reads it. Segment counts are asked for an opened
    // blob; a created one keeps them at zero.
    if (create) {
        FBlob = handles.Attachment()->createBlob(status, handles.Transaction(), id, 0, nullptr);
    } else if (!isNull) {
        FBlob = handles.Attachment()->openBlob(status, handles.Transaction(), id, 0, nullptr);
        ReadInfo();
    }
    // A NULL blob is a record without a handle, as the legacy engine passes it.
    FRecord.blob_handle = FBlob != nullptr ? this : nullptr;
}

// Releases a blob that Finish did not close, such as when an exception cut the call short.
TBlobRecord::~TBlobRecord()
{
    if (FBlob != nullptr)
        FBlob->release();
}

void TBlobRecord::ReadInfo()
{
    unsigned char info[64] = {};
    FBlob->getInfo(FStatus, sizeof BlobInfoItems, BlobInfoItems, sizeof info, info);
    // Each entry is a one-byte item, a two-byte length and the value, so a 4-byte value moves pos
    // by 7. The walk ends at the end mark or at a length that would run past the buffer.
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
        // Cleared so that the destructor does not release it a second time.
        FBlob = nullptr;
    }
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
}

short TBlobRecord::GetSegment(void* handle, ISC_UCHAR* buffer, ISC_USHORT size, ISC_USHORT* got)
{
    auto* self = static_cast<TBlobRecord*>(handle);
    *got = 0;
    // After an error the reader is told that the blob has ended, so a loop reading to the end
    // stops.
    if (self->FError)
        return blb_got_eof;
    try {
        unsigned length = 0;
        const int result = self->FBlob->getSegment(self->FStatus, size, buffer, &length);
        *got = static_cast<ISC_USHORT>(length);
        if (result == ::Firebird::IStatus::RESULT_OK)
            return blb_got_full_segment;
        // The segment is longer than the buffer; the next call brings more of it.
        if (result == ::Firebird::IStatus::RESULT_SEGMENT)
            return blb_got_fragment;
        return blb_got_eof;
    } catch (...) {
        self->FError = std::current_exception();
        return blb_got_eof;
    }
}

// The callback has no result to report failure with, so the first error is kept and later segments
// are dropped.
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

} // namespace UdrFunction
