// libFuzzer target: the blob functions over a callback record whose segments, claimed sizes and
// arguments come from the input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "udf/BlobFncs.h"

namespace {

// A blob-callback record over segments made from the fuzz input.
struct Blob
{
    blobcallback record{};
    std::vector<std::string> segments;
    std::size_t segment = 0, offset = 0;

    // Hands out the current segment in pieces that fit the caller's buffer: a 500-byte segment
    // read through a 200-byte buffer comes as two fragments of 200 bytes, then the last 100 bytes
    // reported as a full segment.
    static short Get(void* handle, ISC_UCHAR* buffer, ISC_USHORT size, ISC_USHORT* length)
    {
        auto* self = static_cast<Blob*>(handle);
        *length = 0;
        if (self->segment >= self->segments.size())
            return blb_got_eof;
        const std::string& s = self->segments[self->segment];
        const std::size_t n = std::min<std::size_t>(size, s.size() - self->offset);
        std::memcpy(buffer, s.data() + self->offset, n);
        *length = static_cast<ISC_USHORT>(n);
        self->offset += n;
        if (self->offset < s.size())
            return blb_got_fragment;
        // An empty segment also gets here on its first read, so it counts as a full segment of
        // length zero and not as the end of the blob.
        ++self->segment;
        self->offset = 0;
        return blb_got_full_segment;
    }
    static void Put(void*, const ISC_UCHAR*, ISC_USHORT) {}

    void Make(FuzzedDataProvider& in)
    {
        const int count = in.ConsumeIntegralInRange(0, 5);
        ISC_LONG total = 0;
        for (int i = 0; i < count; ++i) {
            segments.push_back(in.ConsumeRandomLengthString(500));
            total += static_cast<ISC_LONG>(segments.back().size());
        }
        record.blob_get_segment = &Blob::Get;
        record.blob_put_segment = &Blob::Put;
        // Get dereferences the handle, so it must not be called for a record whose handle is null.
        // The other records point back at this object, which therefore has to stay in place after
        // Make.
        record.blob_handle = in.ConsumeIntegralInRange(0, 9) == 0 ? nullptr : this;
        record.blob_number_segments = count;
        // Now and then a record that claims more (or less) than its reader delivers.
        record.blob_total_length = in.ConsumeBool() ? total : in.ConsumeIntegralInRange(0, 2000);
    }
    void Rewind() { segment = offset = 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    Blob first, second;
    first.Make(in);
    second.Make(in);
    // The counts reach past both ends: below zero, and beyond the 2500 bytes that five segments of
    // 500 can hold.
    int a = in.ConsumeIntegralInRange(-5, 3000), b = in.ConsumeIntegralInRange(-5, 3000);
    std::string text = in.ConsumeRandomLengthString(300);
    BLOBCALLBACK blob = &first.record;
    BlobSize(blob);
    BlobSegmentCount(blob);
    BlobMaxSegmentLength(blob);
    BlobAsPChar(blob);
    // Reading moves the position kept in first, so each reader from here to BlobBinCmp starts from
    // a rewound record. The second blob is read by one call only and needs no rewind.
    first.Rewind();
    BlobLeft(blob, &a);
    first.Rewind();
    BlobMid(blob, &a, &b);
    first.Rewind();
    BlobRight(blob, &b);
    first.Rewind();
    BlobLine(blob, &a);
    first.Rewind();
    BlobBinCmp(blob, &second.record);
    StrBlob(text.data(), blob);
    BlobAsPChar(nullptr);
    return 0;
}
