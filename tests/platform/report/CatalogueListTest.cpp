/*
 * Prepares the catalogue list report, writes it to PDF and reads text and page size back with
 * PdfText. The expected items, group sums and total are queried from the same database the report
 * reads, so the checks compare two routes to the same data. The last test stays with the prepared
 * report and looks at its page texts without writing a file.
 */
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/PdfWriter.h"
#include "tests/platform/report/PdfText.h"
#include "tests/platform/report/ReportFixture.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vorta::test {

namespace {

struct Item
{
    QString code;
    QString text;
};

class CatalogueListTest : public ReportFixture
{
protected:
    static QList<Item> items()
    {
        // Declared before the query, so it is destroyed after it and the query never outlives its
        // transaction.
        db::Transaction tr(database(), {QStringLiteral("read")});
        db::Query q(database(), tr);
        q.setSql(QStringLiteral("select CODEPRIVATE, TEXT from COMMODITYDETAILS order by IDKEY"));
        q.exec();
        QList<Item> out;
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString()});
        return out;
    }

    // Sums of each subgroup, in the report's order.
    static QStringList groupSums()
    {
        db::Transaction tr(database(), {QStringLiteral("read")});
        db::Query q(database(), tr);
        // Grouping by the key as well as the name keeps two subgroups with the same name apart,
        // each with its own sum.
        q.setSql(QStringLiteral(
            "select L2.TEXT, sum(D.PRICEPRIVATE) from COMMODITYDETAILS D "
            "join COMMODITY C on C.IDKEY = D.IDCOMMODITY "
            "join COMMODITYL2 L2 on L2.IDKEY = C.IDCOMMODITYL2 group by L2.IDKEY, L2.TEXT "
            "order by L2.IDKEY"));
        q.exec();
        QStringList out;
        // Only the sum has its point replaced by a comma; a point in the subgroup's name stays.
        // Both values go into one arg() call, so a percent sign followed by a digit in the name is
        // not taken for a placeholder.
        while (q.next())
            out.append(QStringLiteral("Итого по подгруппе %1: %2")
                           .arg(q.value(0).toString(),
                                q.value(1).toString().replace(QLatin1Char('.'), QLatin1Char(','))));
        return out;
    }
};

TEST_F(CatalogueListTest, PdfHoldsEveryLineCaptionSumAndPageNumber)
{
    const report::PreparedReport report = prepare(catalogueList());
    // Several pages are needed for the checks of repeated captions and page numbers to mean
    // anything.
    ASSERT_GE(report.pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalogue.pdf"));
    report::PdfWriter::write(report, path);
    const int pages = PdfText::pageCount(path);
    ASSERT_EQ(pages, report.pageCount());

    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText::text(path, page);
        all += text;
        EXPECT_TRUE(text.contains(QStringLiteral("Каталог товаров"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Наименование"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)))
            << text.toStdString();
    }
    // Every item on its own line, code and name together, in the report's order.
    const QStringList lines = all.split(QLatin1Char('\n'));
    const QList<Item> expected = items();
    // A fixed count guards the loop below, which would pass without a single check if the query
    // returned nothing.
    ASSERT_EQ(expected.size(), 324);
    int found = 0;
    for (const Item& item : expected) {
        // Code and name are escaped because they may hold characters with a meaning in a pattern.
        // The anchors demand that nothing else is on the line, and the price must be ungrouped
        // with two decimals: 12,50 matches, 1 234,50 does not.
        const QRegularExpression line(
            QStringLiteral("^\\s*%1\\s+%2\\s+\\d+,\\d\\d\\s*$")
                .arg(QRegularExpression::escape(item.code), QRegularExpression::escape(item.text)));
        if (!lines.filter(line).isEmpty())
            ++found;
        else
            ADD_FAILURE() << "missing " << item.code.toStdString();
    }
    EXPECT_EQ(found, expected.size());
    // Line breaks become spaces, so a caption and its sum are found even if the PDF text splits
    // them.
    const QString simplified = all.simplified();
    for (const QString& sum : groupSums())
        EXPECT_TRUE(simplified.contains(sum)) << sum.toStdString();
    QString total =
        scalar(QStringLiteral("select sum(PRICEPRIVATE) from COMMODITYDETAILS")).toString();
    total.replace(QLatin1Char('.'), QLocale().decimalPoint());
    EXPECT_TRUE(simplified.contains(QStringLiteral("Всего по каталогу: %1").arg(total)))
        << total.toStdString();
}

TEST_F(CatalogueListTest, LandscapeAndSmallerPaperReachThePdf)
{
    QTemporaryDir dir;
    const struct
    {
        const char* paper;
        bool landscape;
        // Width and height in points, 72 to the inch: A5 is 148 x 210 mm, which gives 420 x 595.
        // A4 is 595 x 842, and landscape swaps the two.
        const char* size;
    } cases[] = {{"A4", true, "842 x 595"}, {"A5", false, "420 x 595"}};
    for (const auto& c : cases) {
        // A fresh template for each case keeps the landscape setting of one from reaching the
        // next.
        report::Template t = catalogueList();
        t.page.paper = QString::fromLatin1(c.paper);
        t.page.landscape = c.landscape;
        const QString path = dir.filePath(QString::fromLatin1(c.paper) + QStringLiteral(".pdf"));
        report::PdfWriter::write(prepare(t), path);
        EXPECT_EQ(PdfText::pageSize(path), QString::fromLatin1(c.size)) << c.paper;
    }
}

TEST_F(CatalogueListTest, PageNumbersWithAndWithoutTheirTotal)
{
    report::Template t = catalogueList();
    const report::PreparedReport twice = prepare(t);
    // Relies on the last band of the template having the page number as its first object. The new
    // text leaves out the total, which is not known until the last page has been laid out.
    t.bands.last().objects[0].text = QStringLiteral("Страница [PAGE#]");
    const report::PreparedReport once = prepare(t);
    ASSERT_EQ(once.pageCount(), twice.pageCount());
    // Pages are indexed from 0, so page 1 carries the number 2.
    EXPECT_TRUE(once.pageText(1).contains(QStringLiteral("Страница 2")));
    EXPECT_TRUE(
        twice.pageText(1).contains(QStringLiteral("Страница 2 из %1").arg(twice.pageCount())));
}

} // namespace

} // namespace vorta::test
