#pragma once

#include <ibase.h>

#include "udf/udf_glob.h"

// Text blobs read through the server's blob-callback record. A null record or a null blob
// handle is a null blob; a null string result is SQL NULL.
UDF_EXPORT int BlobSize(BLOBCALLBACK blob);
UDF_EXPORT int BlobSegmentCount(BLOBCALLBACK blob);
UDF_EXPORT int BlobMaxSegmentLength(BLOBCALLBACK blob);
UDF_EXPORT char* BlobAsPChar(BLOBCALLBACK blob);
UDF_EXPORT char* BlobLeft(BLOBCALLBACK blob, int* n);
UDF_EXPORT char* BlobMid(BLOBCALLBACK blob, int* start, int* n);
UDF_EXPORT char* BlobRight(BLOBCALLBACK blob, int* n);
UDF_EXPORT char* BlobLine(BLOBCALLBACK blob, int* n);
UDF_EXPORT BLOBCALLBACK StrBlob(char* s, BLOBCALLBACK blob);
UDF_EXPORT int BlobBinCmp(BLOBCALLBACK blob1, BLOBCALLBACK blob2);
