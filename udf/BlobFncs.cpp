#include "udf/BlobFncs.h"

#include <cstring>
#include <vector>

#include "udf/Common.h"

namespace {

// The segment reader's length is a 16-bit value.
constexpr std::size_t MaxSegmentRead = 65535;

bool IsNull(BLOBCALLBACK blob)
{
    return blob == nullptr || blob->blob_handle == nullptr;
}

std::size_t TotalLength(BLOBCALLBACK blob)
{
    return IsNull(blob) || blob->blob_total_length < 0
               ? 0
               : static_cast<std::size_t>(blob->blob_total_length);
}

// Reads up to `wanted` bytes into `buffer`; returns how many arrived. A reader that stops
// delivering ends the read instead of being asked forever.
std::size_t ReadBytes(BLOBCALLBACK blob, char* buffer, std::size_t wanted)
{
    std::size_t read = 0;
    while (read < wanted) {
        const std::size_t ask = wanted - read < MaxSegmentRead ? wanted - read : MaxSegmentRead;
        ISC_USHORT got = 0;
        const short status =
            blob->blob_get_segment(blob->blob_handle, reinterpret_cast<ISC_UCHAR*>(buffer + read),
                                   static_cast<ISC_USHORT>(ask), &got);
        read += got < ask ? got : ask;
        if (got == 0 || status == blb_got_eof)
            break;
    }
    return read;
}

// The first `wanted` bytes of the content (at most its total length), read into the calling
// thread's string buffer and terminated; `length` tells how many were read.
char* ReadIntoResult(BLOBCALLBACK blob, std::size_t wanted, std::size_t& length)
{
    const std::size_t total = TotalLength(blob);
    if (wanted > total)
        wanted = total;
    char* buffer = GetThreadLocalVariables()->StringBuffer(wanted + 1);
    length = ReadBytes(blob, buffer, wanted);
    buffer[length] = '\0';
    // A string result ends at the first zero byte of the content.
    length = std::strlen(buffer);
    return buffer;
}

// Keeps `count` bytes from `from` of a result buffer, moved to its start.
char* KeepPart(char* buffer, std::size_t length, std::size_t from, std::size_t count)
{
    if (from >= length)
        from = length;
    if (count > length - from)
        count = length - from;
    std::memmove(buffer, buffer + from, count);
    buffer[count] = '\0';
    return buffer;
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Streams a blob's content one segment at a time for the byte comparison.
class TSegmentStream
{
public:
    explicit TSegmentStream(BLOBCALLBACK blob) : FBlob(blob), FBuffer(MaxSegmentRead) {}

    // False when the reader delivers nothing more.
    bool Next(unsigned char& byte)
    {
        if (FPos == FEnd) {
            FEnd = ReadBytes(FBlob, FBuffer.data(), MaxSegmentRead);
            FPos = 0;
            if (FEnd == 0)
                return false;
        }
        byte = static_cast<unsigned char>(FBuffer[FPos++]);
        return true;
    }

private:
    BLOBCALLBACK FBlob;
    std::vector<char> FBuffer;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
};

} // namespace

int BlobSize(BLOBCALLBACK blob)
{
    return IsNull(blob) ? 0 : blob->blob_total_length;
}

int BlobSegmentCount(BLOBCALLBACK blob)
{
    return IsNull(blob) ? 0 : blob->blob_number_segments;
}

int BlobMaxSegmentLength(BLOBCALLBACK blob)
{
    return IsNull(blob) ? 0 : blob->blob_max_segment;
}

char* BlobAsPChar(BLOBCALLBACK blob)
{
    return UdfGuard<char*>(nullptr, [&]() -> char* {
        if (TotalLength(blob) == 0)
            return nullptr;
        std::size_t length = 0;
        return ReadIntoResult(blob, TotalLength(blob), length);
    });
}

char* BlobLeft(BLOBCALLBACK blob, int* n)
{
    return UdfGuard<char*>(nullptr, [&]() -> char* {
        if (TotalLength(blob) == 0 || *n <= 0)
            return nullptr;
        std::size_t length = 0;
        return ReadIntoResult(blob, static_cast<std::size_t>(*n), length);
    });
}

char* BlobMid(BLOBCALLBACK blob, int* start, int* n)
{
    return UdfGuard<char*>(nullptr, [&]() -> char* {
        if (*start < 0 || *n < 0)
            return nullptr;
        const std::size_t from = static_cast<std::size_t>(*start);
        const std::size_t count = static_cast<std::size_t>(*n);
        std::size_t length = 0;
        char* buffer = ReadIntoResult(blob, from + count, length);
        return KeepPart(buffer, length, from, count);
    });
}

char* BlobRight(BLOBCALLBACK blob, int* n)
{
    return UdfGuard<char*>(nullptr, [&]() -> char* {
        if (*n < 0)
            return nullptr;
        std::size_t length = 0;
        char* buffer = ReadIntoResult(blob, TotalLength(blob), length);
        const std::size_t count = static_cast<std::size_t>(*n);
        return count >= length ? buffer : KeepPart(buffer, length, length - count, count);
    });
}

char* BlobLine(BLOBCALLBACK blob, int* n)
{
    return UdfGuard<char*>(nullptr, [&]() -> char* {
        if (IsNull(blob))
            return nullptr;
        std::size_t length = 0;
        char* buffer = ReadIntoResult(blob, TotalLength(blob), length);
        if (length == 0 || *n == -1)
            return buffer;
        if (*n < 0)
            return KeepPart(buffer, length, length, 0);
        std::size_t pos = 0;
        for (int line = 0; line < *n; ++line) {
            while (pos < length && !IsBreak(buffer[pos]))
                ++pos;
            if (pos >= length)
                return KeepPart(buffer, length, length, 0);
            // A break character followed by a line feed is one break with it.
            pos += pos + 1 < length && buffer[pos + 1] == '\n' ? 2 : 1;
        }
        std::size_t end = pos;
        while (end < length && !IsBreak(buffer[end]))
            ++end;
        return KeepPart(buffer, length, pos, end - pos);
    });
}

BLOBCALLBACK StrBlob(char* s, BLOBCALLBACK blob)
{
    return UdfGuard(blob, [&] {
        if (IsNull(blob))
            return blob;
        // One segment holds at most 65535 bytes; a longer text goes in as several.
        std::size_t length = std::strlen(s);
        const char* data = s;
        do {
            const std::size_t part = length < MaxSegmentRead ? length : MaxSegmentRead;
            blob->blob_put_segment(blob->blob_handle, reinterpret_cast<const ISC_UCHAR*>(data),
                                   static_cast<ISC_USHORT>(part));
            data += part;
            length -= part;
        } while (length > 0);
        return blob;
    });
}

int BlobBinCmp(BLOBCALLBACK blob1, BLOBCALLBACK blob2)
{
    return UdfGuard(-1, [&] {
        if (IsNull(blob1) || IsNull(blob2))
            return -1;
        const std::size_t length1 = TotalLength(blob1), length2 = TotalLength(blob2);
        if (length1 != length2)
            return static_cast<int>((length1 < length2 ? length1 : length2) + 1);
        TSegmentStream first(blob1), second(blob2);
        for (std::size_t pos = 0; pos < length1; ++pos) {
            unsigned char a = 0, b = 0;
            const bool gotA = first.Next(a), gotB = second.Next(b);
            if (gotA != gotB || a != b)
                return static_cast<int>(pos + 1);
            if (!gotA)
                return 0;
        }
        return 0;
    });
}
