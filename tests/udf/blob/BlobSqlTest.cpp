// The blob functions inside the embedded engine: blobs that the test writes segment by segment
// through the client library, read back by the declared functions in SQL.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <ibase.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/udf/UdfSqlFixture.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;
using vorta::db::Transaction;

namespace {

// One embedded database per declaration set with a table of blobs of known segments.
class BlobSql : public UdfSqlFixture
{
protected:
    // The rows differ in how their bytes are split and ended: a line break inside a segment, a
    // piece that crosses a segment border, a zero byte, lengths just above 65535, a blob without
    // segments (9) and a NULL (10). The tests refer to them by ID, so a changed row changes their
    // expected values.
    void Prepare() override
    {
        Run(u"CREATE TABLE BLOBS (ID INTEGER NOT NULL PRIMARY KEY, B BLOB SUB_TYPE 0)"_s);
        // One byte more than an unsigned short can hold, so isc_put_segment cannot write it in a
        // single call and the rows below have to split it.
        const std::string big(65536, 'x');
        std::string bigLastChanged = big;
        bigLastChanged.back() = 'y';
        Insert(1, {"line1\r\n", "line2"});
        Insert(2, {"ab", "cdef"});
        Insert(3, {std::string("ab\0cd", 5)});
        // 30000 + 35535 + 1 = 65536 bytes in three segments, the longest of 35535.
        // SizesOfRealBlobs expects exactly these numbers.
        Insert(4, {big.substr(0, 30000), big.substr(30000, 35535), big.substr(65535)});
        // As long as row 4 but split elsewhere and different only in its last byte, so a
        // comparison of the two has to read to position 65536.
        Insert(5, {bigLastChanged.substr(0, 65535), bigLastChanged.substr(65535)});
        Insert(6, {"abc"});
        Insert(7, {"abd"});
        Insert(8, {"abcd"});
        // Created and closed without a segment: an empty blob, which is not the same as the NULL
        // of row 10.
        Insert(9, {});
        Run(u"INSERT INTO BLOBS (ID, B) VALUES (10, NULL)"_s);
    }
    // Writes a blob with exactly these segments and inserts it under the key.
    static void Insert(int id, const std::vector<std::string>& segments)
    {
        Transaction tr(*s_db);
        // The client calls below take the raw transaction handle, so the transaction has to be
        // running before the blob is created.
        tr.start();
        ISC_STATUS_ARRAY status{};
        isc_blob_handle blob = 0;
        ISC_QUAD blobId{};
        ASSERT_EQ(isc_create_blob2(status, s_db->handle(), tr.handle(), &blob, &blobId, 0, nullptr),
                  0);
        // One call makes one segment, so the split of the vector becomes the segment layout of the
        // stored blob.
        for (const std::string& s : segments)
            ASSERT_EQ(
                isc_put_segment(status, &blob, static_cast<unsigned short>(s.size()), s.data()), 0);
        // The blob has to be closed before the INSERT uses its id, since closing is what completes
        // it.
        ASSERT_EQ(isc_close_blob(status, &blob), 0);

        // XSQLDA ends in an array of variables, hence the size computed for two of them. The
        // zeroed memory leaves the null indicators unset, which is fine because SQL_LONG and
        // SQL_BLOB are given without the nullable bit.
        XSQLDA* in = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(2)));
        in->version = SQLDA_VERSION1;
        in->sqln = in->sqld = 2;
        // The descriptor holds only addresses, so key and blobId must live until the statement has
        // run.
        ISC_LONG key = id;
        in->sqlvar[0].sqltype = SQL_LONG;
        in->sqlvar[0].sqllen = sizeof key;
        in->sqlvar[0].sqldata = reinterpret_cast<char*>(&key);
        in->sqlvar[1].sqltype = SQL_BLOB;
        in->sqlvar[1].sqllen = sizeof blobId;
        in->sqlvar[1].sqldata = reinterpret_cast<char*>(&blobId);
        const ISC_STATUS rc = isc_dsql_execute_immediate(status, s_db->handle(), tr.handle(), 0,
                                                         "INSERT INTO BLOBS (ID, B) VALUES (?, ?)",
                                                         SQL_DIALECT_V6, in);
        // Freed before the result is checked, because a failing ASSERT_EQ returns from the
        // function at once.
        free(in);
        ASSERT_EQ(rc, 0);
        tr.commit();
    }

    // Turns NULL into a visible marker, so that a table row can tell it from an empty string.
    static QString Text(const QString& expression, int id)
    {
        const QVariant v =
            Scalar(u"SELECT "_s + expression + u" FROM BLOBS WHERE ID = "_s + QString::number(id));
        return v.isNull() ? u"<NULL>"_s : v.toString();
    }
};

struct SqlCase
{
    const char* expression;
    int id;
    const char* expected;
};

TEST_P(BlobSql, ReadsPiecesAndLinesOfRealBlobs)
{
    // Positions count from 0: f_BlobMid(B, 2, 3) of "ab" + "cdef" skips two bytes and gives "cde".
    // At 65530 in row 5 only six of the ten bytes asked for are left, five x and the y. For a NULL
    // blob f_BlobLeft gives NULL, but f_BlobRight and f_BlobMid give an empty string.
    const SqlCase cases[] = {
        {"f_BlobAsPChar(B)", 1, "line1\r\nline2"},
        {"f_BlobLine(B, 0)", 1, "line1"},
        {"f_BlobLine(B, 1)", 1, "line2"},
        {"f_BlobLine(B, 2)", 1, ""},
        {"f_BlobMid(B, 2, 3)", 2, "cde"},
        {"f_BlobLeft(B, 10)", 2, "abcdef"},
        {"f_BlobLeft(B, 0)", 2, "<NULL>"},
        {"f_BlobLeft(B, -1)", 2, "<NULL>"},
        {"f_BlobRight(B, 2)", 2, "ef"},
        {"f_BlobMid(B, -1, 2)", 2, "<NULL>"},
        {"f_BlobAsPChar(B)", 3, "ab"},
        {"f_BlobRight(B, 10)", 4, "xxxxxxxxxx"},
        {"f_BlobMid(B, 65530, 10)", 5, "xxxxxy"},
        {"f_BlobAsPChar(B)", 9, "<NULL>"},
        {"f_BlobAsPChar(B)", 10, "<NULL>"},
        {"f_BlobLeft(B, 3)", 10, "<NULL>"},
        {"f_BlobRight(B, 3)", 10, ""},
        {"f_BlobMid(B, 0, 3)", 10, ""},
    };
    for (const SqlCase& c : cases)
        EXPECT_EQ(Text(QString::fromUtf8(c.expression), c.id), QString::fromUtf8(c.expected))
            << c.expression << " of blob " << c.id;
}

TEST_P(BlobSql, SizesOfRealBlobs)
{
    EXPECT_EQ(Scalar(u"SELECT f_BlobSize(B) FROM BLOBS WHERE ID = 4"_s).toInt(), 65536);
    EXPECT_EQ(Scalar(u"SELECT f_BlobSegmentCount(B) FROM BLOBS WHERE ID = 4"_s).toInt(), 3);
    EXPECT_EQ(Scalar(u"SELECT f_BlobMaxSegmentLength(B) FROM BLOBS WHERE ID = 4"_s).toInt(), 35535);
    EXPECT_EQ(Scalar(u"SELECT f_BlobSize(B) FROM BLOBS WHERE ID = 10"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT f_BlobSegmentCount(B) FROM BLOBS WHERE ID = 10"_s).toInt(), 0);
}

TEST_P(BlobSql, BinaryComparisonReadsBothBlobsToTheEnd)
{
    // The ID conditions cut the cross join down to one pair of blobs, so the query yields a single
    // number.
    const auto compare = [](int a, int b) {
        return Scalar(u"SELECT f_BlobBinCmp(X.B, Y.B) FROM BLOBS X, BLOBS Y WHERE X.ID = "_s +
                      QString::number(a) + u" AND Y.ID = "_s + QString::number(b))
            .toInt();
    };
    // The result is the position of the first difference counted from 1. "abc" and "abd" differ at
    // 3, and "abc" against "abcd" gives 4, the first byte that only one side has.
    EXPECT_EQ(compare(6, 7), 3);
    EXPECT_EQ(compare(6, 8), 4);
    EXPECT_EQ(compare(6, 6), 0);
    EXPECT_EQ(compare(4, 4), 0);
    EXPECT_EQ(compare(4, 5), 65536);
    // A NULL side gives -1, while two empty blobs compare as equal.
    EXPECT_EQ(compare(6, 10), -1);
    EXPECT_EQ(compare(9, 9), 0);
}

TEST_P(BlobSql, StrBlobWritesTheTextIntoANewBlob)
{
    // The result blob is the server's: SQL names only the text.
    EXPECT_EQ(
        Scalar(u"SELECT f_BlobAsPChar(f_StrBlob('written by SQL')) FROM RDB$DATABASE"_s).toString(),
        u"written by SQL"_s);
    Run(u"UPDATE BLOBS SET B = f_StrBlob('stored') WHERE ID = 9"_s);
    EXPECT_EQ(Text(u"f_BlobAsPChar(B)"_s, 9), u"stored"_s);
    EXPECT_EQ(Scalar(u"SELECT f_BlobSegmentCount(B) FROM BLOBS WHERE ID = 9"_s).toInt(), 1);
    Run(u"UPDATE BLOBS SET B = NULL WHERE ID = 9"_s);
}

VORTA_UDF_SQL_SETS(BlobSql);

} // namespace
