#pragma once

#include <exception>

#include <ibase.h>

#include "udf/UdrContextHandles.h"
#include "udf/UdrMessage.h"

namespace UdrFunction {

// A blob of the call as the legacy library sees it: the callback record over the engine's blob.
// An argument blob is opened for reading (a NULL one gives a record without a handle); a result
// blob is created for writing. The engine's errors inside a callback are kept and raised when
// the entry point has returned, since they cannot cross the library's C calls.
class TBlobRecord
{
public:
    TBlobRecord(Status* status, TContextHandles& handles, ISC_QUAD* id, bool isNull, bool create);
    ~TBlobRecord();
    TBlobRecord(const TBlobRecord&) = delete;
    TBlobRecord& operator=(const TBlobRecord&) = delete;

    BLOBCALLBACK Record() { return &FRecord; }
    // Closes the blob; rethrows an engine error met inside a callback.
    void Finish();

private:
    static short GetSegment(void* handle, ISC_UCHAR* buffer, ISC_USHORT size, ISC_USHORT* got);
    static void PutSegment(void* handle, const ISC_UCHAR* buffer, ISC_USHORT size);
    void ReadInfo();

    Status* FStatus;
    ::Firebird::IBlob* FBlob = nullptr;
    blobcallback FRecord{};
    std::exception_ptr FError;
};

} // namespace UdrFunction
