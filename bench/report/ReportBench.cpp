// Preparation and PDF output of the report engine against bare loops over the same cells,
// measured in one run on one database.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/Engine.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/TextMeasure.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using vorta::report::Band;
using vorta::report::ReportObject;

// The script's loop and the printed rates both take their size from this count. The codes are
// padded to six digits, which 100000 just fills.
constexpr int kRows = 100000;
constexpr int kColumns = 5;
// Where the five cells stand, in tenths of a millimetre, and the row height.
constexpr int kLeft[kColumns] = {0, 250, 1050, 1450, 1700};
// The columns adjoin: the third starts at 250 + 800 = 1050, and the last ends at 1700 + 200 =
// 1900, or 190 mm.
constexpr int kWidth[kColumns] = {250, 800, 400, 250, 200};
constexpr int kRowHeight = 35;

QStringList connectionLines()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")};
}

void createTable(vorta::db::Database& db)
{
    db.create(16384);
    vorta::db::Transaction tr(db);
    // The terminator becomes ^ for the block, because the semicolons inside it would otherwise end
    // the statement early.
    vorta::db::executeScript(
        db, tr,
        QStringLiteral("create table BENCH (IDKEY integer not null primary key, CODE varchar(12),\n"
                       "  TEXT varchar(60), GRP varchar(30), AMOUNT numeric(15,2), IDDATE date);\n"
                       "set term ^ ;\n"
                       "execute block as declare i integer = 1; begin\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into BENCH values (:i, 'Т-' || lpad(:i, 6, '0'),\n"
                       "      'Товар номер ' || :i || ' белый', 'Группа ' || mod(:i, 40),\n"
                       "      mod(:i * 37, 100000) / 100.0, dateadd(mod(:i, 3650) day to date "
                       "'2015-01-01'));\n"
                       "    i = i + 1;\n"
                       "  end\n"
                       "end^\n"
                       "set term ; ^\n")
            .arg(kRows));
    // readCells opens a transaction of its own and sees only committed rows.
    tr.commit();
}

// Turns the cells into text once, ahead of the rounds, so that neither peer's time includes a
// database read.
QList<QStringList> readCells(vorta::db::Database& db)
{
    vorta::db::Transaction tr(db, {QStringLiteral("read")});
    vorta::db::Query q(db, tr);
    q.setSql(QStringLiteral("select CODE, TEXT, GRP, AMOUNT, IDDATE from BENCH order by IDKEY"));
    q.exec();
    QList<QStringList> rows;
    while (q.next()) {
        QStringList r;
        // Column 4 is IDDATE, given a fixed day-month-year form; the other columns take the
        // variant's own text.
        for (int c = 0; c < kColumns; ++c)
            r.append(c == 4 ? q.value(c).toDate().toString(QStringLiteral("dd.MM.yyyy"))
                            : q.value(c).toString());
        rows.append(r);
    }
    return rows;
}

// Describes the same list to the engine: the query repeats the SQL of readCells, so both sides
// handle the same cells in the same order.
vorta::report::Template listTemplate()
{
    vorta::report::Template t;
    t.queries.append(
        {QStringLiteral("B"),
         QStringLiteral("select CODE, TEXT, GRP, AMOUNT, IDDATE from BENCH order by IDKEY"),
         {},
         {}});
    const char* fields[kColumns] = {"CODE", "TEXT", "GRP", "AMOUNT", "IDDATE"};
    Band data;
    data.kind = Band::Kind::MasterData;
    data.height = kRowHeight;
    data.query = QStringLiteral("B");
    Band header;
    header.kind = Band::Kind::PageHeader;
    header.height = kRowHeight;
    for (int c = 0; c < kColumns; ++c) {
        ReportObject o;
        o.x = kLeft[c];
        o.width = kWidth[c];
        o.height = kRowHeight;
        o.wordWrap = false;
        o.fontSize = 9;
        // The prefix B has to match the name the query was given above. The object is appended by
        // value, so it can then be turned into the bold header cell without changing the data
        // cell.
        o.text = QStringLiteral("[B.%1]").arg(QLatin1String(fields[c]));
        data.objects.append(o);
        o.text = QString::fromLatin1(fields[c]);
        o.bold = true;
        header.objects.append(o);
    }
    t.bands = {header, data};
    return t;
}

double elidePeer(const QList<QStringList>& rows)
{
    // 10000 dots a metre is 10 a millimetre, so one pixel of this device equals the tenth of a
    // millimetre in which the widths are given.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    ReportObject o;
    o.fontSize = 9;
    const QFontMetricsF fm(vorta::report::TextMeasure::font(o), &device);
    QElapsedTimer timer;
    timer.start();
    // The sum of the lengths uses every result, which keeps the compiler from dropping the loop as
    // dead work.
    qsizetype total = 0;
    for (const QStringList& r : rows)
        for (int c = 0; c < kColumns; ++c)
            total += fm.elidedText(r[c], Qt::ElideRight, kWidth[c] - 20).size();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (total == 0)
        std::printf("(nothing measured)\n");
    return seconds;
}

double pdfPeer(const QList<QStringList>& rows, const QString& path, int* pages)
{
    // The clock starts before the writer exists and stops after the painter ends, so opening and
    // finishing the file count too.
    QElapsedTimer timer;
    timer.start();
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&pdf);
    ReportObject o;
    o.fontSize = 9;
    QFont font = vorta::report::TextMeasure::font(o);
    // The painter's scale enlarges the font as well, so the size is reduced beforehand. At 600 dpi
    // it is 9 * 254 / 600 = 3.81 points, or 31.75 units after conversion to dots; at a tenth of a
    // millimetre each that is 3.175 mm, the true 9 points.
    font.setPointSizeF(9 * 254.0 / pdf.logicalDpiY());
    painter.scale(pdf.width() / 2100.0, pdf.height() / 2970.0);
    painter.setFont(font);
    // (2970 - 200) / 35 gives 79 whole rows, less one for the header's place: 78 a page, so 100000
    // rows take 1283 pages.
    const int perPage = (2970 - 200) / kRowHeight - 1;
    *pages = 1;
    int onPage = 0;
    for (const QStringList& r : rows) {
        // Checked before drawing, so a last page that is exactly full is not followed by an empty
        // one.
        if (onPage == perPage) {
            pdf.newPage();
            ++*pages;
            onPage = 0;
        }
        // The first row starts at 135, below the empty header row; the 78th starts at 2830 and
        // ends at 2865, inside the bottom margin at 2870.
        const double y = 100 + (onPage + 1) * kRowHeight;
        for (int c = 0; c < kColumns; ++c)
            painter.drawText(QRectF(100 + kLeft[c] + 10, y, kWidth[c] - 20, kRowHeight),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, r[c]);
        ++onPage;
    }
    painter.end();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform already chosen and must run before the application object, which loads the
    // platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Declared before the database, so it is destroyed after it and the folder goes last.
    QTemporaryDir dir;
    vorta::db::Database db;
    db.setDatabaseName(dir.filePath(QStringLiteral("report.fdb")));
    db.setParams(connectionLines());
    std::printf("creating %d rows of five cells...\n", kRows);
    createTable(db);
    const QList<QStringList> rows = readCells(db);

    // Each measured three times, the peers and the engine taking turns, and the best time of
    // each kept: a shared machine's load then weighs on both alike.
    constexpr int kRounds = 3;
    double elide = 1e9, peerPdf = 1e9, prepare = 1e9, pdf = 1e9;
    int peerPages = 0;
    vorta::report::PreparedReport report;
    vorta::report::RunContext context;
    context.database = &db;
    const QString reportPath = dir.filePath(QStringLiteral("report.pdf"));
    for (int round = 0; round < kRounds; ++round) {
        elide = std::min(elide, elidePeer(rows));
        QElapsedTimer timer;
        timer.start();
        report = vorta::report::Engine::prepare(listTemplate(), context);
        prepare = std::min(prepare, timer.nsecsElapsed() / 1e9);
        peerPdf =
            std::min(peerPdf, pdfPeer(rows, dir.filePath(QStringLiteral("peer.pdf")), &peerPages));
        // Restarted so that the peer's PDF run is left out of the engine's time.
        timer.restart();
        vorta::report::PdfWriter::write(report, reportPath);
        pdf = std::min(pdf, timer.nsecsElapsed() / 1e9);
    }
    const QFileInfo file(reportPath);

    auto rate = [](double seconds) { return kRows / seconds; };
    std::printf("\n%d rows, %d cells (best of %d rounds)\n", kRows, kRows * kColumns, kRounds);
    std::printf("  peer: elidedText loop      %9.0f rows/s\n", rate(elide));
    // Peer time over engine time: 0.4 s against 0.8 s prints 0.50, the engine running at half the
    // peer's speed.
    std::printf(
        "  engine: prepare            %9.0f rows/s   %.2f x peer (goal >= 0.50), %d pages\n",
        rate(prepare), elide / prepare, report.pageCount());
    // Each side's time per page is divided by its own page count, since the two may break pages
    // differently.
    std::printf("  peer: bare QPdfWriter loop %9.0f rows/s   %.2f ms a page, %d pages\n",
                rate(peerPdf), peerPdf * 1000 / peerPages, peerPages);
    std::printf("  engine: PDF                %9.0f rows/s   %.2f x peer (goal >= 0.80), %.2f ms a "
                "page, %.1f MB\n\n",
                rate(pdf), peerPdf / pdf, pdf * 1000 / report.pageCount(), file.size() / 1048576.0);
    return 0;
}
