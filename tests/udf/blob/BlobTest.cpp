// The blob functions over blob-callback records that behave as the server's do: segments
// delivered whole or in fragments when the caller's buffer is smaller, end of blob after the last.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "udf/BlobFncs.h"

namespace {

// A blob-callback record over segments in memory; records what is asked of it and written.
class FakeBlob
{
public:
    // A negative claimedLength means the record states the true sum of the segments. Another value
    // makes the stated length differ from what the reader delivers.
    explicit FakeBlob(std::vector<std::string> segments, long claimedLength = -1)
        : segments(std::move(segments))
    {
        record.blob_get_segment = &FakeBlob::GetSegment;
        record.blob_put_segment = &FakeBlob::PutSegment;
        // The callbacks are static and get back to the object through this handle. A copied or
        // moved FakeBlob would still point to the old object, so it must stay where it was built.
        record.blob_handle = this;
        long total = 0, longest = 0;
        // The plain name would be the constructor's parameter, which has already been moved from,
        // so the member needs this->.
        for (const std::string& s : this->segments) {
            total += static_cast<long>(s.size());
            longest = std::max(longest, static_cast<long>(s.size()));
        }
        record.blob_number_segments = static_cast<ISC_LONG>(this->segments.size());
        record.blob_max_segment = static_cast<ISC_LONG>(longest);
        record.blob_total_length = static_cast<ISC_LONG>(claimedLength < 0 ? total : claimedLength);
    }

    // Lets a test write &blob where the functions expect the record. The address of the FakeBlob
    // itself is not available through & any more.
    BLOBCALLBACK operator&() { return &record; }

    std::vector<std::string> segments;
    // One entry for each put call, so a test can check the split as well as the bytes.
    std::vector<std::string> written;
    // Sum of the buffer sizes asked for, not of the bytes delivered, which shows how much a
    // function was prepared to read.
    std::size_t bytesRequested = 0;
    std::size_t largestRequest = 0;

private:
    // The return value tells the reader how to go on: a fragment means the rest of the same
    // segment follows, a full segment means the next call starts a new one, and end of blob comes
    // with length 0.
    static short GetSegment(void* handle, ISC_UCHAR* buffer, ISC_USHORT size, ISC_USHORT* length)
    {
        auto* self = static_cast<FakeBlob*>(handle);
        self->bytesRequested += size;
        self->largestRequest = std::max<std::size_t>(self->largestRequest, size);
        *length = 0;
        if (self->segment >= self->segments.size())
            return blb_got_eof;
        const std::string& s = self->segments[self->segment];
        // With a buffer of 3 a segment of 5 bytes arrives as 3 bytes marked as a fragment, then as
        // 2 bytes marked as a full segment.
        const std::size_t n = std::min<std::size_t>(size, s.size() - self->offset);
        std::memcpy(buffer, s.data() + self->offset, n);
        *length = static_cast<ISC_USHORT>(n);
        self->offset += n;
        if (self->offset < s.size())
            return blb_got_fragment;
        // An empty segment also gets here and is delivered as a full segment of length 0, so a
        // length of 0 alone does not mean the end of the blob.
        ++self->segment;
        self->offset = 0;
        return blb_got_full_segment;
    }

    static void PutSegment(void* handle, const ISC_UCHAR* buffer, ISC_USHORT size)
    {
        static_cast<FakeBlob*>(handle)->written.emplace_back(reinterpret_cast<const char*>(buffer),
                                                             size);
    }

    blobcallback record{};
    // Together with offset this is the read position. It only moves forward, so a test that reads
    // content again needs a new FakeBlob.
    std::size_t segment = 0;
    std::size_t offset = 0;
};

// Makes a null result comparable and printable, since std::string must not be built from a null
// pointer.
std::string Str(const char* s)
{
    return s ? std::string(s) : std::string("<NULL>");
}

// The second form of a NULL blob: a record is there but its handle is null. It claims 10 bytes and
// has no callbacks, so a function that trusts the length without looking at the handle would call
// a null pointer.
blobcallback NullHandle()
{
    blobcallback record{};
    record.blob_total_length = 10;
    return record;
}

TEST(BlobInfo, SizesOfABlobAndOfNullBlobs)
{
    // 3 + 5 + 0 = 8 bytes. The empty segment adds nothing to the size but still counts as the
    // third segment.
    FakeBlob blob({"abc", "defgh", ""});
    EXPECT_EQ(BlobSize(&blob), 8);
    EXPECT_EQ(BlobSegmentCount(&blob), 3);
    EXPECT_EQ(BlobMaxSegmentLength(&blob), 5);
    blobcallback nullHandle = NullHandle();
    for (BLOBCALLBACK null : {static_cast<BLOBCALLBACK>(nullptr), &nullHandle}) {
        EXPECT_EQ(BlobSize(null), 0);
        EXPECT_EQ(BlobSegmentCount(null), 0);
        EXPECT_EQ(BlobMaxSegmentLength(null), 0);
    }
}

TEST(BlobAsPChar, ReadsAllSegmentsInReadsOfAtMost65535Bytes)
{
    // a and b make 65536 bytes, one more than a single read can ask for. The second blob, 65535 +
    // 1 + 65535 = 131071 bytes, needs at least three reads.
    const std::string a(40000, 'a'), b(25536, 'b'), c(65535, 'c'), d(1, 'd');
    FakeBlob exact({a, b});
    EXPECT_EQ(Str(BlobAsPChar(&exact)), a + b);
    FakeBlob large({c, d, c});
    EXPECT_EQ(Str(BlobAsPChar(&large)), c + d + c);
    EXPECT_LE(large.largestRequest, 65535u);
}

TEST(BlobAsPChar, NullEmptyZeroByteAndShortReader)
{
    FakeBlob empty({});
    EXPECT_EQ(BlobAsPChar(&empty), nullptr);
    EXPECT_EQ(BlobAsPChar(nullptr), nullptr);
    blobcallback nullHandle = NullHandle();
    EXPECT_EQ(BlobAsPChar(&nullHandle), nullptr);
    // The result is a C string, so whoever reads it stops at the zero byte and sees two of the
    // five bytes.
    FakeBlob zero({std::string("ab\0cd", 5)});
    EXPECT_EQ(Str(BlobAsPChar(&zero)), "ab");
    // A record that claims more than its reader delivers ends the read instead of hanging.
    FakeBlob shortReader({"abc"}, 100000);
    EXPECT_EQ(Str(BlobAsPChar(&shortReader)), "abc");
}

struct PieceCase
{
    const char* function;
    int a;
    int b;
    const char* expected; // nullptr: SQL NULL
};

// The functions take their numbers by pointer, so they get local copies and the const case stays
// untouched. A name other than the first three ends up in BlobLine.
std::string Piece(const PieceCase& c, BLOBCALLBACK blob)
{
    int a = c.a, b = c.b;
    const std::string f = c.function;
    if (f == "Left")
        return Str(BlobLeft(blob, &a));
    if (f == "Mid")
        return Str(BlobMid(blob, &a, &b));
    if (f == "Right")
        return Str(BlobRight(blob, &a));
    return Str(BlobLine(blob, &a));
}

TEST(BlobPieces, LeftMidRightOfABlobInSegments)
{
    // Counts larger than the blob are cut to what is there, and a start beyond the end gives an
    // empty string. Negative numbers give NULL. A count of 0 is NULL for Left but an empty string
    // for Mid and Right.
    const PieceCase cases[] = {
        {"Left", 3, 0, "abc"},    {"Left", 10, 0, "abcdef"}, {"Left", 0, 0, nullptr},
        {"Left", -1, 0, nullptr}, {"Mid", 2, 3, "cde"},      {"Mid", 4, 10, "ef"},
        {"Mid", 10, 2, ""},       {"Mid", 0, 0, ""},         {"Mid", -1, 2, nullptr},
        {"Mid", 1, -1, nullptr},  {"Right", 2, 0, "ef"},     {"Right", 10, 0, "abcdef"},
        {"Right", 0, 0, ""},      {"Right", -1, 0, nullptr},
    };
    for (const PieceCase& c : cases) {
        // Built anew for each case, because the previous function has moved the read position.
        FakeBlob blob({"ab", "cd", "ef"});
        EXPECT_EQ(Piece(c, &blob), Str(c.expected)) << c.function << ' ' << c.a << ' ' << c.b;
    }
}

TEST(BlobPieces, NullAndEmptyBlobs)
{
    const PieceCase cases[] = {
        {"Left", 3, 0, nullptr},
        {"Mid", 0, 3, ""},
        {"Right", 3, 0, ""},
        {"Line", 0, 0, nullptr},
    };
    for (const PieceCase& c : cases)
        EXPECT_EQ(Piece(c, nullptr), Str(c.expected)) << c.function;
    FakeBlob empty({});
    EXPECT_EQ(Piece({"Left", 3, 0, nullptr}, &empty), "<NULL>");
    EXPECT_EQ(Piece({"Line", 0, 0, nullptr}, &empty), "");
}

TEST(BlobPieces, LeftStopsReadingOnceItHasItsBytes)
{
    FakeBlob blob({std::string(60000, 'x'), std::string(60000, 'y')});
    int n = 5;
    EXPECT_EQ(Str(BlobLeft(&blob, &n)), "xxxxx");
    // Counts requested bytes, so BlobLeft has to size its buffer by n. A full-size read cut down
    // afterwards would give the right text and still fail here.
    EXPECT_EQ(blob.bytesRequested, 5u);
}

struct LineCase
{
    const char* content;
    int n;
    const char* expected;
};

TEST(BlobLine, CountsLinesFromZero)
{
    // "\r\n" is one line break, but "\r\r" and "\n\n" are two with an empty line between them:
    // "a\r\rb" has the lines "a", "" and "b". A number past the last line gives an empty string,
    // -1 gives the whole text and -2 an empty string.
    const LineCase cases[] = {
        {"line1\r\nline2", 0, "line1"},
        {"line1\r\nline2", 1, "line2"},
        {"line1\r\nline2", 2, ""},
        {"a\rb\rc", 2, "c"},
        {"a\n\nb", 1, "b"},
        {"a\r\rb", 1, ""},
        {"a\r\rb", 2, "b"},
        {"a\nb\n", 1, "b"},
        {"a\r\nb", -1, "a\r\nb"},
        {"a\r\nb", -2, ""},
        {"\r\nx", 0, ""},
        {"\r\nx", 1, "x"},
    };
    for (const LineCase& c : cases) {
        FakeBlob blob({c.content});
        int n = c.n;
        EXPECT_EQ(Str(BlobLine(&blob, &n)), c.expected) << c.content << " line " << c.n;
    }
}

TEST(StrBlob, WritesOneSegmentAndReturnsTheBlob)
{
    FakeBlob blob({});
    std::string text = "hello";
    EXPECT_EQ(StrBlob(text.data(), &blob), &blob);
    EXPECT_EQ(blob.written, std::vector<std::string>{"hello"});
    // 70000 bytes do not fit into one segment of at most 65535, so two are expected. Only their
    // sum is checked, which leaves the place of the split open.
    std::string long_(70000, 'z');
    FakeBlob big({});
    StrBlob(long_.data(), &big);
    ASSERT_EQ(big.written.size(), 2u);
    EXPECT_EQ(big.written[0].size() + big.written[1].size(), 70000u);
    EXPECT_EQ(StrBlob(text.data(), nullptr), nullptr);
    blobcallback nullHandle = NullHandle();
    // A record with a null handle comes back unchanged. Its put callback is null too, so an
    // attempt to write would crash.
    EXPECT_EQ(StrBlob(text.data(), &nullHandle), &nullHandle);
}

struct CompareCase
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    int expected;
};

TEST(BlobBinCmp, PositionOfTheFirstDifference)
{
    const std::string big(70000, 'q');
    std::string bigChanged = big;
    bigChanged[69999] = 'r';
    // Only the bytes count, not the segments: "a" + "bc" equals "ab" + "c". The big pair differs
    // at index 69999, which is position 70000 counted from 1, and a zero byte does not end the
    // comparison.
    const CompareCase cases[] = {
        {{"abc"}, {"abd"}, 3},
        {{"abc"}, {"abcd"}, 4},
        {{"abcd"}, {"abc"}, 4},
        {{"abc"}, {"abc"}, 0},
        {{}, {}, 0},
        {{"a", "bc"}, {"ab", "c"}, 0},
        {{big}, {bigChanged.substr(0, 30000), bigChanged.substr(30000)}, 70000},
        {{std::string("a\0b", 3)}, {std::string("a\0c", 3)}, 3},
    };
    for (const CompareCase& c : cases) {
        FakeBlob first(c.first), second(c.second);
        EXPECT_EQ(BlobBinCmp(&first, &second), c.expected);
    }
    FakeBlob any({"abc"});
    blobcallback nullHandle = NullHandle();
    // A NULL on either side gives -1, which cannot be mistaken for a position or for equality.
    EXPECT_EQ(BlobBinCmp(&any, nullptr), -1);
    EXPECT_EQ(BlobBinCmp(&nullHandle, &any), -1);
}

} // namespace
