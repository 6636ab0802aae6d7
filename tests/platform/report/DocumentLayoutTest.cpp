/*
 * Builds a receipt template in code, prepares it against the test database and checks the geometry
 * and texts of the resulting pages, without writing any output file. The receipt has a master
 * query with dependent lines, a note that can outgrow a page and a closing block that must not be
 * split. The tests change the template by position, such as its first query or its first and last
 * bands, so the order in which receipt() adds them matters. Positions on a page are read from its
 * list of primitives.
 */
#include "platform/report/Error.h"
#include "tests/platform/report/ReportFixture.h"

#include <QLocale>

namespace vorta::test {

namespace {

using report::Band;
using report::Primitive;
using report::ReportObject;

// A receipt with its lines, a description longer than a page and a signature block that must
// stay whole.
report::Template receipt(const QString& description)
{
    report::Template t;
    t.queries.append(
        {QStringLiteral("Doc"),
         QStringLiteral("select first 1 IDKEY, IDNO, IDDATE, IDCURRENCY from INVOICE01 "
                        "order by IDKEY"),
         {},
         {}});
    // The detail query names Doc as its master, and :IDKEY takes its value from the current Doc
    // row.
    t.queries.append({QStringLiteral("Lines"),
                      QStringLiteral("select L.IDKEY, D.TEXT, L.QUANTITY, L.PRICEOWNER "
                                     "from DEALERSHIP01 L join COMMODITYDETAILS D "
                                     "on D.IDKEY = L.IDCOMMODITYDETAILS "
                                     "where L.IDINVOICE01 = :IDKEY order by L.IDKEY"),
                      QStringLiteral("Doc"),
                      {}});
    // The description is put between apostrophes as a text literal, so it must not contain an
    // apostrophe itself.
    t.parameters.append({QStringLiteral("NOTE"),
                         report::RunParameter::Kind::Text,
                         QStringLiteral("Примечание"),
                         QStringLiteral("'") + description + QStringLiteral("'"),
                         {}});
    t.bands.append(ReportFixture::band(
        Band::Kind::PageHeader, 60,
        {ReportFixture::text(0, 0, 1900, 50, QStringLiteral("Приходная накладная"))}));
    ReportObject note = ReportFixture::text(0, 60, 1900, 50, QStringLiteral("[NOTE]"));
    note.wordWrap = true;
    note.stretch = true;
    // No other object of the receipt sets frameLines, so the layout test uses this value to pick
    // out the pieces of the note.
    note.frameLines = 15;
    Band doc = ReportFixture::band(
        Band::Kind::MasterData, 120,
        {ReportFixture::text(0, 0, 1900, 50,
                             QStringLiteral("Документ № [Doc.IDKEY] от [Doc.IDDATE]")),
         note});
    // The band has to stretch along with the note, since 120 units would not hold a note that has
    // grown.
    doc.stretch = true;
    doc.query = QStringLiteral("Doc");
    t.bands.append(doc);
    // The first column's width of 150 is used by no other object here; the test of line numbers
    // recognises them by it.
    Band line = ReportFixture::band(
        Band::Kind::DetailData, 45,
        {ReportFixture::text(0, 0, 150, 45, QStringLiteral("[LINE#]")),
         ReportFixture::text(150, 0, 1150, 45, QStringLiteral("[Lines.TEXT]")),
         ReportFixture::text(1300, 0, 300, 45, QStringLiteral("[Lines.QUANTITY]")),
         ReportFixture::text(1600, 0, 300, 45, QStringLiteral("[Lines.PRICEOWNER]"))});
    line.query = QStringLiteral("Lines");
    t.bands.append(line);
    // At 1500 units the block is too tall for the space left under the lines. Its last text sits
    // at 1400, so a split would separate it from the total above.
    Band sign = ReportFixture::band(
        Band::Kind::Summary, 1500,
        {ReportFixture::text(0, 0, 1900, 50,
                             QStringLiteral("Итого по документу: [SUM(Lines.QUANTITY)]")),
         ReportFixture::text(0, 1400, 900, 50, QStringLiteral("Сдал"))});
    sign.keepTogether = true;
    t.bands.append(sign);
    // Stays the last band: the tests expect its text last on each page and change its height
    // through bands.last().
    t.bands.append(
        ReportFixture::band(Band::Kind::PageFooter, 50,
                            {ReportFixture::text(0, 0, 1900, 50, QStringLiteral("Лист [PAGE#]"))}));
    return t;
}

QString longDescription()
{
    QStringList words;
    // Numbered words make a lost, repeated or swapped word visible when the note is put together
    // again.
    for (int i = 0; i < 1800; ++i)
        words.append(QStringLiteral("слово%1").arg(i));
    return words.join(QLatin1Char(' '));
}

class DocumentLayoutTest : public ReportFixture
{
};

TEST_F(DocumentLayoutTest, StretchedBandsBreakWithoutOverlapInsideThePrintableArea)
{
    const QString description = longDescription();
    const report::Template t = receipt(description);
    const report::PreparedReport report = prepare(t);
    ASSERT_GE(report.pageCount(), 4);
    const QSizeF paper = t.paperSize();
    // The paper less its four margins, in the same units as the primitives' rectangles.
    const QRectF printable(t.page.left, t.page.top, paper.width() - t.page.left - t.page.right,
                           paper.height() - t.page.top - t.page.bottom);
    QStringList noteLines;
    int noteBoxes = 0;
    for (int page = 0; page < report.pageCount(); ++page) {
        const QList<Primitive>& ps = report.pages[page].primitives;
        ASSERT_FALSE(ps.isEmpty());
        EXPECT_EQ(ps.first().lines, QStringList{QStringLiteral("Приходная накладная")}) << page;
        EXPECT_EQ(ps.last().lines, QStringList{QStringLiteral("Лист %1").arg(page + 1)}) << page;
        for (qsizetype i = 0; i < ps.size(); ++i) {
            // The area is widened by 0.01 on each side, so that rounding in the layout does not
            // count as leaving it.
            EXPECT_TRUE(printable.adjusted(-0.01, -0.01, 0.01, 0.01).contains(ps[i].rect))
                << "page " << page << " primitive " << i;
            // Starting at i + 1 compares each pair once and never a primitive with itself.
            for (qsizetype j = i + 1; j < ps.size(); ++j) {
                const QRectF common = ps[i].rect.intersected(ps[j].rect);
                // Both sides of the common area must exceed the tolerance, so boxes that merely
                // share an edge do not count as overlapping.
                EXPECT_FALSE(common.width() > 0.01 && common.height() > 0.01)
                    << "page " << page << ": " << ps[i].searchText().left(30).toStdString()
                    << " overlaps " << ps[j].searchText().left(30).toStdString();
            }
            if (ps[i].frameLines == 15) {
                ++noteBoxes;
                // Each piece's lines lie inside its own box.
                EXPECT_LE(ps[i].textRect.top() + ps[i].lines.size() * ps[i].lineHeight,
                          ps[i].rect.bottom() + 0.01);
                noteLines.append(ps[i].lines);
            }
        }
    }
    // With fewer than two boxes the note was not broken at all, and the checks on its pieces would
    // prove little.
    EXPECT_GE(noteBoxes, 2);
    // Wrapping drops the space at each line end and the join puts it back. Equality therefore
    // shows that no word was lost or doubled at a line or page break.
    EXPECT_EQ(noteLines.join(QLatin1Char(' ')), description);

    // The signature block did not fit after the last line: it starts the next page whole.
    int summaryPage = -1;
    for (int page = 0; page < report.pageCount(); ++page)
        if (report.pageText(page).contains(QStringLiteral("Итого по документу")))
            summaryPage = page;
    // If the text was not found, summaryPage is still -1, and stopping here keeps it from being
    // used as an index.
    ASSERT_EQ(summaryPage, report.pageCount() - 1);
    const QList<Primitive>& last = report.pages[summaryPage].primitives;
    // Page header, total, signature and footer: four primitives at least, which also makes last[1]
    // and last[2] valid.
    ASSERT_GE(last.size(), 4);
    EXPECT_TRUE(last[1].searchText().startsWith(QStringLiteral("Итого по документу")));
    // The page header is 60 high, so the block starts directly under it with nothing printed
    // before it.
    EXPECT_NEAR(last[1].rect.top(), printable.top() + 60, 0.01);
    EXPECT_TRUE(last[2].searchText() == QStringLiteral("Сдал"));
    // min(IDKEY) selects the same invoice as the receipt's query, which takes the first one by
    // IDKEY.
    const QVariant quantity =
        scalar(QStringLiteral("select sum(QUANTITY) from DEALERSHIP01 where IDINVOICE01 = "
                              "(select min(IDKEY) from INVOICE01)"));
    EXPECT_EQ(last[1].searchText(),
              QStringLiteral("Итого по документу: %1")
                  .arg(quantity.toString().replace(QLatin1Char('.'), QLocale().decimalPoint())));
}

TEST_F(DocumentLayoutTest, DetailRunsOncePerMasterRow)
{
    report::Template t = receipt(QStringLiteral("кратко"));
    // Replaces the query that stops after one invoice, so the detail band has several master rows
    // to run for.
    t.queries[0].sql =
        QStringLiteral("select IDKEY, IDNO, IDDATE, IDCURRENCY from INVOICE01 order by IDKEY");
    const report::PreparedReport report = prepare(t);
    QString all;
    for (int page = 0; page < report.pageCount(); ++page)
        all += report.pageText(page) + QLatin1Char('\n');
    const int documents = scalar(QStringLiteral("select count(*) from INVOICE01")).toInt();
    const int lines = scalar(QStringLiteral("select count(*) from DEALERSHIP01")).toInt();
    // With a single document, numbering that never restarts would pass as well.
    ASSERT_GE(documents, 2);
    EXPECT_EQ(all.count(QStringLiteral("Документ № ")), documents);
    // Every line numbered within its document: as many first lines as documents.
    int numbered = 0, firsts = 0;
    for (const report::PreparedPage& page : report.pages)
        for (const Primitive& p : page.primitives)
            if (p.dataRow && p.rect.width() == 150) {
                ++numbered;
                // Adds 1 when the text is exactly 1, so 10 or 11 does not count. Documents with 3
                // and 2 lines would give 1, 2, 3, 1, 2: five numbered lines and two firsts.
                firsts += p.lines == QStringList{QStringLiteral("1")};
            }
    EXPECT_EQ(numbered, lines);
    EXPECT_EQ(firsts, documents);
}

TEST_F(DocumentLayoutTest, HeaderAndFooterLeavingNoRoomAreRefusedNotLoopedOver)
{
    report::Template t = receipt(QStringLiteral("кратко"));
    // With 1000 more for the footer, no height remains for a data band, and starting new pages
    // would never help.
    t.bands[0].height = 2000;
    t.bands.last().height = 1000;
    try {
        prepare(t);
        // Reached only if prepare() returned instead of throwing.
        ADD_FAILURE() << "prepared";
    } catch (const report::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Заголовок и подвал страницы не оставляют места для данных"));
    }
}

} // namespace

} // namespace vorta::test
